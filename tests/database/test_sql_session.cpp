// A measurement database session: opening, transactions, broken files, and
// values from outside that must come back exactly as they went in.
#include "SQLdriver.h"
#include "SQLschema.h"
#include "SQLsession.h"
#include "Sqlite3Cli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_sql_session_cpp
{

namespace
{
// Every QSqlQuery in these tests is built on the session's own connection. Driver() is null after
// Close(), so this may only be called while the session is open.
QSqlDatabase &Db(CSQLsession &clSession)
{
  return *clSession.Driver();
}

// Each test starts with a new folder, a newly created database in it and the filled column lists.
// A fatal failure in SetUp keeps the test body from running.
class SqlSession : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_clstrFile = m_clDir.filePath(QStringLiteral("test.mfdb"));
    // Create() answers with an error text, empty on success. Comparing it as a std::string makes a
    // failure print that text.
    ASSERT_EQ(m_clSession.Create(m_clstrFile).toStdString(), "");
    // The column masks in the tests count bits along these lists: bit 0x1 is the first column, 0x2
    // the second, 0x4 the third.
    SqlColumns_Location(m_clLocation);
    SqlColumns_File(m_clFile);
    SqlColumns_RecordCfg(m_clRecordCfg);
    SqlColumns_GeneralEvent(m_clEvent);
  }

  // Runs a built statement on a fresh query; the query is returned for reading.
  std::unique_ptr<QSqlQuery> Run(const StructSqlStatement &stStatement)
  {
    // The query lives on the heap, so that a test can hold one result and replace it with the next
    // by assignment. A failure is reported with EXPECT because ASSERT needs a function returning
    // void; the caller then still gets a query, on which next() is false.
    auto pclQuery = std::make_unique<QSqlQuery>(Db(m_clSession));
    EXPECT_TRUE(CSQLdriver::Exec(*pclQuery, stStatement))
        << stStatement.clstrText.toStdString() << ": " << pclQuery->lastError().text().toStdString();
    return pclQuery;
  }
  // For texts written out in a test: the statement's second member stays empty, so nothing is
  // bound.
  std::unique_ptr<QSqlQuery> Run(const QString &clstrText) { return Run(StructSqlStatement{clstrText, {}}); }

  // Members are destroyed in reverse order, so the session goes before the folder that holds its
  // file is removed. Keep the folder declared first.
  QTemporaryDir m_clDir;
  QString m_clstrFile;
  CSQLsession m_clSession;
  CSqlColumnList m_clLocation, m_clFile, m_clRecordCfg, m_clEvent;
};

// Each text would break a different way of building a statement: quotes and comment marks that end
// a literal, the two placeholder forms, the markers of QString::arg, control characters, and UTF-8
// up to a four-byte character. They must differ from each other, since the lookup below expects
// one row per text.
const QStringList g_clHostileTexts = {
    QStringLiteral("it's"),
    QStringLiteral("'; DROP TABLE Location_Table; --"),
    QStringLiteral("Robert'); DROP TABLE File_Table;--"),
    QStringLiteral("\"double\" and `back` quotes"),
    QStringLiteral("x' OR '1'='1"),
    QStringLiteral("?"),
    QStringLiteral(":LocationName"),
    QStringLiteral("%1 %2 %n"),
    QStringLiteral("back\\slash\nnew line\ttab"),
    QString::fromUtf8("Z\xc3\xbcrich \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x93\xa1"),
    QStringLiteral(""),
};

