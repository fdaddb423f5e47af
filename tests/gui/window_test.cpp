// The main window: layout, start values, tab order, field wiring and one run.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>

#include <cfenv>
#include <clocale>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gui/main_window.hpp"

namespace {

// Checks a freshly built MainWindow against kControls, a table with one row for each expected
// control. The table drives the parameterised layout test and also gives the tab-order test its
// expected sequence, so a change to the window's layout has to be made there too. The later tests
// fill in the fields and look at what comes out: first the strings meant for a run, then the files
// of a real 8 x 4 x 4 run, which also changes process-wide locale settings.
constexpr int kDefaultFont = 0;
// Tab orders start at 0 with Button1, so the mark for no focus has to be negative.
constexpr int kNoFocus = -1;

struct Control {
  // The Qt object name: findChild looks the control up by it, and it also becomes the test's name,
  // so it must be unique.
  const char *name;
  const char *text;
  int left, top, width, height;
  int fontHeight; // pixels, or kDefaultFont for the window's font
  int tabOrder;   // or kNoFocus
};

void PrintTo(const Control &c, std::ostream *os) {
  *os << c.name;
}

const Control kControls[] = {
    {"Button1", "Simulate", 144, 312, 98, 49, kDefaultFont, 0},
    {"Edit1", "4096", 72, 41, 67, 23, kDefaultFont, 1},
    {"Edit2", "32", 153, 41, 67, 23, kDefaultFont, 2},
    {"Edit3", "32", 233, 40, 67, 23, kDefaultFont, 3},
    {"Edit4", "2.0", 72, 72, 67, 23, kDefaultFont, 4},
    {"Edit5", "2.0", 153, 72, 67, 23, kDefaultFont, 5},
    {"Edit6", "2.0", 233, 72, 67, 23, kDefaultFont, 6},
    {"Edit7", "1.0", 24, 240, 67, 23, kDefaultFont, 7},
    {"Edit8", "40", 104, 240, 67, 23, kDefaultFont, 8},
    {"Edit9", "3.0", 184, 240, 67, 23, kDefaultFont, 9},
    {"CheckBox1", "High freq. compensation", 70, 279, 152, 19, kDefaultFont, 10},
    {"Edit10", "test_u.bin", 153, 112, 147, 23, kDefaultFont, 11},
    {"Edit11", "test_v.bin", 153, 144, 147, 23, kDefaultFont, 12},
    {"Edit12", "test_w.bin", 153, 176, 147, 23, kDefaultFont, 13},
    {"Edit13", "202", 264, 240, 67, 23, kDefaultFont, 14},
    {"Label1", "u", 96, 0, 12, 30, 30, kNoFocus},
    {"Label2", "v", 176, 0, 10, 30, 30, kNoFocus},
    {"Label3", "w", 256, 0, 15, 30, 30, kNoFocus},
    {"Label4", "n", 24, 33, 12, 30, 30, kNoFocus},
    {"Label5", "dl", 24, 64, 17, 30, 30, kNoFocus},
    {"Label6", "alfaeps", 32, 216, 48, 20, 20, kNoFocus},
    {"Label7", "L", 128, 216, 7, 20, 20, kNoFocus},
    {"Label8", "gamma", 192, 216, 51, 20, 20, kNoFocus},
    {"Label9", "Filename_u", 24, 112, 74, 20, 20, kNoFocus},
    {"Label10", "Filename_v", 24, 144, 73, 20, 20, kNoFocus},
    {"Label11", "Filename_w", 24, 176, 77, 20, 20, kNoFocus},
    {"Label12", "seed", 272, 216, 31, 20, 20, kNoFocus},
};

QString textOf(const QWidget *widget) {
  if (auto *edit = qobject_cast<const QLineEdit *>(widget))
    return edit->text();
  if (auto *button = qobject_cast<const QAbstractButton *>(widget))
    return button->text();
  if (auto *label = qobject_cast<const QLabel *>(widget))
    return label->text();
  return {};
}

// Both directions count: sizeHint is what the caption needs in its current font, and the widget's
// size is what the layout gives it.
bool fitsItsBox(const QWidget &widget) {
  const QSize needed = widget.sizeHint();
  return needed.width() <= widget.width() && needed.height() <= widget.height();
}

TEST(MainWindow, HasTitleSizeAndPlace) {
  MainWindow form;
  EXPECT_EQ(form.objectName(), "Form1");
  EXPECT_EQ(form.windowTitle(), "Form1");
  EXPECT_EQ(form.size(), QSize(341, 368));
  EXPECT_EQ(form.pos(), QPoint(498, 332));
  EXPECT_TRUE(form.CheckBox1->isChecked());
}

class MainWindowControl : public testing::TestWithParam<Control> {};

TEST_P(MainWindowControl, HasLayoutTextFontAndFocus) {
  const Control &control = GetParam();
  MainWindow form;
  const auto *widget = form.findChild<QWidget *>(control.name);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->parentWidget(), &form);
  EXPECT_EQ(widget->geometry(), QRect(control.left, control.top, control.width, control.height));
  EXPECT_EQ(textOf(widget), QString::fromLatin1(control.text));
  EXPECT_EQ(control.tabOrder == kNoFocus, widget->focusPolicy() == Qt::NoFocus);

