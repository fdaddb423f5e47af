// The error dialog: its text and buttons, and what a bad field does through a real click.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <ostream>
#include <string>

#include "gui/error_dialog.hpp"
#include "gui/main_window.hpp"
#include "gui/window_messages.hpp"

namespace {

// Tests the dialog's text and buttons directly, then drives a shown MainWindow with mouse clicks
// on bad input. An open dialog holds up the click that caused it, so a DialogCloser has to exist
// before clickSimulate(); it records the dialog and presses a button, which lets the click return.
// The fixtures point the window's files at a temporary folder, which has to be still empty after a
// refusal.
const QString kChoices = QStringLiteral("\n\nPress OK to ignore and risk data corruption."
                                        "\nPress Abort to kill the program.");

TEST(ErrorDialog, AddsAFullStopOnlyWhenMissing) {
  EXPECT_EQ(errorDialogText("File not found"), "File not found." + kChoices);
  EXPECT_EQ(errorDialogText("Disk Full."), "Disk Full." + kChoices);
}

// The expected title is the test program's own name, so it changes if the executable is renamed.
TEST(ErrorDialog, IsTitledWithTheProgramNameAndOffersOkAndAbort) {
  const std::unique_ptr<QMessageBox> dialog = createErrorDialog("Access denied");
  EXPECT_EQ(dialog->windowTitle(), "gui_error_dialog_test");
  EXPECT_EQ(dialog->text(), "Access denied." + kChoices);
  EXPECT_EQ(dialog->standardButtons(), QMessageBox::Ok | QMessageBox::Abort);
  EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
}

// What the dialog showed before the test pressed one of its buttons.
struct SeenDialog {
  QString title, text;
  QMessageBox::StandardButtons buttons;
};

// Presses `choice` in the next message box the application shows: heard as
// its Show event, and pressed from the dialog's own event loop (a queued call),
// so it never waits on a timer.
class DialogCloser : public QObject {
public:
  // Filters the whole application, because the message box does not exist yet when the closer is
  // made.
  explicit DialogCloser(QMessageBox::StandardButton choice) : choice_(choice) {
    qApp->installEventFilter(this);
  }
  ~DialogCloser() override { qApp->removeEventFilter(this); }
  // If no message box appeared, this holds empty strings and no buttons, and the comparisons with
  // it fail.
  const SeenDialog &seen() const { return seen_; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    auto *dialog = qobject_cast<QMessageBox *>(watched);
    if (dialog != nullptr && event->type() == QEvent::Show && !pressed_) {
      // Set before the call is queued, so a repeated Show event cannot press a second time.
      pressed_ = true;
      QMetaObject::invokeMethod(
          dialog,
          [this, dialog] {
            // Copied before the click, which closes the dialog and with Abort ends the program.
            seen_ = {dialog->windowTitle(), dialog->text(), dialog->standardButtons()};
            // choice_ has to be one of the dialog's buttons, as button() returns null for a button
            // the box does not have.
            dialog->button(choice_)->click();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

private:
  QMessageBox::StandardButton choice_;
  bool pressed_ = false;
  SeenDialog seen_;
};

// The window with its files in a temporary folder, shown.
class WindowRun : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    form_.Edit10->setText(folder_.filePath("test_u.bin"));
    form_.Edit11->setText(folder_.filePath("test_v.bin"));
    form_.Edit12->setText(folder_.filePath("test_w.bin"));
    form_.show();
  }

  void clickSimulate() { QTest::mouseClick(form_.Button1, Qt::LeftButton); }

  // Declared before form_, so the window is destroyed before its folder is removed.
  QTemporaryDir folder_;
  MainWindow form_;
};

class BadField : public WindowRun {
protected:
  void SetUp() override {
    WindowRun::SetUp();
    form_.Edit4->setText("2,0");
  }
};

TEST_F(BadField, ShowsTheConversionErrorAndOkReturnsToTheWindow) {
  DialogCloser closer(QMessageBox::Ok);
  clickSimulate();

  EXPECT_EQ(closer.seen().title, "gui_error_dialog_test");
  EXPECT_EQ(closer.seen().text, "\"2,0\" is an invalid float." + kChoices);
  EXPECT_EQ(closer.seen().buttons, QMessageBox::Ok | QMessageBox::Abort);
  EXPECT_TRUE(form_.isVisible());
  EXPECT_TRUE(QDir(folder_.path()).isEmpty()) << "a refused field must not touch any file";
}

TEST_F(BadField, AbortEndsTheProgramWithStatusZero) {
  // The block runs in a child process, which in the threadsafe style starts this test again from
  // its beginning, so the closer is made inside the block to act there.
  EXPECT_EXIT(
      {
        DialogCloser closer(QMessageBox::Abort);
        clickSimulate();
      },
      testing::ExitedWithCode(0), "");
}

// The refusals that galevox and the Python package give for the same inputs
// (tests/python/test_errors.py), as the window shows them: without any other
// front end's names.
struct RefusedField {
  const char *edit, *text, *message;
};

void PrintTo(const RefusedField &c, std::ostream *out) {
  *out << c.edit << " = \"" << c.text << "\"";
}

class WindowRefusal : public WindowRun, public testing::WithParamInterface<RefusedField> {};

TEST_P(WindowRefusal, ShowsTheMessageAndWritesNothing) {
  form_.findChild<QLineEdit *>(GetParam().edit)->setText(GetParam().text);
  DialogCloser closer(QMessageBox::Ok);
  clickSimulate();
  EXPECT_EQ(closer.seen().text, QString(GetParam().message) + "." + kChoices);
  EXPECT_TRUE(QDir(folder_.path()).isEmpty());
}

// The last row is 2^31, a power of two but one more than a 32-bit int holds, so it is refused as a
// number, not by the power-of-two rule. The edit name becomes the test's name, so each field can
// have one row.
INSTANTIATE_TEST_SUITE_P(
    Fields, WindowRefusal,
    testing::Values(
        RefusedField{"Edit1", "6",
                     "Points along x must be a power of two between 1 and 1073741824 (got 6)"},
        RefusedField{"Edit4", "nan", "Spacing along x must be between 0.001 and 10000 (got nan)"},
        RefusedField{"Edit7", "-1.0", "alfaeps must be 0 or between 1e-08 and 10000 (got -1)"},
        RefusedField{"Edit8", "1000000.0", "L must be between 0.01 and 100000 (got 1000000)"},
        RefusedField{"Edit9", "250.0", "gamma must be between -100 and 100 (got 250)"},
        RefusedField{"Edit2", "2147483648", "\"2147483648\" is an invalid integer"}),
    [](const testing::TestParamInfo<RefusedField> &info) { return std::string(info.param.edit); });

TEST(WindowMessages, NameTheWindowsFields) {
  const galevox::InputError refused(
      galevox::RunField::FileV,
      {"give ", galevox::RunField::FileV, " another name than ", galevox::RunField::FileU});
  EXPECT_EQ(windowMessage(refused), "give Filename_v another name than Filename_u");
  // This field has no label of its own, so it is named by its row, dl, and its column, v.
  EXPECT_EQ(windowFieldName(galevox::RunField::SpacingY), "dl under v");
}

} // namespace
