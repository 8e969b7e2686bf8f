// The stored-measurement tree over a database imported by the real import
// thread, opened down to a second of several measurements with one node
// selected, through a change to German with the shipped catalogue and back:
// every text the tree composed at load reads in the language chosen, without
// a reload, and the nodes, their order, expansion and selection stay.
// ONDAVIS_LOCATION_TIME_LANGUAGE_SHOT names a PNG to save the panel to, in
// German.
#include "QView/CTreeViewLocationTime.h"
#include "QWidget/WidgetLocationTime.h"
#include "QtAbstractModel/QModelSqlData.h"
#include "RecordTexts.h"
#include "SqlViewTestSupport.h"

#include <QFile>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QTranslator>
#include <cstring>
#include <functional>

// This file's own names: test programs compile several test files as one unit.
namespace location_time_language_cpp
{

namespace
{
const QString clstrCatalogue = QStringLiteral(ONDAVIS_BIN_DIR "/languages/Ondavis_de.qm");
constexpr quint32 Location = 7;
constexpr quint32 FirstJob = 12; // two versions of the job "Band scan"
constexpr quint32 SecondJob = 13;
constexpr quint32 Unlisted = 99; // a location the database does not hold

qint64 Utc(int iDay, int iHour, int iMinute, int iSecond, int iMs = 0)
{
  return QDateTime(QDate(2024, 6, iDay), QTime(iHour, iMinute, iSecond, iMs), Qt::UTC).toMSecsSinceEpoch();
}
QDateTime UtcTime(qint64 tTime)
{
  return QDateTime::fromMSecsSinceEpoch(tTime, Qt::UTC);
}
QString Tr(const char *pszSource)
{
  return QCoreApplication::translate("QModelSqlData", pszSource);
}
// A measurement's description from the 80 bytes its node keeps.
QString Description(const QModelIndex &clNode)
{
  const QByteArray clBytes = clNode.siblingAtColumn(0).data(SqlRole_Measurement).toByteArray();
  StructSqlMeasureItemNoBlob stRow{};
  if (clBytes.size() != int(sizeof stRow))
    return QStringLiteral("<no measurement>");
  std::memcpy(&stRow, clBytes.constData(), sizeof stRow);
  return Record_Text_RecordCfg_Spectrum(quint8(stRow.RecordCfgType), stRow.MeasureFreq1, stRow.MeasureFreq2,
                                        RECORD_RESOLUTION_NONE);
}

// What the tree holds: every node's place, roles and view state.
struct StructNodeState
{
  QPersistentModelIndex clIndex;
  int iKind;
  quint32 ulLocation, ulRecord;
  QDateTime clTime;
  bool bExpanded;
  bool operator==(const StructNodeState &o) const
  {
    return clIndex == o.clIndex && iKind == o.iKind && ulLocation == o.ulLocation && ulRecord == o.ulRecord &&
           clTime == o.clTime && bExpanded == o.bExpanded;
  }
};

class LocationTimeLanguage : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(QFile::exists(clstrCatalogue)) << clstrCatalogue.toStdString();
    ASSERT_TRUE(m_clGerman.load(clstrCatalogue));
    ASSERT_TRUE(m_clDir.isValid());
    m_pDoc = DocTest::NewDoc();
    ASSERT_TRUE(m_pDoc->Raw_Sql_IsOpen());
    m_pDoc->Data()->stSettings.lListSelectFromResultTool = 1;
    m_pPanel = std::make_unique<CWidgetLocationTime>(nullptr, Qt::WindowFlags(), m_pDoc.get());
    m_pPanel->resize(640, 720);
    m_pPanel->show();
    m_pTree = m_pPanel->TreeView();

    // The job was edited after its first hour: both versions keep its name.
    const QStringList clFiles = {
        SqlViewTest::WriteHourlyFile(m_clDir.filePath(QStringLiteral("2024-06-20_23.00_Roof.mf")), Location, 0x5501,
                                     Utc(20, 23, 0, 0), FirstJob,
                                     {Utc(20, 23, 59, 58), Utc(20, 23, 59, 59), Utc(20, 23, 59, 59, 500)}, 5),
        SqlViewTest::WriteHourlyFile(m_clDir.filePath(QStringLiteral("2024-06-21_00.00_Roof.mf")), Location, 0x5502,
                                     Utc(21, 0, 0, 0), SecondJob, {Utc(21, 0, 0, 1), Utc(21, 0, 0, 2)}, 6)};
    SqlViewTest::ImportFiles(*m_pDoc, clFiles);
    m_pDoc->Slot_ToolBox_Changed(1);
    ASSERT_EQ(m_pDoc->m_ulSelectedSqlLocation, Location);
  }
  void TearDown() override
  {
    QCoreApplication::removeTranslator(&m_clGerman);
    if (m_pDoc)
      m_pDoc->Raw_Stop_Replay();
    m_pPanel.reset();
  }