  const bool captionScales =
      qobject_cast<const QLabel *>(widget) || qobject_cast<const QCheckBox *>(widget);
  if (!captionScales) {
    EXPECT_EQ(widget->font(), form.font());
    return;
  }
  EXPECT_TRUE(fitsItsBox(*widget)) << "caption clipped";
  if (control.fontHeight == kDefaultFont) {
    // The check box has just an upper bound. QFontInfo resolves the size in pixels even when the
    // font was set in points, where QFont::pixelSize() gives -1.
    EXPECT_LE(QFontInfo(widget->font()).pixelSize(), QFontInfo(form.font()).pixelSize());
  } else {
    // A label's own font is the largest up to the font height at which its caption fits.
    const int pixelSize = widget->font().pixelSize();
    EXPECT_LE(pixelSize, control.fontHeight);
    // A smaller font has to be justified: if a 20-pixel label came out at 17, the same caption at
    // 18 must overflow the same box. At the full height there is nothing larger to try.
    if (pixelSize < control.fontHeight) {
      QLabel larger(textOf(widget));
      QFont font = widget->font();
      font.setPixelSize(pixelSize + 1);
      larger.setFont(font);
      larger.setGeometry(widget->geometry());
      EXPECT_FALSE(fitsItsBox(larger)) << "font smaller than needed";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Form1, MainWindowControl, testing::ValuesIn(kControls),
                         [](const testing::TestParamInfo<Control> &info) {
                           return std::string(info.param.name);
                         });

TEST(MainWindow, TabKeyVisitsFieldsInOrder) {
  // The map sorts by tab order, so rows may stand in any sequence in the table, but two rows
  // sharing a number would leave just one entry.
  std::map<int, std::string> byTabOrder;
  for (const Control &control : kControls)
    if (control.tabOrder != kNoFocus)
      byTabOrder[control.tabOrder] = control.name;
  std::vector<std::string> expected;
  for (const auto &entry : byTabOrder)
    expected.push_back(entry.second);

  MainWindow form;
  std::vector<std::string> visited;
  QWidget *widget = form.Button1;
  // The focus chain is a ring that also holds the labels and the window itself, so widgets without
  // Tab focus are skipped and the walk ends back at Button1. The condition comes last because the
  // walk starts there.
  do {
    if (widget->focusPolicy() & Qt::TabFocus)
      visited.push_back(widget->objectName().toStdString());
    widget = widget->nextInFocusChain();
  } while (widget != form.Button1);
  EXPECT_EQ(visited, expected);
}

TEST(MainWindow, EachFieldFeedsItsRunValue) {
  using Texts = galevox::RunFieldTexts;
  const std::pair<const char *, std::string Texts::*> wiring[] = {
      {"Edit1", &Texts::pointsX},      {"Edit2", &Texts::pointsY},  {"Edit3", &Texts::pointsZ},
      {"Edit4", &Texts::spacingX},     {"Edit5", &Texts::spacingY}, {"Edit6", &Texts::spacingZ},
      {"Edit7", &Texts::alphaEpsilon}, {"Edit8", &Texts::L},        {"Edit9", &Texts::gamma},
      {"Edit10", &Texts::fileU},       {"Edit11", &Texts::fileV},   {"Edit12", &Texts::fileW},
      {"Edit13", &Texts::seed},
  };
  MainWindow form;
  // Each field gets a text naming itself, so two swapped fields show up; the texts are not
  // numbers, so fieldTexts() has to pass them on unparsed.
  for (const auto &[name, member] : wiring)
    form.findChild<QLineEdit *>(name)->setText(QStringLiteral("text of %1").arg(name));
  form.CheckBox1->setChecked(false);

  const Texts texts = form.fieldTexts();
  for (const auto &[name, member] : wiring)
    EXPECT_EQ(texts.*member, std::string("text of ") + name) << name;
  EXPECT_FALSE(texts.highFrequencyCompensation);
}

// readLine keeps the line's newline, which the expected text therefore has too; a file that cannot
// be opened gives an empty array.
QByteArray firstLineOf(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readLine() : QByteArray();
}

TEST(MainWindow, ClickWritesTheFourFilesOfASmallGrid) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  MainWindow form;
  form.Edit1->setText("8");
  form.Edit2->setText("4");
  form.Edit3->setText("4");
  form.Edit10->setText(folder.filePath("box_u.bin"));
  form.Edit11->setText(folder.filePath("box_v.bin"));
  form.Edit12->setText(folder.filePath("box_w.bin"));

  // A user locale that writes "2,5" must not leak into the run's numbers.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  QLocale::setDefault(QLocale(QLocale::German));
  // The results are examined as soon as click() returns, so the whole run has to happen within it,
  // including the switch back to a decimal point checked next.
  form.Button1->click();
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
  EXPECT_EQ(QLocale().decimalPoint(), ".");

  // Four bytes a float for 8 * 4 * 4 nodes: 512 bytes a file.
  constexpr qint64 kComponentBytes = 4 * 8 * 4 * 4;
  for (const char *name : {"box_u.bin", "box_v.bin", "box_w.bin"})
    EXPECT_EQ(QFileInfo(folder.filePath(name)).size(), kComponentBytes) << name;
  EXPECT_EQ(firstLineOf(folder.filePath("box_u.txt")),
            "Information about turbulence properties for the files\n");
  EXPECT_EQ(fegetexcept(), 0) << "floating-point traps must stay masked";
}

} // namespace