TEST_F(SqlSession, HostileTextsAreStoredAndFoundVerbatim)
{
  const CSQLdriver *pclDriver = m_clSession.Driver();
  // Each text goes in by two routes: written into the statement by AddRow for locations and files,
  // and bound by AddRow_Prepared for configurations. Row number i + 1 ties a found row back to its
  // text.
  for (int i = 0; i < g_clHostileTexts.size(); ++i)
  {
    const QString &clstrText = g_clHostileTexts[i];
    Run(pclDriver->AddRow(SqlTable_Location(), m_clLocation, {quint32(i + 1), clstrText, qint64(0), qint64(0)}));
    Run(pclDriver->AddRow(SqlTable_File(), m_clFile,
                          {quint32(i + 1), quint64(i), clstrText, 1u, 1u, 0u, qint64(0), qint64(0)}));
    QSqlQuery clQuery(Db(m_clSession));
    // AddRow_Prepared only prepares and binds; the row is stored by the exec() that follows. The
    // 16 blob bytes are within the accepted size, so only the text is on trial here.
    ASSERT_TRUE(pclDriver->AddRow_Prepared(clQuery, SqlTable_RecordCfg(), m_clRecordCfg,
                                           {quint32(i + 1), 1u, clstrText, QByteArray(16, char(i)), 7u}));
    ASSERT_TRUE(clQuery.exec()) << clQuery.lastError().text().toStdString();
  }

  for (int i = 0; i < g_clHostileTexts.size(); ++i)
  {
    // In the location query, mask 0x3 selects number and name, mask 0x2 puts the condition on the
    // name, and SqlNoBound leaves both ends of the range open.
    const QString &clstrText = g_clHostileTexts[i];
    // Found by the text as a condition: exactly its own row.
    auto pclQuery = Run(pclDriver->GetList_Range(SqlTable_Location(), &m_clLocation, 0x3, 0, 0, "LocationNr", false, "",
                                                 SqlNoBound, SqlNoBound, &m_clLocation, 0x2, {clstrText}));
    ASSERT_TRUE(pclQuery->next()) << i;
    EXPECT_EQ(pclQuery->value(0).toUInt(), quint32(i + 1));
    EXPECT_EQ(pclQuery->value(1).toString(), clstrText);
    // A second row would mean that the text had changed the condition. With "x' OR '1'='1" read as
    // SQL, all eleven rows would come back.
    EXPECT_FALSE(pclQuery->next());

    // Mask 0x5 selects the first and third columns. Result positions count only selected columns,
    // so the file name is value(1) although it is the third column of the table.
    pclQuery = Run(pclDriver->GetList(SqlTable_File(), &m_clFile, 0x5, "", false, &m_clFile, 0x4, {clstrText}));
    ASSERT_TRUE(pclQuery->next()) << i;
    EXPECT_EQ(pclQuery->value(0).toUInt(), quint32(i + 1));
    EXPECT_EQ(pclQuery->value(1).toString(), clstrText);

    // The bound text is looked up by its number instead, which checks what was stored apart from
    // how a condition is written.
    pclQuery = Run(pclDriver->GetValue(SqlTable_RecordCfg(), "RecordCfgName", "RecordCfgNr", i + 1));
    ASSERT_TRUE(pclQuery->next()) << i;
    EXPECT_EQ(pclQuery->value(0).toString(), clstrText);
  }

  // Every table is still there, and an outside reader sees the same texts.
  const QStringList clTables =
      Sqlite3_Lines(m_clstrFile, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid;"));
  // A DROP TABLE that got through would lower this count. It is the number of tables Create()
  // makes, so it changes with the schema.
  EXPECT_EQ(clTables.size(), 10);
  // In SQL the doubled quote stands for one quote. A match shows that it's was stored with a
  // single quote and not in its escaped form.
  const QStringList clCounts =
      Sqlite3_Lines(m_clstrFile, QStringLiteral("SELECT count(*) FROM Location_Table WHERE LocationName = 'it''s';"));
  EXPECT_EQ(clCounts, QStringList{"1"});
}

TEST_F(SqlSession, MissingTextIsStoredAsEmptyTextNotNull)
{
  const CSQLdriver *pclDriver = m_clSession.Driver();
  // LocationName is NOT NULL: a null text would make the insert fail.
  Run(pclDriver->AddRow(SqlTable_Location(), m_clLocation, {7u, QString(), qint64(0), qint64(0)}));
  // An invalid QVariant is a different case from a null QString, which arrives as a valid variant
  // holding a null text. Both have to end as empty text.
  Run(pclDriver->AddRow(SqlTable_Location(), m_clLocation, {8u, QVariant(), qint64(0), qint64(0)}));
  // typeof tells empty text from NULL, which a plain select would print alike. The command line
  // reader separates columns with a bar.
  EXPECT_EQ(Sqlite3_Lines(m_clstrFile, QStringLiteral("SELECT LocationNr, typeof(LocationName), length(LocationName) "
                                                      "FROM Location_Table ORDER BY 1;")),
            (QStringList{"7|text|0", "8|text|0"}));
}

TEST_F(SqlSession, UnsignedSixtyFourBitValuesSurvive)
{
  const CSQLdriver *pclDriver = m_clSession.Driver();
  // SQLite integers are signed 64-bit, so the first three values only fit as negative numbers. A
  // detour through a double would show: 0x8000000000000001 would be rounded to 0x8000000000000000.
  const quint64 aullValues[] = {Q_UINT64_C(0xFFFFFFFFFFFFFFFF), Q_UINT64_C(0x8000000000000000),
                                Q_UINT64_C(0x8000000000000001), Q_UINT64_C(0x7FFFFFFFFFFFFFFF), 0};
  // Raised before use, so the values get the row numbers 1 to 5. The reading loop starts again
  // from 0 to meet the same pairs.
  quint32 ulNr = 0;
  for (const quint64 ullValue : aullValues)
  {
    ++ulNr;
    // Literal in the statement text (file rows) and bound (event rows).
    Run(pclDriver->AddRow(SqlTable_File(), m_clFile,
                          {ulNr, ullValue, QStringLiteral("f.mf"), 1u, 1u, 0u, ullValue, SqlNoBound}));
    QSqlQuery clQuery(Db(m_clSession));
    // The event carries the value as its fourth entry and ulNr as its eighth; the reading loop
    // finds it by that number in AssignEventNr. Its 8-byte blob is accepted, while 7 bytes are
    // refused in the blob size test.
    ASSERT_TRUE(pclDriver->AddRow_Prepared(
        clQuery, SqlTable_GeneralEvent(), m_clEvent,
        {1u, 2u, 3u, ullValue, qint64(-5), qint64(5), 1u, ulNr, 1u, 1u, 1u, QByteArray(8, 'e')}));
    ASSERT_TRUE(clQuery.exec()) << clQuery.lastError().text().toStdString();
  }

  ulNr = 0;
  for (const quint64 ullValue : aullValues)
  {
    ++ulNr;
    auto pclQuery = Run(pclDriver->GetValue(SqlTable_File(), "FileMagic", "FileNr", ulNr));
    ASSERT_TRUE(pclQuery->next());
    bool bOk = false;
    // The column comes back signed, so 0xFFFFFFFFFFFFFFFF arrives as -1. Sql_ToU64 gives the
    // unsigned value again and reports success through the flag, which callers may leave out.
    EXPECT_EQ(Sql_ToU64(pclQuery->value(0), &bOk), ullValue);
    EXPECT_TRUE(bOk);

    pclQuery = Run(pclDriver->GetValue(SqlTable_GeneralEvent(), "EventMagic", "AssignEventNr", ulNr));
    ASSERT_TRUE(pclQuery->next());
    EXPECT_EQ(Sql_ToU64(pclQuery->value(0)), ullValue);

    // The existence test and a condition find the stored value again.
    pclQuery = Run(pclDriver->IsUnique(SqlTable_File(), "FileMagic", ullValue));
    ASSERT_TRUE(pclQuery->next());
    // The query answers 1 when the value is present and 0 when it is not, the reverse of what the
    // method's name suggests.
    EXPECT_EQ(pclQuery->value(0).toInt(), 1);
    pclQuery =
        Run(pclDriver->GetList(SqlTable_File(), &m_clFile, 0x1, "", false, &m_clFile, 0x2, {QVariant(ullValue)}));
    ASSERT_TRUE(pclQuery->next());
    EXPECT_EQ(pclQuery->value(0).toUInt(), ulNr);
  }
  // This value was never stored but lies one below one that was. As doubles the two would be
  // equal, so a comparison by REAL would wrongly answer 1.
  auto pclQuery = Run(pclDriver->IsUnique(SqlTable_File(), "FileMagic", Q_UINT64_C(0xFFFFFFFFFFFFFFFE)));
  ASSERT_TRUE(pclQuery->next());
  EXPECT_EQ(pclQuery->value(0).toInt(), 0);

  // Stored as integers, not as rounded REALs.
  EXPECT_EQ(Sqlite3_Lines(m_clstrFile, QStringLiteral("SELECT DISTINCT typeof(FileMagic) || typeof(FileCreateTime) || "
                                                      "typeof(FileEndTime) FROM File_Table;")),
            QStringList{"integerintegerinteger"});
  // Row 1 holds 0xFFFFFFFFFFFFFFFF, whose bits read as signed are -1. The end time is SqlNoBound,
  // the smallest signed 64-bit number, which AddRow stores like any other value.
  EXPECT_EQ(Sqlite3_Lines(m_clstrFile, QStringLiteral("SELECT FileMagic, FileEndTime FROM File_Table WHERE "
                                                      "FileNr = 1;")),
            QStringList{"-1|-9223372036854775808"});
  // DISTINCT leaves a single line only if the type is the same in all five rows.
  EXPECT_EQ(Sqlite3_Lines(m_clstrFile, QStringLiteral("SELECT DISTINCT typeof(EventMagic) FROM GeneralEvent_Table;")),
            QStringList{"integer"});
}

TEST_F(SqlSession, PreparedRowBindsByColumnAndChecksBlobSize)
{
  const CSQLdriver *pclDriver = m_clSession.Driver();
  QSqlQuery clQuery(Db(m_clSession));
  // Seven bytes are too few for a blob column. The same query object is used for all the refused
  // calls and then for the good row, so a refusal must leave it usable.
  EXPECT_FALSE(pclDriver->AddRow_Prepared(clQuery, SqlTable_RecordCfg(), m_clRecordCfg,
                                          {1u, 1u, QStringLiteral("a"), QByteArray(7, 'x'), 7u}));
  // One byte above the limit is refused; the largest size itself is accepted further down.
  EXPECT_FALSE(pclDriver->AddRow_Prepared(clQuery, SqlTable_RecordCfg(), m_clRecordCfg,
                                          {1u, 1u, QStringLiteral("a"), QByteArray(SqlBlob_MaxBytes + 1, 'x'), 7u}));
  // A text is not taken for bytes, even where its length would fit.
  EXPECT_FALSE(pclDriver->AddRow_Prepared(clQuery, SqlTable_RecordCfg(), m_clRecordCfg,
                                          {1u, 1u, QStringLiteral("a"), QStringLiteral("not bytes"), 7u}));
  // Two values for five columns: a short list is refused and not filled up.
  EXPECT_FALSE(pclDriver->AddRow_Prepared(clQuery, SqlTable_RecordCfg(), m_clRecordCfg, {1u, 1u}));
  CSqlColumnList clInvalid = m_clRecordCfg;
  // Only the flags of the second column are changed, and the values are valid, so the refusal can
  // only come from the column list.
  clInvalid[1].ulFlags = 9;
  EXPECT_FALSE(pclDriver->AddRow_Prepared(clQuery, SqlTable_RecordCfg(), clInvalid,
                                          {1u, 1u, QStringLiteral("a"), QByteArray(8, 'x'), 7u}));
  // A table that does not exist fails when preparing.
  EXPECT_FALSE(pclDriver->AddRow_Prepared(clQuery, QStringLiteral("NoSuch_Table"), m_clRecordCfg,
                                          {1u, 1u, QStringLiteral("a"), QByteArray(8, 'x'), 7u}));

  QByteArray clLargest(SqlBlob_MaxBytes, '\0');
  // Seven is odd, so the pattern runs through all 256 byte values, zero included, before it
  // repeats. A blob cut at a zero byte or converted as text would not compare equal.
  for (int i = 0; i < clLargest.size(); ++i)
    clLargest[i] = char(i * 7);
  ASSERT_TRUE(pclDriver->AddRow_Prepared(clQuery, SqlTable_RecordCfg(), m_clRecordCfg,
                                         {42u, 3u, QStringLiteral("largest"), clLargest, 7u}));
  // The statement holds one named placeholder per column, in table order, and none of the values.
  EXPECT_EQ(clQuery.lastQuery().toStdString(), "INSERT INTO RecordCfg_Table VALUES (:RecordCfgNr, :RecordCfgType, "
                                               ":RecordCfgName, :RecordCfgSettings, :LocationNr)");
  ASSERT_TRUE(clQuery.exec()) << clQuery.lastError().text().toStdString();

  // Without a column list and with empty masks, whole rows are read without a condition, so
  // positions 0 to 3 follow the table's own column order.
  auto pclQuery = Run(pclDriver->GetList(SqlTable_RecordCfg(), nullptr, 0, "", false, nullptr, 0, {}));
  ASSERT_TRUE(pclQuery->next());
  EXPECT_EQ(pclQuery->value(0).toUInt(), 42u);
  EXPECT_EQ(pclQuery->value(1).toUInt(), 3u);
  EXPECT_EQ(pclQuery->value(2).toString(), QStringLiteral("largest"));
  EXPECT_EQ(pclQuery->value(3).toByteArray(), clLargest);
  // The largest blob is 131072 bytes. The type is checked too, since text of the same length would
  // also be counted.
  EXPECT_EQ(Sqlite3_Lines(m_clstrFile, QStringLiteral("SELECT typeof(RecordCfgSettings), length(RecordCfgSettings) "
                                                      "FROM RecordCfg_Table;")),
            QStringList{"blob|131072"});
}

TEST_F(SqlSession, StatementsRunAsSqliteReadsThem)
{
  // Histogram, range lists and extremes on real rows: the texts are not only
  // well formed but mean what the callers expect.
  const CSQLdriver *pclDriver = m_clSession.Driver();
  CSqlColumnList clMeasurement;
  SqlColumns_Measurement(clMeasurement);
  {
    QMutexLocker clLock(&m_clSession.Mutex());
    // The name made for number 3 is Measurement_3_Table, which the inserts below spell out.
    Run(QStringLiteral("CREATE TABLE %1(MeasureTime INTEGER, AssignRecordNr INTEGER)").arg(SqlTable_Measurement(3)));
  }
  // Record 12 gets these times and record 13 the same times plus one. A query that ignored its
  // record condition would then mostly give other values.
  const qint64 atTimes[] = {1000, 1999, 2000, 61000, 3601000, 3601500};
  for (const qint64 tTime : atTimes)
  {
    Run(QStringLiteral("INSERT INTO Measurement_3_Table VALUES (%1, 12)").arg(tTime));
    Run(QStringLiteral("INSERT INTO Measurement_3_Table VALUES (%1, 13)").arg(tTime + 1));
  }
  // Reads the first column to the end of the result, so a query can be passed to it only once.
  auto Column = [](QSqlQuery &clQuery)
  {
    QList<qint64> clValues;
    while (clQuery.next())
      clValues.append(clQuery.value(0).toLongLong());
    return clValues;
  };

  // Times are rounded down to multiples of 1000: 1000 and 1999 both give 1000, and 3601000 and
  // 3601500 both give 3601000. Six rows become four entries.
  auto pclQuery = Run(pclDriver->IsUniqueHistgramTime(SqlTable_Measurement(3), "AssignRecordNr", 12, "MeasureTime", 0,
                                                      std::numeric_limits<qint64>::max(), 1000, false));
  EXPECT_EQ(Column(*pclQuery), (QList<qint64>{1000, 2000, 61000, 3601000}));
  // With the last argument true, a count follows each interval start. At a width of 3600000 the
  // first four times fall into interval 0 and the last two into 3600000.
  pclQuery = Run(pclDriver->IsUniqueHistgramTime(SqlTable_Measurement(3), "AssignRecordNr", 12, "MeasureTime", 0,
                                                 std::numeric_limits<qint64>::max(), 3600000, true));
  ASSERT_TRUE(pclQuery->next());
  EXPECT_EQ(pclQuery->value(0).toLongLong(), 0);
  EXPECT_EQ(pclQuery->value(1).toInt(), 4);
  ASSERT_TRUE(pclQuery->next());
  EXPECT_EQ(pclQuery->value(0).toLongLong(), 3600000);
  EXPECT_EQ(pclQuery->value(1).toInt(), 2);

  CSqlColumnList clTwo{{"MeasureTime", SqlType_UInt64}, {"AssignRecordNr", SqlType_UInt32}};
  // Record 12 up to and including 3601000, newest first, is 3601000, 61000, 2000, 1999, 1000. The
  // arguments 2 and 1 mean two rows after skipping one, which leaves 61000 and 2000.
  pclQuery = Run(pclDriver->GetList_Range(SqlTable_Measurement(3), &clTwo, 0x1, 2, 1, "MeasureTime", true,
                                          "MeasureTime", SqlNoBound, 3601000, &clTwo, 0x2, {12u}));
  EXPECT_EQ(Column(*pclQuery), (QList<qint64>{61000, 2000}));

  // Record 13 has 1001, 2000 and 2001 around this range. The answer 2000 shows that the upper end
  // belongs to it.
  pclQuery = Run(
      pclDriver->GetMax_Where(SqlTable_Measurement(3), "MeasureTime", "MeasureTime", 1000, 2000, &clTwo, 0x2, {13u}));
  EXPECT_EQ(Column(*pclQuery), QList<qint64>{2000});
  // The lower end belongs to the range as well, and SqlNoBound leaves the upper end open.
  pclQuery = Run(pclDriver->GetMin_Where(SqlTable_Measurement(3), "MeasureTime", "MeasureTime", 2001, SqlNoBound,
                                         &clTwo, 0x2, {13u}));
  EXPECT_EQ(Column(*pclQuery), QList<qint64>{2001});
  // Record 99 has no rows, yet the query gives one row with two NULLs. Callers must test isNull(),
  // because converting a NULL to a number gives 0, which looks like a time.
  pclQuery = Run(pclDriver->GetTime_MinMax(SqlTable_Measurement(3), "MeasureTime", "AssignRecordNr", 99));
  ASSERT_TRUE(pclQuery->next());
  EXPECT_TRUE(pclQuery->value(0).isNull());
  EXPECT_TRUE(pclQuery->value(1).isNull());

  // This comes last because it removes rows the queries above rely on. Once record 13 is gone, the
  // highest record number is 12.
  Run(pclDriver->DeleteRows(SqlTable_Measurement(3), &clTwo, 0x2, {13u}));
  pclQuery = Run(pclDriver->GetMax(SqlTable_Measurement(3), "AssignRecordNr", "", 0));
  EXPECT_EQ(Column(*pclQuery), QList<qint64>{12});
}

TEST_F(SqlSession, TransactionsAndClose)
{
  const CSQLdriver *pclDriver = m_clSession.Driver();
  // With the database open, a commit without a transaction succeeds and does nothing. On a closed
  // session, further down, it is an error.
  EXPECT_TRUE(m_clSession.Commit()); // none open
  ASSERT_TRUE(m_clSession.BeginTransaction());
  // A second begin joins the open transaction and does not nest, so the one commit below ends it.
  EXPECT_TRUE(m_clSession.BeginTransaction()); // already open
  EXPECT_TRUE(m_clSession.IsTransactionOpen());
  Run(pclDriver->AddRow(SqlTable_Location(), m_clLocation, {1u, QStringLiteral("one"), qint64(0), qint64(0)}));
  ASSERT_TRUE(m_clSession.Commit());
  EXPECT_FALSE(m_clSession.IsTransactionOpen());

  // Close commits a transaction that an import left open.
  ASSERT_TRUE(m_clSession.BeginTransaction());
  Run(pclDriver->AddRow(SqlTable_Location(), m_clLocation, {2u, QStringLiteral("two"), qint64(0), qint64(0)}));
  // Run()'s queries are already destroyed here, since their results were not kept. Qt cannot
  // cleanly remove a connection that a query still uses.
  m_clSession.Close();
  EXPECT_FALSE(m_clSession.IsOpen());
  EXPECT_EQ(m_clSession.Driver(), nullptr);
  // The connection must also leave Qt's global list, not just be closed.
  EXPECT_FALSE(QSqlDatabase::contains(m_clSession.ConnectionName()));
  EXPECT_EQ(Sqlite3_Lines(m_clstrFile, QStringLiteral("SELECT LocationName FROM Location_Table ORDER BY 1;")),
            (QStringList{"one", "two"}));

  EXPECT_FALSE(m_clSession.BeginTransaction());
  // TakeLastError() hands out the text and clears it, as the next line shows. LastError() only
  // reads it.
  EXPECT_EQ(m_clSession.TakeLastError().toStdString(), "Can not add data to SQL-DB: No SQL-DB open!");
  EXPECT_TRUE(m_clSession.LastError().isEmpty());
  EXPECT_FALSE(m_clSession.Commit());
  EXPECT_EQ(m_clSession.LastError().toStdString(), "Can not add data to SQL-DB: No SQL-DB open!");
  m_clSession.Close(); // twice is fine

  // The same file opens again, with its rows.
  ASSERT_EQ(m_clSession.Open(m_clstrFile).toStdString(), "");
  // With no condition column the maximum covers the whole table. The answer 2 shows that the row
  // committed by Close() is there after reopening.
  auto pclQuery = Run(m_clSession.Driver()->GetMax(SqlTable_Location(), "LocationNr", "", 0));
  ASSERT_TRUE(pclQuery->next());
  EXPECT_EQ(pclQuery->value(0).toUInt(), 2u);
}

TEST_F(SqlSession, FailedCommitLeavesNoHiddenTransaction)
{
  const CSQLdriver *pclDriver = m_clSession.Driver();
  // A deferred constraint that fails at COMMIT, after which SQLite keeps the
  // transaction open (as it does after a busy or full disk).
  Run(QStringLiteral("PRAGMA foreign_keys = ON"));
  // Temporary tables belong to the connection, so the measurement file keeps its own schema and
  // the tables vanish on close.
  Run(QStringLiteral("CREATE TEMP TABLE Parent(Id INTEGER PRIMARY KEY)"));
  Run(QStringLiteral("CREATE TEMP TABLE Child(ParentId INTEGER REFERENCES Parent(Id) DEFERRABLE INITIALLY DEFERRED)"));

  ASSERT_TRUE(m_clSession.BeginTransaction());
  Run(pclDriver->AddRow(SqlTable_Location(), m_clLocation, {1u, QStringLiteral("one"), qint64(0), qint64(0)}));
  // No parent 5 exists. The deferred check lets the insert pass and stops the commit.
  Run(QStringLiteral("INSERT INTO Child VALUES (5)"));
  EXPECT_FALSE(m_clSession.Commit());
  EXPECT_TRUE(m_clSession.LastError().startsWith(QStringLiteral("Can not add data to SQL-DB: FOREIGN KEY")))
      << m_clSession.LastError().toStdString();
  // Commit() has to roll back after a failure and not only clear its flag. If SQLite still held
  // the transaction, the next begin would fail.
  EXPECT_FALSE(m_clSession.IsTransactionOpen());

  // The connection is out of the failed transaction: the next import can
  // begin its own, and what it stores is kept.
  ASSERT_TRUE(m_clSession.BeginTransaction()) << m_clSession.LastError().toStdString();
  Run(pclDriver->AddRow(SqlTable_Location(), m_clLocation, {2u, QStringLiteral("two"), qint64(0), qint64(0)}));
  ASSERT_TRUE(m_clSession.Commit()) << m_clSession.LastError().toStdString();
  m_clSession.Close();
  // Row "one" went with the rollback. Had the first transaction lived on, the second commit would
  // have met the same orphaned child row.
  EXPECT_EQ(Sqlite3_Lines(m_clstrFile, QStringLiteral("SELECT LocationName FROM Location_Table;")), QStringList{"two"});
}

TEST_F(SqlSession, SessionsHaveConnectionsOfTheirOwn)
{
  CSQLsession clOther;
  // Qt finds connections by name, so two sessions sharing a name would replace each other's
  // connection.
  EXPECT_NE(clOther.ConnectionName(), m_clSession.ConnectionName());
  const QString clstrOtherFile = m_clDir.filePath(QStringLiteral("other.mfdb"));
  ASSERT_EQ(clOther.Create(clstrOtherFile).toStdString(), "");
  Run(m_clSession.Driver()->AddRow(SqlTable_Location(), m_clLocation, {1u, QStringLiteral("a"), qint64(0), qint64(0)}));
  {
    // The inner block ends this query before clOther is closed.
    QSqlQuery clQuery(*clOther.Driver());
    ASSERT_TRUE(CSQLdriver::Exec(clQuery, clOther.Driver()->AddRow(SqlTable_Location(), m_clLocation,
                                                                   {2u, QStringLiteral("b"), qint64(0), qint64(0)})));
  }
  clOther.Close();
  // Closing one session must leave the other's connection alone. Each file then holds only the row
  // stored through its own session.
  EXPECT_TRUE(m_clSession.IsOpen());
  EXPECT_EQ(Sqlite3_Lines(m_clstrFile, QStringLiteral("SELECT LocationName FROM Location_Table;")), QStringList{"a"});
  EXPECT_EQ(Sqlite3_Lines(clstrOtherFile, QStringLiteral("SELECT LocationName FROM Location_Table;")),
            QStringList{"b"});
}

TEST_F(SqlSession, WorkerThreadStoresUnderTheMutex)
{
  // The import thread stores on the session's connection while the GUI
  // thread reads on it; the mutex keeps them apart.
  constexpr quint32 ulRows = 200;
  std::unique_ptr<QThread> pclWorker(QThread::create(
      [this]
      {
        for (quint32 i = 1; i <= ulRows; ++i)
        {
          // The lock is taken anew for each row, so the reading thread gets its turns in between.
          // It is declared before the query, so the query is destroyed while the mutex is still
          // held.
          QMutexLocker clLock(&m_clSession.Mutex());
          QSqlQuery clQuery(*m_clSession.Driver());
          // A failure is left in the session as its last error, which the main thread checks after
          // the worker has ended.
          if (!CSQLdriver::Exec(clQuery, m_clSession.Driver()->AddRow(SqlTable_Location(), m_clLocation,
                                                                      {i, QStringLiteral("w"), qint64(i), qint64(i)})))
            m_clSession.SetLastError(clQuery.lastError().text());
        }
      }));
  pclWorker->start();
  qint64 llLast = 0;
  while (!pclWorker->isFinished())
  {
    // The same order as in the worker: lock first, then query, so the query is also finished under
    // the mutex.
    QMutexLocker clLock(&m_clSession.Mutex());
    QSqlQuery clQuery(*m_clSession.Driver());
    ASSERT_TRUE(clQuery.exec(m_clSession.Driver()->GetMax(SqlTable_Location(), "LocationNr", "", 0)));
    ASSERT_TRUE(clQuery.next());
    // On the still empty table the maximum is NULL, which reads as 0 and fits the starting value.
    // After that it may stay or grow, as the worker stores rising numbers.
    EXPECT_GE(clQuery.value(0).toLongLong(), llLast);
    llLast = clQuery.value(0).toLongLong();
  }
  ASSERT_TRUE(pclWorker->wait(60000));
  EXPECT_EQ(m_clSession.LastError().toStdString(), "");
  EXPECT_EQ(Sqlite3_Lines(m_clstrFile, QStringLiteral("SELECT count(*) FROM Location_Table;")),
            QStringList{QString::number(ulRows)});
}

// Files that are not usable databases.
class SqlSessionBadFile : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(m_clDir.isValid()); }
  // Writes the bytes under this name in the test folder and returns the path. The file object is
  // destroyed on return, so the content is on disk before a session opens it.
  QString Write(const char *pszName, const QByteArray &clBytes)
  {
    const QString clstrFile = m_clDir.filePath(QLatin1String(pszName));
    QFile clFile(clstrFile);
    EXPECT_TRUE(clFile.open(QIODevice::WriteOnly));
    EXPECT_EQ(clFile.write(clBytes), clBytes.size());
    return clstrFile;
  }
  QTemporaryDir m_clDir;
};

