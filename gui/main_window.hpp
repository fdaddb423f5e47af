// The main window: the grid, the spectral parameters, the seed and the output
// file names of one run, and the button that starts it.
#ifndef GALEVOX_MAIN_WINDOW_HPP
#define GALEVOX_MAIN_WINDOW_HPP

#include <QWidget>

#include <string>

#include "driver/plan/run_fields.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class MainWindow : public QWidget {
  Q_OBJECT

public:
  explicit MainWindow(QWidget *parent = nullptr);

  // The texts of the fields and the check box state as the driver takes them.
  galevox::RunFieldTexts fieldTexts() const;

  // One run with the values in the window. Conversion and file errors leave
  // this handler uncaught; the application shows them in its error dialog.
  void Button1Click();

  QPushButton *Button1 = nullptr;
  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;    // points x, y, z
  QLineEdit *Edit4 = nullptr, *Edit5 = nullptr, *Edit6 = nullptr;    // spacing x, y, z
  QLineEdit *Edit7 = nullptr, *Edit8 = nullptr, *Edit9 = nullptr;    // alfaeps, L, gamma
  QLineEdit *Edit10 = nullptr, *Edit11 = nullptr, *Edit12 = nullptr; // file names u, v, w
  QLineEdit *Edit13 = nullptr;                                       // seed
  QCheckBox *CheckBox1 = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
  QLabel *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
  QLabel *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr;

private:
  void buildWindow();
  void buildButton();
  void buildGridFields(const galevox::RunFieldTexts &start);
  void buildSpectralFields(const galevox::RunFieldTexts &start);
  void buildCheckBox(const galevox::RunFieldTexts &start);
  void buildFileFields(const galevox::RunFieldTexts &start);
  void buildLabels();
  void buildTabOrder();

  QLineEdit *addEdit(const char *name, const std::string &text, int left, int top, int width);
  QLabel *addLabel(const char *name, const char *caption, int left, int top, int width,
                   int fontHeight);
};

#endif
