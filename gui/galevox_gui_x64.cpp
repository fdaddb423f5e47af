// Start-up of the desktop program: one window, then the event loop until it closes.
#include "gui/galevox_application.hpp"
#include "gui/main_window.hpp"

int main(int argc, char *argv[]) {
  GalevoxApplication application(argc, argv);
  MainWindow window;
  window.show();
  application.exec();
  return 0;
}