TEST_F(SqlSessionBadFile, TextFileIsRefusedWithAClearError)
{
  // Forty times 36 bytes make 1440, more than the 100-byte header of an SQLite file. The file is
  // therefore refused for its content and not for being too short.
  const QString clstrFile = Write("notes.mfdb", QByteArray("These are my notes, not a database. ").repeated(40));
  CSQLsession clSession;
  const QString clstrOpen = clSession.Open(clstrFile);
  EXPECT_TRUE(clstrOpen.startsWith(QStringLiteral("Can not open SQL-DB: Can not open: file is not a database")))
      << clstrOpen.toStdString();
  EXPECT_FALSE(clSession.IsOpen());
  // After a failed open the session is as if closed: no driver and no registered connection. The
  // same object can then be used for the next attempt.
  EXPECT_EQ(clSession.Driver(), nullptr);
  EXPECT_FALSE(QSqlDatabase::contains(clSession.ConnectionName()));

  // Create() on an existing file that is no database must fail too, and must not empty it.
  const QString clstrCreate = clSession.Create(clstrFile);
  EXPECT_TRUE(clstrCreate.startsWith(QStringLiteral("Can not create SQL-DB: file is not a database")))
      << clstrCreate.toStdString();
  EXPECT_FALSE(clSession.IsOpen());
  // The file itself is left as it was.
  QFile clFile(clstrFile);
  ASSERT_TRUE(clFile.open(QIODevice::ReadOnly));
  EXPECT_TRUE(clFile.readAll().startsWith("These are my notes"));
}

