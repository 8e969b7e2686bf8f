// The main window over stored data: the real recorder with the ThinkRF
// plug-in measures the receiver simulator's tone into its hourly file, the
// window's import stores it, and the operator browses it on the Measurement
// page, replays the job from the Recordings page, and builds a summary while
// the search panel is open, in English and in German. The pictures go to
// ONDAVIS_SCREENSHOT_DIR when it is set (tests/Ondavis/screens holds them; the
// guide takes them from there).
#include "../../support/TextFitCheck.h"
#include "../DocTestSupport.h"
#include "../MeasurementPageSupport.h"
#include "DrawXyTestSupport.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "OndavisDocData.h"
#include "QView/CTreeViewLocationTime.h"
#include "QVirtualDeviceInstance.h"
#include "QWidget/WidgetLocationTime.h"
#include "QWidget/WidgetSearch.h"
#include "QWidget/WidgetSplitterMeasure.h"
#include "QWidget/WidgetViewMeasurement.h"
#include "QWidget/WidgetViewToolResult.h"
#include "QtAbstractModel/QModelSqlData.h"
#include "ThinkRfRecorderSupport.h"
#include "WidgetPaintWait.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <optional>

// This file's own names: test programs compile several test files as one unit.
namespace stored_window_screens_cpp
{

namespace
{
constexpr quint32 Job = 101; // the assignment of ThinkRfJob

void Keep(const QImage &clShot, const QString &clstrName)
{
  DrawXyTest_Keep(clShot, clstrName);
  const QString clstrDir = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrDir.isEmpty())
  {
    EXPECT_TRUE(clShot.save(clstrDir + QLatin1Char('/') + clstrName + QStringLiteral(".png")));
  }
}

class StoredWindowScreens : public RecorderE2E::ThinkRfRecorderTest
{
protected:
  // The recorder measures the tone for 60 results into its hourly file,
  // then stops: the files are what the operator imports.
  void SetUp() override
  {
    StructThinkRfSimOptions stLevels;
    stLevels.fToneDbm = -65.0f;
    stLevels.fNoiseDbmPerHz = -125.0f;
    ASSERT_NO_FATAL_FAILURE(StartThinkRf(RecorderE2E::SpectrumJobConfig(RecorderE2E::ThinkRfJob),
                                         QString::fromLatin1(RecorderE2E::ThinkRfJob.pszSerial),
                                         RecorderE2E::ThinkRfToneHz, stLevels));
    m_clstrlFiles = RecordUntil(60, m_clRecordDir.path());
    ASSERT_FALSE(m_clstrlFiles.isEmpty());
  }
  void TearDown() override
  {
    m_pWindow.reset();
    Language(false);
    ThinkRfRecorderTest::TearDown();
  }

  // The catalogue and the desktop's numbers of the language.
  void Language(bool bGerman)
  {
    m_clGerman.reset();
    if (bGerman)
      m_clGerman.emplace();
  }

  // A first start at the screen's corner, the files imported as File >
  // Import Measure File... does; the status line says how it ended.
  void OpenAndImport(const QSize &clSize)
  {
    DocTest::ClearOwnSettings();
    m_pWindow = MainWindowTest::ShowAtCorner(clSize, WaitMs);
    ASSERT_NE(m_pWindow, nullptr);
    COndavisDoc *pclDoc = m_pWindow->Document();
    ASSERT_TRUE(pclDoc->Raw_Sql_IsOpen());
    QSignalSpy clResult(pclDoc, &COndavisDoc::Signal_LoadThread_Result);
    m_pWindow->Raw_Menu_File_Import(m_clstrlFiles);
    ASSERT_TRUE(DocTest::WaitFor([&]() { return clResult.count() > 0; }, WaitMs));
    const QString clstrResult = clResult.first().first().toString();
    ASSERT_TRUE(DocTest::WaitFor([&]() { return m_pWindow->statusBar()->currentMessage() == clstrResult; }, WaitMs));
    m_ulLocationNr = RecorderE2E::LocationKey("Roof");
    ASSERT_TRUE(
        pclDoc->Data()->clSql.Reader()->GetData_Time_MinMax_LocationRecord(m_ulLocationNr, Job, m_tFirst, m_tLast));
    ASSERT_GT(m_tLast, m_tFirst);
  }

