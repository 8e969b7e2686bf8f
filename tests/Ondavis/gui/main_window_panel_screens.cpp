// The main window at 1280x720 with the job editor or the search panel open,
// in English and in German, against the real recorder running the ThinkRF
// plug-in with the receiver simulator. Opening a panel must not widen the
// window, squeeze the tool box or push a command out of sight: every button
// of the panel and of the device panel's toolbars is on screen, or its
// toolbar shows the overflow button; on the live job, before a panel opens,
// no item of any toolbar is behind one. The pictures go to
// ONDAVIS_SCREENSHOT_DIR when it is set (tests/Ondavis/screens holds them).
#include "../../support/TextFitCheck.h"
#include "../DocTestSupport.h"
#include "../ThinkRfJobSupport.h"
#include "DrawXyTestSupport.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "QVirtualDeviceInstance.h"
#include "QWidget/DockWidgetFitted.h"
#include "QWidget/WidgetDevice.h"
#include "QWidget/WidgetEditJob.h"
#include "QWidget/WidgetSearch.h"
#include "QWidget/WidgetSpectrum.h"
#include "QWidget/WidgetViewMeasurement.h"
#include "QtAbstractModel/QModelDevices.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTranslator>
#include <QTreeView>

// This file's own names: test programs compile several test files as one unit.
namespace main_window_panel_screens_cpp
{

namespace
{
using namespace ThinkRfJob;

using MainWindowTest::Settle;

// The widget is shown and no part of it is cut by a parent or the window.
::testing::AssertionResult OnScreen(const QWidget *pclWidget)
{
  if (!pclWidget)
    return ::testing::AssertionFailure() << "no widget";
  const QString clstrName = pclWidget->objectName() + QLatin1Char(' ') + pclWidget->property("text").toString();
  if (!pclWidget->isVisible())
    return ::testing::AssertionFailure() << qPrintable(clstrName) << " is hidden";
  const QRegion clCut = QRegion(pclWidget->rect()).subtracted(pclWidget->visibleRegion());
  if (!clCut.isEmpty())
    return ::testing::AssertionFailure() << qPrintable(clstrName) << " is cut: " << clCut.boundingRect().width() << "x"
                                         << clCut.boundingRect().height() << " of " << pclWidget->width() << "x"
                                         << pclWidget->height() << " not visible";
  const QWidget *pclWindow = pclWidget->window();
  const QRect clInWindow(pclWidget->mapTo(pclWindow, QPoint(0, 0)), pclWidget->size());
  if (!pclWindow->rect().contains(clInWindow))
    return ::testing::AssertionFailure() << qPrintable(clstrName) << " lies outside the window";
  return ::testing::AssertionSuccess();
}

// Every command of a shown toolbar is on screen, or the toolbar offers the
// rest behind its overflow button.
void ExpectCommandsReachable(const QWidget *pclWindow)
{
  for (const QToolBar *pclBar : pclWindow->findChildren<QToolBar *>())
  {
    if (!pclBar->isVisible())
      continue;
    const QToolButton *pclOverflow =
        pclBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
    const bool bOverflow = pclOverflow && pclOverflow->isVisible();
    for (QAction *pclAction : pclBar->actions())
    {
      if (!pclAction->isVisible() || pclAction->isSeparator())
        continue;
      const QWidget *pclItem = pclBar->widgetForAction(pclAction);
      if (pclItem && pclItem->isVisible())
        EXPECT_TRUE(OnScreen(pclItem)) << qPrintable(pclBar->objectName());
      else
        EXPECT_TRUE(bOverflow) << qPrintable(pclBar->objectName()) << ": " << qPrintable(pclAction->objectName())
                               << " hidden without an overflow button";
    }
  }
}

// What keeps the tool box's button rows from showing the selected job's
// commands: each shown row shows every command it offers, none behind its
// overflow button; New location..., Connect..., the job's row and the list's
// search row are shown, the job's row with New Job... to Delete Job. Empty
// when nothing does; else each fault with the rectangles concerned.
QStringList ToolBoxRowFaults(const QDockWidget *pclToolBox)
{
  QStringList clstrlFaults;
  int iRows = 0;
  for (const QToolBar *pclBar : pclToolBox->findChildren<QToolBar *>())
  {
    if (!pclBar->isVisible())
      continue;
    ++iRows;
    const QToolButton *pclOverflow =
        pclBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
    if (pclOverflow && pclOverflow->isVisible())
      clstrlFaults.append(QStringLiteral("%1 shows the overflow button at a tool box %2 px wide")
                              .arg(pclBar->objectName())
                              .arg(pclToolBox->width()));
    for (QAction *pclAction : pclBar->actions())
      if (pclAction->isVisible() && !pclAction->isSeparator())
        if (const auto stOn = OnScreen(pclBar->widgetForAction(pclAction)); !stOn)
          clstrlFaults.append(pclAction->objectName() + QStringLiteral(": ") + QString::fromUtf8(stOn.message()));
  }
  if (iRows < 3)
    clstrlFaults.append(QStringLiteral("%1 rows shown").arg(iRows));
  for (const char *pszAction : {"Action_GuiToolBarCmd_Sdr_and_Job_New", "Action_GuiToolBarCmd_Job_Edit",
                                "Action_GuiToolBarCmd_Job_FreezeResume", "Action_GuiToolBarCmd_Job_Delete"})
  {
    const auto *pclAction = pclToolBox->window()->findChild<QAction *>(QLatin1String(pszAction));
    if (!pclAction || !pclAction->isVisible())
      clstrlFaults.append(QLatin1String(pszAction) + QStringLiteral(" hidden"));
  }
  return clstrlFaults;
}

class MainWindowPanelScreens : public LiveRecorderTest
{
protected:
  void TearDown() override
  {
    m_pWindow.reset();
    if (m_pTranslator)
      QCoreApplication::removeTranslator(m_pTranslator.get());
    m_pTranslator.reset();
    LiveRecorderTest::TearDown();
  }

