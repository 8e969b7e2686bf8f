// The document on stored measurements: hourly files written by the real
// writer and imported by the real import thread into the document's own
// database. Stored locations become data sources beside the live ones; the
// measurement tree shows, steps through and replays stored measurements.
#include "QDeviceInstanceSql.h"
#include "SqlViewTestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <limits>

// This file's own names: test programs compile several test files as one unit.
namespace test_doc_sql_view_cpp
{

using namespace SqlStoreTest;

namespace
{
constexpr qint64 tFirst = tJune;
constexpr quint32 Assign = 12;

class DocSqlViewTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_pDoc = DocTest::NewDoc();
    ASSERT_TRUE(m_pDoc->Raw_Sql_IsOpen());
    m_pDoc->Data()->stSettings.lListSelectFromResultTool = 1;
  }

  // An hourly file of one location: iCount measurements of assignment 12,
  // tStep ms apart from tFirst.
  QString WriteFile(const QString &clstrName, quint32 ulLocationNr, quint64 ullMagic, int iCount, qint64 tStep)
  {
    QList<qint64> clTimes;
    for (int i = 0; i < iCount; ++i)
      clTimes.append(tFirst + i * tStep);
    return SqlViewTest::WriteHourlyFile(m_clDir.filePath(clstrName), ulLocationNr, ullMagic, tFirst, Assign, clTimes);
  }

  // Imports through the document's import thread and waits for its end.
  void Import(const QString &clstrFile) { SqlViewTest::ImportFiles(*m_pDoc, {clstrFile}); }

  QList<QDeviceInstanceSql *> SqlInstances()
  {
    QList<QDeviceInstanceSql *> clList;
    for (QVirtualDeviceInstance *pclInstance : m_pDoc->DeviceList())
      if (pclInstance->Get_InstanceType() == QVirtualDeviceInstance::InstanceType_Sql)
        clList.append(static_cast<QDeviceInstanceSql *>(pclInstance));
    return clList;
  }

  QList<uint> SqlLocations()
  {
    QList<uint> clList;
    for (QDeviceInstanceSql *pclInstance : SqlInstances())
      clList.append(pclInstance->Get_SqlLocationNr());
    std::sort(clList.begin(), clList.end());
    return clList;
  }

  const StructViewData &Shown(int iView = 0) { return m_pDoc->Data()->astView[iView]; }

  QTemporaryDir m_clDir;
  std::unique_ptr<COndavisDoc> m_pDoc;
};

StructSqlMeasureItemNoBlob Item(quint32 ulLocationNr, qint64 tTime)
{
  StructSqlMeasureItemNoBlob stItem;
  std::memset(&stItem, 0, sizeof stItem);
  stItem.LocationNr = ulLocationNr;
  stItem.AssignRecordNr = Assign;
  stItem.SdrNr = 0x77;
  stItem.MeasureTime = tTime;
  return stItem;
}
} // namespace

// Stored locations join the device list after the live ones, one instance
// each, also for a location numbered like another instance's device number;
// closing the database removes them and leaves the live one.
TEST_F(DocSqlViewTest, StoredLocationsBecomeDataSourcesOnceEach)
{
  DocTest::CSilentServer clPeer;
  ASSERT_EQ(m_pDoc->Raw_Add_Device(0, clPeer.Address()), QString());
  ASSERT_EQ(m_pDoc->DeviceList().size(), 1);

  Import(WriteFile(QStringLiteral("2024-06-20_10.00_Roof.mf"), 7, 0xA1, 5, 1000));
  ASSERT_EQ(SqlLocations(), QList<uint>{7});
  const uint ulFirstSql = SqlInstances().first()->Get_DeviceNr();
  EXPECT_GT(ulFirstSql, 1u);

  // Location number = the device number of location 7's instance.
  Import(WriteFile(QStringLiteral("2024-06-20_10.00_Yard.mf"), ulFirstSql, 0xA2, 5, 1000));
  EXPECT_EQ(SqlLocations(), (QList<uint>{ulFirstSql, 7}));
  EXPECT_EQ(m_pDoc->DeviceList().size(), 3);

  m_pDoc->Raw_Update_SqlLocations();
  EXPECT_EQ(m_pDoc->DeviceList().size(), 3);
  EXPECT_NE(m_pDoc->m_ulSelectedSqlLocation, 0u);
  EXPECT_EQ(m_pDoc->m_ulSelectedSqlRecord, Assign); // the first record with measurements

  m_pDoc->Raw_Sql_Close();
  ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
  EXPECT_EQ(m_pDoc->DeviceList().first()->Get_InstanceType(), int(QVirtualDeviceInstance::InstanceType_Live));
  EXPECT_EQ(m_pDoc->m_ulSelectedSqlLocation, 0u);
}