TEST_F(SqlSessionBadFile, MissingFileIsNotCreatedByOpen)
{
  const QString clstrFile = m_clDir.filePath(QStringLiteral("gone.mfdb"));
  CSQLsession clSession;
  // SQLite by itself would create a missing file on opening, so Open() has to notice the absence
  // first.
  EXPECT_EQ(clSession.Open(clstrFile).toStdString(), "Can not open SQL-DB: Can not open: File not found!");
  EXPECT_FALSE(QFile::exists(clstrFile));
  EXPECT_FALSE(clSession.IsOpen());

  // Create() makes the file but not the folders above it.
  const QString clstrCreate = clSession.Create(m_clDir.filePath(QStringLiteral("no/such/folder/x.mfdb")));
  EXPECT_TRUE(clstrCreate.startsWith(QStringLiteral("Can not create SQL-DB: Can not open: ")))
      << clstrCreate.toStdString();
  EXPECT_FALSE(clSession.IsOpen());
}

TEST_F(SqlSessionBadFile, TruncatedDatabaseFailsWithAnErrorNotACrash)
{
  const QString clstrGood = m_clDir.filePath(QStringLiteral("good.mfdb"));
  {
    // The block closes the session before the file is read as bytes below, so the copy holds all
    // the rows.
    CSQLsession clSession;
    ASSERT_EQ(clSession.Create(clstrGood).toStdString(), "");
    CSqlColumnList clLocation;
    SqlColumns_Location(clLocation);
    QSqlQuery clQuery(*clSession.Driver());
    // Five hundred rows with names of 40 characters take more than 20000 bytes, so the table
    // spreads over several pages. The size check below guards what the damaged copies rely on.
    for (quint32 i = 1; i <= 500; ++i)
      ASSERT_TRUE(CSQLdriver::Exec(
          clQuery, clSession.Driver()->AddRow(SqlTable_Location(), clLocation,
                                              {i, QString(40, QLatin1Char('n')), qint64(0), qint64(0)})));
  }
  QFile clGood(clstrGood);
  ASSERT_TRUE(clGood.open(QIODevice::ReadOnly));
  const QByteArray clBytes = clGood.readAll();
  ASSERT_GT(clBytes.size(), 3 * 4096);

  // Cut after the schema page.
  CSQLsession clSession;
  // Only the first 4096 bytes remain, while the header in them still describes the longer file.
  const QString clstrCut = clSession.Open(Write("cut.mfdb", clBytes.left(4096)));
  EXPECT_TRUE(
      clstrCut.startsWith(QStringLiteral("Can not open SQL-DB: Can not open: database disk image is malformed")))
      << clstrCut.toStdString();
  EXPECT_FALSE(clSession.IsOpen());

  // Garbage on the table's first page: the schema still reads, so the file
  // opens, and reading the table fails with the database's own words.
  QByteArray clBadPage = clBytes;
  // Overwrites bytes 4096 to 8191, the second page, with as many others, so the length and all
  // later pages keep their place.
  clBadPage.replace(4096, 4096, QByteArray(4096, char(0xA5)));
  ASSERT_EQ(clSession.Open(Write("page.mfdb", clBadPage)).toStdString(), "");
  {
    QSqlQuery clQuery(*clSession.Driver());
    // SQLite may report the damage on executing or on fetching the first row, so both steps are
    // tested together.
    EXPECT_FALSE(clQuery.exec(QStringLiteral("SELECT count(*) FROM Location_Table")) && clQuery.next());
    EXPECT_TRUE(clQuery.lastError().text().contains(QStringLiteral("malformed")))
        << clQuery.lastError().text().toStdString();
  }

  // A header whose page size is garbage.
  QByteArray clBadHeader = clBytes;
  // Bytes 16 and 17 of an SQLite header hold the page size, high byte first. 0x1234 is 4660, which
  // is not a power of two and so not a valid size.
  clBadHeader[16] = char(0x12);
  clBadHeader[17] = char(0x34);
  const QString clstrOpenBad = clSession.Open(Write("header.mfdb", clBadHeader));
  EXPECT_TRUE(clstrOpenBad.startsWith(QStringLiteral("Can not open SQL-DB: Can not open: ")))
      << clstrOpenBad.toStdString();
  // The session still had the previous file open when this Open() was called. A failed open must
  // not leave that one in use.
  EXPECT_FALSE(clSession.IsOpen());
}
} // namespace