  // A first start with the recorder in the device list, the window of this
  // size at the screen's corner; the job uploaded, selected and shown.
  void OpenOnTheJob(const QSize &clSize)
  {
    DocTest::SaveDeviceList({RecorderAddress()});
    QString clstrWhy;
    m_pWindow = MainWindowTest::OpenOnTheJob(clSize, WaitMs, clstrWhy);
    ASSERT_NE(m_pWindow, nullptr) << qPrintable(clstrWhy) << qPrintable(StdErr());
  }

  std::unique_ptr<CMainWindow> m_pWindow;
  std::unique_ptr<QTranslator> m_pTranslator;
};

TEST_F(MainWindowPanelScreens, PanelsFitTheWindowAndKeepTheToolBoxInBothLanguages)
{
  const struct
  {
    const char *pszName;
    bool bGerman;
    bool bSearch;                                                             // else the job editor
    CMainWindow::EnumMenuAction eStyle = CMainWindow::MenuAction_WindowStyle; // the first start's
  } astCases[] = {
      {"screen_1280x720_en_job_editor", false, false},
      {"screen_1280x720_de_job_editor", true, false},
      {"screen_1280x720_en_search", false, true},
      {"screen_1280x720_de_search", true, true},
      {"screen_1280x720_light_en_search", false, true, CMainWindow::MenuAction_LightFusionStyle},
      {"screen_1280x720_light_de_search", true, true, CMainWindow::MenuAction_LightFusionStyle},
      {"screen_1280x720_dark_en_search", false, true, CMainWindow::MenuAction_DarkFusionStyle},
      {"screen_1280x720_dark_de_search", true, true, CMainWindow::MenuAction_DarkFusionStyle},
  };
  const QSize clSize(1280, 720);
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    if (m_pTranslator)
      QCoreApplication::removeTranslator(m_pTranslator.get());
    m_pTranslator.reset();
    // A German desktop: numbers and dates as the program shows them there.
    QLocale::setDefault(stCase.bGerman ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
    if (stCase.bGerman)
    {
      m_pTranslator = std::make_unique<QTranslator>();
      ASSERT_TRUE(m_pTranslator->load(QStringLiteral(ONDAVIS_BIN_DIR "/languages/Ondavis_de.qm")));
      QCoreApplication::installTranslator(m_pTranslator.get());
    }
    // A first start with the recorder in the device list, on a screen of
    // this size.
    DocTest::SaveDeviceList({RecorderAddress()});
    m_pWindow = MainWindowTest::ShowAtCorner(clSize, WaitMs);
    ASSERT_NE(m_pWindow, nullptr);
    const QRect clAvailable = m_pWindow->screen()->availableGeometry();
    ASSERT_GE(clAvailable.width(), clSize.width());

    if (stCase.eStyle != CMainWindow::MenuAction_WindowStyle)
    {
      ASSERT_TRUE(MainWindowTest::TakeStyle(*m_pWindow, stCase.eStyle, WaitMs));
    }

    QString clstrWhy;
    ASSERT_TRUE(MainWindowTest::SelectTheUploadedJob(*m_pWindow, WaitMs, clstrWhy).isValid())
        << qPrintable(clstrWhy) << qPrintable(StdErr());
    auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();

    // The job row's commands in the tool box, and the measurement toolbar.
    QDockWidget *pclToolBox = m_pWindow->Dock(0);
    ASSERT_NE(pclToolBox, nullptr);
    EXPECT_TRUE(DocTest::WaitFor([&]() { return ToolBoxRowFaults(pclToolBox).isEmpty(); }, WaitMs))
        << qPrintable(ToolBoxRowFaults(pclToolBox).join(QLatin1Char('\n')));
    EXPECT_TRUE(Settle(m_pWindow.get()));
    const int iToolBoxWidth = pclToolBox->width();
    ExpectCommandsReachable(m_pWindow.get());
    // On the live job every item of every toolbar is in view, the
    // measurement toolbar's last ("?") too, none behind an extension button.
    EXPECT_TRUE(DocTest::WaitFor([&]() { return TextFit::ItemsBehindExtension(m_pWindow.get()).isEmpty(); }, WaitMs))
        << qPrintable(TextFit::ItemsBehindExtension(m_pWindow.get()).join(QLatin1Char('\n')));
    for (const char *pszAction :
         {"Action_GuiToolBarCmd_Job_Edit", "Action_GuiToolBarCmd_Job_FreezeResume", "Action_GuiToolBarCmd_Job_Delete"})
    {
      auto *pclAction = m_pWindow->findChild<QAction *>(QLatin1String(pszAction));
      ASSERT_NE(pclAction, nullptr) << pszAction;
      EXPECT_TRUE(pclAction->isVisible()) << pszAction;
      const auto *pclBar = qobject_cast<QToolBar *>(pclAction->parent());
      ASSERT_NE(pclBar, nullptr);
      EXPECT_TRUE(OnScreen(pclBar->widgetForAction(pclAction))) << pszAction;
    }

    // The job row's context menu offers the same commands.
    auto *pclDevicePanel = m_pWindow->findChild<QWidgetDevice *>();
    ASSERT_NE(pclDevicePanel, nullptr);
    {
      std::unique_ptr<QMenu> pclMenu(pclDevicePanel->Raw_ContextMenu());
      ASSERT_NE(pclMenu, nullptr);
      QStringList clstrlNames;
      for (const QAction *pclEntry : pclMenu->actions())
        clstrlNames.append(pclEntry->objectName());
      for (const char *pszAction : {"Action_GuiToolBarCmd_Job_Edit", "Action_GuiToolBarCmd_Job_FreezeResume",
                                    "Action_GuiToolBarCmd_Job_Delete", "Action_GuiToolBarConnect_Dev_Dis_Connect"})
        EXPECT_TRUE(clstrlNames.contains(QLatin1String(pszAction))) << pszAction;
      // Commands of other rows are not offered.
      EXPECT_FALSE(clstrlNames.contains(QStringLiteral("Action_GuiToolBarCmd_Dev_Delete")));
      // Each of its items reads whole.
      pclMenu->popup(QPoint(0, 0));
      ASSERT_TRUE(QTest::qWaitForWindowExposed(pclMenu.get(), WaitMs));
      EXPECT_TRUE(Settle(pclMenu.get()));
      EXPECT_EQ(TextFit::CutMenu(pclMenu.get(), QSize(1280, 720)).join(QLatin1Char('\n')).toStdString(), "");
      const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
      if (!clstrShot.isEmpty())
        pclMenu->grab().save(clstrShot + QStringLiteral("/fit_menu_job_row_%1.png")
                                             .arg(stCase.bGerman ? QStringLiteral("de") : QStringLiteral("en")));
      pclMenu->hide();
    }

    // The operator opens the panel.
    QWidget *pclPanel = nullptr;
    QList<QWidget *> clPanelWidgets;
    if (stCase.bSearch)
    {
      QAction *pclSearch = m_pWindow->Raw_MenuAction(CMainWindow::MenuAction_Meaurement_Search);
      ASSERT_NE(pclSearch, nullptr);
      ASSERT_TRUE(pclSearch->isEnabled());
      pclSearch->trigger();
      auto *pclSearchPanel = m_pWindow->findChild<QWidgetSearch *>();
      ASSERT_NE(pclSearchPanel, nullptr);
      ASSERT_TRUE(DocTest::WaitFor([&]() { return pclSearchPanel->isVisible(); }, WaitMs));
      pclPanel = pclSearchPanel;
      // The search froze the live view, and its title says so.
      const QString clstrFrozen = QCoreApplication::translate("CWidgetViewMeasurement", "Frozen: ");
      EXPECT_NE(clstrFrozen, stCase.bGerman ? QStringLiteral("Frozen: ") : QString());
      EXPECT_TRUE(DocTest::WaitFor([&]() { return m_pWindow->Dock(1)->windowTitle().startsWith(clstrFrozen); }, WaitMs))
          << qPrintable(m_pWindow->Dock(1)->windowTitle());
      for (int i = 0; i < QWidgetSearch::SearchSlot_Count; ++i)
        if (auto *pclWidget = qobject_cast<QWidget *>(pclSearchPanel->Widget(i)); pclWidget && !pclWidget->isHidden())
          clPanelWidgets.append(pclWidget);
    }
    else
    {
      auto *pclEdit = m_pWindow->findChild<QAction *>(QStringLiteral("Action_GuiToolBarCmd_Job_Edit"));
      ASSERT_NE(pclEdit, nullptr);
      pclEdit->trigger();
      auto *pclEditor = m_pWindow->findChild<QWidgetEditJob *>();
      ASSERT_NE(pclEditor, nullptr);
      ASSERT_TRUE(DocTest::WaitFor([&]() { return pclEditor->isVisible() && pclEditor->Data().bValid; }, WaitMs))
          << qPrintable(StdErr());
      pclPanel = pclEditor;
      for (int i = 0; i < QWidgetEditJob::EditSlot_Count; ++i)
        if (auto *pclWidget = qobject_cast<QWidget *>(pclEditor->Widget(i)); pclWidget && !pclWidget->isHidden())
          clPanelWidgets.append(pclWidget);
      ASSERT_TRUE(clPanelWidgets.contains(qobject_cast<QWidget *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Save))));
      ASSERT_TRUE(clPanelWidgets.contains(qobject_cast<QWidget *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Cancel))));
    }
    EXPECT_TRUE(Settle(m_pWindow.get()));
    // Nothing of the window with its panel open shows a text cut.
    // (the tree fits its columns to their rows a moment after they changed)
    DocTest::WaitFor([&]() { return TextFit::CutTexts(m_pWindow.get(), QSize(1280, 720)).isEmpty(); }, WaitMs);
    EXPECT_EQ(TextFit::CutTexts(m_pWindow.get(), QSize(1280, 720)).join(QLatin1Char('\n')).toStdString(), "");

    const QImage clWindow = m_pWindow->grab().toImage();
    DrawXyTest_Keep(clWindow, QString::fromLatin1(stCase.pszName));
    const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
    if (!clstrShot.isEmpty())
      clWindow.save(clstrShot + QStringLiteral("/%1.png").arg(QLatin1String(stCase.pszName)));

    // The measurement's title reads at both ends: the frozen state first,
    // the measurement's time and duration last; the whole title is the
    // title bar's tip.
    if (stCase.bSearch)
    {
      auto *pclDock = qobject_cast<CDockWidgetFitted *>(m_pWindow->Dock(1));
      ASSERT_NE(pclDock, nullptr);
      const QString clstrTitle = pclDock->windowTitle();
      const QString clstrShown = pclDock->ShownTitle();
      EXPECT_LE(QFontMetrics(QApplication::font("QDockWidgetTitle")).horizontalAdvance(clstrShown),
                pclDock->TitleRect().width())
          << qPrintable(clstrShown);
      EXPECT_TRUE(clstrShown.startsWith(QCoreApplication::translate("CWidgetViewMeasurement", "Frozen: ")))
          << qPrintable(clstrShown);
      const QString clstrTime = clstrTitle.mid(clstrTitle.lastIndexOf(QLatin1Char('(')));
      EXPECT_TRUE(clstrTime.contains(QLatin1Char(':')) && clstrShown.endsWith(clstrTime))
          << qPrintable(clstrShown) << " | " << qPrintable(clstrTitle);
      const QRect clTitleBar = pclDock->TitleRect();
      QHelpEvent clHover(QEvent::ToolTip, clTitleBar.center(), pclDock->mapToGlobal(clTitleBar.center()));
      QCoreApplication::sendEvent(pclDock, &clHover);
      if (clstrShown != clstrTitle)
      {
        EXPECT_TRUE(DocTest::WaitFor([&]() { return QToolTip::text() == clstrTitle; }, WaitMs))
            << qPrintable(QToolTip::text());
      }
      QToolTip::hideText();
    }

    // The window keeps its size on the screen, the tool box its width.
    EXPECT_EQ(m_pWindow->size(), clSize);
    EXPECT_TRUE(clAvailable.contains(m_pWindow->geometry()));
    EXPECT_NEAR(pclToolBox->width(), iToolBoxWidth, 2);
    // Every part of the panel is on screen.
    EXPECT_GT(clPanelWidgets.size(), 8);
    for (const QWidget *pclWidget : std::as_const(clPanelWidgets))
      EXPECT_TRUE(OnScreen(pclWidget));
    ExpectCommandsReachable(m_pWindow.get());
    // The measurement view keeps room for the spectrum.
    EXPECT_GE(pclView->SpectrumView()->height(), 100);

    // The panel closes again as the operator closes it.
    if (stCase.bSearch)
      qobject_cast<QPushButton *>(qobject_cast<QWidgetSearch *>(pclPanel)->Widget(QWidgetSearch::SearchSlot_Exit))
          ->click();
    else
      qobject_cast<QPushButton *>(qobject_cast<QWidgetEditJob *>(pclPanel)->Widget(QWidgetEditJob::EditSlot_Cancel))
          ->click();
    EXPECT_TRUE(DocTest::WaitFor([&]() { return !pclPanel->isVisible(); }, WaitMs));
    m_pWindow->close();
    m_pWindow.reset();
  }
}