// A file whose only record has no measurement (a run killed before its
// first one) is not imported: no location comes of it, no record is selected
// and the database view stays empty.
TEST_F(DocSqlViewTest, ARecordWithoutMeasurementsIsNotSelected)
{
  Import(WriteFile(QStringLiteral("2024-06-20_10.00_Roof.mf"), 7, 0xB1, 0, 1000));
  EXPECT_TRUE(SqlLocations().isEmpty());
  EXPECT_EQ(m_pDoc->m_ulSelectedSqlRecord, 0u);
  EXPECT_EQ(m_pDoc->Raw_Show_SqlMeasurement(7, 0, std::numeric_limits<qint64>::min(), true),
            QStringLiteral("No record selected..."));
  EXPECT_NE(Shown().stRecord.eKind, MonitorFileFormat_Measurement);
  QDateTime clFirst, clLast;
  m_pDoc->Raw_Get_RecordTimeRange(clFirst, clLast);
  EXPECT_FALSE(clFirst.isValid());
  EXPECT_FALSE(clLast.isValid());
}

// First and last measurement with their select modes, the same time twice,
// stepping both ways and the end of the record.
TEST_F(DocSqlViewTest, ShowAndStepThroughStoredMeasurements)
{
  Import(WriteFile(QStringLiteral("2024-06-20_10.00_Roof.mf"), 7, 0xC1, 20, 1000));
  m_pDoc->Slot_ToolBox_Changed(1);
  QSignalSpy clSelect(m_pDoc->ModelSqlData(), &QModelSqlData::SelectItem);
  QSignalSpy clMarker(m_pDoc.get(), &COndavisDoc::Signal_ViewTool_Xy_ShowMarker);

  QDateTime clFirst, clLast;
  m_pDoc->Raw_Get_RecordTimeRange(clFirst, clLast);
  EXPECT_EQ(clFirst.toMSecsSinceEpoch(), tFirst);
  EXPECT_EQ(clLast.toMSecsSinceEpoch(), tFirst + 19000);

  struct Case
  {
    qint64 tAsk;
    qint64 tShown;
    int iMode;
  };
  const Case aCases[] = {{std::numeric_limits<qint64>::min(), tFirst, 1},
                         {std::numeric_limits<qint64>::max(), tFirst + 19000, 2},
                         {tFirst + 7000, tFirst + 7000, 3}};
  for (const Case &stCase : aCases)
  {
    clSelect.clear();
    EXPECT_EQ(m_pDoc->Raw_Show_SqlMeasurement(7, Assign, stCase.tAsk, true), QString());
    EXPECT_EQ(Shown().stRecord.eKind, MonitorFileFormat_Measurement);
    EXPECT_EQ(Shown().stItem.MeasureTime, stCase.tShown);
    EXPECT_EQ(Shown().stItem.LocationNr, 7u);
    EXPECT_EQ(m_pDoc->m_tSelectedSqlTime, stCase.tShown);
    ASSERT_EQ(clSelect.count(), 1) << stCase.tShown;
    EXPECT_EQ(clSelect.first().at(1).toInt(), stCase.iMode);
    const QModelIndex clNode = clSelect.first().first().toModelIndex();
    EXPECT_EQ(clNode.data(SqlRole_Time).toDateTime().toMSecsSinceEpoch(), stCase.tShown);
  }
  // The same time again does nothing.
  clSelect.clear();
  EXPECT_EQ(m_pDoc->Raw_Show_SqlMeasurement(7, Assign, tFirst + 7000, true), QString());
  EXPECT_EQ(clSelect.count(), 0);

  qint64 tNew = -1;
  EXPECT_EQ(m_pDoc->Raw_Get_NextMeasurement(Shown().stItem, 0, 1, 0, &tNew), QString());
  EXPECT_EQ(tNew, tFirst + 8000);
  EXPECT_EQ(Shown().stItem.MeasureTime, tFirst + 8000);
  EXPECT_EQ(m_pDoc->Raw_Get_NextMeasurement(Shown().stItem, 0, 0, 0, &tNew), QString());
  EXPECT_EQ(tNew, tFirst + 7000);
  ASSERT_GE(clMarker.count(), 2);
  EXPECT_EQ(clMarker.last().at(1).toLongLong(), tFirst + 7000);

  ASSERT_EQ(m_pDoc->Raw_Show_SqlMeasurement(7, Assign, std::numeric_limits<qint64>::min(), true), QString());
  ASSERT_EQ(Shown().stItem.MeasureTime, tFirst);
  EXPECT_EQ(m_pDoc->Raw_Get_NextMeasurement(Shown().stItem, 0, 0, 0, &tNew), QStringLiteral("No more measurements."));
  EXPECT_EQ(Shown().stItem.MeasureTime, tFirst);
}

