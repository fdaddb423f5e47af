/*
 * Builds the modal box for an error message and acts on the button pressed. showErrorDialog
 * returns to its caller unless the answer is Abort, in which case the process ends there. Text,
 * title and dialog are made by separate functions, so each can be had without showing anything.
 */
#include "gui/error_dialog.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

QString errorDialogText(const QString &message) {
  QString text = message;
  if (!text.endsWith(QLatin1Char('.')))
    text += QLatin1Char('.');
  return text + QStringLiteral("\n\nPress OK to ignore and risk data corruption."
                               "\nPress Abort to kill the program.");
}

QString errorDialogTitle() {
  // Only the last suffix is cut: "tool.gui.exe" gives "tool.gui".
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

std::unique_ptr<QMessageBox> createErrorDialog(const QString &message, QWidget *parent) {
  auto dialog = std::make_unique<QMessageBox>(QMessageBox::Critical, errorDialogTitle(),
                                              errorDialogText(message),
                                              QMessageBox::Ok | QMessageBox::Abort, parent);
  dialog->setDefaultButton(QMessageBox::Ok);
  // Escape counts as OK, so the program ends only when Abort is chosen.
  dialog->setEscapeButton(QMessageBox::Ok);
  dialog->setWindowModality(Qt::ApplicationModal);
  return dialog;
}

void showErrorDialog(const QString &message) {
  if (createErrorDialog(message)->exec() != QMessageBox::Abort)
    return;
  // Abort kills the program where it stands: no event loop, no destructors.
  std::fflush(nullptr);
  // _Exit need not flush the C streams, hence the flush before it.
  std::_Exit(EXIT_SUCCESS);
}
