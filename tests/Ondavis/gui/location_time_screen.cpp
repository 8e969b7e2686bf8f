// The viewer's main window on a screen (Xvfb) with a database imported by the
// real import thread: the " Measurement" page shows the tree down to a second
// of several measurements and the "Fast access to times" toolbar.
// ONDAVIS_LOCATION_TIME_SHOT names a PNG to save the window to (the second
// test adds "-sites" before its extension). Two sites whose recorders number
// their jobs alike each show their own job.
#include "MeasurementPageSupport.h"
#include "QView/CTreeViewLocationTime.h"
#include "QWidget/WidgetToolBox.h"
#include "QtAbstractModel/QModelSqlData.h"
#include "SqlViewTestSupport.h"
#include "WidgetPaintWait.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStatusBar>
#include <QToolBar>

// This file's own names: test programs compile several test files as one unit.
namespace location_time_screen_cpp
{

namespace
{
qint64 Utc(int iDay, int iHour, int iMinute, int iSecond, int iMs = 0)
{
  return QDateTime(QDate(2024, 6, iDay), QTime(iHour, iMinute, iSecond, iMs), Qt::UTC).toMSecsSinceEpoch();
}
// The main window on the screen with its document's database open; a tree
// selection shows the measurement chosen.
void ShowWindow(CMainWindow &clWindow, COndavisDoc *&pclDoc)
{
  QSettings(QStringLiteral("Lorquist"), QGuiApplication::applicationDisplayName()).clear();
  clWindow.resize(1200, 800);
  clWindow.show();
  pclDoc = clWindow.Document();
  ASSERT_NE(pclDoc, nullptr);
  ASSERT_TRUE(pclDoc->Raw_Sql_IsOpen());
  pclDoc->Data()->stSettings.lListSelectFromResultTool = 1;
}
} // namespace

TEST(LocationTimeScreen, MeasurementPageShowsTreeAndToolbar)
{
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  CMainWindow clWindow;
  COndavisDoc *pclDoc = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowWindow(clWindow, pclDoc));

  const QStringList clFiles = {
      SqlViewTest::WriteHourlyFile(clDir.filePath(QStringLiteral("2024-06-20_23.00_Roof.mf")), 7, 0x5411,
                                   Utc(20, 23, 0, 0), 12,
                                   {Utc(20, 23, 59, 58), Utc(20, 23, 59, 59), Utc(20, 23, 59, 59, 500)}),
      SqlViewTest::WriteHourlyFile(clDir.filePath(QStringLiteral("2024-06-21_00.00_Roof.mf")), 7, 0x5412,
                                   Utc(21, 0, 0, 0), 12, {Utc(21, 0, 0, 1), Utc(21, 0, 0, 2)})};
  SqlViewTest::ImportFiles(*pclDoc, clFiles);

  auto *pclToolBox = clWindow.findChild<QWidgetToolBox *>();
  ASSERT_NE(pclToolBox, nullptr);
  ASSERT_EQ(pclToolBox->count(), 2);
  EXPECT_EQ(pclToolBox->tabText(1), QStringLiteral(" Measurement"));
  CWidgetLocationTime *pclPanel = nullptr;
  ASSERT_NO_FATAL_FAILURE(SqlViewTest::ShowMeasurementPage(clWindow, &pclPanel));

  // A second of one measurement describes it beside its time.
  pclDoc->m_tSelectedSqlTime = -1;
  ASSERT_EQ(pclDoc->Raw_Show_SqlMeasurement(7, 12, Utc(20, 23, 59, 58), true), QString());
  QStandardItem *pclSingle = pclDoc->ModelSqlData()->Raw_FindItem(
      7, 12, QDateTime::fromMSecsSinceEpoch(Utc(20, 23, 59, 58), Qt::UTC), SqlKind_Second);
  ASSERT_NE(pclSingle, nullptr);
  EXPECT_FALSE(pclSingle->index().siblingAtColumn(1).data().toString().isEmpty());
  pclDoc->m_tSelectedSqlTime = -1;
  ASSERT_EQ(pclDoc->Raw_Show_SqlMeasurement(7, 12, Utc(20, 23, 59, 59), true), QString());
  QStandardItem *pclSecond = pclDoc->ModelSqlData()->Raw_FindItem(
      7, 12, QDateTime::fromMSecsSinceEpoch(Utc(20, 23, 59, 59), Qt::UTC), SqlKind_Second);
  ASSERT_NE(pclSecond, nullptr);
  const QModelIndex clInfo = pclSecond->index().siblingAtColumn(1);
  EXPECT_EQ(clInfo.data().toString(), QStringLiteral("2x measurements"));
  CTreeViewLocationTime *pclTree = pclPanel->TreeView();
  EXPECT_TRUE(pclTree->isExpanded(pclSecond->index()));
  EXPECT_TRUE(pclTree->visualRect(pclSecond->index()).isValid());
  // Every shown time fits its column without widening it by hand.
  // So does the second's description beside it, reachable by scrolling
  // where the panel is narrower than both.
  const QAbstractItemView *pclView = pclTree;
  EXPECT_TRUE(DocTest::WaitFor(
      [&]()
      {
        return pclTree->columnWidth(0) >= pclView->sizeHintForColumn(0) &&
               pclTree->columnWidth(1) >= pclView->sizeHintForColumn(1);
      },
      30000))
      << pclTree->columnWidth(0) << " " << pclView->sizeHintForColumn(0) << " " << pclTree->columnWidth(1) << " "
      << pclView->sizeHintForColumn(1);

