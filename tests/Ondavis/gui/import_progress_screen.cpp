// The viewer's main window on a screen (Xvfb) while it imports a day of
// hourly files: the status bar shows the import's progress (file n of m,
// measurements stored) beside its progress bar, then its result, and the
// " Measurement" page browses what was stored.
// ONDAVIS_IMPORT_PROGRESS_SHOT and ONDAVIS_IMPORT_BROWSER_SHOT name PNGs to
// save the window to.
#include "MeasurementPageSupport.h"
#include "QView/CTreeViewLocationTime.h"
#include "QtAbstractModel/QModelSqlData.h"
#include "SqlViewTestSupport.h"
#include "WidgetPaintWait.h"

#include <QApplication>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>

// This file's own names: test programs compile several test files as one unit.
namespace import_progress_screen_cpp
{

namespace
{
void SaveShot(const QImage &clShot, const char *pszVariable)
{
  const QByteArray clPath = qgetenv(pszVariable);
  if (!clPath.isEmpty())
  {
    EXPECT_TRUE(clShot.save(QString::fromLocal8Bit(clPath)));
  }
}
} // namespace

TEST(ImportProgressScreen, ProgressThenResultThenTheStoredMeasurements)
{
  DocTest::ClearOwnSettings();
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  constexpr quint32 Location = 1;
  constexpr quint32 Assign = 1;
  const qint64 tDay = QDateTime(QDate(2024, 6, 20), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
  QStringList clFiles;
  for (int iHour = 0; iHour < 24; ++iHour)
  {
    QList<qint64> clTimes;
    for (int i = 0; i < 1500; ++i)
      clTimes.append(tDay + iHour * 3600000LL + i * 2400);
    clFiles.append(SqlViewTest::WriteHourlyFile(
        clDir.filePath(QStringLiteral("2024-06-20_%1.00_Demo.mf").arg(iHour, 2, 10, QLatin1Char('0'))), Location,
        0x6000 + quint64(iHour), tDay + iHour * 3600000LL, Assign, clTimes, 5, "Band scan", {}, "Demo"));
  }

  CMainWindow clWindow;
  clWindow.resize(1200, 800);
  clWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&clWindow));
  COndavisDoc *pclDoc = clWindow.Document();
  ASSERT_TRUE(pclDoc->Raw_Sql_IsOpen());
  QSignalSpy clResult(pclDoc, &COndavisDoc::Signal_LoadThread_Result);
  auto *pclProgress = clWindow.statusBar()->findChild<QProgressBar *>();
  ASSERT_NE(pclProgress, nullptr);

  clWindow.Raw_Menu_File_Import(clFiles);
  const QRegularExpression clRunning(QStringLiteral("^Importing file (\\d+) of 24: measurements stored: (\\d+)$"));
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        const QRegularExpressionMatch clMatch = clRunning.match(clWindow.statusBar()->currentMessage());
        return (clMatch.hasMatch() && pclProgress->isVisible()) || clResult.count() > 0;
      },
      120000));
  ASSERT_EQ(clResult.count(), 0) << "the import ended before its progress was seen";
  SaveShot(clWindow.grab().toImage(), "ONDAVIS_IMPORT_PROGRESS_SHOT");

  ASSERT_TRUE(DocTest::WaitFor([&]() { return clResult.count() > 0; }, 120000));
  const QString clstrResult = QStringLiteral(
      "Import ended: files stored: 24 of 24, 0 skipped as already stored, 0 damaged; measurements stored: 36000");
  EXPECT_EQ(clResult.first().first().toString(), clstrResult);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clWindow.statusBar()->currentMessage() == clstrResult; }, 30000))
      << clWindow.statusBar()->currentMessage().toStdString();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !pclProgress->isVisible(); }, 30000));

  // The stored-measurement browser over what was imported.
  CWidgetLocationTime *pclPanel = nullptr;
  ASSERT_NO_FATAL_FAILURE(SqlViewTest::ShowMeasurementPage(clWindow, &pclPanel));
  pclDoc->m_tSelectedSqlTime = -1;
  const qint64 tShown = tDay + 12 * 3600000LL + 60000;
  ASSERT_EQ(pclDoc->Raw_Show_SqlMeasurement(Location, Assign, tShown, true), QString());
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclDoc->Data()->astView[0].stItem.AssignRecordNr == Assign; }, 30000));
  // The tree opened down to the shown measurement's second, its columns fitted.
  CTreeViewLocationTime *pclTree = pclPanel->TreeView();
  const QAbstractItemView *pclItemView = pclTree;
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        const QStandardItem *pclSecond = pclDoc->ModelSqlData()->Raw_FindItem(
            Location, Assign, QDateTime::fromMSecsSinceEpoch(tShown, Qt::UTC), SqlKind_Second);
        return pclSecond && pclTree->visualRect(pclSecond->index()).isValid() &&
               pclTree->columnWidth(0) >= pclItemView->sizeHintForColumn(0);
      },
      30000));
  SaveShot(clWindow.grab().toImage(), "ONDAVIS_IMPORT_BROWSER_SHOT");
}
} // namespace import_progress_screen_cpp