  QStringList m_clstrlFiles;
  std::unique_ptr<CMainWindow> m_pWindow;
  std::optional<DocTest::CGermanDesk> m_clGerman;
  quint32 m_ulLocationNr = 0;
  qint64 m_tFirst = 0;
  qint64 m_tLast = 0;
};
} // namespace

// The guide's pictures of the measurement database, in both languages: the
// imported file browsed on the Measurement page, then the job replayed from
// the Recordings page.
TEST_F(StoredWindowScreens, BrowseAndReplayInBothLanguages)
{
  for (const bool bGerman : {false, true})
  {
    SCOPED_TRACE(bGerman ? "German" : "English");
    const QString clstrLanguage = bGerman ? QStringLiteral("de") : QStringLiteral("en");
    ASSERT_NO_FATAL_FAILURE(Language(bGerman));
    ASSERT_NO_FATAL_FAILURE(OpenAndImport(QSize(1280, 800)));
    COndavisDoc *pclDoc = m_pWindow->Document();

    // Browsing: a measurement in the middle of the stored minute, its second
    // opened in the tree.
    CWidgetLocationTime *pclPanel = nullptr;
    ASSERT_NO_FATAL_FAILURE(SqlViewTest::ShowMeasurementPage(*m_pWindow, &pclPanel));
    pclDoc->m_tSelectedSqlTime = -1;
    QList<StructSqlMeasureItem> clRows;
    ASSERT_TRUE(
        pclDoc->Data()->clSql.Reader()->GetList_Measurement(clRows, m_tFirst, m_tLast, 0, m_ulLocationNr, Job, false));
    ASSERT_GT(clRows.size(), 20);
    const qint64 tShown = clRows[clRows.size() / 2].MeasureTime;
    ASSERT_EQ(pclDoc->Raw_Show_SqlMeasurement(m_ulLocationNr, Job, tShown, true), QString());
    ASSERT_TRUE(DocTest::WaitFor([&]() { return pclDoc->Data()->astView[0].stItem.AssignRecordNr == Job; }, WaitMs));
    // The tree opened to the shown measurement's second, its columns fitted.
    CTreeViewLocationTime *pclTree = pclPanel->TreeView();
    const QAbstractItemView *pclItemView = pclTree;
    ASSERT_TRUE(DocTest::WaitFor(
        [&]()
        {
          const QStandardItem *pclSecond = pclDoc->ModelSqlData()->Raw_FindItem(
              m_ulLocationNr, Job, QDateTime::fromMSecsSinceEpoch(tShown, Qt::UTC), SqlKind_Second);
          return pclSecond && pclTree->isExpanded(pclSecond->index()) &&
                 pclTree->visualRect(pclSecond->index()).isValid() &&
                 pclTree->columnWidth(0) >= pclItemView->sizeHintForColumn(0);
        },
        WaitMs));
    // The view shows it (it follows the document a moment later), laid out.
    auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
    ASSERT_NE(pclView, nullptr);
    ASSERT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().MeasureTime == tShown; }, WaitMs));
    ASSERT_TRUE(WidgetPaintWait::Settle(pclView));
    Keep(m_pWindow->grab().toImage(), QStringLiteral("stored_browse_%1_screen").arg(clstrLanguage));
    // No text of the window is cut.
    // (the tree fits its columns to their rows a moment after they changed)
    DocTest::WaitFor([&]() { return TextFit::CutTexts(m_pWindow.get(), m_pWindow->size()).isEmpty(); }, WaitMs);
    EXPECT_EQ(TextFit::CutTexts(m_pWindow.get(), m_pWindow->size()).join(QLatin1Char('\n')).toStdString(), "");

    // Replay: Play on the Measurement page replays the job from the shown
    // time; the window turns to the Recordings page, where the job row offers
    // Stop, Repeat and Skip, and the view steps through the stored spectra.
    QAction *pclPlay = nullptr;
    for (QToolBar *pclBar : pclPanel->parentWidget()->findChildren<QToolBar *>())
      if (pclBar->parentWidget() == pclPanel->parentWidget())
        pclPlay = pclBar->findChild<QAction *>(QStringLiteral("Action_GuiToolBarCmd_Play_StartStop"));
    ASSERT_NE(pclPlay, nullptr);
    pclPlay->trigger();
    auto *pclToolBox = m_pWindow->findChild<QWidgetToolBox *>();
    ASSERT_NE(pclToolBox, nullptr);
    ASSERT_TRUE(DocTest::WaitFor([&]() { return pclToolBox->currentIndex() == 0; }, WaitMs));
    const auto fnReplayed = [&]()
    {
      QMutexLocker clLock(&pclDoc->m_clMutex);
      const StructViewData &stSet = pclDoc->Data()->astView[1];
      return stSet.stRecord.eKind == MonitorFileFormat_Measurement ? stSet.stItem.MeasureTime : qint64(-1);
    };
    ASSERT_TRUE(DocTest::WaitFor([&]() { return fnReplayed() > 0; }, WaitMs));
    const qint64 tFirstShown = fnReplayed();
    ASSERT_TRUE(DocTest::WaitFor([&]() { return fnReplayed() > tFirstShown; }, WaitMs));
    // The view shows a replayed spectrum the document holds.
    ASSERT_TRUE(DocTest::WaitFor(
        [&]()
        { return pclView->ShownItem().MeasureTime > tFirstShown && pclView->ShownItem().MeasureTime == fnReplayed(); },
        WaitMs));
    Keep(m_pWindow->grab().toImage(), QStringLiteral("stored_replay_%1_screen").arg(clstrLanguage));
    // No text of the window is cut.
    // (the tree fits its columns to their rows a moment after they changed)
    DocTest::WaitFor([&]() { return TextFit::CutTexts(m_pWindow.get(), m_pWindow->size()).isEmpty(); }, WaitMs);
    EXPECT_EQ(TextFit::CutTexts(m_pWindow.get(), m_pWindow->size()).join(QLatin1Char('\n')).toStdString(), "");
    m_pWindow->close();
    m_pWindow.reset();
  }
}