namespace
{
// A database as made before jobs and configurations were keyed by location:
// RecordCfg_Table keyed by its number alone, holding one configuration.
class SqlSessionOlderFile : public ::testing::Test
{
protected:
  // Makes a current database and then swaps one table for its older form from outside. The inner
  // block closes the session before the command line tool changes the file.
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_clstrFile = m_clDir.filePath(QStringLiteral("site.mfdb"));
    {
      CSQLsession clSession;
      ASSERT_EQ(clSession.Create(m_clstrFile).toStdString(), "");
    }
    Sqlite3_Lines(m_clstrFile,
                  QStringLiteral("DROP TABLE RecordCfg_Table; CREATE TABLE RecordCfg_Table (RecordCfgNr INTEGER NOT "
                                 "NULL PRIMARY KEY, RecordCfgType INTEGER NOT NULL, RecordCfgName TEXT NOT NULL, "
                                 "RecordCfgSettings BLOB NOT NULL); INSERT INTO RecordCfg_Table VALUES (7, 1, 'FM band', "
                                 "x'0102'); INSERT INTO Location_Table VALUES (3, 'Roof', 0, 0);"));
    // The output of the statements above is not looked at, so this check shows that the older
    // table is really in place.
    ASSERT_FALSE(HasLocationColumn(m_clstrFile));
  }

