// The stored-measurement panel over a database that holds what the real
// OndavisRecord program (stub driver plug-in) recorded on loopback, plus files
// of an older record written around midnight UTC, all imported by the real
// import thread: the tree lists the location's records, fills date, hour,
// minute and second from what CSQLget lists, shows every stored measurement,
// finds the first and last, and steps through all of them with Up and Down.
#include "QView/CTreeViewLocationTime.h"
#include "QWidget/WidgetLocationTime.h"
#include "QtAbstractModel/QModelSqlData.h"
#include "RecordCodec.h"
#include "RecorderE2ESupport.h"
#include "SqlViewTestSupport.h"

#include <QDir>
#include <QKeyEvent>
#include <QMap>
#include <QToolBar>
#include <algorithm>
#include <set>

// This file's own names: test programs compile several test files as one unit.
namespace location_time_recorder_e2e_cpp
{

namespace
{
constexpr quint32 JobA = 101; // the assignment numbers StubJobsConfig gives
constexpr quint32 JobB = 102;
constexpr quint32 Older = 12; // the record of the files written around midnight

const quint32 RoofNr = Record_Crc32("Roof", 4); // the number the recorder gives "Roof"

qint64 June(int iDay, int iHour, int iMinute, int iSecond, int iMs = 0)
{
  return QDateTime(QDate(2024, 6, iDay), QTime(iHour, iMinute, iSecond, iMs), Qt::UTC).toMSecsSinceEpoch();
}

QDateTime UtcTime(qint64 tTime)
{
  return QDateTime::fromMSecsSinceEpoch(tTime, Qt::UTC);
}

// The start of the node of kind iKind that holds tTime.
qint64 Bucket(qint64 tTime, int iKind)
{
  static const qint64 atSpan[] = {86400000, 3600000, 60000, 1000};
  const qint64 tSpan = atSpan[iKind - SqlKind_Date];
  return tTime - tTime % tSpan;
}

class LocationTimeRecorderTest : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
           RecorderE2E::StubJobsConfig({QStringLiteral("Job 1"), QStringLiteral("Job 2")}, AssignRunType_Loop, RoofNr),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()),
           RecorderE2E::StubEnvironment());
  }

  // Distinct seconds of a job's measurements seen on the link.
  size_t LinkSeconds(quint32 ulAssignNr) const
  {
    std::set<qint64> clSeconds;
    for (const NetComTest::RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_Measurement && pRecord->stMeasurement.ulAssignRecordNr == ulAssignNr)
        clSeconds.insert(pRecord->stMeasurement.tMeasureTime / 1000);
    return clSeconds.size();
  }

  // Records for a few seconds, stops the recorder and imports its hourly
  // files and the older record's into a new database of a document.
  void RecordAndImport()
  {
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
    ASSERT_TRUE(NetComTest::WaitFor([this]() { return LinkSeconds(JobA) >= 3 && LinkSeconds(JobB) >= 3; }, WaitMs))
        << qPrintable(StdErr());
    m_pClient.reset();
    RecorderE2E::StopRecorder(m_clProcess, WaitMs);
    ASSERT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());

    const QDir clRecorded(m_clRecordDir.path());
    QStringList clFiles;
    for (const QString &clstrName : clRecorded.entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name))
      clFiles.append(clRecorded.filePath(clstrName));
    ASSERT_FALSE(clFiles.isEmpty());
    // The older record of the same location: 23:59:58 alone, two in
    // 23:59:59, then the next date.
    ASSERT_TRUE(m_clOlderDir.isValid());
    clFiles.append(SqlViewTest::WriteHourlyFile(
        m_clOlderDir.filePath(QStringLiteral("2024-06-20_23.00_Roof.mf")), RoofNr, 0x5490, June(20, 23, 0, 0), Older,
        {June(20, 23, 59, 58), June(20, 23, 59, 59), June(20, 23, 59, 59, 500)}));
    clFiles.append(SqlViewTest::WriteHourlyFile(m_clOlderDir.filePath(QStringLiteral("2024-06-21_00.00_Roof.mf")),
                                                RoofNr, 0x5491, June(21, 0, 0, 0), Older, {June(21, 0, 0, 1)}));

    m_pDoc = DocTest::NewDoc();
    ASSERT_TRUE(m_pDoc->Raw_Sql_IsOpen());
    m_pDoc->Data()->stSettings.lListSelectFromResultTool = 1;
    m_pDoc->Data()->stSettings.bExtendedKeyUpDown = 1;
    SqlViewTest::ImportFiles(*m_pDoc, clFiles);
    m_pDoc->Slot_ToolBox_Changed(1);
    m_pPanel = std::make_unique<CWidgetLocationTime>(nullptr, Qt::WindowFlags(), m_pDoc.get());
    m_pPanel->resize(420, 900);
    m_pPanel->show();
    m_pTree = m_pPanel->TreeView();
  }

  void TearDown() override
  {
    if (m_pDoc)
      m_pDoc->Raw_Stop_Replay();
    m_pPanel.reset();
    m_pDoc.reset();
    RecorderE2E::RecorderTest::TearDown();
  }

  // The stored measurement times of a record as CSQLget lists them (first
  // parts only: the tree shows a measurement once).
  QList<qint64> StoredTimes(quint32 ulRecord)
  {
    CSQLget *pclReader = m_pDoc->Data()->clSql.Reader();
    qint64 tFirst = -1;
    qint64 tLast = -1;
    QList<qint64> clTimes;
    EXPECT_TRUE(pclReader->GetData_Time_MinMax_LocationRecord(RoofNr, ulRecord, tFirst, tLast));
    QList<StructSqlMeasureItem> clRows;
    EXPECT_TRUE(pclReader->GetList_Measurement(clRows, tFirst, tLast, 0, RoofNr, ulRecord, false))
        << pclReader->LastError().toStdString();
    for (const StructSqlMeasureItem &stRow : std::as_const(clRows))
      if (stRow.MeasurePart < 2)
        clTimes.append(stRow.MeasureTime);
    std::sort(clTimes.begin(), clTimes.end());
    return clTimes;
  }

  QModelSqlData *Model() { return m_pDoc->ModelSqlData(); }
  QStandardItem *Node(quint32 ulRecord, qint64 tTime, int iKind)
  {
    return Model()->Raw_FindItem(RoofNr, ulRecord, UtcTime(tTime), iKind);
  }
  qint64 ShownTime()
  {
    const StructViewData &stSet = m_pDoc->Data()->astView[0];
    return stSet.stRecord.eKind == MonitorFileFormat_Measurement ? stSet.stItem.MeasureTime : -1;
  }
  quint32 ShownRecord() { return m_pDoc->Data()->astView[0].stItem.AssignRecordNr; }
  static qint64 TimeOf(const QModelIndex &clIndex)
  {
    const QDateTime clTime = clIndex.siblingAtColumn(0).data(SqlRole_Time).toDateTime();
    return clTime.isValid() ? clTime.toMSecsSinceEpoch() : -1;
  }
  static QStringList Texts(QStandardItem *pclParent)
  {
    QStringList clTexts;
    for (int iRow = 0; iRow < pclParent->rowCount(); ++iRow)
      clTexts.append(pclParent->child(iRow)->text());
    return clTexts;
  }
  void Press(int iKey)
  {
    QKeyEvent clPress(QEvent::KeyPress, iKey, Qt::NoModifier);
    QCoreApplication::sendEvent(m_pTree, &clPress);
  }

  // Browses a record as the operator does: its node, then every stored
  // date, hour, minute and second below it; each level holds exactly the
  // periods CSQLget lists, and every stored measurement shows once chosen.
  void BrowseRecord(quint32 ulRecord, const QList<qint64> &clTimes)
  {
    QStandardItem *pclRecord = Model()->Raw_FindItem(RoofNr, ulRecord, QDateTime(), SqlKind_Record);
    ASSERT_NE(pclRecord, nullptr);
    m_pTree->SelectItem(pclRecord->index(), 0);
    ASSERT_EQ(m_pDoc->m_ulSelectedSqlRecord, ulRecord);

    // What each node must hold: the periods one level down.
    QMap<qint64, std::set<qint64>> aclBelow[SqlKind_Second - SqlKind_Date + 1];
    QMap<qint64, QList<qint64>> clPerSecond;
    std::set<qint64> clDates;
    for (const qint64 tTime : clTimes)
    {
      clDates.insert(Bucket(tTime, SqlKind_Date));
      for (int iKind = SqlKind_Date; iKind < SqlKind_Second; ++iKind)
        aclBelow[iKind - SqlKind_Date][Bucket(tTime, iKind)].insert(Bucket(tTime, iKind + 1));
      clPerSecond[Bucket(tTime, SqlKind_Second)].append(tTime);
    }
    std::set<qint64> clListed;
    for (int iRow = 0; iRow < pclRecord->rowCount(); ++iRow)
      clListed.insert(TimeOf(pclRecord->child(iRow)->index()));
    EXPECT_EQ(clListed, clDates);

    for (auto it = clPerSecond.cbegin(); it != clPerSecond.cend(); ++it)
    {
      const qint64 tSecond = it.key();
      SCOPED_TRACE(UtcTime(tSecond).toString(Qt::ISODate).toStdString());
      for (int iKind = SqlKind_Date; iKind <= SqlKind_Second; ++iKind)
      {
        QStandardItem *pclNode = Node(ulRecord, tSecond, iKind);
        ASSERT_NE(pclNode, nullptr) << iKind;
        m_pTree->SelectItem(pclNode->index(), 0);
        EXPECT_EQ(m_pTree->currentIndex(), pclNode->index()) << iKind;
        if (iKind == SqlKind_Second)
          break;
        std::set<qint64> clChildren;
        for (int iRow = 0; iRow < pclNode->rowCount(); ++iRow)
          clChildren.insert(TimeOf(pclNode->child(iRow)->index()));
        EXPECT_EQ(clChildren, aclBelow[iKind - SqlKind_Date].value(Bucket(tSecond, iKind))) << iKind;
      }
      QStandardItem *pclSecond = Node(ulRecord, tSecond, SqlKind_Second);
      const QList<qint64> &clInSecond = it.value();
      if (clInSecond.size() == 1)
      {
        EXPECT_EQ(pclSecond->rowCount(), 0);
        EXPECT_EQ(ShownTime(), clInSecond.first());
        continue;
      }
      ASSERT_EQ(pclSecond->rowCount(), clInSecond.size());
      EXPECT_EQ(pclSecond->parent()->child(pclSecond->row(), 1)->text(),
                QStringLiteral("%1x measurements").arg(clInSecond.size()));
      for (int iRow = 0; iRow < pclSecond->rowCount(); ++iRow)
      {
        m_pTree->SelectItem(pclSecond->child(iRow)->index(), 0);
        EXPECT_EQ(ShownTime(), clInSecond.at(iRow));
        EXPECT_EQ(ShownRecord(), ulRecord);
      }
    }
  }

  // The measurement the current node stands for: a measurement node, or a
  // second holding one; -1 for any other node.
  qint64 CurrentMeasurementTime()
  {
    const QModelIndex clNode = m_pTree->currentIndex().siblingAtColumn(0);
    switch (clNode.data(SqlRole_Kind).toInt())
    {
    case SqlKind_Measurement:
      return TimeOf(clNode);
    case SqlKind_Second:
    {
      const QDateTime clSingle = clNode.data(SqlRole_SingleTime).toDateTime();
      return clSingle.isValid() ? clSingle.toMSecsSinceEpoch() : -1;
    }
    default:
      return -1;
    }
  }

  // Down from a record's first stored measurement reaches every later one in
  // order, and Up from its last every earlier one; the tree follows.
  void StepThrough(quint32 ulRecord, const QList<qint64> &clTimes)
  {
    const struct
    {
      int iKey;
      qint64 tFrom;
    } aWalks[] = {{Qt::Key_Down, clTimes.first()}, {Qt::Key_Up, clTimes.last()}};
    for (const auto &stWalk : aWalks)
    {
      SCOPED_TRACE(stWalk.iKey == Qt::Key_Down ? "down" : "up");
      m_pDoc->m_tSelectedSqlTime = -1;
      ASSERT_EQ(m_pDoc->Raw_Show_SqlMeasurement(RoofNr, ulRecord, stWalk.tFrom, true), QString());
      ASSERT_EQ(ShownTime(), stWalk.tFrom);
      QList<qint64> clShown = {ShownTime()};
      QList<qint64> clCurrent = {CurrentMeasurementTime()};
      for (qsizetype i = 1; i < clTimes.size(); ++i)
      {
        Press(stWalk.iKey);
        clShown.append(ShownTime());
        clCurrent.append(CurrentMeasurementTime());
      }
      if (stWalk.iKey == Qt::Key_Up)
      {
        std::reverse(clShown.begin(), clShown.end());
        std::reverse(clCurrent.begin(), clCurrent.end());
      }
      EXPECT_EQ(clShown, clTimes);
      EXPECT_EQ(clCurrent, clTimes);
      EXPECT_EQ(ShownRecord(), ulRecord);
    }
  }

  QTemporaryDir m_clOlderDir;
  std::unique_ptr<COndavisDoc> m_pDoc;
  std::unique_ptr<CWidgetLocationTime> m_pPanel;
  CTreeViewLocationTime *m_pTree = nullptr;
};
} // namespace

