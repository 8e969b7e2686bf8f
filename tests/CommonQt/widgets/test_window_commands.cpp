// Shared window commands and the colour scheme: window state in the
// settings, the About text, where the user guide is looked for, and light or
// dark read from the palette.
#include "CColorScheme.h"
#include "CModalSeam.h"
#include "CWindowCommands.h"
#include "RecordingSeam.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_window_commands_cpp
{

namespace
{
TEST(WindowCommands, SaveAndRestoreUseGeometryAndWindowState)
{
  QTemporaryDir clDir;
  QSettings clSettings(clDir.filePath(QStringLiteral("window.ini")), QSettings::IniFormat);
  QMainWindow clWindow;
  WindowCommands::RestoreWindow(clWindow, &clSettings); // nothing stored: unchanged
  // SaveWindow has to accept null settings. The check that follows looks at clSettings, so it also
  // shows that restoring from an empty store did not write to it.
  WindowCommands::SaveWindow(clWindow, nullptr);
  EXPECT_FALSE(clSettings.contains(QStringLiteral("geometry")));

  clWindow.setGeometry(30, 40, 333, 222);
  WindowCommands::SaveWindow(clWindow, &clSettings);
  EXPECT_EQ(clSettings.value(QStringLiteral("geometry")).toByteArray(), clWindow.saveGeometry());
  EXPECT_EQ(clSettings.value(QStringLiteral("windowState")).toByteArray(), clWindow.saveState());

  // A second window with another size, so 333x222 at the end can only come from the stored
  // geometry.
  QMainWindow clOther;
  clOther.resize(100, 100);
  WindowCommands::RestoreWindow(clOther, &clSettings);
  EXPECT_EQ(clOther.size(), QSize(333, 222));
}

// A window geometry as Qt saves it, told it was saved on a screen of the
// given width with the window at clGeometry.
QByteArray SavedOnScreen(const QByteArray &clSaved, const QRect &clGeometry, int iScreenWidth)
{
  // The fields are read in the order in which QWidget::saveGeometry writes them, under the same
  // stream version. Another order or version would shift the fields that follow.
  QDataStream clIn(clSaved);
  clIn.setVersion(QDataStream::Qt_4_0);
  quint32 ulMagic = 0;
  quint16 usMajor = 0, usMinor = 0;
  QRect clFrame, clNormal, clInner;
  qint32 lScreen = 0, lWidth = 0;
  quint8 ucMaximized = 0, ucFull = 0;
  clIn >> ulMagic >> usMajor >> usMinor >> clFrame >> clNormal >> lScreen >> ucMaximized >> ucFull >> lWidth >> clInner;
  EXPECT_EQ(clIn.status(), QDataStream::Ok);
  // The layout above, with the inner rectangle last, belongs to major version 3. A Qt that writes
  // another layout is reported here.
  EXPECT_EQ(usMajor, 3);
  QByteArray clOut;
  QDataStream clStream(&clOut, QIODevice::WriteOnly);
  clStream.setVersion(QDataStream::Qt_4_0);
  // All three rectangles get the same value, and the maximized and full-screen flags are cleared,
  // so the window restores as a normal one. The screen width read above is replaced by the
  // caller's.
  clStream << ulMagic << usMajor << usMinor << clGeometry << clGeometry << lScreen << quint8(0) << quint8(0)
           << qint32(iScreenWidth) << clGeometry;
  return clOut;
}

// A geometry saved on a larger screen opens inside this one; one that fits
// stays as it was.
TEST(WindowCommands, RestoredGeometryFitsTheScreen)
{
  QTemporaryDir clDir;
  QSettings clSettings(clDir.filePath(QStringLiteral("window.ini")), QSettings::IniFormat);
  QMainWindow clSaver;
  // The cases are computed from the real screen, so they hold at any resolution.
  const QRect clAvailable = clSaver.screen()->availableGeometry();
  const QByteArray clSaved = clSaver.saveGeometry();
  // On a 1280x720 screen at 0,0 the first case is 1472x828, saved on a screen 1600 wide. The
  // second starts at x = 1179 and would reach 1478, past the last column 1279.
  const struct
  {
    const char *pszName;
    QRect clSaved;
    int iScreenWidth;
    QSize clExpected; // empty: fitted to the screen
  } astCases[] = {
      {"larger screen", QRect(QPoint(64, 40), clAvailable.size() * 23 / 20), clAvailable.width() * 5 / 4, QSize()},
      {"off to the right", QRect(clAvailable.right() - 100, 30, 300, 200), clAvailable.width(), QSize(300, 200)},
      {"fits", QRect(clAvailable.topLeft() + QPoint(20, 20), QSize(300, 200)), clAvailable.width(), QSize(300, 200)},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    clSettings.setValue(QStringLiteral("geometry"), SavedOnScreen(clSaved, stCase.clSaved, stCase.iScreenWidth));
    // A new window for each case, so no size or position carries over from the case before.
    QMainWindow clWindow;
    WindowCommands::RestoreWindow(clWindow, &clSettings);
    EXPECT_TRUE(clAvailable.contains(clWindow.frameGeometry()))
        << clWindow.frameGeometry().x() << "," << clWindow.frameGeometry().y() << " "
        << clWindow.frameGeometry().width() << "x" << clWindow.frameGeometry().height();
    // QSize() counts as empty. For that case the test asks only for nine tenths of the available
    // width, 1152 of 1280, which leaves room for window borders.
    if (!stCase.clExpected.isEmpty())
      EXPECT_EQ(clWindow.size(), stCase.clExpected);
    else
      EXPECT_GE(clWindow.width(), clAvailable.width() * 9 / 10);
  }
}

// The rectangles are the window's inner area without its frame. With these margins the room left
// is x from 4, y from 30, and 1280 - 8 = 1272 by 720 - 34 = 686. The third case keeps its size and
// moves to x = 1280 - 4 - 400 = 876 and y = 720 - 4 - 300 = 416. The last one is shrunk to 1272
// first, after which only x = 4 is possible, while y stays 100.
TEST(WindowCommands, FitToScreenShrinksThenMovesInside)
{
  const QRect clAvailable(0, 0, 1280, 720);
  const QMargins clFrame(4, 30, 4, 4);
  const struct
  {
    QRect clIn;
    QRect clOut;
  } astCases[] = {
      {QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},
      {QRect(64, 40, 1472, 920), QRect(4, 30, 1272, 686)},
      {QRect(1200, 600, 400, 300), QRect(876, 416, 400, 300)},
      {QRect(-50, -20, 400, 300), QRect(4, 30, 400, 300)},
      {QRect(2000, 100, 1600, 300), QRect(4, 100, 1272, 300)},
  };
  for (const auto &stCase : astCases)
    EXPECT_EQ(WindowCommands::FitToScreen(stCase.clIn, clFrame, clAvailable), stCase.clOut)
        << stCase.clIn.x() << "," << stCase.clIn.y() << " " << stCase.clIn.width() << "x" << stCase.clIn.height();
  // A multi-screen desktop's second screen.
  EXPECT_EQ(WindowCommands::FitToScreen(QRect(1300, 0, 2000, 900), QMargins(), QRect(1280, 0, 1920, 1080)),
            QRect(1280, 0, 1920, 900));
}

TEST(WindowCommands, AboutNamesProgramVersionAndOrganisation)
{
  // AboutText takes no arguments, so version and name reach it through these application-wide
  // values.
  QCoreApplication::setApplicationVersion(QStringLiteral("2025.12.1.14"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("OndavisControl"));
  EXPECT_EQ(WindowCommands::AboutText(), QStringLiteral("OndavisControl V2025.12.1.14\n<x64 version>\n\nLorquist"));
  QCoreApplication::setApplicationVersion(QStringLiteral("0.9"));
  EXPECT_TRUE(WindowCommands::AboutText().startsWith(QStringLiteral("OndavisControl V0.9 (technical preview ")));
}

TEST(WindowCommands, UserGuideIsLookedForInTheProgramFolderThenTheSystem)
{
  EXPECT_EQ(WindowCommands::GuideLanguage(QStringLiteral("de_DE")), QStringLiteral("DE"));
  EXPECT_EQ(WindowCommands::GuideLanguage(QString()), QStringLiteral("EN"));
  // The order is part of the contract: the guide of the language comes before the one without a
  // language, and the program folder before the system's.
  const QStringList clstrlPlaces = WindowCommands::UserGuideCandidates(QStringLiteral("/opt/ondavis"),
                                                                       QStringLiteral("Ondavis"), QStringLiteral("DE"));
  // A shorter list ends the test here, before the indexing below.
  ASSERT_GE(clstrlPlaces.size(), 4);
  EXPECT_EQ(clstrlPlaces[0], QStringLiteral("/opt/ondavis/Ondavis_DE.pdf"));
  EXPECT_EQ(clstrlPlaces[1], QStringLiteral("/opt/ondavis/Ondavis.pdf"));
  EXPECT_EQ(clstrlPlaces[2], QStringLiteral("/usr/share/doc/Ondavis/Ondavis_DE.pdf"));

  // None of them here: the box says so and nothing is opened.
  CRecordingSeam clSeam;
  // On a machine with this system folder a guide could be found there, so the failing case is
  // checked only without it.
  if (!QFileInfo::exists(QStringLiteral("/usr/share/doc/Ondavis")))
  {
    EXPECT_FALSE(WindowCommands::OpenUserGuide(nullptr, QStringLiteral("de_DE")));
    EXPECT_EQ(clSeam.m_clstrlBoxes, QStringList{QStringLiteral("File Error|Can not open user guide!")});
    EXPECT_TRUE(clSeam.m_clOpened.isEmpty());
  }
  // A guide in the program's folder is handed to the desktop.
  const QString clstrGuide = QCoreApplication::applicationDirPath() + QStringLiteral("/Ondavis_EN.pdf");
  QFile clFile(clstrGuide);
  // The file stays empty, as only its path is compared. Where the folder cannot be written, this
  // part is skipped.
  if (clFile.open(QIODevice::WriteOnly))
  {
    clFile.close();
    EXPECT_TRUE(WindowCommands::OpenUserGuide(nullptr, QString()));
    // value(0) gives an empty URL for an empty list, so a guide that was not opened fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(clSeam.m_clOpened.value(0), QUrl::fromLocalFile(clstrGuide));
    QFile::remove(clstrGuide);
  }
}

TEST(ColorScheme, SchemeFollowsThePaletteAndIsAnnouncedAgain)
{
  EXPECT_EQ(CColorScheme::FromPalette(CColorScheme::LightPalette()), CColorScheme::Scheme_Light);
  EXPECT_EQ(CColorScheme::FromPalette(CColorScheme::DarkPalette()), CColorScheme::Scheme_Dark);

  const QPalette clBefore = QApplication::palette();
  // Created before the palette is switched, so that the spy sees the switch as a change.
  CColorScheme clScheme;
  QSignalSpy clSpy(&clScheme, &CColorScheme::Signal_SchemeChanged);
  QApplication::setPalette(CColorScheme::DarkPalette());
  // More than one announcement is accepted and the last one counts. The ASSERT also keeps last()
  // from running on an empty spy.
  ASSERT_GE(clSpy.count(), 1);
  EXPECT_EQ(clSpy.last().value(0).value<CColorScheme::EnumScheme>(), CColorScheme::Scheme_Dark);
  EXPECT_EQ(clScheme.Current(), CColorScheme::Scheme_Dark);
  QApplication::setPalette(CColorScheme::LightPalette());
  EXPECT_EQ(clScheme.Current(), CColorScheme::Scheme_Light);
  // The palette belongs to the whole application, so later tests need the earlier one back.
  QApplication::setPalette(clBefore);
}
} // namespace
} // namespace test_window_commands_cpp
