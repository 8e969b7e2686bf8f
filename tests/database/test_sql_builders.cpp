// Statement texts of the SQL builders, compared in full.
#include "SQLdriver_Sqlite.h"
#include "SQLschema.h"

#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

// This file's own names: test programs compile several test files as one unit.
namespace test_sql_builders_cpp
{

namespace
{
// Shorthand to be combined with a type code by bitwise or, as in SqlType_Time | NN, which makes
// CreateTable write NOT NULL after the column type.
constexpr quint32 NN = SqlFlag_NotNull;

// What a case needs to build a statement: an SQLite driver, the column lists filled by the schema
// functions, and one small made-up list. The masks and texts further down depend on the column
// order in these lists, so inserting a column into the schema shifts the bits of those behind it
// and changes what the cases must expect.
struct Fixture
{
  // The connection name is fixed, so only one Fixture should be alive at a time. Each test makes
  // its own as a local variable and has it destroyed before the next test begins.
  Fixture() : pclDriver(new CSQLdriver_Sqlite(QStringLiteral("test_sql_builders")))
  {
    SqlColumns_Location(clLocation);
    SqlColumns_RecordCfg(clRecordCfg);
    SqlColumns_AssignRecord(clAssignRecord);
    SqlColumns_File(clFile);
    SqlColumns_Sdr(clSdr);
    SqlColumns_Measurement(clMeasurement);
    SqlColumns_MeasureHour(clHour);
    // A number, a BLOB and a text in bits 0, 1 and 2. Mask 0x5 thus means a and c, 0x2 only the
    // BLOB, and 0x100 lies beyond the list.
    clAbc = {{QStringLiteral("a"), SqlType_UInt32},
             {QStringLiteral("b"), SqlType_Blob},
             {QStringLiteral("c"), SqlType_Text}};
  }
  // The driver goes first and the connection second: Qt wants no database object or query still
  // using a connection when removeDatabase is called, and warns otherwise.
  ~Fixture()
  {
    delete pclDriver;
    QSqlDatabase::removeDatabase(QStringLiteral("test_sql_builders"));
  }
  // Owned by the Fixture and deleted in its destructor. Pass a Fixture by reference only, because
  // a copy would delete the same driver a second time.
  CSQLdriver *pclDriver;
  CSqlColumnList clLocation, clRecordCfg, clAssignRecord, clFile, clSdr, clMeasurement, clHour, clAbc;
};

// One row of the table below: a builder call and the exact statement it must give. Texts are
// compared character by character, so spaces and a closing semicolon count too.
struct BuilderCase
{
  // Shown when a case fails and also turned into the test's name, where characters other than
  // letters and digits become underscores.
  const char *pszName;
  // Runs inside the test body and not while the table is being set up, so a case can use the
  // driver and the column lists of the Fixture handed to it.
  std::function<StructSqlStatement(const Fixture &)> fBuild;
  const char *pszText; // "" when the statement cannot be built
  // The values expected for the question marks in the text, in the same order. Numbers are written
  // into the text itself, so a case with numbers alone leaves this empty.
  QVariantList clBind;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BuilderCase. Without it, a parameter would be printed as a dump of its bytes.
void PrintTo(const BuilderCase &stCase, std::ostream *pclOut)
{
  *pclOut << stCase.pszName;
}

// Wraps the builders that return a bare text, so that one test body can check both kinds. The
// empty bind list also states that such a statement has no values to bind.
StructSqlStatement Text(const QString &clstrText)
{
  return {clstrText, {}};
}

// Passed as a lower or upper bound to leave that side of the range open. With both sides open, the
// range adds nothing to the WHERE clause.
const qint64 NB = SqlNoBound;
const QString M3 = QStringLiteral("Measurement_3_Table");

// Cases grouped by builder. The empty text stands for a refusal: a builder given a bad name, type
// or value returns no statement at all, not a partly built one. A test's name ends in its index
// here, so a case inserted in the middle renames all the tests behind it.
const BuilderCase g_astCases[] = {
    // CreateTable
    {"CreateTable location",
     [](const Fixture &f) { return Text(f.pclDriver->CreateTable(SqlTable_Location(), f.clLocation, true)); },
     "CREATE TABLE Location_Table(LocationNr INTEGER NOT NULL PRIMARY KEY, LocationName TEXT NOT NULL, "
     "LocationDataStart INTEGER, LocationDataEnd INTEGER);",
     {}},
    {"CreateTable without rowid",
     [](const Fixture &f) { return Text(f.pclDriver->CreateTable(SqlTable_Location(), f.clLocation, false)); },
     "CREATE TABLE Location_Table(LocationNr INTEGER NOT NULL PRIMARY KEY, LocationName TEXT NOT NULL, "
     "LocationDataStart INTEGER, LocationDataEnd INTEGER) WITHOUT ROWID;",
     {}},
    {"CreateTable empty list", [](const Fixture &f) { return Text(f.pclDriver->CreateTable("T", {}, true)); }, "", {}},
    {"CreateTable type code 8",
     [](const Fixture &f) {
       // Column a is valid, yet the whole statement is refused: one bad type code is enough, and
       // the column is not quietly dropped the way an unnamed one is in a later case.
       return Text(f.pclDriver->CreateTable("T", {{"a", SqlType_UInt32}, {"b", 8}}, true));
     },
     "",
     {}},
    {"CreateTable type code 0",
     [](const Fixture &f) {
       return Text(f.pclDriver->CreateTable("T", {{"a", 0}}, true));
     },
     "",
     {}},
    {"CreateTable unique, key before unique, unnamed column left out",
     [](const Fixture &f)
     {
       // Column b carries both key flags and only PRIMARY KEY is written, since a primary key is
       // unique anyway. The unnamed column disappears without leaving a stray comma, and Int64 and
       // Time both come out as INTEGER.
       return Text(f.pclDriver->CreateTable("T",
                                            {{"a", SqlType_Int64 | SqlFlag_Unique},
                                             {"", SqlType_Text},
                                             {"b", SqlType_Blob | NN | SqlFlag_PrimaryKey | SqlFlag_Unique},
                                             {"c", SqlType_Time | NN}},
                                            true));
     },
     "CREATE TABLE T(a INTEGER UNIQUE, b BLOB NOT NULL PRIMARY KEY, c INTEGER NOT NULL);",
     {}},
    {"CreateTable refuses a table name that is not a plain name",
     [](const Fixture &f)
     { return Text(f.pclDriver->CreateTable("T(x INTEGER); DROP TABLE Location_Table; --", f.clLocation, true)); },
     "",
     {}},
    {"CreateTable refuses a column name that is not a plain name",
     [](const Fixture &f) {
       // SQL cannot bind identifiers, so table and column names go into the text as they are. That
       // is why a name with as little as a space in it is refused.
       return Text(f.pclDriver->CreateTable("T", {{"a b", SqlType_UInt32}}, true));
     },
     "",
     {}},
    // DropTable
    {"DropTable",
     [](const Fixture &f) { return Text(f.pclDriver->DropTable(SqlTable_MeasureHour(17))); },
     "DROP TABLE IF EXISTS Measurement_17_Hour_Table;",
     {}},
    {"DropTable refuses a hostile name",
     [](const Fixture &f) { return Text(f.pclDriver->DropTable("T; DROP TABLE File_Table")); },
     "",
     {}},
    // AddRow
    {"AddRow hour table",
     [](const Fixture &f) {
       // Values follow the order of the column list, because the INSERT names no columns. Both are
       // numbers, so they appear in the text and nothing is bound.
       return f.pclDriver->AddRow(SqlTable_MeasureHour(3), f.clHour, {qint64(1718877600000), 12u});
     },
     "INSERT INTO Measurement_3_Hour_Table VALUES (1718877600000, 12)",
     {}},
    {"AddRow empty list",
     [](const Fixture &f) { return f.pclDriver->AddRow("T", {}, {}); },
     "INSERT INTO T VALUES ()",
     {}},
    {"AddRow refuses a BLOB column",
     [](const Fixture &f)
     {
       return f.pclDriver->AddRow(SqlTable_RecordCfg(), f.clRecordCfg,
                                  {1u, 2u, QStringLiteral("x"), QByteArray(16, 'x')});
     },
     "",
     {}},
    {"AddRow binds a text with a quote",
     [](const Fixture &f)
     {
       // The quote reaches the bind list unchanged, neither doubled nor escaped, and only a
       // question mark stands in the text. The three numbers around it stay inline, so there is
       // just one bound value.
       return f.pclDriver->AddRow(SqlTable_Location(), f.clLocation,
                                  {3u, QStringLiteral("it's"), qint64(100), qint64(200)});
     },
     "INSERT INTO Location_Table VALUES (3, ?, 100, 200)",
     {QStringLiteral("it's")}},
    {"AddRow binds a missing text as the empty text",
     [](const Fixture &f) {
       // An invalid QVariant in a text column becomes an empty string that is not null.
       // LocationName is NOT NULL, so binding NULL here would make the insert fail.
       return f.pclDriver->AddRow(SqlTable_Location(), f.clLocation, {3u, QVariant(), qint64(0), qint64(0)});
     },
     "INSERT INTO Location_Table VALUES (3, ?, 0, 0)",
     {QStringLiteral("")}},
    {"AddRow binds a UTF-8 byte text decoded",
     [](const Fixture &f)
     {
       // The bytes C3 BC are one character in UTF-8, so the 7 bytes given become a text of 6
       // characters. The bound value has to be that text and not the raw bytes, which SQLite would
       // store as a BLOB.
       return f.pclDriver->AddRow(SqlTable_Location(), f.clLocation,
                                  {3u, QByteArray("Z\xc3\xbcrich"), qint64(0), qint64(0)});
     },
     "INSERT INTO Location_Table VALUES (3, ?, 0, 0)",
     {QString::fromUtf8("Z\xc3\xbcrich")}},
    {"AddRow writes signed and unsigned 32-bit limits",
     [](const Fixture &f)
     {
       // The outermost values that still fit: 4294967295 is 2^32 - 1 and -2147483648 is -2^31. The
       // cases further down go one step past such limits and are refused.
       return f.pclDriver->AddRow("T", {{"a", SqlType_Int32}, {"b", SqlType_UInt32}, {"c", SqlType_Int32}},
                                  {-5, 4294967295u, std::numeric_limits<qint32>::min()});
     },
     "INSERT INTO T VALUES (-5, 4294967295, -2147483648)",
     {}},
    {"AddRow writes unsigned 64-bit values with the top bit as signed",
     [](const Fixture &f)
     {
       // SQLite integers are signed 64-bit, so a value with the top bit set is written as the
       // negative number with the same bits: all ones become -1, and 2^63 becomes
       // -9223372036854775808. 2^63 - 1 is unchanged. The last value is already signed and
       // negative, and is accepted in an unsigned 64-bit column as it is.
       return f.pclDriver->AddRow(
           "T", {{"a", SqlType_UInt64}, {"b", SqlType_UInt64}, {"c", SqlType_UInt64}, {"d", SqlType_UInt64}},
           {Q_UINT64_C(0xFFFFFFFFFFFFFFFF), Q_UINT64_C(0x8000000000000000), Q_UINT64_C(0x7FFFFFFFFFFFFFFF),
            QVariant::fromValue(SqlNoBound)});
     },
     "INSERT INTO T VALUES (-1, -9223372036854775808, 9223372036854775807, -9223372036854775808)",
     {}},
    {"AddRow refuses a 32-bit unsigned value out of range",
     [](const Fixture &f) {
       // 2^32 is one more than the column can hold. It is passed as qint64 so that the builder
       // sees the whole value; cut to 32 bits it would arrive as 0 and look valid.
       return f.pclDriver->AddRow("T", {{"a", SqlType_UInt32}}, {qint64(4294967296)});
     },
     "",
     {}},
    {"AddRow refuses a negative 32-bit unsigned value",
     [](const Fixture &f) {
       // A conversion to unsigned would turn -1 into 4294967295, a valid number that nobody passed
       // in, so the sign has to be checked before converting.
       return f.pclDriver->AddRow("T", {{"a", SqlType_UInt32}}, {-1});
     },
     "",
     {}},
    {"AddRow refuses a signed 32-bit value out of range",
     [](const Fixture &f) {
       // 2^31, one above the largest signed 32-bit value. The same number would fit an unsigned
       // 32-bit column, so the limit depends on the column's type.
       return f.pclDriver->AddRow("T", {{"a", SqlType_Int32}}, {qint64(2147483648)});
     },
     "",
     {}},
    {"AddRow refuses a signed 64-bit value out of range",
     [](const Fixture &f) {
       // A time column is signed, so 2^63 is out of range here, although an unsigned 64-bit column
       // takes the same value and writes it as a negative number.
       return f.pclDriver->AddRow("T", {{"a", SqlType_Time}}, {Q_UINT64_C(0x8000000000000000)});
     },
     "",
     {}},
    {"AddRow refuses a text where a number belongs",
     [](const Fixture &f) {
       // Numbers are written into the statement unbound, so a text let through here would become
       // part of the SQL. The builder goes by the type of the value, and a leading digit does not
       // help.
       return f.pclDriver->AddRow("T", {{"a", SqlType_UInt32}}, {QStringLiteral("1); DROP TABLE T; --")});
     },
     "",
     {}},
    {"AddRow refuses a number where a text belongs",
     [](const Fixture &f) {
       // The check is strict in this direction too: 5 is not converted to the text "5".
       return f.pclDriver->AddRow("T", {{"a", SqlType_Text}}, {5});
     },
     "",
     {}},
    {"AddRow refuses too few values",
     [](const Fixture &f) { return f.pclDriver->AddRow(SqlTable_MeasureHour(3), f.clHour, {qint64(1)}); },
     "",
     {}},
    {"AddRow refuses too many values",
     [](const Fixture &f) {
       // The hour table has two columns, MeasureHour and MeasureRecord, so the third value has no
       // place. The row is refused rather than cut short.
       return f.pclDriver->AddRow(SqlTable_MeasureHour(3), f.clHour, {1, 2u, 3});
     },
     "",
     {}},
    {"AddRow refuses an invalid type code",
     [](const Fixture &f) {
       // The value 1 would suit a number column; it is the unknown type code alone that causes the
       // refusal.
       return f.pclDriver->AddRow("T", {{"a", 9}}, {1});
     },
     "",
     {}},
    // ChangeValue, GetValue, GetMax, GetTime_MinMax
    {"ChangeValue",
     [](const Fixture &f)
     { return Text(f.pclDriver->ChangeValue(SqlTable_File(), "FileEndTime", 1718877600000, "FileNr", 7)); },
     "UPDATE File_Table SET FileEndTime = 1718877600000 WHERE FileNr = 7;",
     {}},
    {"ChangeValue refuses a hostile key column",
     [](const Fixture &f) { return Text(f.pclDriver->ChangeValue("T", "a", 1, "b = b OR 1", 7)); },
     "",
     {}},
    {"GetValue",
     [](const Fixture &f)
     { return Text(f.pclDriver->GetValue(SqlTable_MeasureHour(3), "MeasureHour", "MeasureRecord", 12)); },
     "SELECT MeasureHour FROM Measurement_3_Hour_Table WHERE MeasureRecord = 12;",
     {}},
    {"GetMax without key column",
     [](const Fixture &f) { return Text(f.pclDriver->GetMax(SqlTable_File(), "FileNr", "", 5)); },
     "SELECT MAX(FileNr) FROM File_Table;",
     {}},
    {"GetMax with key column",
     [](const Fixture &f) { return Text(f.pclDriver->GetMax(M3, "MeasureCounter", "AssignRecordNr", -3)); },
     "SELECT MAX(MeasureCounter) FROM Measurement_3_Table WHERE AssignRecordNr = -3;",
     {}},
    {"GetTime_MinMax without key column",
     [](const Fixture &f) { return Text(f.pclDriver->GetTime_MinMax(M3, "MeasureTime", "", 0)); },
     "SELECT MIN(MeasureTime) AS mintime, MAX(MeasureTime) AS maxtime FROM Measurement_3_Table;",
     {}},
    {"GetTime_MinMax with key column",
     [](const Fixture &f) { return Text(f.pclDriver->GetTime_MinMax(M3, "MeasureTime", "FileNr", 4)); },
     "SELECT MIN(MeasureTime) AS mintime, MAX(MeasureTime) AS maxtime FROM Measurement_3_Table WHERE FileNr = 4;",
     {}},
    // Existence tests
    {"IsUnique",
     [](const Fixture &f) { return Text(f.pclDriver->IsUnique(SqlTable_Location(), "LocationNr", 4294967295u)); },
     "SELECT EXISTS (SELECT LocationNr FROM Location_Table WHERE LocationNr = 4294967295 ) AS UniquePresent;",
     {}},
    {"IsUnique of an unsigned 64-bit value with the top bit",
     [](const Fixture &f)
     { return Text(f.pclDriver->IsUnique(SqlTable_File(), "FileMagic", Q_UINT64_C(0xFFFFFFFFFFFFFFFE))); },
     "SELECT EXISTS (SELECT FileMagic FROM File_Table WHERE FileMagic = -2 ) AS UniquePresent;",
     {}},
    {"IsUniqueInRange",
     [](const Fixture &f) { return Text(f.pclDriver->IsUniqueInRange(M3, "MeasureTime", -10, 20)); },
     "SELECT EXISTS (SELECT MeasureTime FROM Measurement_3_Table WHERE MeasureTime >= -10 AND MeasureTime <= 20 ) "
     "AS UniquePresent;",
     {}},
    {"UniqueAndInRange",
     [](const Fixture &f)
     {
       // The key column and its value come first, then the range column with its bounds, and the
       // column selected is the range column. Both bounds are inclusive: 1709424000000 to
       // 1709510399999 spans 86400000 ms, one whole day in UTC.
       return Text(f.pclDriver->UniqueAndInRange(SqlTable_MeasureHour(3), "MeasureRecord", 12, "MeasureHour",
                                                 1709424000000, 1709510399999));
     },
     "SELECT EXISTS (SELECT MeasureHour FROM Measurement_3_Hour_Table WHERE MeasureRecord = 12 AND MeasureHour >= "
     "1709424000000 AND MeasureHour <= 1709510399999 ) AS UniquePresent;",
     {}},
    // Histograms
    {"HistgramTime with count",
     [](const Fixture &f) { return Text(f.pclDriver->HistgramTime(M3, "MeasureTime", 0, 999, 60000, true)); },
     "SELECT cast( round(MeasureTime/60000)*60000 as int) AS MeasureTime, count(*) AS Number FROM "
     "Measurement_3_Table WHERE MeasureTime >= 0 AND MeasureTime <= 999 GROUP by 1 ORDER BY 1",
     {}},
    {"HistgramTime bucket 1 without count",
     [](const Fixture &f) { return Text(f.pclDriver->HistgramTime(M3, "MeasureTime", 0, 999, 1, false)); },
     "SELECT MeasureTime AS MeasureTime FROM Measurement_3_Table WHERE MeasureTime >= 0 AND MeasureTime <= 999 "
     "GROUP by 1 ORDER BY 1",
     {}},
    {"HistgramTime bucket 1000 without count",
     [](const Fixture &f) { return Text(f.pclDriver->HistgramTime(M3, "MeasureTime", 0, 999, 1000, false)); },
     "SELECT cast( round(MeasureTime/1000)*1000 as int) AS MeasureTime FROM Measurement_3_Table WHERE MeasureTime "
     ">= 0 AND MeasureTime <= 999 GROUP by 1 ORDER BY 1",
     {}},
    {"IsUniqueHistgramTime with count",
     [](const Fixture &f)
     { return Text(f.pclDriver->IsUniqueHistgramTime(M3, "AssignRecordNr", 12, "MeasureTime", 5, 6, 1000, true)); },
     "SELECT cast( round(MeasureTime/1000)*1000 as int) AS MeasureTime, count(*) AS Number FROM "
     "Measurement_3_Table WHERE AssignRecordNr = 12 AND MeasureTime >= 5 AND MeasureTime <= 6 GROUP by 1 ORDER BY 1",
     {}},
    {"IsUniqueHistgramTime bucket 1 without count",
     [](const Fixture &f)
     { return Text(f.pclDriver->IsUniqueHistgramTime(M3, "AssignRecordNr", 12, "MeasureTime", 5, 6, 1, false)); },
     "SELECT MeasureTime AS MeasureTime FROM Measurement_3_Table WHERE AssignRecordNr = 12 AND MeasureTime >= 5 AND "
     "MeasureTime <= 6 GROUP by 1 ORDER BY 1",
     {}},
    {"IsUniqueHistgramTime hours without count",
     [](const Fixture &f)
     {
       // One row for each hour of the day that has data. The division is between integers in
       // SQLite and drops the remainder: 5400000 / 3600000 gives 1, which is multiplied back to
       // 3600000, the start of the hour. The result column is called MeasureTime even though the
       // source is MeasureHour.
       return Text(f.pclDriver->IsUniqueHistgramTime(SqlTable_MeasureHour(3), "MeasureRecord", 12, "MeasureHour", 0,
                                                     86399999, 3600000, false));
     },
     "SELECT cast( round(MeasureHour/3600000)*3600000 as int) AS MeasureTime FROM Measurement_3_Hour_Table WHERE "
     "MeasureRecord = 12 AND MeasureHour >= 0 AND MeasureHour <= 86399999 GROUP by 1 ORDER BY 1",
     {}},
    // GetMax_Where / GetMin_Where
    {"GetMax_Where without conditions or bounds",
     [](const Fixture &f)
     { return f.pclDriver->GetMax_Where(M3, "MeasureCounter", "MeasureTime", NB, NB, nullptr, 0, {}); },
     "SELECT MAX(MeasureCounter) FROM Measurement_3_Table",
     {}},
    {"GetMax_Where lower bound only",
     [](const Fixture &f)
     { return f.pclDriver->GetMax_Where(M3, "MeasureCounter", "MeasureTime", 1000, NB, nullptr, 0, {}); },
     "SELECT MAX(MeasureCounter) FROM Measurement_3_Table WHERE MeasureTime >= 1000",
     {}},
    {"GetMax_Where upper bound only",
     [](const Fixture &f)
     { return f.pclDriver->GetMax_Where(M3, "MeasureTime", "MeasureTime", NB, 1999, nullptr, 0, {}); },
     "SELECT MAX(MeasureTime) FROM Measurement_3_Table WHERE MeasureTime <= 1999",
     {}},
    {"GetMax_Where equal bounds",
     [](const Fixture &f)
     { return f.pclDriver->GetMax_Where(M3, "MeasureTime", "MeasureTime", 1500, 1500, nullptr, 0, {}); },
     "SELECT MAX(MeasureTime) FROM Measurement_3_Table WHERE MeasureTime = 1500",
     {}},
    {"GetMax_Where bounds without range column",
     [](const Fixture &f) { return f.pclDriver->GetMax_Where(M3, "MeasureTime", "", 1, 2, nullptr, 0, {}); },
     "SELECT MAX(MeasureTime) FROM Measurement_3_Table",
     {}},
    {"GetMax_Where condition and lower bound",
     [](const Fixture &f)
     { return f.pclDriver->GetMax_Where(M3, "MeasureTime", "MeasureTime", 1000, NB, &f.clMeasurement, 0x4, {12u}); },
     "SELECT MAX(MeasureTime) FROM Measurement_3_Table WHERE AssignRecordNr=12 AND MeasureTime >= 1000",
     {}},
    {"GetMin_Where two conditions and both bounds",
     [](const Fixture &f) {
       // 0x24 sets bits 2 and 5, AssignRecordNr and SdrNr, and the values are assigned in rising
       // bit order: 12 to the first, 7 to the second. Conditions stand before the range here,
       // unlike in GetList_Range. The two spaces after the last AND are part of the expected text.
       return f.pclDriver->GetMin_Where(M3, "MeasureTime", "MeasureTime", 1000, 1999, &f.clMeasurement, 0x24,
                                        {12u, 7u});
     },
     "SELECT MIN(MeasureTime) FROM Measurement_3_Table WHERE AssignRecordNr=12 AND SdrNr=7 AND MeasureTime >= 1000 "
     "AND  MeasureTime <= 1999",
     {}},
    {"GetMin_Where refuses a condition on a BLOB",
     [](const Fixture &f)
     { return f.pclDriver->GetMin_Where(M3, "MeasureTime", "", NB, NB, &f.clMeasurement, 0x800, {QByteArray(9, 0)}); },
     "",
     {}},
    // GetList
    {"GetList of masked columns with condition and order",
     [](const Fixture &f)
     {
       // Two separate masks are at work: this one picks the columns to read, while the 0x1 in the
       // call picks the column of the condition, AssignRecordNr, which gets the value 5.
       const quint32 ulMask = f.pclDriver->ColumnMask(f.clAssignRecord, {"DataStart", "DataEnd"});
       return f.pclDriver->GetList(SqlTable_AssignRecord(), &f.clAssignRecord, ulMask, "DataStart", false,
                                   &f.clAssignRecord, 0x1, {5u});
     },
     "SELECT DataStart,DataEnd FROM AssignRecord_Table WHERE AssignRecordNr=5 ORDER BY DataStart",
     {}},
    {"GetList all columns descending without conditions",
     [](const Fixture &f) { return f.pclDriver->GetList(SqlTable_Sdr(), nullptr, 0, "SdrNr", true, nullptr, 0, {}); },
     "SELECT * FROM Sdr_Table ORDER BY SdrNr DESC",
     {}},
    {"GetList binds a text condition",
     [](const Fixture &f)
     {
       // 0x6 sets bits 1 and 2, SdrHw and SdrSer. Both texts are bound in that order, so the
       // quotes and the OR in the first remain data to compare with and cannot change the
       // condition.
       return f.pclDriver->GetList(SqlTable_Sdr(), &f.clSdr, 0x1, "", false, &f.clSdr, 0x6,
                                   {QStringLiteral("RTL' OR '1'='1"), QStringLiteral("00000001")});
     },
     "SELECT SdrNr FROM Sdr_Table WHERE SdrHw=? AND SdrSer=?",
     {QStringLiteral("RTL' OR '1'='1"), QStringLiteral("00000001")}},
    {"GetList refuses a condition on a BLOB",
     [](const Fixture &f)
     { return f.pclDriver->GetList(SqlTable_Sdr(), nullptr, 0, "", false, &f.clSdr, 0x10, {QByteArray(9, 0)}); },
     "",
     {}},
    {"GetList refuses a mask that selects nothing",
     [](const Fixture &f) { return f.pclDriver->GetList(SqlTable_Sdr(), &f.clSdr, 0, "", false, nullptr, 0, {}); },
     "",
     {}},
    {"GetList mask bits beyond the list select nothing",
     [](const Fixture &f)
     {
       // The hour list fills only bits 0 and 1, so all ones select just its two columns. In the
       // condition mask, bit 1 is MeasureRecord, while bit 31 matches no column and asks for no
       // value, so the single 9 is enough.
       return f.pclDriver->GetList(SqlTable_MeasureHour(1), &f.clHour, 0xFFFFFFFF, "", false, &f.clHour, 0x80000002,
                                   {9u});
     },
     "SELECT MeasureHour,MeasureRecord FROM Measurement_1_Hour_Table WHERE MeasureRecord=9",
     {}},
    {"GetList refuses a hostile order column",
     [](const Fixture &f)
     { return f.pclDriver->GetList(SqlTable_Sdr(), nullptr, 0, "SdrNr; DROP TABLE Sdr_Table", false, nullptr, 0, {}); },
     "",
     {}},
    {"GetList refuses a condition value missing",
     [](const Fixture &f) { return f.pclDriver->GetList(SqlTable_Sdr(), nullptr, 0, "", false, &f.clSdr, 0x1, {}); },
     "",
     {}},
    // GetList_Range
    {"GetList_Range example",
     [](const Fixture &f)
     {
       // The first 1000 is the row limit and the 0 after it the offset; the second 1000 is the
       // lower bound. Two different bounds give BETWEEN, which includes both ends, and the range
       // is written ahead of the condition.
       return f.pclDriver->GetList_Range(M3, &f.clMeasurement, 0x3, 1000, 0, "MeasureTime", false, "MeasureTime", 1000,
                                         1999, &f.clMeasurement, 0x4, {12u});
     },
     "SELECT MeasureTime,MeasureCounter FROM Measurement_3_Table WHERE MeasureTime BETWEEN 1000 AND 1999 AND "
     "AssignRecordNr=12 ORDER BY MeasureTime LIMIT 1000",
     {}},
    {"GetList_Range offset without limit",
     [](const Fixture &f)
     { return f.pclDriver->GetList_Range(M3, nullptr, 0, 0, 10, "", false, "MeasureTime", NB, 5, nullptr, 0, {}); },
     "SELECT * FROM Measurement_3_Table WHERE MeasureTime <= 5",
     {}},
    {"GetList_Range limit and offset, equal bounds, descending",
     [](const Fixture &f)
     {
       // The third page of 20 rows, after 40 are skipped. Equal bounds shrink to a single
       // comparison with =.
       return f.pclDriver->GetList_Range(M3, nullptr, 0, 20, 40, "MeasureTime", true, "MeasureTime", 7, 7, nullptr, 0,
                                         {});
     },
     "SELECT * FROM Measurement_3_Table WHERE MeasureTime = 7 ORDER BY MeasureTime DESC LIMIT 20 OFFSET 40",
     {}},
    {"GetList_Range bounds without range column",
     [](const Fixture &f)
     {
       // With no range column named, the bounds 1000 and 1999 have nothing to apply to and are
       // dropped. 0x14 sets bits 2 and 4, so 12 goes to AssignRecordNr and 3 to DeviceNr.
       return f.pclDriver->GetList_Range(M3, nullptr, 0, 0, 0, "", false, "", 1000, 1999, &f.clMeasurement, 0x14,
                                         {12u, 3u});
     },
     "SELECT * FROM Measurement_3_Table WHERE AssignRecordNr=12 AND DeviceNr=3",
     {}},
    {"GetList_Range without bounds",
     [](const Fixture &f)
     {
       // AddTime is named as range column, but both sides are open and there is no condition, so
       // no WHERE is written at all.
       return f.pclDriver->GetList_Range(SqlTable_AssignRecord(), nullptr, 0, 100, 0, "AddTime", false, "AddTime", NB,
                                         NB, nullptr, 0, {});
     },
     "SELECT * FROM AssignRecord_Table ORDER BY AddTime LIMIT 100",
     {}},
    {"GetList_Range text condition after a range",
     [](const Fixture &f)
     {
       // The open upper side leaves only the >= comparison. Its number stays in the text, so the
       // file name is the first and only bound value even though it comes second in the WHERE
       // clause.
       return f.pclDriver->GetList_Range(SqlTable_File(), nullptr, 0, 1, 0, "", false, "FileCreateTime", 5, NB,
                                         &f.clFile, 0x4, {QStringLiteral("x.mf")});
     },
     "SELECT * FROM File_Table WHERE FileCreateTime >= 5 AND FileName=? LIMIT 1",
     {QStringLiteral("x.mf")}},
    {"GetList_Range unsigned 64-bit condition",
     [](const Fixture &f)
     {
       // A condition converts unsigned 64-bit values just as AddRow does when storing them. If the
       // two differed, a row stored as -1 would not be found by its own FileMagic.
       return f.pclDriver->GetList_Range(SqlTable_File(), nullptr, 0, 0, 0, "", false, "", NB, NB, &f.clFile, 0x2,
                                         {Q_UINT64_C(0xFFFFFFFFFFFFFFFF)});
     },
     "SELECT * FROM File_Table WHERE FileMagic=-1",
     {}},
    // GetList_Limit
    {"GetList_Limit range, order and limit",
     [](const Fixture &f)
     { return Text(f.pclDriver->GetList_Limit(M3, nullptr, 0, "MeasureTime", true, "MeasureTime", 1000, NB, 10, 0)); },
     "SELECT * FROM Measurement_3_Table WHERE MeasureTime >= 1000 ORDER BY MeasureTime DESC LIMIT 10",
     {}},
    {"GetList_Limit one row by key range",
     [](const Fixture &f)
     {
       // In the call below, limit and offset come last, whereas GetList_Range takes them right
       // after the column mask. A limit of 0 means no LIMIT clause, and the equal bounds 12 and 12
       // pick one key.
       const quint32 ulMask = f.pclDriver->ColumnMask(f.clAssignRecord, {"DataStart", "DataEnd"});
       return Text(f.pclDriver->GetList_Limit(SqlTable_AssignRecord(), &f.clAssignRecord, ulMask, "", false,
                                              "AssignRecordNr", 12, 12, 0, 0));
     },
     "SELECT DataStart,DataEnd FROM AssignRecord_Table WHERE AssignRecordNr = 12",
     {}},
    // DeleteRows
    {"DeleteRows mask 0",
     [](const Fixture &f) { return f.pclDriver->DeleteRows("T", &f.clAbc, 0, {}); },
     "DELETE FROM T",
     {}},
    {"DeleteRows without list",
     [](const Fixture &f) { return f.pclDriver->DeleteRows("T", nullptr, 5, {}); },
     "DELETE FROM T",
     {}},
    {"DeleteRows two conditions",
     [](const Fixture &f) {
       // 0x5 skips the BLOB in bit 1, and the value list skips it too: its second entry belongs to
       // c, not to b.
       return f.pclDriver->DeleteRows("T", &f.clAbc, 0x5, {1u, QStringLiteral("o'k")});
     },
     "DELETE FROM T WHERE a=1 AND c=?",
     {QStringLiteral("o'k")}},
    {"DeleteRows refuses a BLOB condition",
     [](const Fixture &f) { return f.pclDriver->DeleteRows("T", &f.clAbc, 0x2, {QByteArray(9, 0)}); },
     "",
     {}},
    {"DeleteRows refuses a mask beyond the list instead of deleting all",
     [](const Fixture &f) { return f.pclDriver->DeleteRows("T", &f.clAbc, 0x100, {}); },
     "",
     {}},
    // ChangeValue_Where
    {"ChangeValue_Where two conditions",
     [](const Fixture &f) {
       // The new value -5 is written inline ahead of the conditions. The mask must pick at least
       // one column, since the next case shows that a mask of 0 is refused here, while DeleteRows
       // accepts it and empties the table.
       return f.pclDriver->ChangeValue_Where("T", "b", -5, &f.clAbc, 0x5, {12u, QStringLiteral("x")});
     },
     "UPDATE T SET b = -5 WHERE a=12 AND c=?",
     {QStringLiteral("x")}},
    {"ChangeValue_Where refuses to change every row",
     [](const Fixture &f) { return f.pclDriver->ChangeValue_Where("T", "b", 1, &f.clAbc, 0, {}); },
     "",
     {}},
    {"ChangeValue_Where refuses a column that is not a plain name",
     [](const Fixture &f) { return f.pclDriver->ChangeValue_Where("T", "b = 1; --", 1, &f.clAbc, 0x1, {1u}); },
     "",
     {}},
};

// Empty on purpose: a case needs no shared setup beyond its parameter, and the test body makes its
// own Fixture.
class SqlBuilderText : public ::testing::TestWithParam<BuilderCase>
{
};

// Builds one statement and checks its text, then its bound values. No statement is run, so the
// tables named in the cases need not exist.
TEST_P(SqlBuilderText, MatchesExpected)
{
  const Fixture f;
  const BuilderCase &stCase = GetParam();
  const StructSqlStatement stStatement = stCase.fBuild(f);
  // Compared as std::string so that a mismatch is printed as readable text.
  EXPECT_EQ(stStatement.clstrText.toStdString(), std::string(stCase.pszText));
  // After a refusal there is no text to bind values to, so the bind list is not looked at.
  if (!stStatement.IsEmpty())
  {
    // This has to stop the test and not just report, because the loop below uses one index for
    // both lists and would otherwise read past the end of the shorter one.
    ASSERT_EQ(stStatement.clBind.size(), stCase.clBind.size());
    for (int i = 0; i < stCase.clBind.size(); ++i)
    {
      // A null QString equals an empty one, so this comparison alone would not notice a missing
      // text bound as NULL. The separate check for null below it does.
      EXPECT_EQ(stStatement.clBind[i], stCase.clBind[i]) << "bound value " << i;
      // A text is never bound as NULL, even when it was missing.
      EXPECT_FALSE(stStatement.clBind[i].toString().isNull()) << "bound value " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Builders, SqlBuilderText, ::testing::ValuesIn(g_astCases),
                         [](const ::testing::TestParamInfo<BuilderCase> &stInfo)
                         {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and wants each to be unique. The index guarantees that even if
                           // two names become equal once their characters are replaced:
                           // "CreateTable type code 8", fourth in the table, becomes
                           // CreateTable_type_code_8_3.
                           std::string clName;
                           // The cast matters because std::isalnum is undefined for negative
                           // values, which a plain char can hold for bytes outside ASCII.
                           for (const char *p = stInfo.param.pszName; *p; ++p)
                             clName += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return clName + "_" + std::to_string(stInfo.index);
                         });

TEST(SqlColumnMask, SelectsNamedColumns)
{
  const Fixture f;
  // Bit n stands for column n of the list, counted from 0. DataStart and DataEnd are columns 9 and
  // 10, which gives 0x200 + 0x400 = 0x600.
  EXPECT_EQ(f.pclDriver->ColumnMask(f.clAssignRecord, {"DataStart", "DataEnd"}), 0x600u);
  // An unknown name adds no bit and raises no error. Callers need to watch for the resulting 0:
  // GetList refuses it as a selection, but DeleteRows takes it to mean no condition.
  EXPECT_EQ(f.pclDriver->ColumnMask(f.clAssignRecord, {"NoSuchColumn"}), 0u);
  EXPECT_EQ(f.pclDriver->ColumnMask(f.clAssignRecord, {}), 0u);
  // Names compare case-sensitively.
  EXPECT_EQ(f.pclDriver->ColumnMask(f.clAssignRecord, {"datastart"}), 0u);
  // A null name ends the list early.
  EXPECT_EQ(f.pclDriver->ColumnMask(f.clAssignRecord, {"DataStart", QString(), "DataEnd"}), 0x200u);
  // The first of two equal names wins.
  const CSqlColumnList clTwice{{"a", SqlType_UInt32}, {"a", SqlType_UInt32}};
  EXPECT_EQ(f.pclDriver->ColumnMask(clTwice, {"a"}), 0x1u);
}

TEST(SqlColumnMask, NoBlobLeavesOutBlobColumns)
{
  const Fixture f;
  // Bits 0 to 10 are set. Bit 11, 0x800, is left out as a BLOB; it is the column that the
  // GetMin_Where case above is refused for.
  EXPECT_EQ(f.pclDriver->ColumnMask_NoBlob(f.clMeasurement), 0x7FFu);
  // 0x17 is bits 0, 1, 2 and 4. The BLOB sits in the middle, at bit 3, so the mask has a gap and
  // the column behind it keeps its own bit.
  EXPECT_EQ(f.pclDriver->ColumnMask_NoBlob(f.clRecordCfg), 0x17u); // all but the settings BLOB
  EXPECT_EQ(f.pclDriver->ColumnMask_NoBlob(f.clAbc), 0x5u);
  EXPECT_EQ(f.pclDriver->ColumnMask_NoBlob({}), 0u);
}
} // namespace
} // namespace test_sql_builders_cpp