  QToolBar *pclBar = nullptr;
  for (QToolBar *pclCandidate : pclPanel->parentWidget()->findChildren<QToolBar *>())
    if (pclCandidate->windowTitle() == QStringLiteral("Fast access to times"))
      pclBar = pclCandidate;
  ASSERT_NE(pclBar, nullptr);
  EXPECT_EQ(pclBar->objectName(), QStringLiteral("ToolBar_MeasureList_Action"));
  EXPECT_EQ(pclBar->findChildren<QPushButton *>().size(), 2);
  EXPECT_EQ(pclBar->actions().size(), 7);

  // The panel as it opens, scrolled to the descriptions.
  pclTree->horizontalScrollBar()->setValue(pclTree->horizontalScrollBar()->maximum());
  // The column widths are fitted on a timer: the rectangle is read once they are.
  QTRY_VERIFY_WITH_TIMEOUT(pclTree->viewport()->rect().intersects(pclTree->visualRect(clInfo)), 20000);
  const QImage clShot = clWindow.grab().toImage();
  EXPECT_FALSE(clShot.isNull());
  const QByteArray clPath = qgetenv("ONDAVIS_LOCATION_TIME_SHOT");
  if (!clPath.isEmpty())
  {
    EXPECT_TRUE(clShot.save(QString::fromLocal8Bit(clPath)));
  }
}

TEST(LocationTimeScreen, TwoSitesSharingAJobNumberEachShowTheirJob)
{
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  CMainWindow clWindow;
  COndavisDoc *pclDoc = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowWindow(clWindow, pclDoc));

  const struct
  {
    quint32 ulLocationNr;
    const char *pszName;
    qint64 tMeasured;
  } astSites[] = {{7, "Roof", Utc(20, 10, 0, 1)}, {8, "Tower", Utc(20, 10, 30, 5)}};
  QStringList clFiles;
  for (const auto &stSite : astSites)
    clFiles << SqlViewTest::WriteHourlyFile(
        clDir.filePath(QStringLiteral("2024-06-20_10.00_%1.mf").arg(stSite.pszName)), stSite.ulLocationNr,
        0x5500 + stSite.ulLocationNr, Utc(20, 10, 0, 0), 12, {stSite.tMeasured}, 5, "Band scan", {}, stSite.pszName);
  SqlViewTest::ImportFiles(*pclDoc, clFiles);

  CWidgetLocationTime *pclPanel = nullptr;
  ASSERT_NO_FATAL_FAILURE(SqlViewTest::ShowMeasurementPage(clWindow, &pclPanel));
  for (const auto &stSite : astSites)
  {
    SCOPED_TRACE(stSite.pszName);
    pclDoc->m_tSelectedSqlTime = -1;
    ASSERT_EQ(pclDoc->Raw_Show_SqlMeasurement(stSite.ulLocationNr, 12, stSite.tMeasured, true), QString());
    EXPECT_EQ(pclDoc->Data()->astView[0].stItem.MeasureTime, stSite.tMeasured);
    EXPECT_EQ(pclDoc->Data()->astView[0].stItem.LocationNr, stSite.ulLocationNr);
    QStandardItem *pclLocation =
        pclDoc->ModelSqlData()->Raw_FindItem(stSite.ulLocationNr, 0, QDateTime(), SqlKind_Location);
    ASSERT_NE(pclLocation, nullptr);
    EXPECT_EQ(pclLocation->text(), QString::fromLatin1(stSite.pszName));
    EXPECT_NE(pclDoc->ModelSqlData()->Raw_FindItem(stSite.ulLocationNr, 12, QDateTime(), SqlKind_Record), nullptr);
  }

  ASSERT_NE(clWindow.Dock(0), nullptr);
  clWindow.resizeDocks({clWindow.Dock(0)}, {560}, Qt::Horizontal);
  pclPanel->TreeView()->setColumnWidth(0, 260);
  ASSERT_TRUE(WidgetPaintWait::Settle(&clWindow, 30000)); // the docks' new layout
  const QImage clShot = clWindow.grab().toImage();
  EXPECT_FALSE(clShot.isNull());
  const QString clstrPath = QString::fromLocal8Bit(qgetenv("ONDAVIS_LOCATION_TIME_SHOT"));
  if (!clstrPath.isEmpty())
  {
    const QFileInfo clInfo(clstrPath);
    EXPECT_TRUE(clShot.save(clInfo.dir().filePath(clInfo.completeBaseName() + QStringLiteral("-sites.png"))));
  }
}