// A first start on a 1280x720 screen (the window and the tool box at their
// first-start sizes), the job uploaded and selected, in English and German:
// each of the tool box's button rows shows every command it offers for the
// job, none behind the overflow button.
TEST_F(MainWindowPanelScreens, ToolBoxRowsFitAtTheFirstStartWidthInBothLanguages)
{
  for (const bool bGerman : {false, true})
  {
    SCOPED_TRACE(bGerman ? "de" : "en");
    if (m_pTranslator)
      QCoreApplication::removeTranslator(m_pTranslator.get());
    m_pTranslator.reset();
    m_pWindow.reset();
    QLocale::setDefault(bGerman ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
    if (bGerman)
    {
      m_pTranslator = std::make_unique<QTranslator>();
      ASSERT_TRUE(m_pTranslator->load(QStringLiteral(ONDAVIS_BIN_DIR "/languages/Ondavis_de.qm")));
      QCoreApplication::installTranslator(m_pTranslator.get());
    }
    DocTest::SaveDeviceList({RecorderAddress()});
    m_pWindow = std::make_unique<CMainWindow>();
    ASSERT_TRUE(m_pWindow->Raw_IsBuilt());
    // The smallest screen supported; a larger one gives a wider first start.
    const QSize clScreen = m_pWindow->screen()->availableGeometry().size();
    ASSERT_TRUE(clScreen.width() >= 1280 && clScreen.height() >= 720) << clScreen.width() << "x" << clScreen.height();
    m_pWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get(), WaitMs));
    QString clstrWhy;
    ASSERT_TRUE(MainWindowTest::SelectTheUploadedJob(*m_pWindow, WaitMs, clstrWhy).isValid())
        << qPrintable(clstrWhy) << qPrintable(StdErr());
    QDockWidget *pclToolBox = m_pWindow->Dock(0);
    ASSERT_NE(pclToolBox, nullptr);
    // The rows follow the selection as the tree reports it.
    EXPECT_TRUE(DocTest::WaitFor([&]() { return ToolBoxRowFaults(pclToolBox).isEmpty(); }, WaitMs))
        << qPrintable(ToolBoxRowFaults(pclToolBox).join(QLatin1Char('\n')));
    EXPECT_TRUE(Settle(m_pWindow.get()));
    const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
    if (!clstrShot.isEmpty())
      pclToolBox->grab().save(clstrShot + QStringLiteral("/tool_box_first_start_1280x720_%1.png")
                                              .arg(bGerman ? QStringLiteral("de") : QStringLiteral("en")));
  }
}