// A record longer than the cache: showing a time far from the cached window
// reloads it around that time; inside the window only the window moves.
TEST_F(DocSqlViewTest, TheWindowFollowsTheShownMeasurement)
{
  // 10 minutes at 10 measurements a second.
  Import(WriteFile(QStringLiteral("2024-06-20_10.00_Roof.mf"), 7, 0xD1, 6000, 100));
  m_pDoc->Slot_ToolBox_Changed(1);
  const StructViewJobData &stCopy = m_pDoc->Data()->astJobCopy[0];
  struct Case
  {
    qint64 tShow;
    qint64 tCacheStart;
  };
  const Case aCases[] = {{tFirst + 300000, tFirst + 230000},
                         {tFirst + 290000, tFirst + 230000}, // inside: kept
                         {tFirst + 330000, tFirst + 260000}};
  for (const Case &stCase : aCases)
  {
    ASSERT_EQ(m_pDoc->Raw_Show_SqlMeasurement(7, Assign, stCase.tShow, false), QString());
    ASSERT_EQ(Shown().stItem.MeasureTime, stCase.tShow);
    EXPECT_EQ(stCopy.tCacheStart, stCase.tCacheStart) << stCase.tShow;
    EXPECT_EQ(stCopy.tWindowEnd, stCase.tShow);
    EXPECT_EQ(stCopy.tWindowStart, stCase.tShow - 60000);
    // No hole: every 100 ms of the cache is there, in order.
    ASSERT_GT(stCopy.clRecords.size(), 4);
    for (qsizetype i = 5; i < stCopy.clRecords.size(); ++i)
      ASSERT_EQ(stCopy.clRecords[i].stMeasurement.tMeasureTime - stCopy.clRecords[i - 1].stMeasurement.tMeasureTime,
                100)
          << i;
    EXPECT_LE(stCopy.clRecords[4].stMeasurement.tMeasureTime, stCase.tShow - 60000);
  }
}

// An assignment that is not stored for the location clears the database view.
TEST_F(DocSqlViewTest, AnUnknownAssignmentClearsTheView)
{
  Import(WriteFile(QStringLiteral("2024-06-20_10.00_Roof.mf"), 7, 0xE1, 5, 1000));
  m_pDoc->Slot_ToolBox_Changed(1);
  ASSERT_EQ(m_pDoc->Raw_Show_SqlMeasurement(7, Assign, tFirst + 2000, false), QString());
  ASSERT_EQ(Shown().stRecord.eKind, MonitorFileFormat_Measurement);
  StructSqlMeasureItemNoBlob stItem = Item(7, tFirst + 2000);
  stItem.AssignRecordNr = 999;
  m_pDoc->Slot_LocationTime_ViewMeasurement(&stItem, 0);
  EXPECT_NE(Shown().stRecord.eKind, MonitorFileFormat_Measurement);
  EXPECT_EQ(Shown().clstrText, QStringLiteral("No measurement data present..."));
}

