// The application object of the desktop program: non-trapping floating point
// for the whole process, and an error dialog for errors that escape an event handler.
#ifndef GALEVOX_GALEVOX_APPLICATION_HPP
#define GALEVOX_GALEVOX_APPLICATION_HPP

#include <QApplication>

class GalevoxApplication : public QApplication {
  Q_OBJECT

public:
  GalevoxApplication(int &argc, char **argv);

  // Delivers the event; a std::exception thrown by its handler is shown in the
  // error dialog, after which the event loop goes on.
  bool notify(QObject *receiver, QEvent *event) override;
};

#endif