TEST_F(LocationTimeRecorderTest, BrowsesWhatTheRecorderStored)
{
  ASSERT_NO_FATAL_FAILURE(RecordAndImport());
  const QList<qint64> clJobA = StoredTimes(JobA);
  const QList<qint64> clJobB = StoredTimes(JobB);
  const QList<qint64> clOlder = StoredTimes(Older);
  ASSERT_GE(clJobA.size(), 3);
  ASSERT_GE(clJobB.size(), 3);
  ASSERT_EQ(clOlder.size(), 4);

  // One location holding the three records, in descending name order.
  QStandardItem *pclLocation = Model()->Raw_FindItem(RoofNr, 0, QDateTime(), SqlKind_Location);
  ASSERT_NE(pclLocation, nullptr);
  EXPECT_EQ(pclLocation->text(), QStringLiteral("Roof"));
  m_pTree->SelectItem(pclLocation->index(), 0);
  EXPECT_EQ(Texts(pclLocation),
            QStringList({QStringLiteral("Job 2"), QStringLiteral("Job 1"), QStringLiteral("Band scan")}));

  const struct
  {
    const char *pszName;
    quint32 ulRecord;
    const QList<qint64> &clTimes;
  } aRecords[] = {{"Job 1", JobA, clJobA}, {"Job 2", JobB, clJobB}, {"Band scan", Older, clOlder}};
  QToolBar clBar;
  m_pPanel->CreateToolBar(&clBar, 0);
  for (const auto &stRecord : aRecords)
  {
    SCOPED_TRACE(stRecord.pszName);
    ASSERT_NO_FATAL_FAILURE(BrowseRecord(stRecord.ulRecord, stRecord.clTimes));
    // "|<" and ">|": the first and last rows CSQLget lists.
    clBar.actions().at(0)->trigger();
    EXPECT_EQ(ShownTime(), stRecord.clTimes.first());
    EXPECT_EQ(CurrentMeasurementTime(), stRecord.clTimes.first());
    clBar.actions().at(1)->trigger();
    EXPECT_EQ(ShownTime(), stRecord.clTimes.last());
    EXPECT_EQ(CurrentMeasurementTime(), stRecord.clTimes.last());
    ASSERT_NO_FATAL_FAILURE(StepThrough(stRecord.ulRecord, stRecord.clTimes));
  }
}
} // namespace location_time_recorder_e2e_cpp
