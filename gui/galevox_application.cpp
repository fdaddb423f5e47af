#include "gui/galevox_application.hpp"

#include "gui/error_dialog.hpp"
#include "gui/window_messages.hpp"

#include <cfenv>
#include <exception>

GalevoxApplication::GalevoxApplication(int &argc, char **argv) : QApplication(argc, argv) {
  // Infinities and not-a-number values propagate through the synthesis instead of trapping.
  fedisableexcept(FE_ALL_EXCEPT);
}

bool GalevoxApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception &error) {
    showErrorDialog(windowMessage(error));
    return true;
  }
}
