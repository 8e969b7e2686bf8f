// The viewer's main road on a screen: the real main window, its device list
// naming a real recorder on loopback that runs the ThinkRF plug-in against
// the receiver simulator. The operator selects the job in the device panel
// and the measurement dock shows each new live spectrum with its tone.
#include "../DocTestSupport.h"
#include "../ThinkRfJobSupport.h"
#include "../XyViewTestSupport.h"
#include "CAppTranslation.h"
#include "DrawXyTestSupport.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "QVirtualDeviceInstance.h"
#include "QWidget/WidgetSearch.h"
#include "QWidget/WidgetSpectrum.h"
#include "QWidget/WidgetViewMeasurement.h"
#include "QWidget/WidgetWaterFall.h"
#include "QWidget/XyCurves.h"
#include "ScreenSpectrumSupport.h"
#include "WidgetPaintWait.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace main_window_live_e2e_cpp
{

namespace
{
using namespace ThinkRfJob;

using WidgetPaintWait::Settle;

// The measurement view shows the uploaded job with its spectrum in sight.
bool ShowsTheJobsSpectrum(CWidgetViewMeasurement *pclView)
{
  return pclView->ShownItem().AssignRecordNr == AssignNr && pclView->SpectrumView()->isVisible();
}

class MainWindowLive : public LiveRecorderTest
{
protected:
  void TearDown() override
  {
    m_pWindow.reset();
    LiveRecorderTest::TearDown();
  }

  // The main window on the screen, the recorder's receiver given the job and
  // the job selected in the device panel; its row goes to clJob.
  void ShowWindowAndSelectJob(QModelIndex &clJob)
  {
    m_pWindow = std::make_unique<CMainWindow>();
    ASSERT_TRUE(m_pWindow->Raw_IsBuilt());
    m_pWindow->resize(1600, 1000);
    m_pWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get(), WaitMs));
    QString clstrWhy;
    clJob = MainWindowTest::SelectTheUploadedJob(*m_pWindow, WaitMs, clstrWhy);
    ASSERT_TRUE(clJob.isValid()) << qPrintable(clstrWhy) << qPrintable(StdErr());
  }

  std::unique_ptr<CMainWindow> m_pWindow;
};

TEST_F(MainWindowLive, MeasurementDockShowsTheLiveSpectrum)
{
  // The operator selects the job in the device panel.
  QModelIndex clJob;
  ASSERT_NO_FATAL_FAILURE(ShowWindowAndSelectJob(clJob));
  COndavisDoc *pclDoc = m_pWindow->Document();
  QVirtualDeviceInstance *pclInstance = pclDoc->DeviceList().first();
  auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
  ASSERT_NE(pclView, nullptr);
  EXPECT_EQ(pclDoc->m_ulSelectedJob, AssignNr);
  EXPECT_EQ(pclView->ToolBarType(), 1);

  // New spectra reach the dock, one after the other.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return ShowsTheJobsSpectrum(pclView); }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());
  const qint64 tFirst = pclView->ShownItem().MeasureTime;
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().MeasureTime > tFirst; }, WaitMs));
  const StructMonitorMeasurement &stShown = pclView->ShownRecord().stMeasurement;
  EXPECT_EQ(stShown.stSpectrum.ulValueCount, 4096u);
  EXPECT_EQ(stShown.ullFreqStart, quint64(FreqStart));
  QDockWidget *pclDock = m_pWindow->Dock(1);
  ASSERT_NE(pclDock, nullptr);
  EXPECT_TRUE(pclDock->windowTitle().contains(QStringLiteral("(Date&Time: "))) << qPrintable(pclDock->windowTitle());
  EXPECT_TRUE(pclDock->windowTitle().endsWith(QStringLiteral(" ms)"))) << qPrintable(pclDock->windowTitle());
  // The live controls are on and follow the shown spectrum.
  EXPECT_TRUE(pclView->EnableMask() & (1u << MeasureItem_Freeze));
  EXPECT_TRUE(pclView->EnableMask() & (1u << MeasureItem_Style));

  // The pixels: the curve reaches highest at the simulator's tone.
  CWidgetSpectrum *pclSpectrum = pclView->SpectrumView();
  const QImage clCurve = pclSpectrum->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  DrawXyTest_Keep(clCurve, QStringLiteral("main_window_live_spectrum"));
  const QRgb ulBackground = pclSpectrum->property("col_NormBg").value<QColor>().rgb() & 0xFFFFFF;
  const double dTone = (ToneHz - double(FreqStart)) / double(FreqStop - FreqStart);
  EXPECT_NEAR(HighestColumn(clCurve, ulBackground), dTone, 0.03);

  const QImage clWindow = m_pWindow->grab().toImage();
  DrawXyTest_Keep(clWindow, QStringLiteral("main_window_live"));
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrShot.isEmpty())
    clWindow.save(clstrShot + QStringLiteral("/main_window_live.png"));
}