  QModelSqlData *Model() { return m_pDoc->ModelSqlData(); }
  QModelIndex Node(quint32 ulRecord, qint64 tTime, int iKind)
  {
    QStandardItem *pclItem = Model()->Raw_FindItem(Location, ulRecord, UtcTime(tTime), iKind);
    return pclItem ? pclItem->index() : QModelIndex();
  }
  // Shows a stored measurement as the find commands do; its node becomes
  // the view's current one and its path opens.
  void ShowStored(quint32 ulRecord, qint64 tTime)
  {
    m_pDoc->m_tSelectedSqlTime = -1;
    ASSERT_EQ(m_pDoc->Raw_Show_SqlMeasurement(Location, ulRecord, tTime, true), QString());
    ASSERT_EQ(m_pTree->currentIndex().siblingAtColumn(0).data(SqlRole_Time).toDateTime(), UtcTime(tTime));
  }
  QList<StructNodeState> Nodes()
  {
    QList<StructNodeState> clList;
    const std::function<void(const QModelIndex &)> Walk = [&](const QModelIndex &clParent)
    {
      for (int iRow = 0; iRow < Model()->rowCount(clParent); ++iRow)
      {
        const QModelIndex clIndex = Model()->index(iRow, 0, clParent);
        clList.append({clIndex, clIndex.data(SqlRole_Kind).toInt(), clIndex.data(SqlRole_LocationNr).toUInt(),
                       clIndex.data(SqlRole_RecordNr).toUInt(), clIndex.data(SqlRole_Time).toDateTime(),
                       m_pTree->isExpanded(clIndex)});
        Walk(clIndex);
      }
    };
    Walk(QModelIndex());
    return clList;
  }

  QTemporaryDir m_clDir;
  QTranslator m_clGerman;
  std::unique_ptr<COndavisDoc> m_pDoc;
  std::unique_ptr<CWidgetLocationTime> m_pPanel;
  CTreeViewLocationTime *m_pTree = nullptr;
};
} // namespace

