// The dialog that shows an error raised in an event handler and lets the user
// go on (OK) or end the program (Abort).
#ifndef GALEVOX_ERROR_DIALOG_HPP
#define GALEVOX_ERROR_DIALOG_HPP

#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

// The message with a full stop when it lacks one, an empty line and the two choices.
QString errorDialogText(const QString &message);

// The program's file name without folder and extension.
QString errorDialogTitle();

// A modal dialog with the title, the text and the buttons OK and Abort, not yet shown.
std::unique_ptr<QMessageBox> createErrorDialog(const QString &message, QWidget *parent = nullptr);

// Shows the dialog and waits; Abort ends the process at once with status 0.
void showErrorDialog(const QString &message);

#endif