// The peak finder on: a tone between two of the job's 4096 bins gets its
// label at its frequency, within a tenth of a bin, on the screen's spectrum.
TEST_F(MainWindowLive, PeakLabelNamesAToneBetweenBins)
{
  QModelIndex clJob;
  ASSERT_NO_FATAL_FAILURE(ShowWindowAndSelectJob(clJob));
  COndavisDoc *pclDoc = m_pWindow->Document();
  auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
  ASSERT_NE(pclView, nullptr);
  {
    // The window's own view settings, with the peak finder on.
    const StructSettingsData stNow = pclDoc->Settings();
    pclDoc->Raw_Set_ViewOptions(stNow.lSpectrumStyle, stNow.lActiveTool, stNow.bMinMaxHold != 0, stNow.lMinMaxHoldTime,
                                stNow.bAvgMinMax != 0, stNow.lAvgTime, true, 10, 0);
  }
  ASSERT_TRUE(DocTest::WaitFor([&]() { return ShowsTheJobsSpectrum(pclView); }, WaitMs)) << qPrintable(StdErr());
  const StructMonitorMeasurement stFirst = pclView->ShownRecord().stMeasurement;
  ASSERT_EQ(stFirst.stSpectrum.ulValueCount, 4096u);
  const double dBin = double(stFirst.ullFreqStop - stFirst.ullFreqStart) / 4096.0;
  const double dToneHz = double(stFirst.ullFreqStart) + 2700.3 * dBin;
  // A spectrum stamped a second after the tone came holds the tone alone,
  // whether its stamp names the start or the end of its 100 ms: the
  // simulator stamps its samples by the clock read here and never ahead of
  // it. (Counting shown spectra instead fails on a busy machine, where
  // spectra measured before the tone are still on their way.)
  const qint64 tToneMs = QDateTime::currentMSecsSinceEpoch();
  m_pSim->SetTone(dToneHz, -65.0f);
  double dLabelHz = 0.0;
  const bool bLabelled = DocTest::WaitFor(
      [&]()
      {
        if (qint64(pclView->ShownItem().MeasureTime) < tToneMs + 1000)
          return false;
        QMutexLocker clLock(&pclDoc->m_clMutex);
        for (const StructSpectrumPeak &stPeak : pclDoc->Data()->clPeakList)
          if (std::fabs(double(stPeak.ullFrequency) - dToneHz) <= 2.0 * dBin)
            dLabelHz = double(stPeak.ullFrequency);
        return dLabelHz != 0.0;
      },
      WaitMs);
  ASSERT_TRUE(bLabelled) << qPrintable(StdErr());
  EXPECT_NEAR((dLabelHz - dToneHz) / dBin, 0.0, 0.1) << std::fixed << "label " << dLabelHz << ", tone " << dToneHz;
  // The label over the spectrum: the view draws the document's peaks as it paints.
  EXPECT_TRUE(Settle(m_pWindow.get(), WaitMs));
  const QImage clWindow = m_pWindow->grab().toImage();
  DrawXyTest_Keep(clWindow, QStringLiteral("peak_label_4096_points_live_screen"));
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrShot.isEmpty())
    clWindow.save(clstrShot + QStringLiteral("/peak_label_4096_points_live_screen.png"));
}

// Counts the window's repaint passes: every update of any widget of a window
// is collected into one update request to the window, and each request
// paints the dirty widgets and composes the whole window once (with OpenGL,
// the views' textures and the window's image, which on a software renderer
// is what a live frame costs most).
class CComposeCounter : public QObject
{
public:
  int m_iCount = 0;

protected:
  bool eventFilter(QObject *pclWatched, QEvent *pclEvent) override
  {
    if (pclEvent->type() == QEvent::UpdateRequest)
      ++m_iCount;
    return QObject::eventFilter(pclWatched, pclEvent);
  }
};