// The versions of an edited job (the recorder keeps the job's number for its
// new settings) each have a row named with the time its settings began; a
// day opened while another program holds the database locked says in the
// status bar that it could not be read. "-versions" and "-busy" are added to
// the shot's name.
TEST(LocationTimeScreen, EditedJobVersionsAndALockedDatabase)
{
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  CMainWindow clWindow;
  COndavisDoc *pclDoc = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowWindow(clWindow, pclDoc));
  clWindow.resize(1280, 720);

  QStringList clFiles;
  for (int iVersion = 0; iVersion < 2; ++iVersion)
  {
    using namespace SqlStoreTest;
    const qint64 tStart = Utc(20, 10 + iVersion, 0, 0);
    File clFile = {Header(0x5600 + iVersion, 7, tStart), RecordCfg(5, "Band scan", 88000000 + iVersion * 500000),
                   SdrInfo(0x77), AssignRecord(12, 7, 5, 0x77)};
    clFile.push_back(Measurement(tStart + 1000, 12));
    clFiles << WriteRecords(clDir.filePath(QStringLiteral("2024-06-20_1%1.00_Roof.mf").arg(iVersion)), clFile);
  }
  SqlViewTest::ImportFiles(*pclDoc, clFiles);
  CWidgetLocationTime *pclPanel = nullptr;
  ASSERT_NO_FATAL_FAILURE(SqlViewTest::ShowMeasurementPage(clWindow, &pclPanel));
  pclDoc->Raw_Update_SqlLocations();
  QStandardItem *pclLocation = pclDoc->ModelSqlData()->Raw_FindItem(7, 0, QDateTime(), SqlKind_Location);
  ASSERT_NE(pclLocation, nullptr);
  QStringList clNames;
  for (int iRow = 0; iRow < pclLocation->rowCount(); ++iRow)
    clNames << pclLocation->child(iRow)->text();
  clNames.sort();
  EXPECT_EQ(clNames, (QStringList{QStringLiteral("Band scan (from 2024-06-20 10:00:01)"),
                                  QStringLiteral("Band scan (from 2024-06-20 11:00:01)")}));
  CTreeViewLocationTime *pclTree = pclPanel->TreeView();
  pclTree->expand(pclLocation->index());
  const quint32 ulSelected = pclDoc->m_ulSelectedSqlRecord;
  QStandardItem *pclRecord = pclDoc->ModelSqlData()->Raw_FindItem(7, ulSelected, QDateTime(), SqlKind_Record);
  ASSERT_NE(pclRecord, nullptr);
  pclTree->expand(pclRecord->index());
  // The versions open in view, the tree's columns fitted to them.
  const QAbstractItemView *pclItemView = pclTree;
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        return pclTree->isExpanded(pclRecord->index()) && pclRecord->rowCount() > 0 &&
               pclTree->visualRect(pclRecord->child(0)->index()).isValid() &&
               pclTree->columnWidth(0) >= pclItemView->sizeHintForColumn(0);
      },
      30000));
  const QString clstrPath = QString::fromLocal8Bit(qgetenv("ONDAVIS_LOCATION_TIME_SHOT"));
  const auto Save = [&](const QString &clstrSuffix)
  {
    const QImage clShot = clWindow.grab().toImage();
    EXPECT_FALSE(clShot.isNull());
    if (clstrPath.isEmpty())
      return;
    const QFileInfo clInfo(clstrPath);
    EXPECT_TRUE(clShot.save(clInfo.dir().filePath(clInfo.completeBaseName() + clstrSuffix)));
  };
  Save(QStringLiteral("-versions.png"));

  // The day of the selected version, opened under another program's lock.
  QStandardItem *pclDay = nullptr;
  for (int iRow = 0; iRow < pclRecord->rowCount() && !pclDay; ++iRow)
    if (pclRecord->child(iRow)->data(SqlRole_Kind).toInt() == SqlKind_Date)
      pclDay = pclRecord->child(iRow);
  ASSERT_NE(pclDay, nullptr);
  QString clstrDatabase;
  {
    QMutexLocker clLock(&pclDoc->Data()->clSql.Mutex());
    clstrDatabase = pclDoc->Data()->clSql.Driver()->databaseName();
  }
  const QString clstrHolder = QStringLiteral("screen_lock_holder");
  {
    QSqlDatabase clHolder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), clstrHolder);
    clHolder.setDatabaseName(clstrDatabase);
    ASSERT_TRUE(clHolder.open());
    QSqlQuery clLock(clHolder);
    ASSERT_TRUE(clLock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    pclTree->setCurrentIndex(pclDay->index());
    EXPECT_TRUE(DocTest::WaitFor(
        [&] { return clWindow.statusBar()->currentMessage().startsWith("The stored measurements could not be read"); },
        30000))
        << clWindow.statusBar()->currentMessage().toStdString();
    Save(QStringLiteral("-busy.png"));
    ASSERT_TRUE(clLock.exec(QStringLiteral("ROLLBACK")));
    clHolder.close();
  }
  QSqlDatabase::removeDatabase(clstrHolder);
  EXPECT_TRUE(DocTest::WaitFor([&] { return pclDay->hasChildren(); }, 30000));
}
} // namespace location_time_screen_cpp
