// The main window on its screen (the entry's is 1280x720, the smallest
// supported): a geometry saved on a larger screen (1600x1000 for 1280x720)
// opens inside this one, and a toolbar squeezed by a wide tool box shows an
// overflow button that stands out in the dark and the light style. On
// another screen the same holds against that screen's free area. The
// pictures go to ONDAVIS_SCREENSHOT_DIR when it is set (tests/Ondavis/screens
// holds them).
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

// Named after the screen it was taken on: screen_<width>x<height>_<name>.
void Keep(const QImage &clImage, const QSize &clScreen, const QString &clstrWhat)
{
  const QString clstrName =
      QStringLiteral("screen_%1x%2_%3").arg(clScreen.width()).arg(clScreen.height()).arg(clstrWhat);
  DrawXyTest_Keep(clImage, clstrName);
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrShot.isEmpty())
    clImage.save(clstrShot + QStringLiteral("/%1.png").arg(clstrName));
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
  // What the first start on a screen 320x280 larger than this one's free
  // area saved (on a 1280x720 screen: 1472x920 on a 1600x1000 one).
  const QRect clAvailable = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize clScreen = QGuiApplication::primaryScreen()->size();
  const QSize clLarger = clAvailable.size() + QSize(320, 280);
  clSettings.setValue(QStringLiteral("geometry"),
                      SavedOnScreen(QRect(QPoint(64, 40), clAvailable.size() + QSize(192, 200)), clLarger.width()));
  clSettings.sync();

  CMainWindow clWindow;
  ASSERT_TRUE(clWindow.Raw_IsBuilt());
  ASSERT_EQ(clWindow.screen(), QGuiApplication::primaryScreen());
  clWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&clWindow, WaitMs));
  EXPECT_TRUE(Settle(&clWindow, WaitMs));
  EXPECT_TRUE(clAvailable.contains(clWindow.frameGeometry()))
      << clWindow.frameGeometry().width() << "x" << clWindow.frameGeometry().height();
  EXPECT_GE(clWindow.width(), clAvailable.width() * 9 / 10);
  Keep(clWindow.grab().toImage(), clScreen,
       QStringLiteral("dark_restored_from_%1x%2").arg(clLarger.width()).arg(clLarger.height()));

  // A wide tool box (860 of 1280): the measurement view's toolbar hands its
  // last controls to the overflow button.
  QDockWidget *pclToolBox = clWindow.Dock(0);
  ASSERT_NE(pclToolBox, nullptr);
  clWindow.resizeDocks({pclToolBox}, {clWindow.width() - 420}, Qt::Horizontal);
  EXPECT_TRUE(Settle(&clWindow, WaitMs));
  const struct
  {
    const char *pszName;
    int eStyle;
  } astCases[] = {{"dark_overflow", CMainWindow::MenuAction_DarkFusionStyle},
                  {"light_overflow", CMainWindow::MenuAction_LightFusionStyle}};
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
    Keep(clWindow.grab().toImage(), clScreen, QString::fromLatin1(stCase.pszName));
  }
  clWindow.close();
}
} // namespace
} // namespace main_window_fit_screens_cpp