// A live spectrum with the waterfall below it costs one compose of the
// window: the spectrum, the waterfall and the dock's title with the
// spectrum's time change in the same pass, not each in its own.
TEST_F(MainWindowLive, EachLiveSpectrumWithItsWaterfallIsOneComposeOfTheWindow)
{
  QModelIndex clJob;
  ASSERT_NO_FATAL_FAILURE(ShowWindowAndSelectJob(clJob));
  COndavisDoc *pclDoc = m_pWindow->Document();
  auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
  ASSERT_NE(pclView, nullptr);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return ShowsTheJobsSpectrum(pclView); }, WaitMs)) << qPrintable(StdErr());

  // The waterfall below the spectrum, as the menu's "Shows WaterFall" does.
  QAction *pclWaterFall = nullptr;
  for (QAction *pclAction : m_pWindow->findChildren<QAction *>())
    if (pclAction->text() == QStringLiteral("Shows WaterFall"))
      pclWaterFall = pclAction;
  ASSERT_NE(pclWaterFall, nullptr);
  pclWaterFall->trigger();
  auto *pclFall = m_pWindow->findChild<CWidgetWaterFall *>();
  ASSERT_NE(pclFall, nullptr);
  // The layout settles before counting: the waterfall has its room.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclFall->isVisible() && pclFall->height() > 0; }, WaitMs));

  // Counted from here: the spectra the measurement view was handed and the
  // window's repaint passes meanwhile.
  // A busy machine adds passes of its own now and then (the tree's status,
  // the status bar), so the passes are taken between one spectrum and the
  // next: a spectrum that took two would take two in nearly every gap.
  CComposeCounter clComposes;
  std::vector<int> vecPassesAtSpectrum;
  const QMetaObject::Connection clSpectra =
      QObject::connect(pclDoc, &COndavisDoc::Signal_ViewMeasurement_Update, pclView,
                       [&]() { vecPassesAtSpectrum.push_back(clComposes.m_iCount); });
  m_pWindow->installEventFilter(&clComposes);
  constexpr size_t Spectra = 41;
  const bool bEnough = DocTest::WaitFor([&]() { return vecPassesAtSpectrum.size() >= Spectra; }, 2 * WaitMs);
  m_pWindow->removeEventFilter(&clComposes);
  QObject::disconnect(clSpectra);
  ASSERT_TRUE(bEnough) << vecPassesAtSpectrum.size() << " spectra; " << qPrintable(StdErr());
  std::vector<int> vecGaps;
  QString clstrGaps;
  for (size_t i = 1; i < vecPassesAtSpectrum.size(); ++i)
  {
    vecGaps.push_back(vecPassesAtSpectrum[i] - vecPassesAtSpectrum[i - 1]);
    clstrGaps += QStringLiteral(" %1").arg(vecGaps.back());
  }
  EXPECT_GE(clComposes.m_iCount, 1);
  // Spectra that come in one burst share a pass (a gap of 0); a spectrum
  // never takes two.
  const auto itMiddle = vecGaps.begin() + std::ptrdiff_t(vecGaps.size() / 2);
  std::nth_element(vecGaps.begin(), itMiddle, vecGaps.end());
  EXPECT_LE(*itMiddle, 1) << "passes between spectra:" << qPrintable(clstrGaps);
}

// Searching a live spectrum: the search toolbar holds the panel, and the
// spectrum shows the upper and the lower tolerance line around it.
TEST_F(MainWindowLive, SearchToolbarShowsBothToleranceLinesAroundTheSpectrum)
{
  QModelIndex clJob;
  ASSERT_NO_FATAL_FAILURE(ShowWindowAndSelectJob(clJob));
  COndavisDoc *pclDoc = m_pWindow->Document();
  auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
  ASSERT_NE(pclView, nullptr);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().AssignRecordNr == AssignNr; }, WaitMs))
      << qPrintable(StdErr());

  // Search (the view's "Search..." command): the toolbar and its panel show.
  pclDoc->Slot_Search_Start();
  auto *pclPanel = m_pWindow->findChild<QWidgetSearch *>();
  ASSERT_NE(pclPanel, nullptr);
  auto *pclBar = qobject_cast<QToolBar *>(pclPanel->parentWidget());
  ASSERT_NE(pclBar, nullptr);
  EXPECT_EQ(pclBar->objectName(), QStringLiteral("ToolBar_Search_Action"));
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclPanel->isVisible(); }, WaitMs));
  auto *pclLower = qobject_cast<QCheckBox *>(pclPanel->Widget(QWidgetSearch::SearchSlot_LowerCheck));
  ASSERT_NE(pclLower, nullptr);
  pclLower->setChecked(true);
  const StructSearchSettingsData &stLines = pclDoc->Settings().stSearch.stSettings;
  EXPECT_EQ(stLines.ulLineJobNr, AssignNr);
  EXPECT_GT(stLines.usUpperCount, 0);
  EXPECT_GT(stLines.usLowerCount, 0);
  EXPECT_TRUE(pclPanel->ReadSettingsFromWidgets());

  EXPECT_TRUE(Settle(m_pWindow.get(), WaitMs));
  const QImage clWindow = m_pWindow->grab().toImage();
  DrawXyTest_Keep(clWindow, QStringLiteral("main_window_search"));
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrShot.isEmpty())
    clWindow.save(clstrShot + QStringLiteral("/main_window_search.png"));
}