  // Lists the table's column names, one per line, through a separate program, so the file is
  // inspected without a session that could upgrade it.
  static bool HasLocationColumn(const QString &clstrFile)
  {
    return Sqlite3_Lines(clstrFile, QStringLiteral("SELECT name FROM pragma_table_info('RecordCfg_Table');"))
        .contains(QStringLiteral("LocationNr"));
  }

  // Lists the copies in the folder by name, so a test can compare the whole list and not only look
  // for one file.
  QStringList Copies() const
  {
    return QDir(m_clDir.path()).entryList({QStringLiteral("*before_upgrade*")}, QDir::Files, QDir::Name);
  }

  QTemporaryDir m_clDir;
  QString m_clstrFile;
};
} // namespace

TEST_F(SqlSessionOlderFile, UpgradeKeepsACopyOfTheFormerFileAndSaysWhere)
{
  // The copy lies beside the original, with the addition placed before the file's extension.
  const QString clstrCopy = m_clDir.filePath(QStringLiteral("site_before_upgrade.mfdb"));
  {
    CSQLsession clSession;
    ASSERT_EQ(clSession.Open(m_clstrFile).toStdString(), "");
    EXPECT_TRUE(clSession.OpenNote().contains(clstrCopy)) << clSession.OpenNote().toStdString();
    EXPECT_TRUE(clSession.OpenNote().contains(QStringLiteral("upgraded"))) << clSession.OpenNote().toStdString();
  }
  // The file is upgraded, its configuration kept under its location; the
  // copy is the file as it was, readable by any SQLite program.
  EXPECT_TRUE(HasLocationColumn(m_clstrFile));
  // The older table had no location. The 3 is the number of the only row in Location_Table.
  EXPECT_EQ(Sqlite3_Lines(m_clstrFile, QStringLiteral("SELECT RecordCfgNr, RecordCfgName, LocationNr FROM "
                                                       "RecordCfg_Table;")),
            QStringList{QStringLiteral("7|FM band|3")});
  ASSERT_EQ(Copies(), QStringList{QStringLiteral("site_before_upgrade.mfdb")});
  EXPECT_FALSE(HasLocationColumn(clstrCopy));
  EXPECT_EQ(Sqlite3_Lines(clstrCopy, QStringLiteral("SELECT RecordCfgNr, RecordCfgName FROM RecordCfg_Table;")),
            QStringList{QStringLiteral("7|FM band")});
  // SQLite answers with the single line ok when it finds no damage, so the copy is a whole
  // database and not a partial one.
  EXPECT_EQ(Sqlite3_Lines(clstrCopy, QStringLiteral("PRAGMA integrity_check;")), QStringList{QStringLiteral("ok")});

  // An upgraded file needs no second copy.
  CSQLsession clAgain;
  ASSERT_EQ(clAgain.Open(m_clstrFile).toStdString(), "");
  // The note is empty when opening changed nothing, so a text in it means there is something to
  // tell the user.
  EXPECT_EQ(clAgain.OpenNote().toStdString(), "");
  EXPECT_EQ(Copies().size(), 1);
}