// Selecting a node of the measurement tree shows its measurement; the same
// node twice does not reload.
TEST_F(DocSqlViewTest, TheMeasurementTreeDrivesTheView)
{
  Import(WriteFile(QStringLiteral("2024-06-20_10.00_Roof.mf"), 7, 0xF1, 5, 1000));
  m_pDoc->Slot_ToolBox_Changed(1);
  QModelSqlData *pclModel = m_pDoc->ModelSqlData();
  ASSERT_TRUE(m_pDoc->Raw_Load_SqlTree(tFirst + 3000, SqlKind_Date, QByteArray(), false));
  ASSERT_TRUE(m_pDoc->Raw_Load_SqlTree(tFirst + 3000, SqlKind_Hour, QByteArray(), false));
  ASSERT_TRUE(m_pDoc->Raw_Load_SqlTree(tFirst + 3000, SqlKind_Minute, QByteArray(), false));
  QStandardItem *pclSecond =
      pclModel->Raw_FindItem(7, Assign, QDateTime::fromMSecsSinceEpoch(tFirst + 3000, Qt::UTC), SqlKind_Second);
  ASSERT_NE(pclSecond, nullptr);
  QSignalSpy clUpdate(m_pDoc.get(), &COndavisDoc::Signal_ViewMeasurement_Update);
  m_pDoc->Slot_SqlData_NewSelected(pclSecond->index(), QModelIndex());
  EXPECT_EQ(Shown().stItem.MeasureTime, tFirst + 3000);
  EXPECT_EQ(clUpdate.count(), 1);
  // Its second column carries no roles of its own.
  QStandardItem *pclMeasurement =
      pclModel->Raw_FindItem(7, Assign, QDateTime::fromMSecsSinceEpoch(tFirst + 3000, Qt::UTC), SqlKind_Measurement);
  ASSERT_NE(pclMeasurement, nullptr);
  m_pDoc->m_tSelectedSqlTime = tFirst + 3000;
  m_pDoc->Slot_SqlData_NewSelected(pclMeasurement->index().siblingAtColumn(1), QModelIndex());
  EXPECT_EQ(clUpdate.count(), 1);
}