// The operator searches the live spectrum (which freezes it) and switches the
// language with the search panel open, in the window a 1280x720 screen gets. The rebuilt
// window has no search panel: its search ends, and the live view it froze
// runs on. The tool box the search toolbar squeezed is wide enough again for
// every button of its toolbars in the new language: the job row's and the
// Measurement page's, none behind the toolbar's extension button.
TEST_F(MainWindowLive, ALanguageSwitchDuringASearchLeavesTheLiveViewRunningAndTheToolBoxWhole)
{
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  CAppTranslation clTranslation;
  ASSERT_TRUE(MainWindowTest::StartTranslation(clTranslation, clDir.path()));
  // The window as the program opens it on a screen of 1280x720.
  QString clstrWhy;
  m_pWindow =
      MainWindowTest::OpenOnTheJob(CMainWindow::DefaultGeometry(QRect(0, 0, 1280, 720)).size(), WaitMs, clstrWhy);
  ASSERT_NE(m_pWindow, nullptr) << qPrintable(clstrWhy) << qPrintable(StdErr());
  COndavisDoc *pclDoc = m_pWindow->Document();
  QVirtualDeviceInstance *pclInstance = pclDoc->DeviceList().first();
  auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return ShowsTheJobsSpectrum(pclView); }, WaitMs)) << qPrintable(StdErr());

  pclDoc->Slot_Search_Start();
  auto *pclPanel = m_pWindow->findChild<QWidgetSearch *>();
  ASSERT_NE(pclPanel, nullptr);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclPanel->isVisible(); }, WaitMs));
  EXPECT_TRUE(pclInstance->Is_JobFrozen(AssignNr));
  ASSERT_TRUE(Settle(m_pWindow.get(), WaitMs));

  // Every toolbar of the tool box's visible page shows all its buttons.
  const auto fnHidden = [&]()
  {
    QStringList clstrlHidden;
    for (QToolBar *pclBar : m_pWindow->Dock(0)->findChildren<QToolBar *>())
    {
      const auto *pclMore = pclBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
      if (!pclBar->isVisible() || !pclMore || !pclMore->isVisible())
        continue;
      for (QAction *pclAction : pclBar->actions())
        if (pclAction->isVisible() && !pclAction->isSeparator() && pclBar->widgetForAction(pclAction) &&
            !pclBar->widgetForAction(pclAction)->isVisible())
          clstrlHidden.append(pclAction->text());
      if (clstrlHidden.isEmpty())
        clstrlHidden.append(pclBar->objectName());
    }
    return clstrlHidden;
  };
  const auto fnShot = [&](const QString &clstrName)
  {
    const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
    if (clstrShot.isEmpty())
      return;
    EXPECT_TRUE(WidgetPaintWait::WaitPainted(m_pWindow.get(), WaitMs)) << qPrintable(clstrName);
    const QRect clFrame = m_pWindow->geometry();
    m_pWindow->screen()
        ->grabWindow(0, clFrame.x(), clFrame.y(), clFrame.width(), clFrame.height())
        .save(clstrShot + QLatin1Char('/') + clstrName);
  };
  const auto fnLanguage = [&](const char *pszTag)
  {
    ASSERT_TRUE(MainWindowTest::SwitchLanguage(*m_pWindow, QString::fromLatin1(pszTag), WaitMs)) << pszTag;
    pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
    ASSERT_NE(pclView, nullptr);
    // No panel is left to end the search: it has ended, and the live view
    // the search froze runs on.
    EXPECT_FALSE(pclDoc->Data()->bSearchActive);
    EXPECT_FALSE(pclInstance->Is_JobFrozen(AssignNr));
    ASSERT_TRUE(DocTest::WaitFor([&]() { return ShowsTheJobsSpectrum(pclView); }, WaitMs)) << qPrintable(StdErr());
    const qint64 tShown = pclView->ShownItem().MeasureTime;
    EXPECT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().MeasureTime > tShown; }, WaitMs))
        << qPrintable(StdErr());
    const QString clstrFrozen = QCoreApplication::translate("CWidgetViewMeasurement", "Frozen: ");
    EXPECT_FALSE(m_pWindow->Dock(1)->windowTitle().contains(clstrFrozen.trimmed()))
        << qPrintable(m_pWindow->Dock(1)->windowTitle());
    // The job row's commands, then the Measurement page's.
    auto *pclToolBox = qobject_cast<QTabWidget *>(m_pWindow->Dock(0)->widget());
    ASSERT_NE(pclToolBox, nullptr);
    ASSERT_TRUE(Settle(m_pWindow.get(), WaitMs));
    EXPECT_EQ(fnHidden(), QStringList()) << pszTag << ": tool box " << m_pWindow->Dock(0)->width() << " px";
    fnShot(QStringLiteral("search_language_switch_%1_screen.png").arg(QLatin1String(pszTag)));
    pclToolBox->setCurrentIndex(1);
    ASSERT_TRUE(Settle(m_pWindow.get(), WaitMs));
    EXPECT_EQ(fnHidden(), QStringList()) << pszTag << ": tool box " << m_pWindow->Dock(0)->width() << " px";
    fnShot(QStringLiteral("search_language_switch_%1_measurement_screen.png").arg(QLatin1String(pszTag)));
    pclToolBox->setCurrentIndex(0);
  };
  ASSERT_NO_FATAL_FAILURE(fnLanguage("de"));
  // Back in English, with a search started again.
  pclDoc->Slot_Search_Start();
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        auto *pclNew = m_pWindow->findChild<QWidgetSearch *>();
        return pclNew && pclNew->isVisible();
      },
      WaitMs));
  ASSERT_NO_FATAL_FAILURE(fnLanguage("en"));
  m_pWindow->close();
  m_pWindow.reset();
  clTranslation.SetLanguage(QLocale(QStringLiteral("en_US")));
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