TEST_F(SqlSessionOlderFile, AnEarlierCopyIsNeverOverwritten)
{
  // A copy of an earlier upgrade (of another file of that name) stays; the
  // new copy takes the next free name.
  QFile clEarlier(m_clDir.filePath(QStringLiteral("site_before_upgrade.mfdb")));
  // Takes the first name the upgrade would choose. Its content is no database, so any replacement
  // would show.
  ASSERT_TRUE(clEarlier.open(QIODevice::WriteOnly));
  ASSERT_EQ(clEarlier.write("earlier"), 7);
  clEarlier.close();
  CSQLsession clSession;
  ASSERT_EQ(clSession.Open(m_clstrFile).toStdString(), "");
  const QString clstrCopy = m_clDir.filePath(QStringLiteral("site_before_upgrade_2.mfdb"));
  EXPECT_TRUE(clSession.OpenNote().contains(clstrCopy)) << clSession.OpenNote().toStdString();
  ASSERT_TRUE(clEarlier.open(QIODevice::ReadOnly));
  EXPECT_EQ(clEarlier.readAll(), QByteArray("earlier"));
  // The configuration is found in the file numbered 2, so the copy was really written there and
  // not only named in the note.
  EXPECT_EQ(Sqlite3_Lines(clstrCopy, QStringLiteral("SELECT RecordCfgName FROM RecordCfg_Table;")),
            QStringList{QStringLiteral("FM band")});
}

