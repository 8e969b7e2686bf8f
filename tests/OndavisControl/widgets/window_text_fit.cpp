// The control program's window, its menus, its tray menu and its alignment
// table editor on a 1280x720 screen, in English and German and in the light
// and the dark style: no text of any of them is cut, elided, laid over
// another or larger than the screen. With ONDAVIS_SCREENSHOT_DIR set each
// one's picture goes there (tests/OndavisControl/screens keeps them).
#include "../../support/TextFitCheck.h"
#include "AlignmentTestSupport.h"
#include "CMainWindow.h"
#include "ControlTestSupport.h"
#include "QDlgAlignmentCfg.h"
#include "QOndavisBasic.h"
#include "ScriptedSeam.h"
#include "WidgetPaintWait.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace window_text_fit_cpp
{

using ControlTest::WaitMs;
const QSize Screen(1280, 720);

using WidgetPaintWait::Settle;

qint64 Day(int iDay)
{
  return QDateTime(QDate(2025, 1, 1).addDays(iDay - 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
}

class ControlTextFit : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_clstrLog = m_clDir.filePath(QStringLiteral("standin.log"));
    ControlTest::PrepareWindowTest(m_clstrLog, nullptr);
  }
  void TearDown() override { m_pclWindow.reset(); }

  // Measures a shown window (each page of its tab widgets) or menu.
  void Measure(QWidget *pclWindow, const QString &clstrName)
  {
    QStringList clstrlCut;
    if (auto *pclMenu = qobject_cast<QMenu *>(pclWindow))
      clstrlCut = TextFit::CutMenu(pclMenu, Screen);
    else
      TextFit::ForEachPage(
          pclWindow, [&](const QString &) { clstrlCut << TextFit::CutTexts(pclWindow, Screen); },
          [&]() { (void)Settle(pclWindow, WaitMs); });
    for (const QString &clstrCut : clstrlCut)
      m_clstrlCut << m_clstrContext + QStringLiteral(" | ") + clstrCut;
    m_clstrlSeen << clstrName;
    const QString clstrDir = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
    if (m_bKeep && !clstrDir.isEmpty())
      pclWindow->grab().save(QDir(clstrDir).filePath(QStringLiteral("fit_%1_%2.png").arg(clstrName, m_clstrLanguage)));
  }

  ControlTest::CScriptedSeam m_clSeam;
  QTemporaryDir m_clDir;
  QString m_clstrLog;
  std::unique_ptr<CMainWindow> m_pclWindow;
  QString m_clstrLanguage;
  QString m_clstrContext;
  bool m_bKeep = false;
  QStringList m_clstrlSeen;
  QStringList m_clstrlCut;
};

TEST_F(ControlTextFit, NoTextCutInAnyWindowInBothLanguagesAndStyles)
{
  // The recorder's alignment tables, as the editor opens them.
  const QString clstrSettings = QOndavisBasic::GetSettingsFile(QString());
  ASSERT_FALSE(clstrSettings.isEmpty());
  ASSERT_TRUE(QDir().mkpath(clstrSettings));
  ASSERT_TRUE(AlignTest::WriteTable(QDir(clstrSettings).filePath(QStringLiteral("OndavisDriver_RtlSdr.ad")),
                                    SdrType_RtlSdr, {{"RTL-A", Day(10)}, {"RTL-B", Day(12)}}));
  const struct
  {
    const char *pszLanguage;
    bool bDark;
  } astCases[] = {{"en", false}, {"en", true}, {"de", false}, {"de", true}};
  QStringList clstrlSeenFirst;
  for (const auto &stCase : astCases)
  {
    m_clstrLanguage = QString::fromLatin1(stCase.pszLanguage);
    m_clstrContext = m_clstrLanguage + (stCase.bDark ? QStringLiteral(" dark") : QStringLiteral(" light"));
    SCOPED_TRACE(qPrintable(m_clstrContext));
    m_bKeep = !stCase.bDark;
    m_clstrlSeen.clear();
    QTranslator clGerman;
    if (m_clstrLanguage == QLatin1String("de"))
    {
      ASSERT_TRUE(clGerman.load(QStringLiteral(ONDAVIS_BIN_DIR "/languages/OndavisControl_de.qm")));
      QCoreApplication::installTranslator(&clGerman);
    }
    const auto fnRemove = qScopeGuard([&]() { QCoreApplication::removeTranslator(&clGerman); });
    QSettings(QStringLiteral("Lorquist"), QStringLiteral("OndavisControl")).clear();
    m_pclWindow = std::make_unique<CMainWindow>(nullptr, false, nullptr, ControlTest::StandInPath());
    m_pclWindow->Raw_ShowAtStart();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pclWindow.get()));
    if (stCase.bDark)
      m_pclWindow->Raw_Menu_View_DarkFusionStyle();
    else
      m_pclWindow->Raw_Menu_View_LightFusionStyle();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return m_pclWindow->StatusView()->toPlainText().contains(QLatin1Char(':')); }, WaitMs));
    EXPECT_TRUE(Settle(m_pclWindow.get(), WaitMs));
    Measure(m_pclWindow.get(), QStringLiteral("control_window"));

    // Its menus and the tray icon's menu, each opened at the screen's corner.
    QList<QMenu *> clMenus = m_pclWindow->Menus();
    for (QWidget *pclTop : QApplication::topLevelWidgets())
      if (auto *pclMenu = qobject_cast<QMenu *>(pclTop); pclMenu && !clMenus.contains(pclMenu))
        clMenus << pclMenu;
    for (int i = 0; i < clMenus.size(); ++i)
    {
      QMenu *pclMenu = clMenus[i];
      pclMenu->popup(QPoint(0, 0));
      (void)QTest::qWaitForWindowExposed(pclMenu, WaitMs);
      EXPECT_TRUE(Settle(pclMenu, WaitMs));
      // The window's menus by their place, the tray's menu (no title) by its use.
      Measure(pclMenu, pclMenu->title().isEmpty() ? QStringLiteral("control_menu_tray")
                                                  : QStringLiteral("control_menu_%1").arg(i));
      pclMenu->hide();
      for (QAction *pclAction : pclMenu->actions())
        if (pclAction->menu() && !clMenus.contains(pclAction->menu()))
          clMenus << pclAction->menu();
    }

    // The alignment table editor as Alignment opens it, over the window.
    {
      QDlgAlignmentCfg clDialog;
      ASSERT_TRUE(QDlgAlignmentCfg::Raw_LoadFolder(clDialog.Entries(), QString(), QStringLiteral("OndavisDriver_*.ad"))
                      .isEmpty());
      clDialog.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&clDialog));
      // Measured once it stands as its layout wants it, or after the wait.
      (void)QTest::qWaitFor([&] { return TextFit::LaidOut(&clDialog); }, WaitMs);
      (void)Settle(&clDialog, WaitMs);
      Measure(&clDialog, QStringLiteral("control_alignment_table"));
    }
    m_pclWindow.reset();
    // What the window left to delete later goes before the next language.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (clstrlSeenFirst.isEmpty())
      clstrlSeenFirst = m_clstrlSeen;
    EXPECT_EQ(m_clstrlSeen.size(), clstrlSeenFirst.size()) << qPrintable(m_clstrlSeen.join(QLatin1Char(' ')));
  }
  EXPECT_GE(clstrlSeenFirst.size(), 4) << qPrintable(clstrlSeenFirst.join(QLatin1Char('\n')));
  EXPECT_EQ(m_clstrlCut.join(QLatin1Char('\n')).toStdString(), "");
}
} // namespace window_text_fit_cpp
