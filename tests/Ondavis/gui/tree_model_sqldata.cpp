// The measurement tree model over the document's database lists: levels
// filled one at a time, UTC buckets whatever the local zone, ordering, the
// single-measurement second, lookups and cleaning. Headless.
#include "../DocTestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTranslator>
#include <cstdlib>
#include <ctime>

// This file's own names: test programs compile several test files as one unit.
namespace tree_model_sqldata_cpp
{

namespace
{
// Location 7 is the number behind the "Nr:7" text that the tree shows once the location list no
// longer holds it.
constexpr uint LOC = 7;
constexpr uint REC = 31;

// Each test gets its own document, whose lists the helpers overwrite directly. The model gives no
// sign of such a write until one of its Update methods is called, so a test first sets the lists
// and then updates the levels from the top down.
class SqlTreeTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Far from UTC, and on another date at 23:59 UTC.
    m_clstrOldTz = qgetenv("TZ");
    // This zone is 14 hours ahead of UTC: 23:59 UTC on 14 March is 13:59 on 15 March here, so a
    // bucket built from local time would show a wrong hour and a wrong date.
    qputenv("TZ", "Pacific/Kiritimati");
    // The C library keeps its own parsed copy of TZ, so it has to read the variable again after
    // the change here and again after the restore.
    tzset();
    m_pDoc = DocTest::NewDoc();
    m_pModel = m_pDoc->ModelSqlData();
    // The tester is attached before the first node exists, so it follows the insertions and
    // removals of the whole test. In Fatal mode a broken model rule ends the program instead of
    // failing one expectation.
    m_pTester =
        std::make_unique<QAbstractItemModelTester>(m_pModel, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Locations({{LOC, QStringLiteral("Harbour")}});
    Records({{REC, "Band scan"}});
  }
  void TearDown() override
  {
    // The tester watches the model that came from the document, so it goes first. After the second
    // reset m_pModel must not be used.
    m_pTester.reset();
    m_pDoc.reset();
    // qgetenv gives an empty array both for an unset and for an empty TZ, so both cases end with
    // the variable unset.
    if (m_clstrOldTz.isEmpty())
      qunsetenv("TZ");
    else
      qputenv("TZ", m_clstrOldTz);
    tzset();
  }

