// Runs the GUI tests inside the program's own application object, so that
// events reach handlers exactly as they do in the program.
#include <gtest/gtest.h>

#include <QByteArray>

#include "gui/galevox_application.hpp"

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Death tests re-run this program, which then builds its own application object.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  GalevoxApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