TEST_F(SqlSessionOlderFile, WithoutACopyTheFileIsLeftAsItWas)
{
  // A folder where no copy can be written: the older file is used as it is,
  // and the note says why.
  const QString clstrDir = m_clDir.path();
  // Mode 0500 lets the owner list and enter the folder but not create files in it. The database
  // file keeps its own mode.
  ASSERT_EQ(::chmod(QFile::encodeName(clstrDir).constData(), 0500), 0);
  // Must be asked while the mode is in force; after it is restored the answer would be yes for
  // everyone.
  const bool bWritable = QFileInfo(clstrDir).isWritable(); // root ignores the mode
  {
    CSQLsession clSession;
    ASSERT_EQ(clSession.Open(m_clstrFile).toStdString(), "");
    if (!bWritable)
    {
      EXPECT_TRUE(clSession.OpenNote().contains(QStringLiteral("no copy"))) << clSession.OpenNote().toStdString();
    }
  }
  // The mode is given back before the skip below can leave the test, because the temporary folder
  // can only be emptied when it is writable.
  ASSERT_EQ(::chmod(QFile::encodeName(clstrDir).constData(), 0700), 0);
  if (bWritable)
  {
    // The entry database_test_sql_session_unprivileged runs this case where
    // modes bind, as root without its capabilities: there it must not skip.
    ASSERT_FALSE(qEnvironmentVariableIsSet("ONDAVIS_TEST_MODES_BIND")) << "the folder's mode 0500 did not bind";
    // Where the folder stayed writable, the copy was made and the file upgraded, so the two checks
    // below would not hold. The skip returns before them.
    GTEST_SKIP() << "folder modes do not bind this user";
  }
  // No copy means no upgrade: the older table is unchanged although Open() succeeded.
  EXPECT_FALSE(HasLocationColumn(m_clstrFile));
  EXPECT_TRUE(Copies().isEmpty());
}
} // namespace test_sql_session_cpp
