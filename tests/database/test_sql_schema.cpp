// The tables of a new measurement database, read back by the sqlite3 tool.
#include "SQLcreate.h"
#include "SQLdriver_Sqlite.h"
#include "SQLschema.h"
#include "SQLsession.h"
#include "Sqlite3Cli.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_sql_schema_cpp
{

namespace
{
// The schema as other programs see it: statement texts as stored in
// sqlite_master (without the closing semicolon), in creation order.
const char *const g_apszFixedTables[][2] = {
    {"Location_Table", "CREATE TABLE Location_Table(LocationNr INTEGER NOT NULL PRIMARY KEY, LocationName TEXT NOT "
                       "NULL, LocationDataStart INTEGER, LocationDataEnd INTEGER)"},
    {"RecordCfg_Table", "CREATE TABLE RecordCfg_Table(RecordCfgNr INTEGER NOT NULL, RecordCfgType INTEGER NOT NULL, "
                        "RecordCfgName TEXT NOT NULL, RecordCfgSettings BLOB NOT NULL, LocationNr INTEGER NOT NULL, "
                        "PRIMARY KEY (RecordCfgNr, LocationNr))"},
    {"EventCfg_Table", "CREATE TABLE EventCfg_Table(EventCfgNr INTEGER NOT NULL, EventCfgType INTEGER NOT NULL, "
                       "EventCfgName TEXT NOT NULL, EventCfgettings BLOB NOT NULL, LocationNr INTEGER NOT NULL, "
                       "PRIMARY KEY (EventCfgNr, LocationNr))"},
    {"Device_Table", "CREATE TABLE Device_Table(DeviceNr INTEGER NOT NULL PRIMARY KEY, DeviceSer TEXT NOT NULL, "
                     "DeviceCustomer INTEGER NOT NULL)"},
    {"Sdr_Table", "CREATE TABLE Sdr_Table(SdrNr INTEGER NOT NULL PRIMARY KEY, SdrHw TEXT NOT NULL, SdrSer TEXT NOT "
                  "NULL, SdrInfo TEXT, SdrData BLOB)"},
    {"AssignRecord_Table",
     "CREATE TABLE AssignRecord_Table(AssignRecordNr INTEGER NOT NULL, AddTime INTEGER NOT NULL, "
     "LocationNr INTEGER NOT NULL, RecordCfgNr INTEGER NOT NULL, SdrNr INTEGER NOT NULL, SdrReceiver INTEGER NOT "
     "NULL, SdrStream INTEGER NOT NULL, SdrGain INTEGER NOT NULL, AssignRecordData BLOB, DataStart INTEGER, DataEnd "
     "INTEGER, PRIMARY KEY (AssignRecordNr, LocationNr))"},
    {"AssignEvent_Table",
     "CREATE TABLE AssignEvent_Table(AssignEventNr INTEGER NOT NULL, AddTime INTEGER NOT NULL, "
     "LocationNr INTEGER NOT NULL, EventCfgNr INTEGER NOT NULL, SdrNr INTEGER NOT NULL, AssignRecordNr INTEGER NOT "
     "NULL, AssignEventData BLOB, PRIMARY KEY (AssignEventNr, LocationNr))"},
    {"File_Table", "CREATE TABLE File_Table(FileNr INTEGER NOT NULL PRIMARY KEY, FileMagic INTEGER NOT NULL, "
                   "FileName TEXT NOT NULL, DeviceNr INTEGER NOT NULL, LocationNr INTEGER NOT NULL, FileLoadFlags "
                   "INTEGER, FileCreateTime INTEGER, FileEndTime INTEGER)"},
    {"GeneralEvent_Table",
     "CREATE TABLE GeneralEvent_Table(LocationNr INTEGER NOT NULL, EventType INTEGER NOT NULL, EventPriority "
     "INTEGER NOT NULL, EventMagic INTEGER NOT NULL, EventStart INTEGER NOT NULL, EventEnd INTEGER NOT NULL, "
     "EventRepeat INTEGER NOT NULL, AssignEventNr INTEGER NOT NULL, EventCfgNr INTEGER NOT NULL, FileNr INTEGER NOT "
     "NULL, DeviceNr INTEGER NOT NULL, EventData BLOB NOT NULL)"},
    {"GeneralEventDebug_Table",
     "CREATE TABLE GeneralEventDebug_Table(LocationNr INTEGER NOT NULL, EventType INTEGER NOT NULL, EventPriority "
     "INTEGER NOT NULL, EventMagic INTEGER NOT NULL, EventStart INTEGER NOT NULL, EventEnd INTEGER NOT NULL, "
     "EventRepeat INTEGER NOT NULL, AssignEventNr INTEGER NOT NULL, EventCfgNr INTEGER NOT NULL, FileNr INTEGER NOT "
     "NULL, DeviceNr INTEGER NOT NULL, EventData BLOB NOT NULL)"},
};

// Compared as text, not by meaning: SQLite keeps the statement after CREATE TABLE as it was
// written, so a changed space or column order in the creating code fails the test too.
const char *const g_pszMeasurement17 =
    "CREATE TABLE Measurement_17_Table(MeasureTime INTEGER NOT NULL, MeasureCounter INTEGER NOT NULL, "
    "AssignRecordNr INTEGER NOT NULL, FileNr INTEGER NOT NULL, DeviceNr INTEGER NOT NULL, SdrNr INTEGER NOT NULL, "
    "MeasureTemp INTEGER, RecordCfgType INTEGER NOT NULL, MeasureFreq1 INTEGER, MeasureFreq2 INTEGER, MeasurePart "
    "INTEGER NOT NULL, MeasureData BLOB NOT NULL)";
// Both columns may be null here, unlike the key columns of the measurement table above.
const char *const g_pszMeasureHour17 =
    "CREATE TABLE Measurement_17_Hour_Table(MeasureHour INTEGER, MeasureRecord INTEGER)";

// The expected lines in the form type|name|sql that SchemaOf() reads. Ten tables, four of them
// with a key of two columns, give 14 lines. Their order is that of creation, so the table list
// above must follow it.
QStringList FixedSchemaLines()
{
  QStringList clLines;
  for (const auto &apszTable : g_apszFixedTables)
  {
    // The test below for "PRIMARY KEY (" matches only a key written as a clause of its own. A
    // single INTEGER PRIMARY KEY column is the rowid itself and brings no index. SQLite's own
    // indexes have no statement, so their line ends in an empty field.
    clLines << QStringLiteral("table|%1|%2").arg(QLatin1String(apszTable[0]), QLatin1String(apszTable[1]));
    // A key of two columns comes with SQLite's own index.
    if (QByteArray(apszTable[1]).contains("PRIMARY KEY ("))
      clLines << QStringLiteral("index|sqlite_autoindex_%1_1|").arg(QLatin1String(apszTable[0]));
  }
  return clLines;
}

// Reads the file through the sqlite3 tool, on a connection apart from the program's, so only
// committed tables appear. In these tests the rowid order of sqlite_master is the order of
// creation.
QStringList SchemaOf(const QString &clstrFile)
{
  return Sqlite3_Lines(clstrFile, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY rowid;"));
}

// A driver on its own connection, opened on a file, for the schema class
// alone.
struct OpenDriver
{
  // A constructor cannot use ASSERT_TRUE, which returns from its function, so the outcome of
  // opening is kept in bOpen for the test to check.
  explicit OpenDriver(const QString &clstrFile) : pclDriver(new CSQLdriver_Sqlite(QStringLiteral("test_schema")))
  {
    pclDriver->setDatabaseName(clstrFile);
    bOpen = pclDriver->open();
  }
  // The order matters: Qt warns when a connection is removed while a database object still uses
  // it, so the driver is closed and deleted before its name is given up. Queries on it must be
  // gone by then too.
  ~OpenDriver()
  {
    pclDriver->close();
    delete pclDriver;
    QSqlDatabase::removeDatabase(QStringLiteral("test_schema"));
  }
  // Owned and deleted by this struct, so an OpenDriver must not be copied.
  CSQLdriver *pclDriver;
  bool bOpen = false;
};

TEST(SqlSchema, NewDatabaseHoldsExactlyTheFixedTables)
{
  QTemporaryDir clDir;
  const QString clstrFile = clDir.filePath(QStringLiteral("new.mfdb"));
  {
    // The inner block ends the session before the sqlite3 tool reads the file.
    CSQLsession clSession;
    ASSERT_EQ(clSession.Create(clstrFile).toStdString(), "");
    EXPECT_TRUE(clSession.IsOpen());
    // Creation must finish its own transaction; one left open would hide the new tables from other
    // programs.
    EXPECT_FALSE(clSession.IsTransactionOpen());
  }
  // No indexes, views or further tables: the list is the whole schema.
  EXPECT_EQ(SchemaOf(clstrFile), FixedSchemaLines());
  EXPECT_EQ(Sqlite3_Lines(clstrFile, QStringLiteral("PRAGMA integrity_check;")), QStringList{"ok"});
}

TEST(SqlSchema, LocationTablesAreMadeFromTheNumber)
{
  QTemporaryDir clDir;
  const QString clstrFile = clDir.filePath(QStringLiteral("loc.mfdb"));
  {
    CSQLsession clSession;
    ASSERT_EQ(clSession.Create(clstrFile).toStdString(), "");
    // Held while the session's driver is in use. Being declared after the session, it is released
    // before the session and its mutex are destroyed.
    QMutexLocker clLock(&clSession.Mutex());
    CSQLcreate clCreate(clSession.Driver());
    EXPECT_EQ(clCreate.CreateTable_Measurement(17).toStdString(), "");
    EXPECT_EQ(clCreate.CreateTable_MeasureHour(17).toStdString(), "");
    // The largest location number still gives a plain name.
    EXPECT_EQ(clCreate.CreateTable_MeasureHour(4294967295u).toStdString(), "");
  }
  // The fixed tables come first because Create() has made them before the location tables. Number
  // 4294967295, the largest of 32 bits, gets only its hour table, so no measurement table of that
  // number may appear.
  QStringList clExpected = FixedSchemaLines();
  // Each with the index its reads need: one assignment over a time range.
  clExpected << QStringLiteral("table|Measurement_17_Table|%1").arg(QLatin1String(g_pszMeasurement17))
             << QStringLiteral("index|Measurement_17_Index|CREATE INDEX Measurement_17_Index ON "
                               "Measurement_17_Table(AssignRecordNr,MeasureTime,MeasureCounter)")
             << QStringLiteral("table|Measurement_17_Hour_Table|%1").arg(QLatin1String(g_pszMeasureHour17))
             << QStringLiteral("index|Measurement_17_Hour_Index|CREATE INDEX Measurement_17_Hour_Index ON "
                               "Measurement_17_Hour_Table(MeasureRecord,MeasureHour)")
             << QStringLiteral("table|Measurement_4294967295_Hour_Table|CREATE TABLE "
                               "Measurement_4294967295_Hour_Table(MeasureHour INTEGER, MeasureRecord INTEGER)")
             << QStringLiteral("index|Measurement_4294967295_Hour_Index|CREATE INDEX Measurement_4294967295_Hour_Index "
                               "ON Measurement_4294967295_Hour_Table(MeasureRecord,MeasureHour)");
  // One compare covers names, texts, order and the absence of extra entries. In both index kinds
  // the assignment is the leading column and the time follows, which lets SQLite seek to one
  // assignment and then walk a time range.
  EXPECT_EQ(SchemaOf(clstrFile), clExpected);
}

TEST(SqlSchema, CreatingTablesTwiceReportsTheDatabaseError)
{
  QTemporaryDir clDir;
  const QString clstrFile = clDir.filePath(QStringLiteral("twice.mfdb"));
  CSQLsession clSession;
  ASSERT_EQ(clSession.Create(clstrFile).toStdString(), "");
  QMutexLocker clLock(&clSession.Mutex());
  CSQLcreate clCreate(clSession.Driver());
  // Create() has already made the tables, so this second call fails at the first of them,
  // Location_Table.
  const QString clstrError = clCreate.CreateTables();
  // Only the start is compared, since the text goes on after the part that names the table.
  EXPECT_TRUE(clstrError.startsWith(QStringLiteral("Can not create SQL-DB: table Location_Table already exists")))
      << clstrError.toStdString();
  // The failed call left no transaction behind.
  EXPECT_TRUE(clSession.Driver()->driver()->beginTransaction());
  // SQLite does not nest transactions, so the begin above would fail if the refused call had left
  // one open. This ends the probe without a change.
  EXPECT_TRUE(clSession.Driver()->driver()->rollbackTransaction());
  EXPECT_EQ(clCreate.CreateTable_Measurement(17).toStdString(), "");
  // The first call for 17 succeeded on the same connection, so an earlier failure does not block
  // later work; the repeat is reported, not passed over.
  EXPECT_TRUE(clCreate.CreateTable_Measurement(17).startsWith(
      QStringLiteral("Can not create SQL-DB: table Measurement_17_Table already exists")));
}

TEST(SqlSchema, FailedCreationRollsBackItsTables)
{
  QTemporaryDir clDir;
  const QString clstrFile = clDir.filePath(QStringLiteral("half.mfdb"));
  // A file that already holds the eighth table: creation stops there.
  Sqlite3_Lines(clstrFile, QStringLiteral("CREATE TABLE File_Table(x INTEGER);"));
  {
    // Declared before the query below and so destroyed after it, which lets the destructor remove
    // the connection with no query left on it.
    OpenDriver clDb(clstrFile);
    ASSERT_TRUE(clDb.bOpen);
    CSQLcreate clCreate(clDb.pclDriver);
    const QString clstrError = clCreate.CreateTables();
    EXPECT_TRUE(clstrError.startsWith(QStringLiteral("Can not create SQL-DB: table File_Table already exists")))
        << clstrError.toStdString();
    // Still the same connection: none of the seven tables made before remains,
    // and no transaction is left open on it.
    QSqlQuery clQuery(*static_cast<QSqlDatabase *>(clDb.pclDriver));
    ASSERT_TRUE(clQuery.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")));
    ASSERT_TRUE(clQuery.next());
    // The one entry is the File_Table put there beforehand. A table or automatic index left from
    // the failed creation would raise the count.
    EXPECT_EQ(clQuery.value(0).toInt(), 1);
    EXPECT_TRUE(clDb.pclDriver->driver()->beginTransaction());
    EXPECT_TRUE(clDb.pclDriver->driver()->commitTransaction());
  }
  // Read again after closing, to show that the old table kept its own column and that nothing was
  // written late.
  EXPECT_EQ(SchemaOf(clstrFile), QStringList{"table|File_Table|CREATE TABLE File_Table(x INTEGER)"});
}

TEST(SqlSchema, MissingOrClosedDatabaseIsReported)
{
  // A null driver is allowed: creating and dropping both answer with a message and do not touch
  // it.
  CSQLcreate clNoDriver(nullptr);
  EXPECT_EQ(clNoDriver.CreateTables().toStdString(), "Can not create SQL-DB:: No valid database!");
  EXPECT_EQ(clNoDriver.CreateTable_Measurement(1).toStdString(), "Can not create SQL-DB:: No valid database!");
  EXPECT_EQ(clNoDriver.DropTable(QStringLiteral("T")).toStdString(), "Can not drop SQL-DB:: No valid database!");

  {
    // Constructed but not opened, which is told apart from having no driver by a message of its
    // own.
    CSQLdriver_Sqlite clDriver(QStringLiteral("test_schema_closed"));
    CSQLcreate clCreate(&clDriver);
    EXPECT_EQ(clCreate.CreateTables().toStdString(), "Can not create SQL-DB:: Database is not open!");
    EXPECT_EQ(clCreate.CreateTable_MeasureHour(1).toStdString(), "Can not create SQL-DB:: Database is not open!");
  }
  // Outside the block, so that the driver object using this connection is already destroyed.
  QSqlDatabase::removeDatabase(QStringLiteral("test_schema_closed"));
}

TEST(SqlSchema, DropTable)
{
  QTemporaryDir clDir;
  const QString clstrFile = clDir.filePath(QStringLiteral("drop.mfdb"));
  {
    CSQLsession clSession;
    ASSERT_EQ(clSession.Create(clstrFile).toStdString(), "");
    QMutexLocker clLock(&clSession.Mutex());
    CSQLcreate clCreate(clSession.Driver());
    ASSERT_EQ(clCreate.CreateTable_MeasureHour(5).toStdString(), "");
    EXPECT_EQ(clCreate.DropTable(SqlTable_MeasureHour(5)).toStdString(), "");
    // No table of location 6 was ever made: dropping a table that does not exist counts as
    // success.
    EXPECT_EQ(clCreate.DropTable(SqlTable_MeasureHour(6)).toStdString(), "");
    // The name carries a second statement and is refused as a whole. The schema check at the end
    // shows that neither File_Table nor Location_Table was dropped.
    EXPECT_EQ(clCreate.DropTable(QStringLiteral("File_Table; DROP TABLE Location_Table")).toStdString(),
              "Can not drop SQL-DB: Error in statement!");
  }
  // Back to the fixed tables alone, so the index of the hour table of location 5 has gone together
  // with its table.
  EXPECT_EQ(SchemaOf(clstrFile), FixedSchemaLines());
}
} // namespace
} // namespace test_sql_schema_cpp
