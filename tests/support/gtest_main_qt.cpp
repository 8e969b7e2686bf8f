// GoogleTest entry that owns a Qt application object, so tests can use event
// loops, timers, sockets and (in GUI test programs) widgets.
#include <gtest/gtest.h>

#ifdef ONDAVIS_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  TestApplication clApp(argc, argv);
  TestApplication::setOrganizationName(QStringLiteral("Lorquist"));
  return RUN_ALL_TESTS();
}