// Another program holds the database locked while the operator opens a day
// of the measurement tree or selects a record: the GUI thread waits only a
// moment for each read, the failed read is reported and tried again, and
// what it reads appears once the lock is gone.
TEST_F(DocSqlViewTest, ALockedDatabaseNeverHoldsTheTree)
{
  Import(WriteFile(QStringLiteral("2024-06-20_10.00_Roof.mf"), 7, 0x121, 5, 1000));
  m_pDoc->Slot_ToolBox_Changed(1);
  m_pDoc->Raw_Update_SqlLocations();
  ASSERT_EQ(m_pDoc->m_ulSelectedSqlRecord, Assign);
  QModelSqlData *pclModel = m_pDoc->ModelSqlData();
  const QDateTime clDay = QDateTime::fromMSecsSinceEpoch(tFirst, Qt::UTC);
  QStandardItem *pclDay = pclModel->Raw_FindItem(7, Assign, clDay, SqlKind_Date);
  QStandardItem *pclRecord = pclModel->Raw_FindItem(7, Assign, QDateTime(), SqlKind_Record);
  ASSERT_NE(pclDay, nullptr);
  ASSERT_NE(pclRecord, nullptr);
  ASSERT_FALSE(pclDay->hasChildren());
  QString clstrDatabase;
  {
    QMutexLocker clLock(&m_pDoc->Data()->clSql.Mutex());
    clstrDatabase = m_pDoc->Data()->clSql.Driver()->databaseName();
    // What bounds each read's wait on the GUI thread: SQLite gives up on a
    // lock after this time, far below a wait the operator would notice.
    QSqlQuery clTimeout(*static_cast<QSqlDatabase *>(m_pDoc->Data()->clSql.Driver()));
    ASSERT_TRUE(clTimeout.exec(QStringLiteral("PRAGMA busy_timeout")) && clTimeout.next());
    EXPECT_GT(clTimeout.value(0).toInt(), 0);
    EXPECT_LE(clTimeout.value(0).toInt(), SqlSession_BusyTimeoutMs);
  }
  QStringList clMessages;
  QObject::connect(m_pDoc.get(), qOverload<QString, int>(&COndavisDoc::Signal_StatusBar_showMessage), m_pDoc.get(),
                   [&](const QString &clstrText, int) { clMessages << clstrText; });
  const auto Failures = [&]
  {
    return std::count_if(clMessages.cbegin(), clMessages.cend(),
                         [](const QString &clstrText)
                         { return clstrText.startsWith(QStringLiteral("The stored measurements could not be read")); });
  };

  const struct
  {
    const char *pszNode;
    std::function<void()> pfOpen;
    std::function<bool()> pfRead; // what the node's read brings
  } astCases[] = {
      {"day", [&] { m_pDoc->Slot_SqlData_NewSelected(pclDay->index(), QModelIndex()); },
       [&] { return pclModel->Raw_FindItem(7, Assign, clDay, SqlKind_Hour) != nullptr; }},
      {"record",
       [&]
       {
         m_pDoc->m_ulSelectedSqlRecord = 0; // as when another record was selected before
         m_pDoc->Slot_SqlData_NewSelected(pclRecord->index(), QModelIndex());
       },
       [&] { return m_pDoc->Data()->clSqlDateList.size() == 1; }},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszNode);
    clMessages.clear();
    const QString clstrHolder = QStringLiteral("tree_lock_holder");
    {
      QSqlDatabase clHolder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), clstrHolder);
      clHolder.setDatabaseName(clstrDatabase);
      ASSERT_TRUE(clHolder.open());
      QSqlQuery clLock(clHolder);
      ASSERT_TRUE(clLock.exec(QStringLiteral("BEGIN EXCLUSIVE"))) << clLock.lastError().text().toStdString();

      // The open returns with one failed read, not after the lock is gone.
      stCase.pfOpen();
      EXPECT_FALSE(stCase.pfRead());
      EXPECT_EQ(Failures(), 1) << clMessages.join('\n').toStdString();
      // The retries run on the GUI thread too, each one read that gives up
      // after the busy time-out, while the lock stays.
      EXPECT_TRUE(DocTest::WaitFor([&] { return Failures() >= 3; }, 60000));
      EXPECT_FALSE(stCase.pfRead());
      ASSERT_TRUE(clLock.exec(QStringLiteral("ROLLBACK")));
      clHolder.close();
    }
    QSqlDatabase::removeDatabase(clstrHolder);

    ASSERT_TRUE(DocTest::WaitFor(stCase.pfRead, 60000)) << clMessages.join('\n').toStdString();
    EXPECT_EQ(clMessages.constLast(), QStringLiteral("The stored measurements were read."));
  }
}

