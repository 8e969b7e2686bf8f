/*
 * Exercises how CLocalSettings is built, copied, loaded, saved, checked and compared, mostly
 * through small INI files in a temporary folder. Load has three outcomes here: it takes a file
 * silently, takes it with corrected values and a message, or refuses it and leaves the object as
 * it was. Most tests walk a table of cases, and each round starts from new settings objects and an
 * empty error text, so that no round sees the result of another. Where a test saves and reads
 * back, the writing QSettings is destroyed before another one opens the same path. The comparison
 * tests need no files and work on objects in memory.
 */
#include "CLocalSettings.h"
#include "QOndavisBasic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// Readable QStrings in failure messages.
#include "../OndavisRecord/QtPrint.h"

// This file's own names: test programs compile several test files as one unit.
namespace test_local_settings_cpp
{

namespace
{
// Every member, so that "unchanged" really means unchanged.
void ExpectSameSettings(const CLocalSettings &clA, const CLocalSettings &clB)
{
  EXPECT_EQ(clA.clstrSettingsFile, clB.clstrSettingsFile);
  EXPECT_EQ(clA.clstrLocationName, clB.clstrLocationName);
  EXPECT_EQ(clA.iSearchTimeOut, clB.iSearchTimeOut);
  EXPECT_EQ(clA.iSearchInterval, clB.iSearchInterval);
  // Being fatal, this check leaves the helper when the lists differ in length, so the loop never
  // indexes past the end of clB's list. It ends only this helper: the calling test goes on, and
  // the members below are then not compared.
  ASSERT_EQ(clA.clSdrList.size(), clB.clSdrList.size());
  for (qsizetype i = 0; i < clA.clSdrList.size(); ++i)
  {
    EXPECT_EQ(clA.clSdrList[i].clstrDriver, clB.clSdrList[i].clstrDriver) << i;
    EXPECT_EQ(clA.clSdrList[i].clstrConnect, clB.clSdrList[i].clstrConnect) << i;
    EXPECT_EQ(clA.clSdrList[i].iReserved, clB.clSdrList[i].iReserved) << i;
    EXPECT_EQ(clA.clSdrList[i].ulIndex, clB.clSdrList[i].ulIndex) << i;
  }
  EXPECT_EQ(clA.clstrRecordPath, clB.clstrRecordPath);
  EXPECT_EQ(clA.clstrBaseFileName, clB.clstrBaseFileName);
  EXPECT_EQ(clA.iTimeZone, clB.iTimeZone);
  EXPECT_EQ(clA.iMaxAge, clB.iMaxAge);
  EXPECT_EQ(clA.llMinDiskSpace, clB.llMinDiskSpace);
  EXPECT_EQ(clA.iRecordZStdCompress, clB.iRecordZStdCompress);
  EXPECT_EQ(clA.bRecordShortenedMeasurement, clB.bRecordShortenedMeasurement);
  EXPECT_EQ(clA.clstrServerAddress, clB.clstrServerAddress);
  EXPECT_EQ(clA.iServerZStdCompress, clB.iServerZStdCompress);
  EXPECT_EQ(clA.bServerShortenedMeasurement, clB.bServerShortenedMeasurement);
}

// Builds a list entry in one expression, for the brace lists in the tests. iReserved is not set
// here.
StructSdrEntry Entry(const QString &clstrDriver, const QString &clstrConnect, quint32 ulIndex = 0)
{
  StructSdrEntry stEntry;
  stEntry.clstrDriver = clstrDriver;
  stEntry.clstrConnect = clstrConnect;
  stEntry.ulIndex = ulIndex;
  return stEntry;
}

// A settings object that differs from the constructor's in every member.
void FillCustom(CLocalSettings &clSettings)
{
  // The texts hold characters with a meaning of their own in an INI file (quotes, equals sign,
  // comma, semicolon) and letters outside ASCII, so a round trip has to escape and restore them.
  // clstrSettingsFile is not set and keeps the constructor's path, which lets a newly loaded
  // object equal this one.
  clSettings.clstrLocationName = QStringLiteral("Berlin, Mitte \"Nord\" = ü @home");
  clSettings.iSearchTimeOut = 45;
  clSettings.iSearchInterval = 0;
  // Index 255 is the largest that survives loading, which keeps 8 bits. A larger one would make
  // the round trip differ from its source.
  clSettings.clSdrList = {Entry(QStringLiteral("thinkRF"), QStringLiteral("TCP:10.0.0.5:37001"), 3),
                          Entry(QStringLiteral("RtlSdr"), QStringLiteral("USB,serial=0001;x"), 255)};
  clSettings.clstrRecordPath = QStringLiteral("/data/rec, one/ünï");
  // An empty base file name is a valid setting, so it must come back empty and not turn into the
  // default "Ondavis".
  clSettings.clstrBaseFileName = QString();
  clSettings.iTimeZone = 1;
  clSettings.iMaxAge = 0;
  // Needs more than 32 bits, so a conversion through int anywhere on the way to the file or back
  // would show.
  clSettings.llMinDiskSpace = 5000000000000LL;
  clSettings.iRecordZStdCompress = 22;
  clSettings.bRecordShortenedMeasurement = true;
  clSettings.clstrServerAddress = QStringLiteral("tcpserver:0.0.0.0:1234,BIND:10.1.1.1");
  clSettings.iServerZStdCompress = 0;
  clSettings.bServerShortenedMeasurement = true;
}

// Googletest builds a new fixture for each test, so every test gets its own folder and counter,
// and file names can repeat between tests. QTemporaryDir deletes the folder with its files when
// the fixture goes away.
class LocalSettingsTest : public ::testing::Test
{
protected:
  // A new file each time: QSettings caches a file by path, size and time, and
  // two cases written within one clock tick could otherwise share a cache entry.
  QString WriteIni(const QByteArray &clContent)
  {
    // The counter is raised before use, so the first file of a test is location1.ini, the next
    // location2.ini.
    const QString clstrPath = m_clDir.filePath(QStringLiteral("location%1.ini").arg(++m_iFiles));
    QFile clFile(clstrPath);
    EXPECT_TRUE(clFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    clFile.write(clContent);
    // clFile is closed by its destructor on return, so the content is on disk before the caller
    // opens the path with QSettings.
    return clstrPath;
  }

  // Writes the text to a new file and loads it. The error text is handed straight to Load and not
  // cleared here, so a caller can see whether Load wrote to it. The QSettings lives only for this
  // call.
  bool LoadText(CLocalSettings &clSettings, const QByteArray &clContent, QString &clstrError)
  {
    QSettings clIni(WriteIni(clContent), QSettings::IniFormat);
    return clSettings.Load(&clIni, clstrError);
  }

  QTemporaryDir m_clDir;
  int m_iFiles = 0;
};

// RecordPath is the one key a file must have for Load to take it. The text ends inside [Record],
// so a test can append another key of that group, such as "MaxAge=-1", without repeating the
// header.
const QByteArray g_clMinimal = "[Record]\nRecordPath=/data/rec\n";
} // namespace

// Pins what an object holds before any file is read. The record path starts empty although Load
// refuses an empty one, so tests that save and reload must set it first. The disk space limit is
// 128 * 1024 * 1024 = 134217728 bytes.
TEST_F(LocalSettingsTest, ConstructorDefaults)
{
  const CLocalSettings clSettings;
  EXPECT_EQ(clSettings.clstrSettingsFile, QOndavisBasic::GetSettingsFile(QStringLiteral("ondavislocation.ini")));
  EXPECT_TRUE(clSettings.clstrSettingsFile.endsWith(QStringLiteral("/OndavisRecord/ondavislocation.ini")));
  EXPECT_EQ(clSettings.clstrLocationName, QStringLiteral("Edit location"));
  EXPECT_EQ(clSettings.iSearchTimeOut, 20);
  EXPECT_EQ(clSettings.iSearchInterval, 10);
  EXPECT_TRUE(clSettings.clSdrList.isEmpty());
  EXPECT_TRUE(clSettings.clstrRecordPath.isEmpty());
  EXPECT_EQ(clSettings.clstrBaseFileName, QStringLiteral("Ondavis"));
  EXPECT_EQ(clSettings.iTimeZone, 0);
  EXPECT_EQ(clSettings.iMaxAge, 14);
  EXPECT_EQ(clSettings.llMinDiskSpace, 134217728);
  EXPECT_EQ(clSettings.iRecordZStdCompress, 3);
  EXPECT_FALSE(clSettings.bRecordShortenedMeasurement);
  EXPECT_EQ(clSettings.clstrServerAddress, QStringLiteral("TCPSERVER::50394"));
  EXPECT_EQ(clSettings.iServerZStdCompress, 3);
  EXPECT_FALSE(clSettings.bServerShortenedMeasurement);
}

TEST_F(LocalSettingsTest, AssignmentCopiesEveryMember)
{
  CLocalSettings clSource;
  FillCustom(clSource);
  // FillCustom leaves the file path alone, so it is changed here. Otherwise both objects would
  // hold the constructor's path and a forgotten copy of this member would not show.
  clSource.clstrSettingsFile = QStringLiteral("/elsewhere/ondavislocation.ini");
  CLocalSettings clCopy;
  clCopy = clSource;
  ExpectSameSettings(clCopy, clSource);
}

TEST_F(LocalSettingsTest, FileWithOnlyRecordPathTakesTheLoadDefaults)
{
  CLocalSettings clSettings;
  // The marker text shows that a clean load does not write to the error string at all, not even to
  // clear it. A caller that reads the string as "something was corrected" must therefore pass it
  // in empty.
  QString clstrError = QStringLiteral("untouched");
  ASSERT_TRUE(LoadText(clSettings, g_clMinimal, clstrError));
  EXPECT_EQ(clstrError, QStringLiteral("untouched"));
  EXPECT_EQ(clSettings.clstrLocationName, QStringLiteral("Edit location"));
  // The loader's defaults, not the constructor's (20, 10, 128 MiB).
  EXPECT_EQ(clSettings.iSearchTimeOut, 30);
  EXPECT_EQ(clSettings.iSearchInterval, 30);
  EXPECT_EQ(clSettings.llMinDiskSpace, 0);
  EXPECT_TRUE(clSettings.clSdrList.isEmpty());
  EXPECT_EQ(clSettings.clstrRecordPath, QStringLiteral("/data/rec"));
  EXPECT_EQ(clSettings.clstrBaseFileName, QStringLiteral("Ondavis"));
  EXPECT_EQ(clSettings.iTimeZone, 0);
  EXPECT_EQ(clSettings.iMaxAge, 14);
  EXPECT_EQ(clSettings.iRecordZStdCompress, 3);
  EXPECT_FALSE(clSettings.bRecordShortenedMeasurement);
  EXPECT_EQ(clSettings.clstrServerAddress, QStringLiteral("TCPSERVER::50394"));
  EXPECT_EQ(clSettings.iServerZStdCompress, 3);
  EXPECT_FALSE(clSettings.bServerShortenedMeasurement);
}

// Covers the wrong values Load can live with: it returns true, puts a usable value in place and
// names the key in the error text. Values that are valid as they stand are mixed in and must give
// no message.
TEST_F(LocalSettingsTest, CorrectedValuesLoadWithTheirMessage)
{
  struct Case
  {
    QByteArray clContent; // added to a file that is valid otherwise
    QString clstrError;   // empty: no message
    std::function<void(const CLocalSettings &)> fnCheck;
  };
  // Each case fills %1 with its key name. Load's text must match character for character.
  const QString clstrNotDefined = QStringLiteral("Error: '%1' not defined or wrong!");
  // The name limit counts UTF-8 bytes, not characters. 64 letters of two bytes make 128, so 63
  // remain (126 bytes). One 'x' and four-byte characters leave room for 31 of them: 1 + 31 * 4 =
  // 125, while one more would make 129. A wrong SearchInterval becomes 5, though a missing one
  // becomes 30. 4294967297 is 2^32 + 1 and would turn into a valid 1 if cut to 32 bits.
  const std::vector<Case> clCases = {
      {"[Basic]\nLocationName=Nord\n", {}, [](auto &c) { EXPECT_EQ(c.clstrLocationName, QStringLiteral("Nord")); }},
      {"[Basic]\nLocationName=\n", clstrNotDefined.arg("LocationName"),
       [](auto &c) { EXPECT_EQ(c.clstrLocationName, QStringLiteral("Edit location")); }},
      // A record header holds 127 bytes of the name: a longer one is cut to
      // whole characters that fit, so that name and location number agree.
      {"[Basic]\nLocationName=" + QByteArray(127, 'x') + "\n", {},
       [](auto &c) { EXPECT_EQ(c.clstrLocationName, QString(127, QLatin1Char('x'))); }},
      {"[Basic]\nLocationName=" + QByteArray(100000, 'x') + "\n",
       QStringLiteral("Error: 'LocationName' is longer than 127 bytes!"),
       [](auto &c) { EXPECT_EQ(c.clstrLocationName, QString(127, QLatin1Char('x'))); }},
      {"[Basic]\nLocationName=" + QString(64, QChar(0x00FC)).toUtf8() + "\n",
       QStringLiteral("Error: 'LocationName' is longer than 127 bytes!"),
       [](auto &c) { EXPECT_EQ(c.clstrLocationName, QString(63, QChar(0x00FC))); }},
      // Four-byte characters are never cut in half.
      {"[Basic]\nLocationName=x" + QString::fromUcs4(U"\U0001F4E1").repeated(64).toUtf8() + "\n",
       QStringLiteral("Error: 'LocationName' is longer than 127 bytes!"),
       [](auto &c) { EXPECT_EQ(c.clstrLocationName, QLatin1Char('x') + QString::fromUcs4(U"\U0001F4E1").repeated(31)); }},
      {"[Sdr]\nSearchTimeOut=1\n", {}, [](auto &c) { EXPECT_EQ(c.iSearchTimeOut, 1); }},
      {"[Sdr]\nSearchTimeOut=0\n", clstrNotDefined.arg("SearchTimeOut"),
       [](auto &c) { EXPECT_EQ(c.iSearchTimeOut, 30); }},
      {"[Sdr]\nSearchTimeOut=-7\n", clstrNotDefined.arg("SearchTimeOut"),
       [](auto &c) { EXPECT_EQ(c.iSearchTimeOut, 30); }},
      {"[Sdr]\nSearchTimeOut=abc\n", clstrNotDefined.arg("SearchTimeOut"),
       [](auto &c) { EXPECT_EQ(c.iSearchTimeOut, 30); }},
      // Out of the int range: must not wrap into a valid-looking value.
      {"[Sdr]\nSearchTimeOut=4294967297\n", clstrNotDefined.arg("SearchTimeOut"),
       [](auto &c) { EXPECT_EQ(c.iSearchTimeOut, 30); }},
      {"[Sdr]\nSearchInterval=0\n", {}, [](auto &c) { EXPECT_EQ(c.iSearchInterval, 0); }},
      {"[Sdr]\nSearchInterval=5\n", {}, [](auto &c) { EXPECT_EQ(c.iSearchInterval, 5); }},
      {"[Sdr]\nSearchInterval=3\n", clstrNotDefined.arg("SearchInterval"),
       [](auto &c) { EXPECT_EQ(c.iSearchInterval, 5); }},
      {"[Sdr]\nSearchInterval=-1\n", clstrNotDefined.arg("SearchInterval"),
       [](auto &c) { EXPECT_EQ(c.iSearchInterval, 5); }},
      {"[Sdr]\nSearchInterval=often\n", clstrNotDefined.arg("SearchInterval"),
       [](auto &c) { EXPECT_EQ(c.iSearchInterval, 5); }},
      {"[Sdr]\nSdrCount=65\nSdrDriver_1=a\nSdrConnect_1=b\n", clstrNotDefined.arg("SdrCount"),
       [](auto &c) { EXPECT_TRUE(c.clSdrList.isEmpty()); }},
      {"[Sdr]\nSdrCount=-1\n", clstrNotDefined.arg("SdrCount"), [](auto &c) { EXPECT_TRUE(c.clSdrList.isEmpty()); }},
      {"[Sdr]\nSdrCount=4294967297\nSdrDriver_1=a\nSdrConnect_1=b\n", clstrNotDefined.arg("SdrCount"),
       [](auto &c) { EXPECT_TRUE(c.clSdrList.isEmpty()); }},
      {"[Sdr]\nSdrCount=two\n", clstrNotDefined.arg("SdrCount"), [](auto &c) { EXPECT_TRUE(c.clSdrList.isEmpty()); }},
      {"[Sdr]\nSdrCount=2\nSdrDriver_1=a\nSdrDriver_2=b\nSdrConnect_2=TCP:x:1\n", clstrNotDefined.arg("SdrConnect_1"),
       [](auto &c)
       {
         // Entry 1 has no connection text and is dropped, while entry 2 is kept and moves to the
         // front. A position in the list therefore need not match the number in the file. The
         // fatal check protects the access to [0] and leaves only this lambda.
         ASSERT_EQ(c.clSdrList.size(), 1);
         EXPECT_EQ(c.clSdrList[0].clstrDriver, QStringLiteral("b"));
       }},
      // A later failing entry replaces the text of an earlier one.
      {"[Sdr]\nSdrCount=3\nSdrDriver_1=a\nSdrDriver_2=b\nSdrConnect_2=c\nSdrConnect_3=d\n",
       clstrNotDefined.arg("SdrDriver_3"), [](auto &c) { EXPECT_EQ(c.clSdrList.size(), 1); }},
      {"[Sdr]\nSdrCount=1\nSdrDriver_1=a\nSdrIndex_1=300\nSdrConnect_1=c\n",
       {},
       [](auto &c)
       {
         ASSERT_EQ(c.clSdrList.size(), 1);
         // Loading keeps the low 8 bits of the index: 300 = 256 + 44, so 44 remains. The bit that
         // is cut off must not turn up in iReserved either.
         EXPECT_EQ(c.clSdrList[0].ulIndex, 44u);
         EXPECT_EQ(c.clSdrList[0].iReserved, 0);
       }},
      {"[Sdr]\nSdrCount=1\nSdrDriver_1=a\nSdrIndex_1=4294967295\nSdrConnect_1=c\n",
       {},
       [](auto &c)
       {
         ASSERT_EQ(c.clSdrList.size(), 1);
         // 4294967295 is the largest index accepted, and its low 8 bits are all set, which gives
         // 255. One more no longer fits 32 bits, and the entry is dropped with a message, as a
         // case below shows.
         EXPECT_EQ(c.clSdrList[0].ulIndex, 255u);
       }},
      {"[Sdr]\nSdrCount=1\nSdrDriver_1=a\nSdrIndex_1=-1\nSdrConnect_1=c\n", clstrNotDefined.arg("SdrIndex_1"),
       [](auto &c) { EXPECT_TRUE(c.clSdrList.isEmpty()); }},
      {"[Sdr]\nSdrCount=1\nSdrDriver_1=a\nSdrIndex_1=abc\nSdrConnect_1=c\n", clstrNotDefined.arg("SdrIndex_1"),
       [](auto &c) { EXPECT_TRUE(c.clSdrList.isEmpty()); }},
      {"[Sdr]\nSdrCount=1\nSdrDriver_1=a\nSdrIndex_1=4294967296\nSdrConnect_1=c\n", clstrNotDefined.arg("SdrIndex_1"),
       [](auto &c) { EXPECT_TRUE(c.clSdrList.isEmpty()); }},
      // Only the numbers that the count covers are read.
      {"[Sdr]\nSdrCount=1\nSdrDriver_1=a\nSdrConnect_1=c\nSdrDriver_2=x\nSdrConnect_2=y\n",
       {},
       [](auto &c) { EXPECT_EQ(c.clSdrList.size(), 1); }},
      {"[Record]\nBaseFileName=\n", {}, [](auto &c) { EXPECT_TRUE(c.clstrBaseFileName.isEmpty()); }},
      {"[Record]\nTimeZone=1\nMaxAge=0\nMinDiskSpace=9000000000\nZStdCompress=19\nShortenedMeasurement=true\n",
       {},
       [](auto &c)
       {
         EXPECT_EQ(c.iTimeZone, 1);
         EXPECT_EQ(c.iMaxAge, 0);
         // 9000000000 is above 2^32, so this also proves that the value is read with 64 bits.
         EXPECT_EQ(c.llMinDiskSpace, 9000000000LL);
         EXPECT_EQ(c.iRecordZStdCompress, 19);
         EXPECT_TRUE(c.bRecordShortenedMeasurement);
         // ZStdCompress and ShortenedMeasurement exist under the same names in [Record] and
         // [Server]. The values set in [Record] must not reach the server's members, which keep
         // their defaults.
         EXPECT_EQ(c.iServerZStdCompress, 3);
         EXPECT_FALSE(c.bServerShortenedMeasurement);
       }},
      {"[Record]\nTimeZone=local\n", clstrNotDefined.arg("TimeZone"), [](auto &c) { EXPECT_EQ(c.iTimeZone, 0); }},
      {"[Record]\nZStdCompress=max\n", clstrNotDefined.arg("ZStdCompress"),
       [](auto &c) { EXPECT_EQ(c.iRecordZStdCompress, 3); }},
      {"[Server]\nServerAddress=tcpserver::1234\nZStdCompress=7\nShortenedMeasurement=true\n",
       {},
       [](auto &c)
       {
         EXPECT_EQ(c.clstrServerAddress, QStringLiteral("tcpserver::1234"));
         EXPECT_EQ(c.iServerZStdCompress, 7);
         EXPECT_TRUE(c.bServerShortenedMeasurement);
         // The reverse of the [Record] case above: the server's values must leave the record
         // members at their defaults.
         EXPECT_EQ(c.iRecordZStdCompress, 3);
         EXPECT_FALSE(c.bRecordShortenedMeasurement);
       }},
      {"[Server]\nZStdCompress=99999999999\n", clstrNotDefined.arg("ZStdCompress"),
       [](auto &c) { EXPECT_EQ(c.iServerZStdCompress, 3); }},
  };
  for (const Case &stCase : clCases)
  {
    // These cases have no name, so the file content itself marks the failing one.
    SCOPED_TRACE(stCase.clContent.toStdString());
    CLocalSettings clSettings;
    QString clstrError;
    // The case text follows the minimal file, so some files hold a second [Record] header. The
    // reader merges both parts into one group, and RecordPath stays known. A refusal ends the
    // whole test here, since the checks below would then look at an object that was never filled.
    ASSERT_TRUE(LoadText(clSettings, g_clMinimal + stCase.clContent, clstrError)) << clstrError.toStdString();
    EXPECT_EQ(clstrError, stCase.clstrError);
    stCase.fnCheck(clSettings);
  }
}

// The upper end of the valid count. The case with SdrCount=65 in the previous test shows that one
// more empties the list.
TEST_F(LocalSettingsTest, SixtyFourEntriesAreTheMost)
{
  QByteArray clContent = g_clMinimal + "[Sdr]\nSdrCount=64\n";
  // One call to arg replaces every %1 in the text, so a single number fills driver, index and
  // connection. For n = 3 the lines are SdrDriver_3=d3, SdrIndex_3=3 and SdrConnect_3=TCP:host:3.
  for (int n = 1; n <= 64; ++n)
    clContent += QStringLiteral("SdrDriver_%1=d%1\nSdrIndex_%1=%1\nSdrConnect_%1=TCP:host:%1\n").arg(n).toUtf8();
  CLocalSettings clSettings;
  QString clstrError;
  ASSERT_TRUE(LoadText(clSettings, clContent, clstrError));
  EXPECT_TRUE(clstrError.isEmpty());
  ASSERT_EQ(clSettings.clSdrList.size(), 64);
  // Numbers in the file start at 1 and positions in the list at 0, so entry 64 is at [63].
  EXPECT_EQ(clSettings.clSdrList[63].clstrDriver, QStringLiteral("d64"));
  EXPECT_EQ(clSettings.clSdrList[63].clstrConnect, QStringLiteral("TCP:host:64"));
  EXPECT_EQ(clSettings.clSdrList[63].ulIndex, 64u);
}

// Covers the values Load does not correct. A missing or empty RecordPath, or a wrong MaxAge or
// MinDiskSpace, makes it return false. Leaving out MaxAge or MinDiskSpace is fine, as the minimal
// file shows: only a wrong value refuses the file.
TEST_F(LocalSettingsTest, RefusedFilesLeaveThePreviousSettingsUntouched)
{
  struct Case
  {
    QByteArray clContent;
    QString clstrError;
  };
  // Negative numbers, text, a number with a unit and numbers too large for their type are all
  // refused. 9999999999 does not fit the int of MaxAge, and twenty nines do not fit the 64 bits of
  // MinDiskSpace.
  const std::vector<Case> clCases = {
      {"[Sdr]\nSearchTimeOut=40\n", QStringLiteral("Error: 'RecordPath' not defined or wrong!")},
      {"[Record]\nRecordPath=\n", QStringLiteral("Error: 'RecordPath' not defined or wrong!")},
      {g_clMinimal + "MaxAge=-1\n", QStringLiteral("Error: 'MaxAge' not defined or wrong!")},
      {g_clMinimal + "MaxAge=forever\n", QStringLiteral("Error: 'MaxAge' not defined or wrong!")},
      {g_clMinimal + "MaxAge=9999999999\n", QStringLiteral("Error: 'MaxAge' not defined or wrong!")},
      {g_clMinimal + "MinDiskSpace=-1\n", QStringLiteral("Error: 'MinDiskSpace' not defined or wrong!")},
      {g_clMinimal + "MinDiskSpace=1GB\n", QStringLiteral("Error: 'MinDiskSpace' not defined or wrong!")},
      {g_clMinimal + "MinDiskSpace=99999999999999999999\n",
       QStringLiteral("Error: 'MinDiskSpace' not defined or wrong!")},
      // Values before the failing one are read and corrected, but not taken over.
      {"[Basic]\nLocationName=New\n[Sdr]\nSearchInterval=2\n" + g_clMinimal + "MaxAge=-1\n",
       QStringLiteral("Error: 'MaxAge' not defined or wrong!")},
  };
  for (const Case &stCase : clCases)
  {
    SCOPED_TRACE(stCase.clContent.toStdString());
    CLocalSettings clSettings;
    // Starting from values unlike the defaults matters: on a new object, a Load that reset members
    // to the constructor's values before failing would go unnoticed.
    FillCustom(clSettings);
    CLocalSettings clBefore;
    clBefore = clSettings;
    QString clstrError;
    EXPECT_FALSE(LoadText(clSettings, stCase.clContent, clstrError));
    // In the last case SearchInterval=2 would give a message of its own, but the text that remains
    // is the one for MaxAge, the reason for the refusal.
    EXPECT_EQ(clstrError, stCase.clstrError);
    ExpectSameSettings(clSettings, clBefore);
  }
}

TEST_F(LocalSettingsTest, UnusableFilesAreRefusedWithTheirStatus)
{
  struct Case
  {
    const char *pszName;
    QByteArray clContent;
    QString clstrError;
  };
  // The status in the text is the one QSettings reports, where 2 stands for a format error. An
  // empty file parses without error and fails only later, for want of RecordPath. The binary case
  // passes its length because the data begins with a zero byte: without the length, QByteArray
  // would stop there and hold nothing.
  const std::vector<Case> clCases = {
      {"truncated", "[Record]\nRecordPath=/data/rec\n[Serv", QStringLiteral("Error: Misformatted file! (eStatus: 2)")},
      {"broken section", "[Record\nRecordPath=/data/rec\n", QStringLiteral("Error: Misformatted file! (eStatus: 2)")},
      {"binary", QByteArray("\x00\x01\xff\xfe[]=\n\x89PNG\r\n\x1a\n", 14),
       QStringLiteral("Error: Misformatted file! (eStatus: 2)")},
      {"empty", QByteArray(), QStringLiteral("Error: 'RecordPath' not defined or wrong!")},
  };
  for (const Case &stCase : clCases)
  {
    SCOPED_TRACE(stCase.pszName);
    CLocalSettings clSettings;
    FillCustom(clSettings);
    CLocalSettings clBefore;
    clBefore = clSettings;
    QString clstrError;
    EXPECT_FALSE(LoadText(clSettings, stCase.clContent, clstrError));
    EXPECT_EQ(clstrError, stCase.clstrError);
    ExpectSameSettings(clSettings, clBefore);
  }

  // Random bytes: whatever the parser makes of them, the file is refused
  // with one of the texts above and nothing changes.
  QByteArray clNoise(65536, '\0');
  // A fixed seed gives the same bytes in every run, so a failure can be repeated.
  quint32 ulSeed = 12345;
  for (char &cByte : clNoise)
  {
    // quint32 arithmetic wraps modulo 2^32, which is defined and wanted here. The first step gives
    // 87628868, and its top byte is 5.
    ulSeed = ulSeed * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after a short period.
    // The lowest one merely alternates between 0 and 1.
    cByte = static_cast<char>(ulSeed >> 24);
  }
  // Each round takes a prefix of the same bytes, from a single byte up to the whole array.
  for (qsizetype iSize : {qsizetype(1), qsizetype(100), qsizetype(4096), clNoise.size()})
  {
    SCOPED_TRACE(iSize);
    CLocalSettings clSettings;
    FillCustom(clSettings);
    CLocalSettings clBefore;
    clBefore = clSettings;
    QString clstrError;
    EXPECT_FALSE(LoadText(clSettings, clNoise.left(iSize), clstrError));
    // Which of the two texts appears depends on whether the parser rejects the bytes or finds no
    // usable key in them, so either one is accepted.
    EXPECT_TRUE(clstrError == QStringLiteral("Error: Misformatted file! (eStatus: 2)") ||
                clstrError == QStringLiteral("Error: 'RecordPath' not defined or wrong!"))
        << clstrError.toStdString();
    ExpectSameSettings(clSettings, clBefore);
  }

  // Unreadable: a folder where the file should be.
  const QString clstrFolder = m_clDir.filePath(QStringLiteral("folder.ini"));
  ASSERT_TRUE(QDir().mkpath(clstrFolder));
  QSettings clIni(clstrFolder, QSettings::IniFormat);
  CLocalSettings clSettings;
  QString clstrError;
  // Status 1 is the access error of QSettings. It is reported as such and not as a missing
  // RecordPath, which an unreadable file would lack as well.
  EXPECT_FALSE(clSettings.Load(&clIni, clstrError));
  EXPECT_EQ(clstrError, QStringLiteral("Error: Misformatted file! (eStatus: 1)"));

  // A null pointer is a permitted argument: Load returns false and replaces the text left by the
  // call before.
  EXPECT_FALSE(clSettings.Load(nullptr, clstrError));
  EXPECT_EQ(clstrError, QStringLiteral("Error: Can not create internal resources!"));
}

TEST_F(LocalSettingsTest, SaveThenLoadGivesTheSameSettings)
{
  CLocalSettings clDefaults;
  // Load refuses an empty record path, so the defaults cannot be read back without this one
  // change.
  clDefaults.clstrRecordPath = QStringLiteral("/data/rec");
  CLocalSettings clCustom;
  FillCustom(clCustom);
  for (const CLocalSettings *pclSource : {&clDefaults, &clCustom})
  {
    // The bool is formatted as a number, so the defaults go to roundtrip1.ini and the custom
    // settings to roundtrip0.ini.
    const QString clstrPath = m_clDir.filePath(QStringLiteral("roundtrip%1.ini").arg(pclSource == &clDefaults));
    // Save works on top of what a file already holds, so the round trip has to start without one.
    QFile::remove(clstrPath);
    QString clstrError;
    {
      // The block destroys the writing QSettings, which brings its changes to disk before the path
      // is opened again for reading.
      QSettings clIni(clstrPath, QSettings::IniFormat);
      // The loop pointer is const, and Save is called through a non-const one. The cast is well
      // defined because both objects were created as non-const.
      ASSERT_TRUE(const_cast<CLocalSettings *>(pclSource)->Save(&clIni, clstrError));
    }
    EXPECT_TRUE(clstrError.isEmpty());
    QSettings clIni(clstrPath, QSettings::IniFormat);
    CLocalSettings clLoaded;
    ASSERT_TRUE(clLoaded.Load(&clIni, clstrError)) << clstrError.toStdString();
    EXPECT_TRUE(clstrError.isEmpty()) << clstrError.toStdString();
    ExpectSameSettings(clLoaded, *pclSource);
  }
}

// Pins the text of the saved file, which a round trip alone cannot do: Save and Load could change
// a key name together and still agree.
TEST_F(LocalSettingsTest, SaveWritesTheFileForms)
{
  CLocalSettings clSettings;
  clSettings.clstrRecordPath = QStringLiteral("/data/rec");
  // Makes the server's flag differ from the record's, so the file must hold both a "false" and a
  // "true" line for the same key name.
  clSettings.bServerShortenedMeasurement = true;
  clSettings.clSdrList = {Entry(QStringLiteral("thinkRF"), QStringLiteral("TCP:h:1"), 256)};
  const QString clstrPath = m_clDir.filePath(QStringLiteral("forms.ini"));
  QString clstrError;
  {
    QSettings clIni(clstrPath, QSettings::IniFormat);
    ASSERT_TRUE(clSettings.Save(&clIni, clstrError));
  }
  QFile clFile(clstrPath);
  ASSERT_TRUE(clFile.open(QIODevice::ReadOnly));
  const QString clstrText = QString::fromUtf8(clFile.readAll());
  // Every line is searched together with its newline, so "SdrCount=1" is not satisfied by a longer
  // number such as 10. The search covers the whole text and does not check the order of the lines.
  for (const char *pszLine :
       {"[Basic]", "LocationName=Edit location", "[Sdr]", "SearchTimeOut=20", "SearchInterval=10", "SdrCount=1",
        "SdrDriver_1=thinkRF", "SdrIndex_1=256", "SdrConnect_1=TCP:h:1", "[Record]", "RecordPath=/data/rec",
        "MinDiskSpace=134217728", "ZStdCompress=3", "ShortenedMeasurement=false", "[Server]",
        "ServerAddress=TCPSERVER::50394", "ShortenedMeasurement=true"})
    EXPECT_TRUE(clstrText.contains(QLatin1String(pszLine) + QLatin1Char('\n'))) << pszLine << "\n"
                                                                                << clstrText.toStdString();

  // The full 32-bit index is stored; loading keeps its low 8 bits.
  QSettings clIni(clstrPath, QSettings::IniFormat);
  CLocalSettings clLoaded;
  ASSERT_TRUE(clLoaded.Load(&clIni, clstrError));
  ASSERT_EQ(clLoaded.clSdrList.size(), 1);
  // 256 has only its ninth bit set, so none of it is left in the low 8 bits.
  EXPECT_EQ(clLoaded.clSdrList[0].ulIndex, 0u);
}

// Save must clean up after a longer list. Otherwise old entries would stay in the file and become
// active again as soon as the count grew.
TEST_F(LocalSettingsTest, SaveRemovesTheEntriesOfALongerList)
{
  // The old count of 3 covers numbers 1 to 3. Number 5 lies outside it, to show how far the
  // clean-up goes.
  const QString clstrPath =
      WriteIni("[Sdr]\nSdrCount=3\nSdrDriver_1=a\nSdrIndex_1=1\nSdrConnect_1=b\nSdrDriver_2=c\nSdrIndex_2=2\n"
               "SdrConnect_2=d\nSdrDriver_3=e\nSdrIndex_3=3\nSdrConnect_3=f\nSdrDriver_5=g\nSdrConnect_5=h\n");
  CLocalSettings clSettings;
  clSettings.clstrRecordPath = QStringLiteral("/data/rec");
  clSettings.clSdrList = {Entry(QStringLiteral("x"), QStringLiteral("y"), 9)};
  QString clstrError;
  {
    QSettings clIni(clstrPath, QSettings::IniFormat);
    ASSERT_TRUE(clSettings.Save(&clIni, clstrError));
  }
  QSettings clIni(clstrPath, QSettings::IniFormat);
  clIni.beginGroup(QStringLiteral("Sdr"));
  QStringList clKeys = clIni.childKeys();
  // The keys are sorted so that the comparison does not depend on the order in which QSettings
  // returns them.
  clKeys.sort();
  // Numbers 2 and 3 are gone; 5 lay beyond the old count and stays.
  EXPECT_EQ(clKeys, QStringList({"SdrConnect_1", "SdrConnect_5", "SdrCount", "SdrDriver_1", "SdrDriver_5", "SdrIndex_1",
                                 "SearchInterval", "SearchTimeOut"}));
  EXPECT_EQ(clIni.value(QStringLiteral("SdrDriver_1")).toString(), QStringLiteral("x"));
  EXPECT_EQ(clIni.value(QStringLiteral("SdrCount")).toString(), QStringLiteral("1"));
}

// The count in the file is far too large to step through number by number, so the clean-up has to
// go by the keys that exist. Numbers 1 and 70000 both lie below it and are removed. The new list
// is empty, so no entry keys remain, but SdrCount is still written.
TEST_F(LocalSettingsTest, SaveOverAGarbledCountRemovesOnlyWhatTheFileHolds)
{
  const QString clstrPath =
      WriteIni("[Sdr]\nSdrCount=9000000000000000000\nSdrDriver_1=a\nSdrConnect_1=b\nSdrDriver_70000=c\n");
  CLocalSettings clSettings;
  clSettings.clstrRecordPath = QStringLiteral("/data/rec");
  QString clstrError;
  {
    QSettings clIni(clstrPath, QSettings::IniFormat);
    ASSERT_TRUE(clSettings.Save(&clIni, clstrError));
  }
  QSettings clIni(clstrPath, QSettings::IniFormat);
  clIni.beginGroup(QStringLiteral("Sdr"));
  QStringList clKeys = clIni.childKeys();
  clKeys.sort();
  EXPECT_EQ(clKeys, QStringList({"SdrCount", "SearchInterval", "SearchTimeOut"}));
}

TEST_F(LocalSettingsTest, SaveReportsAFileThatCannotBeWritten)
{
  CLocalSettings clSettings;
  QString clstrError;
  EXPECT_FALSE(clSettings.Save(nullptr, clstrError));
  EXPECT_EQ(clstrError, QStringLiteral("Error: Can not create internal resources!"));

  // Cleared so that the text checked below can only come from the second call.
  clstrError.clear();
  const QString clstrFolder = m_clDir.filePath(QStringLiteral("folder.ini"));
  ASSERT_TRUE(QDir().mkpath(clstrFolder));
  QSettings clIni(clstrFolder, QSettings::IniFormat);
  // The path is a folder, so QSettings cannot write there. Save must notice this through the
  // status and return false instead of reporting a success that never reached the disk.
  EXPECT_FALSE(clSettings.Save(&clIni, clstrError));
  EXPECT_EQ(clstrError, QStringLiteral("Error: Can not write file! (eStatus: 1)"));
}

// A file that may replace the one a recorder runs with: everything Save
// writes, nothing loading must correct, files kept in the record folder.
TEST_F(LocalSettingsTest, CheckFileTakesOnlyCompleteFilesWithoutProblems)
{
  // The source of all cases below. Each one changes a single thing in the saved text, so the
  // expected reason can come only from that change.
  CLocalSettings clGood;
  clGood.clstrLocationName = QStringLiteral("Roof");
  clGood.clstrRecordPath = QStringLiteral("/data/rec");
  clGood.clSdrList = {Entry(QStringLiteral("thinkRF"), QStringLiteral("TCP:10.0.0.5:37001"))};
  const QString clstrGoodPath = m_clDir.filePath(QStringLiteral("good.ini"));
  {
    QSettings clIni(clstrGoodPath, QSettings::IniFormat);
    QString clstrError;
    ASSERT_TRUE(clGood.Save(&clIni, clstrError)) << clstrError.toStdString();
  }
  QFile clFile(clstrGoodPath);
  ASSERT_TRUE(clFile.open(QIODevice::ReadOnly));
  const QByteArray clSaved = clFile.readAll();
  // Checks that the text to replace is really there: a replacement that finds nothing would leave
  // a valid file and test nothing. It works on a copy, because replace changes the array in place
  // and the next case needs the saved bytes intact.
  const auto fnReplaced = [&](const char *pszFrom, const char *pszTo)
  {
    EXPECT_TRUE(clSaved.contains(pszFrom)) << pszFrom;
    return QByteArray(clSaved).replace(pszFrom, pszTo);
  };
  struct Case
  {
    const char *pszName;
    QByteArray clContent;
    QString clstrReason; // empty: taken
  };
  const QString clstrNotDefined = QStringLiteral("Error: '%1' not defined or wrong!");
  // Check_File is stricter than Load. Without MaxAge, Load would use 14, and it would correct
  // SearchInterval=2 to 5, but here both refuse the file. Addresses with a comma stand in quotes
  // so that the reader keeps them as one text. The expected reasons for addresses come from
  // Check_ServerAddress itself, so both functions must give the same wording.
  const std::vector<Case> clCases = {
      {"as saved", clSaved, {}},
      {"cut before [Server]", clSaved.left(clSaved.indexOf("[Server]")),
       QStringLiteral("Error: 'Server/ServerAddress' missing, the file is incomplete!")},
      {"no MaxAge", fnReplaced("MaxAge=14\n", ""),
       QStringLiteral("Error: 'Record/MaxAge' missing, the file is incomplete!")},
      {"corrected SearchInterval", fnReplaced("SearchInterval=10", "SearchInterval=2"),
       clstrNotDefined.arg("SearchInterval")},
      {"SdrCount 100000", fnReplaced("SdrCount=1", "SdrCount=100000"), clstrNotDefined.arg("SdrCount")},
      {"empty SdrConnect_1", fnReplaced("SdrConnect_1=TCP:10.0.0.5:37001", "SdrConnect_1="),
       clstrNotDefined.arg("SdrConnect_1")},
      {"empty LocationName", fnReplaced("LocationName=Roof", "LocationName="),
       clstrNotDefined.arg("LocationName")},
      // No server could listen on these: no viewer would ever reach the site.
      {"server address garbage", fnReplaced("TCPSERVER::50394", "TCPSERVER:garbage"),
       CLocalSettings::Check_ServerAddress(QStringLiteral("TCPSERVER:garbage"))},
      {"server port 0", fnReplaced("TCPSERVER::50394", "TCPSERVER::0"),
       CLocalSettings::Check_ServerAddress(QStringLiteral("TCPSERVER::0"))},
      {"server port 65536", fnReplaced("TCPSERVER::50394", "TCPSERVER::65536"),
       CLocalSettings::Check_ServerAddress(QStringLiteral("TCPSERVER::65536"))},
      {"bind address no address", fnReplaced("TCPSERVER::50394", "\"TCPSERVER::50394,BIND:nowhere\""),
       CLocalSettings::Check_ServerAddress(QStringLiteral("TCPSERVER::50394,BIND:nowhere"))},
      {"bind address cut off", fnReplaced("TCPSERVER::50394", "\"TCPSERVER::50394,BIND:\""),
       CLocalSettings::Check_ServerAddress(QStringLiteral("TCPSERVER::50394,BIND:"))},
      {"relative record path", fnReplaced("RecordPath=/data/rec", "RecordPath=data/rec"),
       QStringLiteral("Error: 'RecordPath' must be an absolute folder!")},
  };
  for (const Case &stCase : clCases)
  {
    SCOPED_TRACE(stCase.pszName);
    QSettings clIni(WriteIni(stCase.clContent), QSettings::IniFormat);
    EXPECT_EQ(CLocalSettings::Check_File(&clIni), stCase.clstrReason);
    // Since the expected address reasons are computed, this makes sure they are real messages and
    // not two empty strings that agree. The cases are picked by name and the search is
    // case-sensitive, so "cut before [Server]" is left out. A new address case needs "server" or
    // "bind" in its name to be covered.
    if (QByteArray(stCase.pszName).contains("server") || QByteArray(stCase.pszName).contains("bind"))
    {
      EXPECT_TRUE(stCase.clstrReason.startsWith(QStringLiteral("Error: 'ServerAddress' can not be used (")))
          << qPrintable(stCase.clstrReason);
    }
  }
}

namespace
{
// Marks every text of one context, so a test sees which texts go through the
// translation and under which context.
class CMarkingTranslator : public QTranslator
{
public:
  // A translator without loaded data counts as empty, and installTranslator returns false for an
  // empty one. This override lets it be installed without a translation file.
  bool isEmpty() const override { return false; }
  QString translate(const char *pszContext, const char *pszSource, const char *, int) const override
  {
    // A null string tells Qt that this translator has no text, so messages of other contexts keep
    // their source wording.
    if (qstrcmp(pszContext, "CLocalSettings") != 0)
      return QString();
    // Returns the source with its %1 still in place, so the expected texts below also show that
    // the key name is filled in after the translation.
    return QStringLiteral("[tr]") + QString::fromUtf8(pszSource);
  }
};
} // namespace

TEST_F(LocalSettingsTest, MessagesAreTranslatedInTheClassContext)
{
  CMarkingTranslator clTranslator;
  // Fails without a running application object, so the test program has to create one first.
  ASSERT_TRUE(QCoreApplication::installTranslator(&clTranslator));
  struct Case
  {
    QByteArray clContent;
    QString clstrError;
  };
  // Both kinds of message are covered: the first two files load with a correction, the last two
  // are refused. In the third, MaxAge is wrong as well, but the missing RecordPath is what gets
  // reported.
  const std::vector<Case> clCases = {
      {"[Sdr]\nSearchTimeOut=0\n" + g_clMinimal, QStringLiteral("[tr]Error: 'SearchTimeOut' not defined or wrong!")},
      {"[Sdr]\nSdrCount=1\n" + g_clMinimal, QStringLiteral("[tr]Error: 'SdrDriver_1' not defined or wrong!")},
      {"[Record]\nMaxAge=-3\n", QStringLiteral("[tr]Error: 'RecordPath' not defined or wrong!")},
      {"[Record", QStringLiteral("[tr]Error: Misformatted file! (eStatus: 2)")},
  };
  for (const Case &stCase : clCases)
  {
    CLocalSettings clSettings;
    QString clstrError;
    // The result is not checked, because it differs between the cases and only the text matters
    // here.
    LoadText(clSettings, stCase.clContent, clstrError);
    EXPECT_EQ(clstrError, stCase.clstrError);
  }
  // Takes the translator out again so that later tests see plain messages. The checks in the loop
  // are non-fatal, so this line is reached even when one fails.
  QCoreApplication::removeTranslator(&clTranslator);
}

// Compare returns a mask with one bit per group: 0x01 location name, 0x02 search times, 0x04 SDR
// list, 0x08 record path, base name and time zone, 0x10 age, disk space and the form of recorded
// data, 0x20 server address, 0x40 the form of sent data. The order of the entries, their index and
// the settings file path do not count as changes.
TEST(LocalSettingsCompare, OneBitPerGroupOfSettings)
{
  struct Case
  {
    const char *pszName;
    std::function<void(CLocalSettings &)> fnChange;
    quint8 ucMask;
  };
  const std::vector<Case> clCases = {
      {"nothing", [](CLocalSettings &) {}, 0x00},
      {"location name", [](CLocalSettings &c) { c.clstrLocationName = "Süd"; }, 0x01},
      {"location name case", [](CLocalSettings &c) { c.clstrLocationName = c.clstrLocationName.toUpper(); }, 0x01},
      {"search time-out", [](CLocalSettings &c) { c.iSearchTimeOut = 99; }, 0x02},
      {"search interval", [](CLocalSettings &c) { c.iSearchInterval = 0; }, 0x02},
      {"server address", [](CLocalSettings &c) { c.clstrServerAddress = "TCPSERVER::1"; }, 0x20},
      {"both compressions",
       [](CLocalSettings &c)
       {
         // The two compressions belong to different groups, so both bits are set: 0x10 + 0x40 =
         // 0x50.
         c.iRecordZStdCompress = 9;
         c.iServerZStdCompress = 9;
       },
       0x50},
      {"record path", [](CLocalSettings &c) { c.clstrRecordPath = "/other"; }, 0x08},
      {"base name", [](CLocalSettings &c) { c.clstrBaseFileName = "x"; }, 0x08},
      {"time zone", [](CLocalSettings &c) { c.iTimeZone = 1; }, 0x08},
      {"max age", [](CLocalSettings &c) { c.iMaxAge = 1; }, 0x10},
      {"disk space", [](CLocalSettings &c) { c.llMinDiskSpace = 1; }, 0x10},
      {"file shortened", [](CLocalSettings &c) { c.bRecordShortenedMeasurement = true; }, 0x10},
      {"link shortened", [](CLocalSettings &c) { c.bServerShortenedMeasurement = true; }, 0x40},
      {"entries reordered", [](CLocalSettings &c) { std::swap(c.clSdrList[0], c.clSdrList[1]); }, 0x00},
      {"entry added", [](CLocalSettings &c) { c.clSdrList.append(Entry("c", "TCP:c:1")); }, 0x04},
      {"entry removed", [](CLocalSettings &c) { c.clSdrList.removeLast(); }, 0x04},
      {"entry re-addressed", [](CLocalSettings &c) { c.clSdrList[1].clstrConnect = "TCP:b:2"; }, 0x04},
      {"entry renamed", [](CLocalSettings &c) { c.clSdrList[1].clstrDriver = "z"; }, 0x04},
      {"only an index", [](CLocalSettings &c) { c.clSdrList[0].ulIndex = 7; }, 0x00},
      {"settings file", [](CLocalSettings &c) { c.clstrSettingsFile = "/x"; }, 0x00},
      {"several",
       [](CLocalSettings &c)
       {
         // Changes in three groups add up: 0x01 + 0x20 + 0x02 = 0x23.
         c.clstrLocationName = "n";
         c.clstrServerAddress = "TCPSERVER::2";
         c.iSearchTimeOut = 1;
       },
       0x23},
  };
  CLocalSettings clRunning;
  // The change functions use positions 0 and 1, so the list needs at least two entries. Their
  // driver names differ because repeated names compare in a way of their own, shown in the next
  // test.
  clRunning.clSdrList = {Entry("a", "TCP:a:1", 1), Entry("b", "TCP:b:1", 2)};
  for (const Case &stCase : clCases)
  {
    SCOPED_TRACE(stCase.pszName);
    CLocalSettings clLoaded;
    clLoaded = clRunning;
    // Changes only the copy, so clRunning stays the same reference for every case.
    stCase.fnChange(clLoaded);
    EXPECT_EQ(clRunning.Compare(clLoaded), stCase.ucMask);
    // Neither object changes.
    EXPECT_EQ(clRunning.clSdrList.size(), 2);
    EXPECT_EQ(clRunning.clSdrList[0].clstrDriver, QStringLiteral("a"));
  }
}

// When one driver name stands with two different connection texts, even an exact copy sets the bit
// for the SDR list. A caller that acts on this bit must expect it after reloading an unchanged
// file of that kind.
TEST(LocalSettingsCompare, DuplicateDriverNamesAlwaysCountAsChanged)
{
  CLocalSettings clRunning;
  clRunning.clSdrList = {Entry("a", "TCP:a:1"), Entry("a", "TCP:a:2")};
  CLocalSettings clCopy;
  clCopy = clRunning;
  EXPECT_EQ(clRunning.Compare(clCopy), 0x04);
  // Same connection texts under the same driver compare equal.
  clRunning.clSdrList = {Entry("a", "TCP:a:1"), Entry("a", "TCP:a:1")};
  clCopy = clRunning;
  EXPECT_EQ(clRunning.Compare(clCopy), 0x00);
}

// A server key no server can use leaves the rest of the file usable: the
// recorder serves no viewer (or keeps its last good address) and records.
TEST_F(LocalSettingsTest, ServerAddressNoServerCanUseIsReportedAndTheRestIsTaken)
{
  // Covers another scheme, an empty value and the right scheme behind an extra letter. All three
  // load with a message instead of refusing the file.
  for (const QByteArray &clServer : {QByteArray("TCP:127.0.0.1:50394"), QByteArray(""), QByteArray("xTCPSERVER::1")})
  {
    SCOPED_TRACE(clServer.toStdString());
    CLocalSettings clSettings;
    QString clstrError;
    ASSERT_TRUE(LoadText(clSettings, "[Basic]\nLocationName=Roof\n" + g_clMinimal + "[Server]\nServerAddress=" +
                                         clServer + "\n",
                         clstrError));
    EXPECT_EQ(clstrError, QStringLiteral("Error: 'ServerAddress' not defined or wrong!"));
    EXPECT_EQ(clSettings.clstrLocationName, QStringLiteral("Roof"));
    EXPECT_EQ(clSettings.clstrRecordPath, QStringLiteral("/data/rec"));
    // Load does not swap in the default address, as it would for a missing key. The member still
    // fails Check_ServerAddress, which lets a caller recognise that there is no usable address.
    EXPECT_FALSE(CLocalSettings::Check_ServerAddress(clSettings.clstrServerAddress).isEmpty());
  }
}

// What an operator types into the file by hand: addresses with a comma
// unquoted (the reader takes the comma for a list), and a UTF-8 byte-order
// mark written by the editor.
TEST_F(LocalSettingsTest, HandWrittenFormsReadAsTheSavedOnes)
{
  CLocalSettings clSaved;
  clSaved.clstrLocationName = QStringLiteral("Roof");
  clSaved.clstrRecordPath = QStringLiteral("/data/rec");
  clSaved.clSdrList = {Entry(QStringLiteral("RtlSdr"), QStringLiteral("USB,serial=0001"))};
  clSaved.clstrServerAddress = QStringLiteral("TCPSERVER::50394,BIND:127.0.0.1");
  const QString clstrSavedPath = m_clDir.filePath(QStringLiteral("saved.ini"));
  {
    QSettings clIni(clstrSavedPath, QSettings::IniFormat);
    QString clstrError;
    ASSERT_TRUE(clSaved.Save(&clIni, clstrError)) << qPrintable(clstrError);
  }
  QFile clFile(clstrSavedPath);
  ASSERT_TRUE(clFile.open(QIODevice::ReadOnly));
  QByteArray clUnquoted = clFile.readAll();
  for (const char *pszQuoted : {"\"USB,serial=0001\"", "\"TCPSERVER::50394,BIND:127.0.0.1\""})
  {
    const QByteArray clQuoted(pszQuoted);
    // Shows that Save did put the value in quotes. If it had not, the replacement below would
    // change nothing and the test would read the saved form again.
    ASSERT_TRUE(clUnquoted.contains(clQuoted)) << pszQuoted << "\n" << clUnquoted.toStdString();
    // Cuts the first and the last character, which are the quotes, and leaves the text between
    // them as an operator would type it.
    clUnquoted.replace(clQuoted, clQuoted.mid(1).chopped(1));
  }
  const struct
  {
    const char *pszName;
    QByteArray clContent;
  } astCases[] = {
      {"unquoted", clUnquoted},
      {"unquoted after a byte-order mark", "\xEF\xBB\xBF" + clUnquoted},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    QString clstrError;
    // The file is opened through OpenSettingsFile and not with a plain QSettings, as this is the
    // way that has to cope with the byte-order mark. The pointer is tested before it is used.
    const std::unique_ptr<QSettings> pclIni = QOndavisBasic::OpenSettingsFile(WriteIni(stCase.clContent), clstrError);
    ASSERT_TRUE(pclIni);
    // Check and load use the same QSettings object, so this also shows that checking leaves the
    // values readable for the load that follows.
    EXPECT_EQ(CLocalSettings::Check_File(pclIni.get()), QString());
    CLocalSettings clRead;
    ASSERT_TRUE(clRead.Load(pclIni.get(), clstrError));
    EXPECT_EQ(clstrError, QString());
    ExpectSameSettings(clRead, clSaved);
  }
}

// Every number of the file against its bound, at both ends and one beyond:
// what the location dialog offers is taken, anything else refused with the
// key's name.
TEST_F(LocalSettingsTest, EveryNumberIsCheckedAgainstItsBound)
{
  CLocalSettings clGood;
  clGood.clstrLocationName = QStringLiteral("Roof");
  clGood.clstrRecordPath = QStringLiteral("/data/rec");
  // With an empty table the loop below would pass without checking a single number.
  ASSERT_FALSE(CLocalSettings::Bounds().empty());
  for (const CLocalSettings::StructBound &stBound : CLocalSettings::Bounds())
  {
    const QString clstrKey = QString::fromLatin1(stBound.pszKey);
    SCOPED_TRACE(stBound.pszKey);
    // Both ends and their outer neighbours. For a range from 0 to 10 these would be -1, 0, 10 and
    // 11. A bound in the table must stay clear of the limits of qint64, or this arithmetic would
    // overflow.
    for (const qint64 llValue : {stBound.llMin - 1, stBound.llMin, stBound.llMax, stBound.llMax + 1})
    {
      SCOPED_TRACE(llValue);
      // The empty file serves only to get a path not used before, since every value needs a new
      // file.
      const QString clstrPath = WriteIni(QByteArray());
      {
        QSettings clIni(clstrPath, QSettings::IniFormat);
        QString clstrError;
        ASSERT_TRUE(clGood.Save(&clIni, clstrError));
        // Overwrites a single key after the full save, so the file is complete and only this
        // number can be the reason for a refusal. The key includes its group, as in Record/MaxAge.
        clIni.setValue(clstrKey, llValue);
      }
      QSettings clIni(clstrPath, QSettings::IniFormat);
      const QString clstrReason = CLocalSettings::Check_File(&clIni);
      // Both bounds belong to the valid range. A refusal must quote the key without its group,
      // 'MaxAge' for Record/MaxAge. The message for a missing key quotes the name with its group,
      // so it would not pass for this one.
      if (llValue >= stBound.llMin && llValue <= stBound.llMax)
        EXPECT_EQ(clstrReason, QString());
      else
        EXPECT_TRUE(clstrReason.contains(QStringLiteral("'%1'").arg(clstrKey.section(QLatin1Char('/'), -1))))
            << qPrintable(clstrReason);
    }
  }

  // The disk-space limit against the volume it is kept on.
  const qint64 llVolume = qint64(500) << 30;
  // The limit has to be smaller than the volume: one byte less is taken, the same size is refused,
  // since that much space could never be free with a recording on it.
  for (const auto &[llLimit, bTaken] : std::vector<std::pair<qint64, bool>>{
           {0, true}, {llVolume - 1, true}, {llVolume, false}, {INT64_MAX, false}})
  {
    SCOPED_TRACE(llLimit);
    EXPECT_EQ(CLocalSettings::Check_MinDiskSpace(llLimit, llVolume).isEmpty(), bTaken);
  }
  // A volume not known (no folder yet) is not judged here.
  EXPECT_EQ(CLocalSettings::Check_MinDiskSpace(INT64_MAX, 0), QString());
}

// Record folders and base names that would never take a file, or break the
// log line that names them.
TEST_F(LocalSettingsTest, RecordFolderAndBaseNameRefuseWhatNoFileCanBeWrittenAs)
{
  // The longest base name is built from the class's own constant, and 'b' takes one byte, so
  // characters and bytes agree. The long folder has 5000 characters: the slash and 4999 letters.
  const struct
  {
    const char *pszName;
    QString clstrPath;
    QString clstrBase;
    bool bTaken;
  } astCases[] = {
      {"plain", QStringLiteral("/data/rec"), QStringLiteral("Ondavis"), true},
      {"longest base name", QStringLiteral("/data/rec"), QString(CLocalSettings::MaxBaseFileNameBytes, 'b'), true},
      {"base name of 300", QStringLiteral("/data/rec"), QString(300, QLatin1Char('b')), false},
      {"folder of 5000", QStringLiteral("/") + QString(4999, QLatin1Char('d')), QStringLiteral("Ondavis"), false},
      {"newline in the folder", QStringLiteral("/data/rec\nx"), QStringLiteral("Ondavis"), false},
      {"tab in the base name", QStringLiteral("/data/rec"), QStringLiteral("a\tb"), false},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    CLocalSettings clSettings;
    // The members are set directly, so Check_Files is tested on its own, without the INI reader or
    // Load changing the texts first.
    clSettings.clstrRecordPath = stCase.clstrPath;
    clSettings.clstrBaseFileName = stCase.clstrBase;
    // An empty result means the pair is taken. Each case spoils at most one of the two texts, so a
    // refusal can be traced to it.
    EXPECT_EQ(clSettings.Check_Files().isEmpty(), stCase.bTaken) << qPrintable(clSettings.Check_Files());
  }
}
} // namespace test_local_settings_cpp