// A new language rebuilds the window: the job selected before stays
// selected, its spectrum shown, as a new style keeps it. The rebuilt tree
// selects what the document selects when the tree is made again: while the
// rebuild runs the recorder may report the job under a receiver numbered anew
// (the old tree followed that until it went, or no tree was there to follow
// it), or no longer report the job at all.
TEST_F(MainWindowPanelScreens, LanguageSwitchKeepsTheSelectedJob)
{
  enum EnumMeanwhile
  {
    Meanwhile_Nothing,
    Meanwhile_ReceiverNumberedAnew,
    Meanwhile_JobGone,
  };
  const struct
  {
    const char *pszName;
    EnumMeanwhile eMeanwhile;
  } astCases[] = {
      {"the job's row as the tree left it", Meanwhile_Nothing},
      {"the job reported under a receiver numbered anew", Meanwhile_ReceiverNumberedAnew},
      {"the job no longer reported", Meanwhile_JobGone},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    if (m_pTranslator)
      QCoreApplication::removeTranslator(m_pTranslator.get());
    m_pTranslator.reset();
    QLocale::setDefault(QLocale::c());
    ASSERT_NO_FATAL_FAILURE(OpenOnTheJob(QSize(1280, 720)));
    COndavisDoc *pclDoc = m_pWindow->Document();
    auto *pclTree = m_pWindow->findChild<QTreeView *>(QStringLiteral("TreeView_Devices"));
    ASSERT_TRUE(DocTest::WaitFor([&]() { return pclDoc->m_ulSelectedJob == AssignNr; }, WaitMs));
    const quint32 ulDevice = pclDoc->m_ulSelectedDevice;
    const quint32 ulSdr = pclDoc->m_ulSelectedSdr;
    // What the document holds when the recorder's report came with no tree
    // to follow it: the receiver's old number, a job the location lost.
    if (stCase.eMeanwhile == Meanwhile_ReceiverNumberedAnew)
    {
      ASSERT_NE(ulSdr, SdrNr);
      pclDoc->m_ulSelectedSdr = SdrNr;
    }
    else if (stCase.eMeanwhile == Meanwhile_JobGone)
      pclDoc->m_ulSelectedJob = AssignNr + 1000;

    // View > Language > Deutsch: the catalogue, the numbers, the rebuild.
    m_pTranslator = std::make_unique<QTranslator>();
    ASSERT_TRUE(m_pTranslator->load(QStringLiteral(ONDAVIS_BIN_DIR "/languages/Ondavis_de.qm")));
    QCoreApplication::installTranslator(m_pTranslator.get());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QPointer<QTreeView> pclOldTree = pclTree;
    m_pWindow->Slot_ReInitMain_Step_1();
    ASSERT_TRUE(DocTest::WaitFor([&]() { return pclOldTree.isNull() && !m_pWindow->RebuildInProgress(); }, WaitMs));
    pclTree = m_pWindow->findChild<QTreeView *>(QStringLiteral("TreeView_Devices"));
    ASSERT_NE(pclTree, nullptr);
    // The job's row (else its location's), selected in the new tree, and the
    // document following it; the job's spectrum in the new view.
    const bool bJob = stCase.eMeanwhile != Meanwhile_JobGone;
    const auto fnSelected = [&]()
    {
      const QModelIndexList clRows =
          pclTree->selectionModel() ? pclTree->selectionModel()->selectedRows(0) : QModelIndexList();
      if (clRows.size() != 1 || clRows.first().data(DeviceRole_DeviceNr).toUInt() != ulDevice)
        return false;
      return bJob ? clRows.first().data(DeviceRole_JobNr).toUInt() == AssignNr &&
                        clRows.first().data(DeviceRole_SdrNr).toUInt() == ulSdr
                  : clRows.first().data(DeviceRole_Kind).toInt() == DeviceKind_Location;
    };
    EXPECT_TRUE(DocTest::WaitFor(fnSelected, WaitMs));
    EXPECT_TRUE(DocTest::WaitFor(
        [&]()
        {
          return pclDoc->m_ulSelectedDevice == ulDevice && pclDoc->m_ulSelectedJob == (bJob ? AssignNr : 0) &&
                 pclDoc->m_ulSelectedSdr == (bJob ? ulSdr : 0);
        },
        WaitMs))
        << pclDoc->m_ulSelectedDevice << " " << pclDoc->m_ulSelectedSdr << " " << pclDoc->m_ulSelectedJob;
    if (bJob)
    {
      auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
      ASSERT_NE(pclView, nullptr);
      EXPECT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().AssignRecordNr == AssignNr; }, WaitMs));
    }
    m_pWindow->close();
    m_pWindow.reset();
  }
  QLocale::setDefault(QLocale::c());
}