// A job the operator edited keeps its number at the recorder: the database
// stores each version as a job of its own, and the tree and the CSV export
// tell them apart by the time each version began.
TEST_F(DocSqlViewTest, EachVersionOfAnEditedJobIsToldApart)
{
  const qint64 tHour = SqlHour_MSecs;
  QStringList clFiles;
  for (int iVersion = 0; iVersion < 2; ++iVersion)
  {
    const qint64 tStart = tFirst + iVersion * tHour;
    File clFile = {Header(0x131 + iVersion, 7, tStart), RecordCfg(5, "Band scan", 88000000 + iVersion * 500000),
                   SdrInfo(0x77), AssignRecord(Assign, 7, 5, 0x77)};
    for (int i = 0; i < 3; ++i)
      clFile.push_back(Measurement(tStart + i * 1000, Assign));
    clFiles << WriteRecords(m_clDir.filePath(QStringLiteral("version_%1.mf").arg(iVersion)), clFile);
  }
  SqlViewTest::ImportFiles(*m_pDoc, clFiles);
  m_pDoc->Slot_ToolBox_Changed(1);
  m_pDoc->Raw_Update_SqlLocations();

  QStandardItem *pclLocation = m_pDoc->ModelSqlData()->Raw_FindItem(7, 0, QDateTime(), SqlKind_Location);
  ASSERT_NE(pclLocation, nullptr);
  QMap<QString, uint> clRows;
  for (int iRow = 0; iRow < pclLocation->rowCount(); ++iRow)
    clRows.insert(pclLocation->child(iRow)->text(), pclLocation->child(iRow)->data(SqlRole_RecordNr).toUInt());
  ASSERT_EQ(clRows.keys(), (QStringList{QStringLiteral("Band scan (from 2024-06-20 10:00:00)"),
                                        QStringLiteral("Band scan (from 2024-06-20 11:00:00)")}));
  EXPECT_NE(clRows.first(), clRows.last());

  // The later version's measurement, exported from the Measurement tab and
  // from its replay: one record, one name (the record's own; the record
  // time tells the versions apart).
  const auto Exported = [this](const QString &clstrName)
  {
    const QString clstrCsv = m_clDir.filePath(clstrName);
    EXPECT_EQ(m_pDoc->Raw_Export_Csv(clstrCsv), QString());
    QFile clCsv(clstrCsv);
    EXPECT_TRUE(clCsv.open(QIODevice::ReadOnly));
    return clCsv.readAll().split('\n');
  };
  m_pDoc->Data()->lActiveView = 0;
  ASSERT_EQ(m_pDoc->Raw_Show_SqlMeasurement(7, clRows.last(), std::numeric_limits<qint64>::min(), true), QString());
  ASSERT_EQ(Shown().stItem.MeasureTime, tFirst + tHour);
  const QList<QByteArray> clTab = Exported(QStringLiteral("tab.csv"));
  EXPECT_EQ(clTab.value(1), "\"Record name:\";\"Band scan\"");
  EXPECT_TRUE(clTab.value(2).contains("2024-06-20 11:00:00.000")) << clTab.value(2).constData();

  // The same record in the live view, as its replay row shows it.
  m_pDoc->Data()->astJobCopy[1] = m_pDoc->Data()->astJobCopy[0];
  m_pDoc->Data()->lActiveView = 1;
  m_pDoc->Raw_Update_Views(std::numeric_limits<qint64>::max(), true, 0);
  ASSERT_EQ(Shown(1).stRecord.eKind, MonitorFileFormat_Measurement);
  ASSERT_GE(Shown(1).stItem.MeasureTime, tFirst + tHour); // the later version, its newest
  const QList<QByteArray> clReplay = Exported(QStringLiteral("replay.csv"));
  EXPECT_EQ(clReplay.value(1), clTab.value(1));
}

// Replay feeds the live view from the stored location's instance; a location
// without an instance replays nothing.
TEST_F(DocSqlViewTest, ReplayShowsStoredDataInTheLiveView)
{
  Import(WriteFile(QStringLiteral("2024-06-20_10.00_Roof.mf"), 7, 0x111, 5, 200));
  QSignalSpy clSelectJob(m_pDoc.get(), &COndavisDoc::Signal_Select_DeviceJob);
  // The device panel answers by selecting the job.
  QObject::connect(m_pDoc.get(), &COndavisDoc::Signal_Select_DeviceJob, m_pDoc.get(),
                   [this](uint ulDevice, uint ulSdr, uint ulJob)
                   {
                     m_pDoc->m_ulSelectedDevice = ulDevice;
                     m_pDoc->m_ulSelectedSdr = ulSdr;
                     m_pDoc->m_ulSelectedJob = ulJob;
                   });
  m_pDoc->Raw_Play_SqlLocation(Item(99, tFirst), 0);
  EXPECT_EQ(clSelectJob.count(), 0);

  m_pDoc->Raw_Play_SqlLocation(Item(7, tFirst), 0);
  ASSERT_EQ(clSelectJob.count(), 1);
  ASSERT_EQ(SqlInstances().size(), 1);
  EXPECT_EQ(clSelectJob.first().at(0).toUInt(), SqlInstances().first()->Get_DeviceNr());
  EXPECT_EQ(m_pDoc->ActiveView(), 1);
  // Replayed data names its location by the instance's device number.
  const uint ulDeviceNr = SqlInstances().first()->Get_DeviceNr();
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        return Shown(1).stRecord.eKind == MonitorFileFormat_Measurement && Shown(1).stItem.LocationNr == ulDeviceNr &&
               Shown(1).stItem.AssignRecordNr == Assign;
      },
      60000));
  // The replay goes on at the stored pace.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return Shown(1).stItem.MeasureTime > tFirst; }, 60000));
  m_pDoc->Raw_Stop_Replay();
  EXPECT_FALSE(SqlInstances().first()->Is_Playing());
}