// The job the operator selected comes back by itself on the next start, as
// soon as the recorder lists it.
TEST_F(MainWindowLive, TheLastSelectedJobIsSelectedAgainOnTheNextStart)
{
  QModelIndex clJob;
  ASSERT_NO_FATAL_FAILURE(ShowWindowAndSelectJob(clJob));
  auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
  ASSERT_NE(pclView, nullptr);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().AssignRecordNr == AssignNr; }, WaitMs))
      << qPrintable(StdErr());
  m_pWindow->close();
  m_pWindow.reset();

  // A new start with the same settings: nobody clicks.
  m_pWindow = std::make_unique<CMainWindow>();
  ASSERT_TRUE(m_pWindow->Raw_IsBuilt());
  m_pWindow->resize(1600, 1000);
  m_pWindow->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get(), WaitMs));
  pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
  ASSERT_NE(pclView, nullptr);
  auto *pclTree = m_pWindow->findChild<QTreeView *>(QStringLiteral("TreeView_Devices"));
  ASSERT_NE(pclTree, nullptr);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return JobRow(pclTree->model()).isValid(); }, WaitMs)) << qPrintable(StdErr());
  ASSERT_TRUE(DocTest::WaitFor([&]() { return ShowsTheJobsSpectrum(pclView); }, WaitMs))
      << qPrintable(pclView->StatusLabel()->text());
  EXPECT_EQ(pclTree->currentIndex(), JobRow(pclTree->model()));
  EXPECT_EQ(m_pWindow->Document()->m_ulSelectedJob, AssignNr);
}

// A carrier above the receiver's full scale: the spectra measured then are
// marked as overloaded, and the view says so above the picture until the
// spectra are valid again.
TEST_F(MainWindowLive, OverloadedReceiverIsMarkedAboveTheSpectrum)
{
  QModelIndex clJob;
  ASSERT_NO_FATAL_FAILURE(ShowWindowAndSelectJob(clJob));
  auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
  ASSERT_NE(pclView, nullptr);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return ShowsTheJobsSpectrum(pclView); }, WaitMs)) << qPrintable(StdErr());
  QLabel *pclOverload = pclView->OverloadLabel();
  ASSERT_NE(pclOverload, nullptr);
  EXPECT_FALSE(pclOverload->isVisible());

  // 6 dB over the full scale (-10 dBm).
  m_pSim->SetTone(ToneHz, -4.0f);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclOverload->isVisible(); }, WaitMs)) << qPrintable(StdErr());
  EXPECT_TRUE(pclView->ShownRecord().stMeasurement.stSpectrum.ulFlags & MEASUREMENT_FLAG_OVERLOAD);
  EXPECT_TRUE(pclOverload->text().startsWith(QStringLiteral("Overload: "))) << qPrintable(pclOverload->text());
  EXPECT_TRUE(pclView->SpectrumView()->isVisible());
  {
    const QImage clWindow = m_pWindow->grab().toImage();
    DrawXyTest_Keep(clWindow, QStringLiteral("main_window_overload"));
    const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
    if (!clstrShot.isEmpty())
      clWindow.save(clstrShot + QStringLiteral("/main_window_overload.png"));
  }

  // Under the full scale again: the mark goes with the next valid spectrum.
  m_pSim->SetTone(ToneHz, -30.0f);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !pclOverload->isVisible(); }, WaitMs)) << qPrintable(StdErr());
  EXPECT_FALSE(pclView->ShownRecord().stMeasurement.stSpectrum.ulFlags & MEASUREMENT_FLAG_OVERLOAD);
}