TEST_F(LocationTimeLanguage, NodeTextsFollowALanguageChangeAndTheOpenTreeStays)
{
  // Down to the second of one measurement, then to one of two in the next.
  ASSERT_NO_FATAL_FAILURE(ShowStored(FirstJob, Utc(20, 23, 59, 58)));
  ASSERT_NO_FATAL_FAILURE(ShowStored(FirstJob, Utc(20, 23, 59, 59, 500)));
  Model()->UpdateRecord(Unlisted, false);

  const auto fnTime = [](const char *pszFormat, qint64 tTime)
  { return [=]() { return UtcTime(tTime).toString(Tr(pszFormat)); }; };
  const auto fnVersion = [](qint64 tBegan)
  {
    return [=]()
    { return Tr("%1 (from %2)").arg(QStringLiteral("Band scan"), UtcTime(tBegan).toString("yyyy-MM-dd hh:mm:ss")); };
  };
  const QModelIndex clOne = Node(FirstJob, Utc(20, 23, 59, 58), SqlKind_Second);
  const QModelIndex clMeasurement = Node(FirstJob, Utc(20, 23, 59, 59, 500), SqlKind_Measurement);
  QStandardItem *pclUnlisted = nullptr;
  for (int iRow = 0; iRow < Model()->rowCount(); ++iRow)
    if (Model()->item(iRow)->data(SqlRole_LocationNr).toUInt() == Unlisted)
      pclUnlisted = Model()->item(iRow);
  ASSERT_NE(pclUnlisted, nullptr);

  const struct
  {
    const char *pszWhat;
    QPersistentModelIndex clIndex;
    std::function<QString()> fnExpected; // in the language of the moment
    bool bGermanDiffers;                 // the catalogue words it otherwise
  } astCases[] = {
      {"unlisted location", pclUnlisted->index(), [] { return Tr("Nr:%1").arg(Unlisted); }, true},
      {"first job version", Node(FirstJob, 0, SqlKind_Record), fnVersion(Utc(20, 23, 59, 58)), true},
      {"second job version", Node(SecondJob, 0, SqlKind_Record), fnVersion(Utc(21, 0, 0, 1)), true},
      {"date", Node(FirstJob, Utc(20, 0, 0, 0), SqlKind_Date), fnTime("yyyy-MM-dd", Utc(20, 0, 0, 0)), false},
      {"hour", Node(FirstJob, Utc(20, 23, 0, 0), SqlKind_Hour), fnTime("yyyy-MM-dd hh", Utc(20, 23, 0, 0)), false},
      {"minute", Node(FirstJob, Utc(20, 23, 59, 0), SqlKind_Minute), fnTime("yyyy-MM-dd hh:mm", Utc(20, 23, 59, 0)),
       false},
      {"second", clOne, fnTime("yyyy-MM-dd hh:mm:ss", Utc(20, 23, 59, 58)), false},
      {"second's one measurement", clOne.siblingAtColumn(1), [clOne] { return Description(clOne); }, true},
      {"second of several", Node(FirstJob, Utc(20, 23, 59, 59), SqlKind_Second).siblingAtColumn(1),
       [] { return Tr("%1x measurements").arg(2); }, true},
      {"measurement", clMeasurement, [clMeasurement] { return Description(clMeasurement); }, true},
  };
  QStringList clstrlEnglish;
  for (const auto &stCase : astCases)
  {
    ASSERT_TRUE(stCase.clIndex.isValid()) << stCase.pszWhat;
    EXPECT_EQ(stCase.clIndex.data().toString(), stCase.fnExpected()) << stCase.pszWhat;
    clstrlEnglish.append(stCase.clIndex.data().toString());
  }
  const QList<StructNodeState> clBefore = Nodes();
  const QPersistentModelIndex clCurrent = m_pTree->currentIndex();
  const QModelIndexList clSelected = m_pTree->selectionModel()->selectedIndexes();
  ASSERT_EQ(clCurrent, QPersistentModelIndex(clMeasurement));
  ASSERT_FALSE(clSelected.isEmpty());
  ASSERT_TRUE(m_pTree->isExpanded(Node(FirstJob, Utc(20, 23, 59, 59), SqlKind_Second)));

  ASSERT_TRUE(QCoreApplication::installTranslator(&m_clGerman));
  for (qsizetype i = 0; i < qsizetype(std::size(astCases)); ++i)
  {
    const auto &stCase = astCases[i];
    const QString clstrGerman = stCase.clIndex.data().toString();
    EXPECT_EQ(clstrGerman, stCase.fnExpected()) << stCase.pszWhat;
    if (stCase.bGermanDiffers)
    {
      EXPECT_NE(clstrGerman, clstrlEnglish[i]) << stCase.pszWhat;
    }
  }
  EXPECT_EQ(Nodes(), clBefore);
  EXPECT_EQ(m_pTree->currentIndex(), clCurrent);
  EXPECT_EQ(m_pTree->selectionModel()->selectedIndexes(), clSelected);
  // The longer German texts are shown whole: the columns widen, the view
  // scrolls.
  const auto fnWhole = [this]()
  {
    const QAbstractItemView *pclView = m_pTree;
    return m_pTree->columnWidth(0) >= pclView->sizeHintForColumn(0) &&
           m_pTree->columnWidth(1) >= pclView->sizeHintForColumn(1) &&
           m_pTree->header()->length() <= m_pTree->viewport()->width() + m_pTree->horizontalScrollBar()->maximum();
  };
  EXPECT_TRUE(DocTest::WaitFor(fnWhole, 20000));
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_LOCATION_TIME_LANGUAGE_SHOT");
  if (!clstrShot.isEmpty())
  {
    EXPECT_TRUE(m_pPanel->grab().save(clstrShot));
  }

  QCoreApplication::removeTranslator(&m_clGerman);
  for (qsizetype i = 0; i < qsizetype(std::size(astCases)); ++i)
    EXPECT_EQ(astCases[i].clIndex.data().toString(), clstrlEnglish[i]) << astCases[i].pszWhat;
  EXPECT_EQ(Nodes(), clBefore);
  EXPECT_EQ(m_pTree->currentIndex(), clCurrent);
  EXPECT_EQ(m_pTree->selectionModel()->selectedIndexes(), clSelected);
}
} // namespace location_time_language_cpp