// At 1280x720 with the search panel open, the summary's title under its view
// reads whole, in both languages and both styles: no line of it is cut.
TEST_F(StoredWindowScreens, SummaryTitleReadsWholeBesideTheSearchPanel)
{
  const struct
  {
    bool bGerman;
    bool bDark;
    qint32 lKind;
  } astCases[] = {{false, false, MeasResult_Spectrum},
                  {false, true, MeasResult_RssiTime},
                  {true, false, MeasResult_RssiTime},
                  {true, true, MeasResult_Spectrum}};
  for (const auto &stCase : astCases)
  {
    const QString clstrName = QStringLiteral("stored_summary_%1_search_1280x720_%2_%3_screen")
                                  .arg(stCase.lKind == MeasResult_Spectrum ? "hold" : "level_time",
                                       stCase.bDark ? "dark" : "light", stCase.bGerman ? "de" : "en");
    SCOPED_TRACE(clstrName.toStdString());
    ASSERT_NO_FATAL_FAILURE(Language(stCase.bGerman));
    ASSERT_NO_FATAL_FAILURE(OpenAndImport(QSize(1280, 720)));
    COndavisDoc *pclDoc = m_pWindow->Document();
    ASSERT_TRUE(MainWindowTest::TakeStyle(
        *m_pWindow, stCase.bDark ? CMainWindow::MenuAction_DarkFusionStyle : CMainWindow::MenuAction_LightFusionStyle,
        WaitMs));
    CWidgetLocationTime *pclPanel = nullptr;
    ASSERT_NO_FATAL_FAILURE(SqlViewTest::ShowMeasurementPage(*m_pWindow, &pclPanel));
    pclDoc->m_tSelectedSqlTime = -1;
    ASSERT_EQ(pclDoc->Raw_Show_SqlMeasurement(m_ulLocationNr, Job, m_tLast, true), QString());
    ASSERT_TRUE(DocTest::WaitFor([&]() { return pclDoc->Data()->astView[0].stItem.AssignRecordNr == Job; }, WaitMs));

    // The search panel opens over the stored spectrum, then the summary of
    // the stored minute is built.
    QAction *pclSearch = m_pWindow->Raw_MenuAction(CMainWindow::MenuAction_Meaurement_Search);
    ASSERT_NE(pclSearch, nullptr);
    ASSERT_TRUE(pclSearch->isEnabled());
    pclSearch->trigger();
    auto *pclSearchPanel = m_pWindow->findChild<QWidgetSearch *>();
    ASSERT_NE(pclSearchPanel, nullptr);
    ASSERT_TRUE(DocTest::WaitFor([&]() { return pclSearchPanel->isVisible(); }, WaitMs));
    const StructSqlMeasureItemNoBlob stShown = pclDoc->Data()->astView[0].stItem;
    QSignalSpy clEnded(pclDoc, &COndavisDoc::Signal_Summary_Ended);
    ASSERT_EQ(pclDoc->Raw_Start_Summary(stShown.MeasureFreq1, stShown.MeasureFreq2, m_tFirst, m_tLast, stCase.lKind),
              QString());
    ASSERT_TRUE(DocTest::WaitFor([&]() { return !clEnded.isEmpty(); }, WaitMs));
    auto *pclResult = m_pWindow->findChild<CWidgetViewToolResult *>();
    ASSERT_NE(pclResult, nullptr);
    QLabel *pclTitle = nullptr;
    ASSERT_TRUE(DocTest::WaitFor(
        [&]()
        {
          for (QLabel *pclLabel : pclResult->findChildren<QLabel *>())
            if (pclLabel->isVisible() && pclLabel->wordWrap() && !pclLabel->text().isEmpty())
              pclTitle = pclLabel;
          return pclTitle != nullptr;
        },
        WaitMs));
    // The operator gives the spectrum more room: the summary keeps a third.
    auto *pclSplitter = m_pWindow->findChild<QWidgetSplitterMeasure *>();
    ASSERT_NE(pclSplitter, nullptr);
    const QList<int> clSizes = pclSplitter->sizes();
    ASSERT_EQ(clSizes.size(), 2);
    pclSplitter->setSizes({(clSizes[0] + clSizes[1]) * 2 / 3, (clSizes[0] + clSizes[1]) / 3});
    // The title's label takes its new width and the lines that needs.
    EXPECT_TRUE(
        DocTest::WaitFor([&]() { return pclTitle->height() >= pclTitle->heightForWidth(pclTitle->width()); }, WaitMs));
    const QImage clShot = m_pWindow->grab().toImage();
    Keep(clShot, clstrName);
    // No text of the window is cut.
    // (the tree fits its columns to their rows a moment after they changed)
    DocTest::WaitFor([&]() { return TextFit::CutTexts(m_pWindow.get(), m_pWindow->size()).isEmpty(); }, WaitMs);
    EXPECT_EQ(TextFit::CutTexts(m_pWindow.get(), m_pWindow->size()).join(QLatin1Char('\n')).toStdString(), "");
    ASSERT_TRUE(pclSearchPanel->isVisible());
    // Every line of the title has its height, and the label lies in the window.
    const QString clstrTitle = pclTitle->text();
    EXPECT_GE(pclTitle->height(), pclTitle->heightForWidth(pclTitle->width())) << qPrintable(clstrTitle);
    EXPECT_GE(pclTitle->height(), QFontMetrics(pclTitle->font()).height()) << qPrintable(clstrTitle);
    const QRegion clCut = QRegion(pclTitle->rect()).subtracted(pclTitle->visibleRegion());
    EXPECT_TRUE(clCut.isEmpty()) << clCut.boundingRect().height() << " of " << pclTitle->height() << " rows cut";
    const QRect clInWindow(pclTitle->mapTo(m_pWindow.get(), QPoint(0, 0)), pclTitle->size());
    EXPECT_TRUE(m_pWindow->rect().contains(clInWindow));
    m_pWindow->close();
    m_pWindow.reset();
  }
}
} // namespace stored_window_screens_cpp