// When the recorder stops, the last picture stays but says since when it is
// stale, and the job row no longer says "Ok"; once the recorder runs again,
// new data take the mark away.
TEST_F(MainWindowLive, ARecorderThatStopsLeavesStaleMarksUntilItRunsAgain)
{
  QModelIndex clJob;
  ASSERT_NO_FATAL_FAILURE(ShowWindowAndSelectJob(clJob));
  auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
  ASSERT_NE(pclView, nullptr);
  auto *pclTree = m_pWindow->findChild<QTreeView *>(QStringLiteral("TreeView_Devices"));
  ASSERT_NE(pclTree, nullptr);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return ShowsTheJobsSpectrum(pclView); }, WaitMs)) << qPrintable(StdErr());
  QLabel *pclStale = pclView->StaleLabel();
  ASSERT_NE(pclStale, nullptr);
  EXPECT_FALSE(pclStale->isVisible());
  const QModelIndex clStatus = JobRow(pclTree->model()).siblingAtColumn(1);
  EXPECT_EQ(clStatus.data().toString(), QStringLiteral("Ok"));

  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclStale->isVisible(); }, WaitMs));
  // The time of the last spectrum shown, to the second.
  const QString clstrLast = QDateTime::fromMSecsSinceEpoch(pclView->ShownRecord().stMeasurement.tMeasureTime, Qt::UTC)
                                .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  EXPECT_TRUE(pclStale->text().contains(clstrLast)) << qPrintable(pclStale->text()) << " / " << qPrintable(clstrLast);
  EXPECT_TRUE(pclView->SpectrumView()->isVisible());
  {
    const QImage clWindow = m_pWindow->grab().toImage();
    DrawXyTest_Keep(clWindow, QStringLiteral("main_window_stale"));
    const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
    if (!clstrShot.isEmpty())
      clWindow.save(clstrShot + QStringLiteral("/main_window_stale.png"));
  }
  // The picture is marked when its data fall silent, the row when the link
  // reports the loss: two roads, in either order.
  ASSERT_TRUE(JobRow(pclTree->model()).isValid());
  EXPECT_TRUE(DocTest::WaitFor(
      [&]() { return JobRow(pclTree->model()).siblingAtColumn(1).data().toString() != QStringLiteral("Ok"); }, WaitMs))
      << qPrintable(JobRow(pclTree->model()).siblingAtColumn(1).data().toString());

  // The recorder runs again: the view comes back to live data by itself.
  const qint64 tStopped = pclView->ShownItem().MeasureTime;
  m_clProcess.start(m_clProcess.program(), QStringList());
  ASSERT_TRUE(m_clProcess.waitForStarted(WaitMs));
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().MeasureTime > tStopped; }, 2 * WaitMs))
      << qPrintable(StdErr()) << qPrintable(pclView->StatusLabel()->text());
  EXPECT_TRUE(DocTest::WaitFor([&]() { return !pclStale->isVisible(); }, WaitMs));
  EXPECT_TRUE(DocTest::WaitFor(
      [&]() { return JobRow(pclTree->model()).siblingAtColumn(1).data().toString() == QStringLiteral("Ok"); }, WaitMs));
}

// The operator stops the selected job (Stop/Start): the recorder and the
// link stay up and expect no data, yet the job's last picture says since
// when it is stale; started again, new data take the mark away.
TEST_F(MainWindowLive, AStoppedJobMarksItsPictureStaleWhileTheLinkStaysUp)
{
  QModelIndex clJob;
  ASSERT_NO_FATAL_FAILURE(ShowWindowAndSelectJob(clJob));
  auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
  ASSERT_NE(pclView, nullptr);
  QVirtualDeviceInstance *pclInstance = m_pWindow->Document()->DeviceList().first();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return ShowsTheJobsSpectrum(pclView); }, WaitMs)) << qPrintable(StdErr());
  const qint64 tFirst = pclView->ShownItem().MeasureTime;
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().MeasureTime > tFirst; }, WaitMs));
  QLabel *pclStale = pclView->StaleLabel();
  EXPECT_FALSE(pclStale->isVisible());

  auto *pclStopStart = m_pWindow->findChild<QAction *>(QStringLiteral("Action_GuiToolBarCmd_Job_FreezeResume"));
  ASSERT_NE(pclStopStart, nullptr);
  ASSERT_TRUE(pclStopStart->isEnabled());
  // Until the picture is marked, at most iLimitMs; the view's limit then.
  const auto MarkedWithLimit = [&](int iLimitMs) -> qint64
  {
    const bool bMarked = DocTest::WaitFor([&]() { return pclStale->isVisible(); }, iLimitMs);
    return bMarked ? pclView->StaleLimitMs() : -1;
  };
  pclStopStart->trigger();
  const qint64 llFirstLimitMs = MarkedWithLimit(WaitMs);
  ASSERT_GT(llFirstLimitMs, 0) << qPrintable(StdErr());
  EXPECT_TRUE(pclInstance->Is_Connected());
  EXPECT_FALSE(pclInstance->Is_Stale());
  const QString clstrLast = QDateTime::fromMSecsSinceEpoch(pclView->ShownRecord().stMeasurement.tMeasureTime, Qt::UTC)
                                .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  EXPECT_TRUE(pclStale->text().contains(clstrLast)) << qPrintable(pclStale->text()) << " / " << qPrintable(clstrLast);
  EXPECT_TRUE(pclView->SpectrumView()->isVisible());
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrShot.isEmpty())
  {
    m_pWindow->resize(1280, 720);
    EXPECT_TRUE(WidgetPaintWait::Settle(m_pWindow.get(), WaitMs));
    m_pWindow->grab().toImage().save(clstrShot + QStringLiteral("/main_window_job_stale_screen.png"));
  }

  // Started again: new data take the mark away.
  const qint64 tStopped = pclView->ShownItem().MeasureTime;
  ASSERT_TRUE(pclStopStart->isEnabled());
  pclStopStart->trigger();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().MeasureTime > tStopped; }, WaitMs))
      << qPrintable(StdErr());
  EXPECT_TRUE(DocTest::WaitFor([&]() { return !pclStale->isVisible(); }, WaitMs));

  // A picture the operator holds still (Freeze) is not marked for want of
  // new data, however long it is held: held longer than the limit that
  // marked it above, and checked on the view's own timer past that. The
  // view's clock is its own, so the hold takes real time. A few seconds of
  // new pictures first: the view takes the job's pace from them again, not
  // from the stop.
  const qint64 tBack = pclView->ShownItem().MeasureTime;
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().MeasureTime > tBack + 3000; }, WaitMs));
  auto *pclFreeze =
      pclView->MeasureToolBar()->findChild<QAction *>(QStringLiteral("Action_%1").arg(MeasureItem_Freeze));
  ASSERT_NE(pclFreeze, nullptr);
  int iChecksPast = 0;
  QElapsedTimer clHeld;
  const QMetaObject::Connection clTicks = QObject::connect(pclView->StaleTimer(), &QTimer::timeout,
                                                           [&]()
                                                           {
                                                             if (clHeld.elapsed() > llFirstLimitMs + 3000)
                                                               ++iChecksPast;
                                                           });
  pclFreeze->trigger();
  ASSERT_TRUE(pclFreeze->isChecked());
  const qint64 tHeld = pclView->ShownItem().MeasureTime;
  clHeld.start();
  DocTest::WaitFor([&]() { return pclStale->isVisible() || iChecksPast >= 2; }, 4 * WaitMs);
  QObject::disconnect(clTicks);
  ASSERT_FALSE(pclStale->isVisible()) << "held picture marked: " << qPrintable(pclStale->text());
  ASSERT_GE(iChecksPast, 2) << "the view checked its picture " << iChecksPast << " times past the limit";

  // Released: the first picture after the hold lies as far from the held one
  // as the hold lasted, which is no period of the job; the limit stays what
  // the job's pace gives. Stopped at once, the mark comes by that limit.
  pclFreeze->trigger();
  ASSERT_FALSE(pclFreeze->isChecked());
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().MeasureTime > tHeld; }, WaitMs))
      << qPrintable(StdErr());
  const qint64 llReleasedLimitMs = pclView->StaleLimitMs();
  const qint64 llHeldDataMs = pclView->ShownItem().MeasureTime - tHeld;
  EXPECT_LT(llReleasedLimitMs, 3 * llHeldDataMs)
      << "held for " << llHeldDataMs << " ms of the job's data; limit before the hold " << llFirstLimitMs << " ms";
  ASSERT_TRUE(pclStopStart->isEnabled());
  pclStopStart->trigger();
  const qint64 llMarkedAgainLimitMs = MarkedWithLimit(4 * WaitMs);
  ASSERT_GT(llMarkedAgainLimitMs, 0) << qPrintable(StdErr());
  std::printf("[ figures  ] stale limit %lld ms before the hold, %lld ms after a hold of %lld ms of data\n",
              static_cast<long long>(llFirstLimitMs), static_cast<long long>(llMarkedAgainLimitMs),
              static_cast<long long>(llHeldDataMs));
}