// The German window in the dark style with a live spectrum, then with the job
// editor's resolution list open: every number with a decimal part, from the
// axis ticks to the list, takes the decimal comma of the language shown.
TEST_F(MainWindowPanelScreens, GermanWindowWritesNumbersWithItsDecimalComma)
{
  const QSize clSize(1280, 720);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  m_pTranslator = std::make_unique<QTranslator>();
  ASSERT_TRUE(m_pTranslator->load(QStringLiteral(ONDAVIS_BIN_DIR "/languages/Ondavis_de.qm")));
  QCoreApplication::installTranslator(m_pTranslator.get());
  ASSERT_NO_FATAL_FAILURE(OpenOnTheJob(clSize));
  const QRect clAvailable = m_pWindow->screen()->availableGeometry();
  EXPECT_TRUE(Settle(m_pWindow.get()));
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  const auto fnKeep = [&](const QImage &clImage, const char *pszName)
  {
    DrawXyTest_Keep(clImage, QString::fromLatin1(pszName));
    if (!clstrShot.isEmpty())
      clImage.save(clstrShot + QStringLiteral("/%1.png").arg(QLatin1String(pszName)));
  };
  fnKeep(m_pWindow->grab().toImage(), "screen_1280x720_dark_de_live_spectrum");
  // The view's title: resolution and the seconds of the measurement time.
  const QString clstrTitle = m_pWindow->Dock(1)->windowTitle();
  EXPECT_TRUE(clstrTitle.contains(QRegularExpression(QStringLiteral("Auflösung: \\d+,\\d+Hz"))))
      << qPrintable(clstrTitle);
  EXPECT_TRUE(clstrTitle.contains(
      QRegularExpression(QStringLiteral("Datum&Zeit: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{3},"))))
      << qPrintable(clstrTitle);

  auto *pclEdit = m_pWindow->findChild<QAction *>(QStringLiteral("Action_GuiToolBarCmd_Job_Edit"));
  ASSERT_NE(pclEdit, nullptr);
  pclEdit->trigger();
  auto *pclEditor = m_pWindow->findChild<QWidgetEditJob *>();
  ASSERT_NE(pclEditor, nullptr);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclEditor->isVisible() && pclEditor->Data().bValid; }, WaitMs));
  // The centre frequency too, and it reads a typed comma.
  auto *pclCentre = qobject_cast<QDoubleSpinBox *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Centre));
  ASSERT_NE(pclCentre, nullptr);
  {
    const QString clstrCentre = pclCentre->findChild<QLineEdit *>()->text();
    EXPECT_TRUE(clstrCentre.contains(QRegularExpression(QStringLiteral("^\\d+,\\d{6} ?MHz$"))))
        << qPrintable(clstrCentre);
    EXPECT_DOUBLE_EQ(pclCentre->valueFromText(QStringLiteral("99,5 MHz")), 99.5);
  }
  auto *pclFft = qobject_cast<QComboBox *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Fft));
  ASSERT_NE(pclFft, nullptr);
  ASSERT_GT(pclFft->count(), 1);
  int iFractions = 0;
  for (int i = 0; i < pclFft->count(); ++i)
  {
    const QString clstrItem = pclFft->itemText(i);
    EXPECT_FALSE(clstrItem.contains(QLatin1Char('.'))) << qPrintable(clstrItem);
    iFractions += clstrItem.contains(QLatin1Char(','));
  }
  EXPECT_GT(iFractions, 0) << "the simulator offers resolutions with tenths of a Hz";
  pclFft->showPopup();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclFft->view()->isVisible(); }, WaitMs));
  EXPECT_TRUE(WidgetPaintWait::WaitPainted(m_pWindow.get(), WaitMs));
  EXPECT_TRUE(WidgetPaintWait::WaitPainted(pclFft->view(), WaitMs));
  // The list is a window of its own: the picture is the screen's.
  const QImage clScreen = m_pWindow->screen()->grabWindow(0).toImage().copy(QRect(clAvailable.topLeft(), clSize));
  fnKeep(clScreen, "screen_1280x720_dark_de_resolution_list");
  pclFft->hidePopup();
  qobject_cast<QPushButton *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Cancel))->click();
  m_pWindow->close();
  m_pWindow.reset();
  QLocale::setDefault(QLocale::c());
}
} // namespace
} // namespace main_window_panel_screens_cpp