  StructDocData &D() { return *m_pDoc->Data(); }
  // Replaces the whole list, so an empty argument leaves the document without locations. Nodes
  // already in the tree stay as they are until the next update.
  void Locations(const QList<QPair<uint, QString>> &clList)
  {
    D().clSqlLocationList.clear();
    for (const auto &clEntry : clList)
    {
      StructSqlLocationItem st;
      st.LocationNr = clEntry.first;
      st.LocationName = clEntry.second;
      D().clSqlLocationList.append(st);
    }
  }
  // Also a full replacement. The records of one call share a single location, so records of two
  // locations cannot be listed together with this helper.
  void Records(const QList<QPair<uint, const char *>> &clList, uint ulLocation = LOC)
  {
    D().clSqlAssignList.clear();
    for (const auto &clEntry : clList)
    {
      StructJobCfgBlock st{};
      st.stCfg.stAssignRecord.LocationNr = ulLocation;
      st.stCfg.stAssignRecord.AssignRecordNr = clEntry.first;
      // At most size - 1 characters are copied into a struct that was zeroed above, so a name that
      // is too long is cut and still ends in a zero byte.
      std::strncpy(st.stCfg.stRecordCfg.szName, clEntry.second, sizeof st.stCfg.stRecordCfg.szName - 1);
      D().clSqlAssignList.append(st);
    }
  }
  // The "Z" at the end of the text marks it as UTC, so the local zone set in SetUp does not shift
  // it. Text that does not parse gives an invalid time, not an error.
  static QDateTime Utc(const char *pszIso)
  {
    return QDateTime::fromString(QString::fromLatin1(pszIso), Qt::ISODateWithMs).toUTC();
  }
  // The defaults describe a row that counts as one measurement. Tests vary the part to get rows
  // that the tree leaves out, and the kind to mix types within one second.
  static StructSqlMeasureItemNoBlob Row(const QDateTime &clTime, quint32 ulKind = 1, quint32 ulPart = 0)
  {
    StructSqlMeasureItemNoBlob st{};
    st.MeasureTime = clTime.toMSecsSinceEpoch();
    st.LocationNr = LOC;
    st.AssignRecordNr = REC;
    st.RecordCfgType = ulKind;
    st.MeasureFreq1 = 88000000;
    st.MeasureFreq2 = 108000000;
    st.MeasurePart = ulPart;
    return st;
  }
  // Fills the path to clTime as the document does when it steps there.
  void FillPath(const QDateTime &clTime, const QList<StructSqlMeasureItemNoBlob> &clRows)
  {
    // The time is split after the conversion to UTC. For 23:59:59.500 the four lists get 00:00,
    // 23:00, 23:59 and 23:59:59 of the UTC date.
    const QDateTime clUtc = clTime.toUTC();
    D().clSqlDateList = {QDateTime(clUtc.date(), QTime(0, 0), Qt::UTC)};
    D().clSqlHourList = {QDateTime(clUtc.date(), QTime(clUtc.time().hour(), 0), Qt::UTC)};
    D().clSqlMinuteList = {QDateTime(clUtc.date(), QTime(clUtc.time().hour(), clUtc.time().minute()), Qt::UTC)};
    const QDateTime clSecond(clUtc.date(), QTime(clUtc.time().hour(), clUtc.time().minute(), clUtc.time().second()),
                             Qt::UTC);
    D().clSqlSecondList = {clSecond};
    // The rows keep their milliseconds, while UpdateMeasurement below is given the whole second
    // they belong to.
    D().clSqlMeasureList = clRows;
    // The calls run from parent to child because each level hangs below a node of the level before
    // it. The lists must be complete before the first call.
    m_pModel->UpdateDate(LOC, REC, true);
    m_pModel->UpdateHour(LOC, REC, false);
    m_pModel->UpdateMinute(LOC, REC, false);
    m_pModel->UpdateSecond(LOC, REC, false);
    m_pModel->UpdateMeasurement(LOC, REC, clSecond);
  }
  // The Info text sits in column 1 of the same row. The item needs a parent: for a top-level
  // location parent() is null and this would crash.
  static QStandardItem *Info(QStandardItem *pclItem) { return pclItem->parent()->child(pclItem->row(), 1); }

  QByteArray m_clstrOldTz;
  std::unique_ptr<COndavisDoc> m_pDoc;
  QModelSqlData *m_pModel = nullptr;
  std::unique_ptr<QAbstractItemModelTester> m_pTester;
};
} // namespace