// Level over time below the live spectrum while the recorder is down for
// longer than the gap limit and comes back: nothing is drawn and nothing is
// read out where nothing was measured.
TEST_F(MainWindowLive, LevelOverTimeShowsARecorderOutageAsAGap)
{
  QModelIndex clJob;
  ASSERT_NO_FATAL_FAILURE(ShowWindowAndSelectJob(clJob));
  m_pWindow->resize(1280, 720);
  auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
  ASSERT_NE(pclView, nullptr);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return ShowsTheJobsSpectrum(pclView); }, WaitMs)) << qPrintable(StdErr());
  auto *pclTool = pclView->MeasureToolBar()->findChild<QComboBox *>(QStringLiteral("Widget_%1").arg(MeasureItem_Tool));
  ASSERT_NE(pclTool, nullptr);
  pclTool->setCurrentIndex(2); // RSSI/Time
  const qint64 tFirst = pclView->ShownItem().MeasureTime;
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().MeasureTime > tFirst + 5000; }, WaitMs));

  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  // The outage is real time: the recorder stamps its data with its clock.
  QElapsedTimer clDown;
  clDown.start();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clDown.elapsed() > 8000; }, WaitMs));
  // Read once the outage is old: on a busy machine the pictures the recorder
  // sent before it stopped can still be on their way to the view at the stop.
  const qint64 tLastBefore = pclView->ShownItem().MeasureTime;
  m_clProcess.start(m_clProcess.program(), QStringList());
  ASSERT_TRUE(m_clProcess.waitForStarted(WaitMs));
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().MeasureTime > tLastBefore; }, 2 * WaitMs))
      << qPrintable(StdErr());
  const qint64 tFirstAfter = pclView->ShownItem().MeasureTime;
  ASSERT_GT(tFirstAfter - tLastBefore, 5000); // far over the gap limit of a job measuring every 100 ms
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().MeasureTime > tFirstAfter + 4000; }, WaitMs));
  QCoreApplication::processEvents();

  // The document's level over time as the view draws it.
  const StructMeasResult &stLevels = m_pWindow->Document()->Data()->astView[1].astResult[VIEW_DATA_TOOL];
  ASSERT_EQ(stLevels.lKind, MeasResult_RssiTime);
  XyTest::CXyProbe clProbe(m_pWindow->Document());
  clProbe.Raw_Set_Data(&stLevels);
  QImage clImage(1180, 300, QImage::Format_RGB32);
  {
    QPainter clPainter(&clImage);
    clProbe.Raw_Paint(&clPainter, clImage.rect());
  }
  // The outage as the cached entries have it: their widest spacing.
  const StructRssiTimeSeries &stSeries = stLevels.uPayload.stRssiTime;
  qint64 tGapFrom = 0, tGapTo = 0;
  for (int k = 1; k < stSeries.lEntries; ++k)
    if (stSeries.atTime[k] - stSeries.atTime[k - 1] > tGapTo - tGapFrom)
    {
      tGapFrom = stSeries.atTime[k - 1];
      tGapTo = stSeries.atTime[k];
    }
  ASSERT_GT(tGapTo - tGapFrom, XyCurves_GapLimit(stSeries.atTime, quint32(stSeries.lEntries)));
  EXPECT_LE(tGapFrom, tLastBefore);
  EXPECT_GT(tGapTo, tLastBefore);
  const qint64 tOrigin = stSeries.stHead.tLast - XY_LIVE_WINDOW;
  const qint32 iFrom = qint32(tGapFrom - tOrigin);
  const qint32 iTo = qint32(tGapTo - tOrigin);
  for (int i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    ASSERT_GT(clProbe.ulPoints[i], 2u);
    for (quint32 n = 0; n < clProbe.ulPoints[i]; ++n)
    {
      const StructDrawXyPoint &stPoint = clProbe.pPoints[i][n];
      if (stPoint.iY != DRAWXY_NONE && stPoint.iY != clProbe.iLevelMin)
      {
        EXPECT_TRUE(stPoint.iX <= iFrom + 49 || stPoint.iX >= iTo) << n << ": " << stPoint.iX;
      }
    }
  }
  for (const qint32 iAt : {iFrom + 1000, iFrom + (iTo - iFrom) / 2, iTo - 500})
  {
    if (iAt < 0)
      continue;
    const QString clstrText = clProbe.Raw_Marker_Text(iAt);
    EXPECT_FALSE(clstrText.contains(QLatin1Char('\n'))) << clstrText.toStdString();
  }
  EXPECT_TRUE(clProbe.Raw_Marker_Text(iTo).contains(QStringLiteral("Max:")));

  const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrShot.isEmpty())
    m_pWindow->grab().toImage().save(clstrShot + QStringLiteral("/main_window_level_time_outage_screen.png"));
}

