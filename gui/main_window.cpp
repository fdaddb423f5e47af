/*
 * Lays out a fixed form of edits, labels, a check box and one button, and starts a run from what
 * the fields hold. The constructor fills the fields from a default RunFieldTexts, and fieldTexts
 * gathers them into another when the button is clicked. The texts pass through unparsed, so this
 * code checks no number. Positions are plain pixels without layouts, which is why captions are
 * shrunk to fit their boxes.
 */
#include "gui/main_window.hpp"

#include <QCheckBox>
#include <QFont>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <clocale>
#include <cstddef>
#include <iterator>

#include "driver/run/window_run.hpp"

namespace {

constexpr int kEditHeight = 23;
constexpr int kShortEditWidth = 67;
constexpr int kFileEditWidth = 147;

// Numbers are read and written with "." as decimal and "," as thousands
// separator whatever the user's locale; the application object has switched
// the C library to the user's locale, which the library's echo would pick up.
void useDotDecimalSeparator() {
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
}

std::string textOf(const QLineEdit *edit) {
  return edit->text().toUtf8().toStdString();
}

bool captionFits(const QWidget *widget) {
  const QSize needed = widget->sizeHint();
  // The size hint follows the widget's current font, so the answer changes after each setFont.
  return needed.width() <= widget->width() && needed.height() <= widget->height();
}

// The stored sizes were measured with the designer's fonts. Where this
// machine's font makes a caption larger than its stored box, the font is
// scaled down pixel by pixel until the caption fits, so that none is clipped.
void fitCaptionFont(QWidget *widget, int pixelSize) {
  QFont font = widget->font();
  // The size is lowered before it is applied, so a caption that starts at 30 is tried next at 29.
  // The loop ends at 1 pixel even if the caption still does not fit.
  while (!captionFits(widget) && pixelSize > 1) {
    font.setPixelSize(--pixelSize);
    widget->setFont(font);
  }
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QWidget(parent) {
  // Default values of this struct are what the user first sees; changing them there changes the
  // form.
  const galevox::RunFieldTexts start;
  buildWindow();
  buildButton();
  buildGridFields(start);
  buildSpectralFields(start);
  buildCheckBox(start);
  buildFileFields(start);
  buildLabels();
  // Comes last, because it links widgets that the calls above create.
  buildTabOrder();
}

void MainWindow::buildWindow() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Form1"));
  move(498, 332);
  resize(341, 368);
}

void MainWindow::buildButton() {
  // The window is the parent of each widget made here and deletes it, so the plain pointers need
  // no delete.
  Button1 = new QPushButton(QStringLiteral("Simulate"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(144, 312, 98, 49);
  connect(Button1, &QPushButton::clicked, this, &MainWindow::Button1Click);
}

void MainWindow::buildGridFields(const galevox::RunFieldTexts &start) {
  Edit1 = addEdit("Edit1", start.pointsX, 72, 41, kShortEditWidth);
  Edit2 = addEdit("Edit2", start.pointsY, 153, 41, kShortEditWidth);
  Edit3 = addEdit("Edit3", start.pointsZ, 233, 40, kShortEditWidth);
  Edit4 = addEdit("Edit4", start.spacingX, 72, 72, kShortEditWidth);
  Edit5 = addEdit("Edit5", start.spacingY, 153, 72, kShortEditWidth);
  Edit6 = addEdit("Edit6", start.spacingZ, 233, 72, kShortEditWidth);
}

void MainWindow::buildSpectralFields(const galevox::RunFieldTexts &start) {
  Edit7 = addEdit("Edit7", start.alphaEpsilon, 24, 240, kShortEditWidth);
  Edit8 = addEdit("Edit8", start.L, 104, 240, kShortEditWidth);
  Edit9 = addEdit("Edit9", start.gamma, 184, 240, kShortEditWidth);
}

void MainWindow::buildCheckBox(const galevox::RunFieldTexts &start) {
  CheckBox1 = new QCheckBox(QStringLiteral("High freq. compensation"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setGeometry(70, 279, 152, 19);
  CheckBox1->setChecked(start.highFrequencyCompensation);
  // QFontInfo gives the pixel size in use, whereas QFont reports -1 for a font that was set in
  // points. The geometry must be set before this call, since the fit is measured against it.
  fitCaptionFont(CheckBox1, QFontInfo(CheckBox1->font()).pixelSize());
}

void MainWindow::buildFileFields(const galevox::RunFieldTexts &start) {
  Edit10 = addEdit("Edit10", start.fileU, 153, 112, kFileEditWidth);
  Edit11 = addEdit("Edit11", start.fileV, 153, 144, kFileEditWidth);
  Edit12 = addEdit("Edit12", start.fileW, 153, 176, kFileEditWidth);
  // The seed's edit is made with the file names but stands in the row of the spectral fields, at
  // top 240.
  Edit13 = addEdit("Edit13", start.seed, 264, 240, kShortEditWidth);
}

void MainWindow::buildLabels() {
  Label1 = addLabel("Label1", "u", 96, 0, 12, 30);
  Label2 = addLabel("Label2", "v", 176, 0, 10, 30);
  Label3 = addLabel("Label3", "w", 256, 0, 15, 30);
  Label4 = addLabel("Label4", "n", 24, 33, 12, 30);
  Label5 = addLabel("Label5", "dl", 24, 64, 17, 30);
  Label6 = addLabel("Label6", "alfaeps", 32, 216, 48, 20);
  Label7 = addLabel("Label7", "L", 128, 216, 7, 20);
  Label8 = addLabel("Label8", "gamma", 192, 216, 51, 20);
  Label9 = addLabel("Label9", "Filename_u", 24, 112, 74, 20);
  Label10 = addLabel("Label10", "Filename_v", 24, 144, 73, 20);
  Label11 = addLabel("Label11", "Filename_w", 24, 176, 77, 20);
  Label12 = addLabel("Label12", "seed", 272, 216, 31, 20);
}

void MainWindow::buildTabOrder() {
  QWidget *const chain[] = {Button1, Edit1, Edit2,     Edit3,  Edit4,  Edit5,  Edit6, Edit7,
                            Edit8,   Edit9, CheckBox1, Edit10, Edit11, Edit12, Edit13};
  // Each call links one neighbouring pair, so the 15 widgets take 14 calls and Tab follows the
  // array from the button to Edit13. A new field needs its place in this array.
  for (std::size_t i = 1; i < std::size(chain); ++i)
    setTabOrder(chain[i - 1], chain[i]);
}

QLineEdit *MainWindow::addEdit(const char *name, const std::string &text, int left, int top,
                               int width) {
  auto *edit = new QLineEdit(QString::fromStdString(text), this);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(left, top, width, kEditHeight);
  return edit;
}

// A label has its own font, not the window's, and is as tall as that font.
QLabel *MainWindow::addLabel(const char *name, const char *caption, int left, int top, int width,
                             int fontHeight) {
  auto *label = new QLabel(QString::fromLatin1(caption), this);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(left, top, width, fontHeight);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont font = label->font();
  // The label's height doubles as its first font size in pixels; the fit below may lower the font
  // but leaves the box as it is.
  font.setPixelSize(fontHeight);
  label->setFont(font);
  fitCaptionFont(label, fontHeight);
  return label;
}

// Each edit must be read into the same field that filled it in the build functions. The numbering
// does not follow the struct: Edit13 holds the seed, and Edit10 to Edit12 the file names.
galevox::RunFieldTexts MainWindow::fieldTexts() const {
  galevox::RunFieldTexts texts;
  texts.pointsX = textOf(Edit1);
  texts.pointsY = textOf(Edit2);
  texts.pointsZ = textOf(Edit3);
  texts.spacingX = textOf(Edit4);
  texts.spacingY = textOf(Edit5);
  texts.spacingZ = textOf(Edit6);
  texts.alphaEpsilon = textOf(Edit7);
  texts.L = textOf(Edit8);
  texts.gamma = textOf(Edit9);
  texts.seed = textOf(Edit13);
  texts.fileU = textOf(Edit10);
  texts.fileV = textOf(Edit11);
  texts.fileW = textOf(Edit12);
  texts.highFrequencyCompensation = CheckBox1->isChecked();
  return texts;
}

void MainWindow::Button1Click() {
  // Set at each click, before the texts are handed on, so that "0.5" is read the same way under a
  // locale with a decimal comma.
  useDotDecimalSeparator();
  // The call runs inside the click's event handler, so the window handles no further events until
  // it returns, unless the run processes them itself. A std::exception that leaves it reaches
  // GalevoxApplication::notify, which shows it in the error dialog.
  galevox::simulateFromFields(fieldTexts());
}