TEST_F(SqlTreeTest, MeasurementNearMidnightSitsUnderItsUtcDate)
{
  // Without this check the test would pass with local buckets too if the system did not know the
  // zone and fell back to UTC.
  ASSERT_NE(QDateTime::currentDateTime().offsetFromUtc(), 0) << "the local zone must differ from UTC";
  m_pModel->UpdateLocation(true);
  m_pModel->UpdateRecord(LOC, true);
  const QDateTime clTime = Utc("2026-03-14T23:59:59.500Z");
  FillPath(clTime, {Row(clTime)});

  // The lookups take the full time with its 500 ms, although the nodes stand for the start of
  // their date, hour, minute and second.
  QStandardItem *pclDate = m_pModel->Raw_FindItem(LOC, REC, clTime, SqlKind_Date);
  QStandardItem *pclHour = m_pModel->Raw_FindItem(LOC, REC, clTime, SqlKind_Hour);
  QStandardItem *pclMinute = m_pModel->Raw_FindItem(LOC, REC, clTime, SqlKind_Minute);
  QStandardItem *pclSecond = m_pModel->Raw_FindItem(LOC, REC, clTime, SqlKind_Second);
  ASSERT_TRUE(pclDate && pclHour && pclMinute && pclSecond);
  EXPECT_EQ(pclDate->text(), QStringLiteral("2026-03-14"));
  EXPECT_EQ(pclHour->text(), QStringLiteral("2026-03-14 23"));
  EXPECT_EQ(pclMinute->text(), QStringLiteral("2026-03-14 23:59"));
  EXPECT_EQ(pclSecond->text(), QStringLiteral("2026-03-14 23:59:59"));
  // The node's own time is cut to the whole second, while SqlRole_SingleTime below keeps the .500
  // of the measurement it carries.
  EXPECT_EQ(pclSecond->data(SqlRole_Time).toDateTime(), Utc("2026-03-14T23:59:59.000Z"));
  EXPECT_EQ(pclSecond->data(SqlRole_Kind).toInt(), int(SqlKind_Second));
  EXPECT_EQ(pclSecond->data(SqlRole_RecordNr).toUInt(), REC);
  // One measurement: the second carries it, no child.
  EXPECT_EQ(pclSecond->rowCount(), 0);
  EXPECT_EQ(pclSecond->data(SqlRole_SingleTime).toDateTime(), clTime);
  const QByteArray clBytes = pclSecond->data(SqlRole_Measurement).toByteArray();
  // The role holds the measurement as raw bytes, so the length is checked before memcpy reads a
  // whole struct from them.
  ASSERT_EQ(clBytes.size(), 80);
  StructSqlMeasureItemNoBlob stBack;
  std::memcpy(&stBack, clBytes.constData(), sizeof stBack);
  EXPECT_EQ(stBack.MeasureTime, clTime.toMSecsSinceEpoch());
  EXPECT_EQ(Info(pclSecond)->text(), QModelSqlData::MeasurementText(Row(clTime)));
  // With a single measurement there is no deeper node, so a measurement lookup answers with the
  // second itself.
  EXPECT_EQ(m_pModel->Raw_FindItem(LOC, REC, clTime, SqlKind_Measurement), pclSecond);

  // Three in that second: three children in time order, the carried one removed.
  const QDateTime clA = Utc("2026-03-14T23:59:59.100Z"), clB = Utc("2026-03-14T23:59:59.900Z");
  // The spy starts after the first fill, so the signals it counts belong to the refill.
  QSignalSpy clExpand(m_pModel, &QModelSqlData::expand);
  // The rows arrive as .900, .500, .100 and a part 2 row at .100. The last is not counted, which
  // leaves three, to be sorted to .100, .500, .900. The checks go on using pclSecond, so the
  // refill must keep the existing node.
  FillPath(clTime, {Row(clB), Row(clTime, 5), Row(clA, 8), Row(clA, 1, 2)});
  EXPECT_FALSE(pclSecond->data(SqlRole_Measurement).isValid());
  EXPECT_FALSE(pclSecond->data(SqlRole_SingleTime).isValid());
  EXPECT_EQ(Info(pclSecond)->text(), QStringLiteral("3x measurements"));
  ASSERT_EQ(pclSecond->rowCount(), 3);
  EXPECT_EQ(pclSecond->child(0)->data(SqlRole_Time).toDateTime(), clA);
  EXPECT_EQ(pclSecond->child(1)->data(SqlRole_Time).toDateTime(), clTime);
  EXPECT_EQ(pclSecond->child(2)->data(SqlRole_Time).toDateTime(), clB);
  EXPECT_EQ(pclSecond->child(1)->data(SqlRole_Time).toDateTime().time().msec(), 500);
  EXPECT_EQ(pclSecond->child(1)->data(SqlRole_Measurement).toByteArray().size(), 80);
  EXPECT_FALSE(pclSecond->child(0)->icon().isNull());
  EXPECT_EQ(m_pModel->Raw_FindItem(LOC, REC, clB, SqlKind_Measurement), pclSecond->child(2));
  EXPECT_GE(clExpand.count(), 1);
  EXPECT_EQ(qvariant_cast<QModelIndex>(clExpand.last().at(0)), m_pModel->indexFromItem(pclSecond));
}

TEST_F(SqlTreeTest, PartTwoRowsAreNotCounted)
{
  m_pModel->UpdateLocation(true);
  const QDateTime clTime = Utc("2026-01-02T10:00:00.250Z");
  // Parts 1, 2 and 3 lie at .250, .251 and .252. If parts 2 and 3 counted, the second would have
  // three children; instead it carries the .250 row alone.
  FillPath(clTime, {Row(clTime, 1, 1), Row(clTime.addMSecs(1), 1, 2), Row(clTime.addMSecs(2), 1, 3)});
  QStandardItem *pclSecond = m_pModel->Raw_FindItem(LOC, REC, clTime, SqlKind_Second);
  ASSERT_NE(pclSecond, nullptr);
  EXPECT_EQ(pclSecond->rowCount(), 0);
  EXPECT_EQ(pclSecond->data(SqlRole_SingleTime).toDateTime(), clTime);
  // Only part rows 2 and up: nothing at all.
  const QDateTime clOther = Utc("2026-01-02T10:00:05.000Z");
  // FillPath does put this second into the document's list, and the minute already has a node, yet
  // no node may remain for a second without a countable row.
  FillPath(clOther, {Row(clOther, 1, 2)});
  EXPECT_EQ(m_pModel->Raw_FindItem(LOC, REC, clOther, SqlKind_Second), nullptr);
}

