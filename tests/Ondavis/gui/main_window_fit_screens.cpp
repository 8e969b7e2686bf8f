// The main window on a 1280x720 screen: a geometry saved on a 1600x1000
// screen opens inside this one, and a toolbar squeezed by a wide tool box
// shows an overflow button that stands out in the dark and the light style.
// The pictures go to ONDAVIS_SCREENSHOT_DIR when it is set
// (tests/Ondavis/screens holds them).
#include "CColorScheme.h"
#include "DrawXyTestSupport.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDockWidget>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace main_window_fit_screens_cpp
{

namespace
{
constexpr int WaitMs = 30000;

using WidgetPaintWait::Settle;

// Qt's saved geometry of a window at clGeometry on a screen iScreenWidth wide.
QByteArray SavedOnScreen(const QRect &clGeometry, int iScreenWidth)
{
  QMainWindow clSaver;
  QDataStream clIn(clSaver.saveGeometry());
  clIn.setVersion(QDataStream::Qt_4_0);
  quint32 ulMagic = 0;
  quint16 usMajor = 0, usMinor = 0;
  clIn >> ulMagic >> usMajor >> usMinor;
  QByteArray clOut;
  QDataStream clStream(&clOut, QIODevice::WriteOnly);
  clStream.setVersion(QDataStream::Qt_4_0);
  clStream << ulMagic << usMajor << usMinor << clGeometry << clGeometry << qint32(0) << quint8(0) << quint8(0)
           << qint32(iScreenWidth) << clGeometry;
  return clOut;
}

void Keep(const QImage &clImage, const char *pszName)
{
  DrawXyTest_Keep(clImage, QString::fromLatin1(pszName));
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrShot.isEmpty())
    clImage.save(clstrShot + QStringLiteral("/%1.png").arg(QLatin1String(pszName)));
}

// Pixels of the button that read against the window colour.
int StandingOut(QToolButton *pclButton)
{
  const QImage clImage = pclButton->grab().toImage();
  const QColor clBackground = QApplication::palette().color(QPalette::Window);
  int iCount = 0;
  for (int y = 0; y < clImage.height(); ++y)
    for (int x = 0; x < clImage.width(); ++x)
      if (CColorScheme::ContrastRatio(clImage.pixelColor(x, y), clBackground) >= 3.0)
        ++iCount;
  return iCount;
}

TEST(MainWindowFitScreens, GeometryFromALargerScreenAndOverflowButtons)
{
  QSettings clSettings(QStringLiteral("Lorquist"), QGuiApplication::applicationDisplayName());
  clSettings.clear();
  clSettings.setValue(QStringLiteral("GuiStyle"), 2); // dark
  // What the first start on a 1600x1000 screen saved.
  clSettings.setValue(QStringLiteral("geometry"), SavedOnScreen(QRect(64, 40, 1472, 920), 1600));
  clSettings.sync();

  CMainWindow clWindow;
  ASSERT_TRUE(clWindow.Raw_IsBuilt());
  const QRect clAvailable = clWindow.screen()->availableGeometry();
  ASSERT_EQ(clWindow.screen()->geometry().size(), QSize(1280, 720));
  clWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&clWindow, WaitMs));
  EXPECT_TRUE(Settle(&clWindow, WaitMs));
  EXPECT_TRUE(clAvailable.contains(clWindow.frameGeometry()))
      << clWindow.frameGeometry().width() << "x" << clWindow.frameGeometry().height();
  EXPECT_GE(clWindow.width(), clAvailable.width() * 9 / 10);
  Keep(clWindow.grab().toImage(), "screen_1280x720_dark_restored_from_1600x1000");

  // A wide tool box: the measurement view's toolbar hands its last
  // controls to the overflow button.
  QDockWidget *pclToolBox = clWindow.Dock(0);
  ASSERT_NE(pclToolBox, nullptr);
  clWindow.resizeDocks({pclToolBox}, {860}, Qt::Horizontal);
  EXPECT_TRUE(Settle(&clWindow, WaitMs));
  const struct
  {
    const char *pszName;
    int eStyle;
  } astCases[] = {{"screen_1280x720_dark_overflow", CMainWindow::MenuAction_DarkFusionStyle},
                  {"screen_1280x720_light_overflow", CMainWindow::MenuAction_LightFusionStyle}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    ASSERT_TRUE(MainWindowTest::TakeStyle(clWindow, stCase.eStyle, WaitMs));
    int iShown = 0;
    for (const QToolBar *pclBar : clWindow.findChildren<QToolBar *>())
    {
      auto *pclOverflow =
          pclBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
      if (!pclBar->isVisible() || !pclOverflow || !pclOverflow->isVisible())
        continue;
      ++iShown;
      EXPECT_GE(StandingOut(pclOverflow), pclOverflow->width() * pclOverflow->height() / 12)
          << qPrintable(pclBar->objectName());
    }
    EXPECT_GE(iShown, 1);
    Keep(clWindow.grab().toImage(), stCase.pszName);
  }
  clWindow.close();
}
} // namespace
} // namespace main_window_fit_screens_cpp