// The search for a stored measurement to step to: only those with their
// whole 60 s history cached, unless the cache starts at the record's first.
TEST(DocSqlIndex, StepsOnlyToMeasurementsWithTheirHistory)
{
  StructViewJobData stCopy;
  for (EnumMonitorFileFormat eKind : {MonitorFileFormat_Header, MonitorFileFormat_AssignRecord,
                                      MonitorFileFormat_RecordCfg, MonitorFileFormat_SdrInfo})
  {
    Record pRecord = NewRecord(eKind);
    stCopy.clRecords.append(*pRecord);
  }
  // Cached: 100 s to 200 s, one a second.
  for (int i = 100; i <= 200; ++i)
    stCopy.clRecords.append(*Measurement(qint64(i) * 1000, Assign));
  struct Case
  {
    qint64 tDataStart; // the record's first stored
    qint64 tAsk;
    int iMode;
    qint64 tFound; // -1: none
  };
  const Case aCases[] = {
      {0, 170000, 1, 170000},      {0, 170000, 0, 170000}, {0, 170400, 2, 170000},      {0, 170600, 2, 171000},
      {0, 170500, 2, 170000},      {0, 150000, 0, -1},     {0, 150000, 1, 160000},      {0, 150000, 2, 160000},
      {0, 200500, 1, -1},          {0, 99000, 1, -1},      {100000, 150000, 0, 150000}, {100000, 100000, 2, 100000},
      {100000, 200000, 1, 200000},
  };
  for (const Case &stCase : aCases)
  {
    stCopy.stJobCfg.tDataStart = stCase.tDataStart;
    const int iIndex = COndavisDoc::Raw_Find_SqlIndex(stCopy, stCase.tAsk, stCase.iMode);
    const qint64 tFound = iIndex < 0 ? -1 : stCopy.clRecords[iIndex].stMeasurement.tMeasureTime;
    EXPECT_EQ(tFound, stCase.tFound) << stCase.tAsk << " mode " << stCase.iMode;
    if (iIndex >= 0)
    {
      EXPECT_EQ(stCopy.tWindowEnd, tFound);
      EXPECT_EQ(stCopy.tWindowStart, qMax<qint64>(100000, tFound - 60000));
    }
  }
}

// The end of a job edit: the editor's signals in order, and a saved edit
// keeps the selection to restore.
TEST_F(DocSqlViewTest, TheEndOfAnEditResetsTheEditor)
{
  QSignalSpy clEditJob(m_pDoc.get(), &COndavisDoc::Signal_SetEditJob);
  QSignalSpy clToolBar(m_pDoc.get(), &COndavisDoc::Signal_ToolBar_Visible_EditJob);
  QSignalSpy clSelection(m_pDoc.get(), &COndavisDoc::Signal_SetSelection);
  m_pDoc->m_ulSelectedDevice = 3;
  m_pDoc->m_ulSelectedSdr = 4;
  m_pDoc->m_ulSelectedJob = 5;
  for (bool bSave : {false, true})
  {
    m_pDoc->Slot_EditJob_End(bSave);
    EXPECT_EQ(m_pDoc->Data()->bRestoreSelection, bSave);
  }
  EXPECT_EQ(clEditJob.count(), 2);
  EXPECT_EQ(clEditJob.first().at(0).toUInt(), 0u);
  EXPECT_EQ(clToolBar.count(), 2);
  EXPECT_FALSE(clToolBar.first().first().toBool());
  ASSERT_EQ(clSelection.count(), 2);
  EXPECT_EQ(clSelection.last(), (QList<QVariant>{3u, 4u, 5u}));
  EXPECT_EQ(m_pDoc->Data()->aulRestoreSelection[2], 5u);
}
} // namespace test_doc_sql_view_cpp