TEST_F(SqlTreeTest, OrderOfLocationsRecordsAndTimes)
{
  // List order, number order (1, 2, 3, 7) and name order all differ here, so the expected result
  // can come from the names alone.
  Locations({{3, QStringLiteral("Mountain")},
             {1, QStringLiteral("Airport")},
             {2, QStringLiteral("Zoo")},
             {LOC, QStringLiteral("Harbour")}});
  m_pModel->UpdateLocation(true);
  QStringList clstrlNames;
  for (int i = 0; i < m_pModel->rowCount(); ++i)
    clstrlNames << m_pModel->item(i)->text();
  EXPECT_EQ(clstrlNames, QStringList({"Airport", "Harbour", "Mountain", "Zoo"}));

  // A renamed location keeps its place.
  Locations({{3, QStringLiteral("Aaa")},
             {1, QStringLiteral("Airport")},
             {2, QStringLiteral("Zoo")},
             {LOC, QStringLiteral("Harbour")}});
  // "Aaa" would sort to row 0, but location 3 stays at row 2, where "Mountain" was, and just gets
  // the new text.
  m_pModel->UpdateLocation(false);
  EXPECT_EQ(m_pModel->item(2)->text(), QStringLiteral("Aaa"));

  // Records are expected in descending name order. "Beta" occurs twice under numbers 10 and 14 and
  // must give two nodes, so nodes are not merged by name.
  Records({{10, "Beta"}, {11, "Delta"}, {12, "Alpha"}, {13, "Charlie"}, {14, "Beta"}});
  m_pModel->UpdateRecord(LOC, true);
  QStandardItem *pclLocation = m_pModel->Raw_FindItem(LOC, 0, QDateTime(), SqlKind_Location);
  ASSERT_NE(pclLocation, nullptr);
  clstrlNames.clear();
  for (int i = 0; i < pclLocation->rowCount(); ++i)
    clstrlNames << pclLocation->child(i)->text();
  EXPECT_EQ(clstrlNames, QStringList({"Delta", "Charlie", "Beta", "Beta", "Alpha"}));

  // Dates go in unsorted and come out ascending, the opposite direction to the records above them.
  // Record 12 is "Alpha".
  D().clSqlDateList = {QDateTime(QDate(2026, 5, 3), QTime(0, 0), Qt::UTC),
                       QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::UTC),
                       QDateTime(QDate(2026, 5, 2), QTime(0, 0), Qt::UTC)};
  m_pModel->UpdateDate(LOC, 12, true);
  QStandardItem *pclRecord = m_pModel->Raw_FindItem(LOC, 12, QDateTime(), SqlKind_Record);
  ASSERT_NE(pclRecord, nullptr);
  ASSERT_EQ(pclRecord->rowCount(), 3);
  EXPECT_EQ(pclRecord->child(0)->text(), QStringLiteral("2026-05-01"));
  EXPECT_EQ(pclRecord->child(2)->text(), QStringLiteral("2026-05-03"));

  // Hours: rebuilt only when the count differs.
  D().clSqlHourList = {QDateTime(QDate(2026, 5, 2), QTime(14, 0), Qt::UTC),
                       QDateTime(QDate(2026, 5, 2), QTime(3, 0), Qt::UTC)};
  m_pModel->UpdateHour(LOC, 12, true);
  // Row 1 is 2 May after the sort. UpdateHour gets no date argument; the date has to come from the
  // hours in the list.
  QStandardItem *pclDate = pclRecord->child(1);
  ASSERT_EQ(pclDate->rowCount(), 2);
  EXPECT_EQ(pclDate->child(0)->text(), QStringLiteral("2026-05-02 03"));
  D().clSqlHourList = {QDateTime(QDate(2026, 5, 2), QTime(14, 0), Qt::UTC),
                       QDateTime(QDate(2026, 5, 2), QTime(20, 0), Qt::UTC)};
  // The list now holds 14 and 20 instead of 14 and 3, but still two entries. The check below
  // covers the number of rows, not their texts.
  m_pModel->UpdateHour(LOC, 12, true);
  EXPECT_EQ(pclDate->rowCount(), 2);
}

