// Shared window commands and the colour scheme: window state in the
// settings, the About text, where the user guide is looked for, and light or
// dark read from the palette.
#include "CColorScheme.h"
#include "CModalSeam.h"
#include "CWindowCommands.h"
#include "RecordingSeam.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace
{
TEST(WindowCommands, SaveAndRestoreUseGeometryAndWindowState)
{
  QTemporaryDir clDir;
  QSettings clSettings(clDir.filePath(QStringLiteral("window.ini")), QSettings::IniFormat);
  QMainWindow clWindow;
  WindowCommands::RestoreWindow(clWindow, &clSettings); // nothing stored: unchanged
  WindowCommands::SaveWindow(clWindow, nullptr);
  EXPECT_FALSE(clSettings.contains(QStringLiteral("geometry")));

  clWindow.setGeometry(30, 40, 333, 222);
  WindowCommands::SaveWindow(clWindow, &clSettings);
  EXPECT_EQ(clSettings.value(QStringLiteral("geometry")).toByteArray(), clWindow.saveGeometry());
  EXPECT_EQ(clSettings.value(QStringLiteral("windowState")).toByteArray(), clWindow.saveState());

  QMainWindow clOther;
  clOther.resize(100, 100);
  WindowCommands::RestoreWindow(clOther, &clSettings);
  EXPECT_EQ(clOther.size(), QSize(333, 222));
}

TEST(WindowCommands, AboutNamesProgramVersionAndOrganisation)
{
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
  const QStringList clstrlPlaces = WindowCommands::UserGuideCandidates(QStringLiteral("/opt/ondavis"),
                                                                       QStringLiteral("Ondavis"), QStringLiteral("DE"));
  ASSERT_GE(clstrlPlaces.size(), 4);
  EXPECT_EQ(clstrlPlaces[0], QStringLiteral("/opt/ondavis/Ondavis_DE.pdf"));
  EXPECT_EQ(clstrlPlaces[1], QStringLiteral("/opt/ondavis/Ondavis.pdf"));
  EXPECT_EQ(clstrlPlaces[2], QStringLiteral("/usr/share/doc/Ondavis/Ondavis_DE.pdf"));

  // None of them here: the box says so and nothing is opened.
  CRecordingSeam clSeam;
  if (!QFileInfo::exists(QStringLiteral("/usr/share/doc/Ondavis")))
  {
    EXPECT_FALSE(WindowCommands::OpenUserGuide(nullptr, QStringLiteral("de_DE")));
    EXPECT_EQ(clSeam.m_clstrlBoxes, QStringList{QStringLiteral("File Error|Can not open user guide!")});
    EXPECT_TRUE(clSeam.m_clOpened.isEmpty());
  }
  // A guide in the program's folder is handed to the desktop.
  const QString clstrGuide = QCoreApplication::applicationDirPath() + QStringLiteral("/Ondavis_EN.pdf");
  QFile clFile(clstrGuide);
  if (clFile.open(QIODevice::WriteOnly))
  {
    clFile.close();
    EXPECT_TRUE(WindowCommands::OpenUserGuide(nullptr, QString()));
    EXPECT_EQ(clSeam.m_clOpened.value(0), QUrl::fromLocalFile(clstrGuide));
    QFile::remove(clstrGuide);
  }
}

TEST(ColorScheme, SchemeFollowsThePaletteAndIsAnnouncedAgain)
{
  EXPECT_EQ(CColorScheme::FromPalette(CColorScheme::LightPalette()), CColorScheme::Scheme_Light);
  EXPECT_EQ(CColorScheme::FromPalette(CColorScheme::DarkPalette()), CColorScheme::Scheme_Dark);

  const QPalette clBefore = QApplication::palette();
  CColorScheme clScheme;
  QSignalSpy clSpy(&clScheme, &CColorScheme::Signal_SchemeChanged);
  QApplication::setPalette(CColorScheme::DarkPalette());
  ASSERT_GE(clSpy.count(), 1);
  EXPECT_EQ(clSpy.last().value(0).value<CColorScheme::EnumScheme>(), CColorScheme::Scheme_Dark);
  EXPECT_EQ(clScheme.Current(), CColorScheme::Scheme_Dark);
  QApplication::setPalette(CColorScheme::LightPalette());
  EXPECT_EQ(clScheme.Current(), CColorScheme::Scheme_Light);
  QApplication::setPalette(clBefore);
}
} // namespace
