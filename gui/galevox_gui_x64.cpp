// Start-up of the desktop program: one window, then the event loop until it closes.
#include "gui/galevox_application.hpp"
#include "gui/gui.hpp"

int main(int argc, char *argv[]) {
  GalevoxApplication application(argc, argv);
  TForm1 Form1;
  Form1.show();
  application.exec();
  return 0;
}