TEST_F(SqlTreeTest, LookupsByKind)
{
  m_pModel->UpdateLocation(true);
  m_pModel->UpdateRecord(LOC, false);
  const QDateTime clTime = Utc("2026-07-08T09:10:11.120Z");
  // Kind 6 builds the path down to the second and finds no measurement.
  EXPECT_EQ(m_pModel->Raw_FindItem(LOC, REC, clTime, SqlKind_Measurement), nullptr);
  // No date, hour, minute or second list was filled in this test, so the node found here cannot
  // come from the document's lists.
  QStandardItem *pclSecond = m_pModel->Raw_FindItem(LOC, REC, clTime, SqlKind_Second);
  ASSERT_NE(pclSecond, nullptr);
  EXPECT_EQ(pclSecond->text(), QStringLiteral("2026-07-08 09:10:11"));
  // Kinds on both sides of the valid range give null.
  EXPECT_EQ(m_pModel->Raw_FindItem(LOC, REC, clTime, 7), nullptr);
  EXPECT_EQ(m_pModel->Raw_FindItem(LOC, REC, clTime, -1), nullptr);
  // Without a record node nothing is built below it.
  EXPECT_EQ(m_pModel->Raw_FindItem(LOC, 999, clTime, SqlKind_Measurement), nullptr);
  // Hour lookups do not create.
  EXPECT_EQ(m_pModel->Raw_FindItem(LOC, REC, clTime.addSecs(3600), SqlKind_Hour), nullptr);
  // A location the list lacks is not found without creation.
  EXPECT_EQ(m_pModel->Raw_FindItem(99, 0, QDateTime(), SqlKind_Location), nullptr);
}

TEST_F(SqlTreeTest, UnlistedLocationReadsNumber)
{
  m_pModel->UpdateLocation(true);
  // The location leaves the list after its node was made. The record list is untouched, so the
  // update still finds record 31 for it and adds the child.
  Locations({});
  m_pModel->UpdateRecord(LOC, false);
  ASSERT_EQ(m_pModel->rowCount(), 1);
  EXPECT_EQ(m_pModel->item(0)->text(), QStringLiteral("Nr:7"));
  EXPECT_EQ(m_pModel->item(0)->rowCount(), 1);
  // This number is in neither the list nor the tree, and the update makes a second top-level node
  // for it.
  m_pModel->UpdateRecord(12345, false);
  EXPECT_EQ(m_pModel->rowCount(), 2);
}

// Marks every text of the measurement tree's context, as a catalogue would.
class CMarkingTranslator : public QTranslator
{
public:
  // The base class reports an empty catalogue as long as no file is loaded. installTranslator
  // would then return false and send no language change.
  bool isEmpty() const override { return false; }
  // A null string means "no translation", so texts of other contexts stay as they are. "Info" of
  // the model's context becomes "<Info>".
  QString translate(const char *pcContext, const char *pcSource, const char *, int) const override
  {
    return qstrcmp(pcContext, "QModelSqlData") == 0 ? QStringLiteral("<%1>").arg(QString::fromUtf8(pcSource))
                                                    : QString();
  }
};

TEST_F(SqlTreeTest, ColumnTitlesFollowALanguageChange)
{
  // The titles are read from the model at each call, so the same lambda serves before, during and
  // after the switch.
  const auto fnTitles = [this]()
  {
    return QStringList{m_pModel->headerData(0, Qt::Horizontal).toString(),
                       m_pModel->headerData(1, Qt::Horizontal).toString()};
  };
  const QStringList clstrlEnglish{QStringLiteral("Location+Record+Date+Time"), QStringLiteral("Info")};
  EXPECT_EQ(fnTitles(), clstrlEnglish);
  CMarkingTranslator clTranslator;
  ASSERT_TRUE(QCoreApplication::installTranslator(&clTranslator));
  EXPECT_EQ(fnTitles(), (QStringList{QStringLiteral("<Location+Record+Date+Time>"), QStringLiteral("<Info>")}));
  QCoreApplication::removeTranslator(&clTranslator);
  EXPECT_EQ(fnTitles(), clstrlEnglish);
}