// Disconnect: the location says it is offline instead of the recorder's last
// "work" in its colours, and the picture is marked stale.
TEST_F(MainWindowLive, DisconnectShowsTheLocationOfflineAndThePictureStale)
{
  QModelIndex clJob;
  ASSERT_NO_FATAL_FAILURE(ShowWindowAndSelectJob(clJob));
  auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
  ASSERT_NE(pclView, nullptr);
  auto *pclTree = m_pWindow->findChild<QTreeView *>(QStringLiteral("TreeView_Devices"));
  ASSERT_NE(pclTree, nullptr);
  QVirtualDeviceInstance *pclInstance = m_pWindow->Document()->DeviceList().first();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return ShowsTheJobsSpectrum(pclView); }, WaitMs)) << qPrintable(StdErr());
  const QModelIndex clLocationStatus = pclTree->model()->index(0, 1);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clLocationStatus.data().toString() == QStringLiteral("work"); }, WaitMs))
      << qPrintable(clLocationStatus.data().toString());

  auto *pclDisconnect = m_pWindow->findChild<QAction *>(QStringLiteral("Action_GuiToolBarConnect_Dev_Dis_Connect"));
  ASSERT_NE(pclDisconnect, nullptr);
  // The button follows the row the tree reports; the operator presses it
  // once it is there.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclDisconnect->isVisible() && pclDisconnect->isEnabled(); }, WaitMs))
      << pclDisconnect->isVisible() << pclDisconnect->isEnabled() << " "
      << qPrintable(pclTree->currentIndex().data().toString()) << " selected "
      << pclTree->selectionModel()->selectedRows(0).size();
  pclDisconnect->trigger();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !pclInstance->Is_Connected(); }, WaitMs));
  EXPECT_TRUE(
      DocTest::WaitFor([&]() { return clLocationStatus.data().toString() == QStringLiteral("offline"); }, WaitMs))
      << qPrintable(clLocationStatus.data().toString());
  EXPECT_EQ(clLocationStatus.data(Qt::BackgroundRole).value<QBrush>().style(), Qt::NoBrush);
  EXPECT_TRUE(DocTest::WaitFor([&]() { return pclView->StaleLabel()->isVisible(); }, WaitMs));
}
} // namespace
} // namespace main_window_live_e2e_cpp