// The shipped catalogue keeps the time layouts; a catalogue that changes
// them must reach the date to second nodes already in the tree.
TEST_F(SqlTreeTest, TimeTextsFollowALanguageChange)
{
  m_pModel->UpdateLocation(true);
  m_pModel->UpdateRecord(LOC, true);
  const QDateTime clTime = Utc("2026-03-14T23:59:59.500Z");
  FillPath(clTime, {Row(clTime)});
  // The marker wraps the layout text, not the date: "yyyy-MM-dd" becomes "<yyyy-MM-dd>", and as
  // the brackets are no format letters the node reads "<2026-03-14>". pszFormat only labels
  // failures.
  const struct
  {
    int iKind;
    const char *pszFormat;
    const char *pszEnglish;
  } astCases[] = {
      {SqlKind_Date, "yyyy-MM-dd", "2026-03-14"},
      {SqlKind_Hour, "yyyy-MM-dd hh", "2026-03-14 23"},
      {SqlKind_Minute, "yyyy-MM-dd hh:mm", "2026-03-14 23:59"},
      {SqlKind_Second, "yyyy-MM-dd hh:mm:ss", "2026-03-14 23:59:59"},
  };
  const auto fnCheck = [&](bool bMarked)
  {
    for (const auto &stCase : astCases)
    {
      QStandardItem *pclItem = m_pModel->Raw_FindItem(LOC, REC, clTime, stCase.iKind);
      ASSERT_NE(pclItem, nullptr) << stCase.pszFormat;
      const QString clstrEnglish = QString::fromLatin1(stCase.pszEnglish);
      EXPECT_EQ(pclItem->text().toStdString(),
                (bMarked ? QStringLiteral("<%1>").arg(clstrEnglish) : clstrEnglish).toStdString())
          << stCase.pszFormat;
    }
  };
  // This first pass shows that the nodes carry English texts before the switch, so the later
  // passes test a change of existing nodes.
  fnCheck(false);
  CMarkingTranslator clTranslator;
  ASSERT_TRUE(QCoreApplication::installTranslator(&clTranslator));
  fnCheck(true);
  QCoreApplication::removeTranslator(&clTranslator);
  fnCheck(false);
}

TEST_F(SqlTreeTest, CleanListAndColumnFitOnce)
{
  m_pModel->UpdateLocation(true);
  const QDateTime clTime = Utc("2026-02-02T02:02:02.000Z");
  FillPath(clTime, {Row(clTime), Row(clTime.addMSecs(10))});
  // Cleaning removes the rows but must leave both columns and their titles.
  m_pModel->CleanList();
  EXPECT_EQ(m_pModel->rowCount(), 0);
  ASSERT_EQ(m_pModel->columnCount(), 2);
  EXPECT_EQ(m_pModel->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Location+Record+Date+Time"));
  EXPECT_EQ(m_pModel->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Info"));

  QSignalSpy clResize(m_pModel, &QModelSqlData::resizeColumnToContents);
  m_pModel->UpdateLocation(false);
  FillPath(clTime, {Row(clTime), Row(clTime.addMSecs(10))});
  // The second fill lands on 02:02:03.000 and 02:02:03.010, so it again creates child rows under a
  // new second. The column fit must still have been asked for once in total.
  FillPath(clTime.addSecs(1), {Row(clTime.addSecs(1)), Row(clTime.addMSecs(1010))});
  EXPECT_EQ(clResize.count(), 1);
  EXPECT_EQ(m_pModel->Raw_FindItem(LOC, REC, clTime.addSecs(1), SqlKind_Second)->rowCount(), 2);
}

TEST_F(SqlTreeTest, IconsAreDrawn)
{
  for (int iIcon = 0; iIcon < SqlIcon_Count; ++iIcon)
  {
    const QImage clImage = SqlTreeIcon(EnumSqlTreeIcon(iIcon)).pixmap(16, 16).toImage();
    // Checked before the pixel loop, which reads a fixed 16 by 16 area.
    ASSERT_EQ(clImage.size(), QSize(16, 16));
    int iInked = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        iInked += qAlpha(clImage.pixel(x, y)) > 0;
    // More than 16 of the 256 pixels must be at least partly opaque, so an empty pixmap or a
    // single full line is not enough.
    EXPECT_GT(iInked, 16) << iIcon;
  }
}
} // namespace tree_model_sqldata_cpp
