// CSV files: the cell tokenizer, byte-order marks, the writer, and files
// written here read back cell for cell.
#include "CLoadSaveCsv.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <unistd.h>
#include <vector>

#include "../OndavisRecord/QtPrint.h"

// This file's own names: test programs compile several test files as one unit.
namespace test_load_save_csv_cpp
{

namespace
{
// Checks a CSV reader and writer against real files in a temporary directory. The read tests turn
// byte strings into files, collect the cells as ReadCell records and compare them field by field
// with expected tables. The write tests compare the raw bytes of the file or read it back through
// the same class. One object serves one direction per open: it refuses cells while closed or open
// the other way, and the tests close a written file before they look at its content.
struct ReadCell
{
  QString clstrText;
  // Counts from 0 and restarts with each line, so a 0 here is also how the tables show that a new
  // line has begun.
  quint32 ulColumn;
  // What closed the cell: one of the CsvCellEnd codes, shortened below to g_ulSep, g_ulLine and
  // g_ulFile.
  quint32 ulEnd;
  quint32 ulLineAfter; // the reader's line number once the cell was read
  bool bTruncated;
};

// Each test gets a fixture object of its own and with it a fresh directory, so files of the same
// name in two tests cannot meet.
class CsvFileTest : public ::testing::Test
{
protected:
  // A fatal failure in SetUp keeps the test body from running, so no test writes to a directory
  // that was never created.
  void SetUp() override { ASSERT_TRUE(m_clDir.isValid()); }

  // Uses EXPECT, not ASSERT, because the ASSERT macros need a function that returns void. The
  // local QFile closes as the function returns, so the bytes are in the file before the caller
  // opens the path. Calls with the default name overwrite the same file.
  QString WriteBytes(const QByteArray &clBytes, const QString &clstrName = QStringLiteral("in.csv"))
  {
    const QString clstrPath = m_clDir.filePath(clstrName);
    QFile clFile(clstrPath);
    EXPECT_TRUE(clFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(clFile.write(clBytes), clBytes.size());
    return clstrPath;
  }

  // Opened without text mode, so the byte-order mark and the line ends arrive exactly as they were
  // written.
  QByteArray ReadBytes(const QString &clstrPath)
  {
    QFile clFile(clstrPath);
    EXPECT_TRUE(clFile.open(QIODevice::ReadOnly));
    return clFile.readAll();
  }

  // Every cell until Read_Cell refuses, with a buffer of ulCapacity units.
  static std::vector<ReadCell> ReadAll(CLoadSaveCsv &clCsv, quint32 ulCapacity = 256)
  {
    // The buffer is reused for each cell and is gone when this function returns, while the records
    // live on; clstrText must therefore hold its own characters and not point into clBuffer.
    std::vector<ReadCell> clCells;
    std::vector<char16_t> clBuffer(ulCapacity);
    StructCsvCell stCell;
    stCell.pText = clBuffer.data();
    stCell.ulCapacity = ulCapacity;
    while (clCsv.Read_Cell(stCell))
    {
      EXPECT_EQ(stCell.pText[stCell.ulLength], 0) << "text must stay terminated";
      clCells.push_back({stCell.Text(), stCell.ulColumn, stCell.ulEnd, clCsv.Line(), stCell.bTruncated});
      // Stops a reader that never reports the end: after 10001 cells the loop gives up, and the
      // size check in ExpectCells then fails instead of the test hanging.
      if (clCells.size() > 10000)
        break;
    }
    return clCells;
  }

  // Covers the whole read path in one call: write the bytes, open, check that the line count
  // starts at 1, collect the cells. A small ulCapacity forces cells to be cut.
  std::vector<ReadCell> ReadFile(const QByteArray &clBytes, QChar cSeparator = QLatin1Char(';'),
                                 quint32 ulCapacity = 256)
  {
    CLoadSaveCsv clCsv;
    // Starts at -1 so that the check for 0 proves that a successful open sets the value.
    int iError = -1;
    EXPECT_TRUE(clCsv.Open_Read(WriteBytes(clBytes), cSeparator, iError));
    EXPECT_EQ(iError, 0);
    EXPECT_EQ(clCsv.Line(), 1u);
    return ReadAll(clCsv, ulCapacity);
  }

  QTemporaryDir m_clDir;
};

// The sizes are compared first because the loop indexes both vectors. The ASSERT leaves only this
// function, so a caller with several cases goes on to the next one.
void ExpectCells(const std::vector<ReadCell> &clActual, const std::vector<ReadCell> &clExpected)
{
  ASSERT_EQ(clActual.size(), clExpected.size());
  for (size_t i = 0; i < clExpected.size(); ++i)
  {
    EXPECT_EQ(clActual[i].clstrText, clExpected[i].clstrText) << "cell " << i;
    EXPECT_EQ(clActual[i].ulColumn, clExpected[i].ulColumn) << "cell " << i;
    EXPECT_EQ(clActual[i].ulEnd, clExpected[i].ulEnd) << "cell " << i;
    EXPECT_EQ(clActual[i].ulLineAfter, clExpected[i].ulLineAfter) << "cell " << i;
    EXPECT_EQ(clActual[i].bTruncated, clExpected[i].bTruncated) << "cell " << i;
  }
}

constexpr quint32 g_ulSep = CsvCellEnd_Separator;
constexpr quint32 g_ulLine = CsvCellEnd_Line;
// Expected only where the file stops without a line end, as for "bc" in "a;bc". A last cell
// followed by a line feed carries the line code, even if nothing comes after it.
constexpr quint32 g_ulFile = CsvCellEnd_File;

// One row per tokenizer rule. Quotes count only at the start of a cell, and either kind works,
// with a doubled one standing for itself. An empty cell before a line end is reported, but one
// before the end of the file is not: "a;b;c;\n" gives four cells, "abc;" gives one.
TEST_F(CsvFileTest, TokenizerCases)
{
  const struct
  {
    const char *pszName;
    QByteArray clBytes;
    std::vector<ReadCell> clCells;
  } aCases[] = {
      {"three cells",
       "a;b;c\n",
       {{"a", 0, g_ulSep, 1, false}, {"b", 1, g_ulSep, 1, false}, {"c", 2, g_ulLine, 1, false}}},
      {"trailing separator gives an empty cell",
       "a;b;c;\n",
       {{"a", 0, g_ulSep, 1, false},
        {"b", 1, g_ulSep, 1, false},
        {"c", 2, g_ulSep, 1, false},
        {"", 3, g_ulLine, 2, false}}},
      {"separator inside double quotes", "\"x;y\";z\n", {{"x;y", 0, g_ulSep, 1, false}, {"z", 1, g_ulLine, 1, false}}},
      {"doubled quotes",
       "'it''s';\"say \"\"hi\"\"\"\n",
       {{"it's", 0, g_ulSep, 1, false}, {"say \"hi\"", 1, g_ulLine, 1, false}}},
      {"quotes inside an unquoted cell are text",
       "a\"b';c\n",
       {{"a\"b'", 0, g_ulSep, 1, false}, {"c", 1, g_ulLine, 1, false}}},
      {"text after the closing quote continues the cell",
       "\"ab\"cd;e\n",
       {{"abcd", 0, g_ulSep, 1, false}, {"e", 1, g_ulLine, 1, false}}},
      {"quoted line break spans two lines",
       "\"l1\nl2\";b\nc\n",
       {{"l1\nl2", 0, g_ulSep, 2, false}, {"b", 1, g_ulLine, 2, false}, {"c", 0, g_ulLine, 3, false}}},
      {"empty lines are skipped",
       "a\n\n\nb;c\n\n",
       {{"a", 0, g_ulLine, 1, false}, {"b", 0, g_ulSep, 4, false}, {"c", 1, g_ulLine, 4, false}}},
      {"CR LF line ends",
       "a;b\r\n\"x\r\ny\"\r\nc\r\n",
       {{"a", 0, g_ulSep, 1, false},
        {"b", 1, g_ulLine, 1, false},
        {"x\ny", 0, g_ulLine, 3, false},
        {"c", 0, g_ulLine, 4, false}}},
      {"last cell without a line end", "a;bc", {{"a", 0, g_ulSep, 1, false}, {"bc", 1, g_ulFile, 1, false}}},
      {"empty last cell at the end of the file is not a cell", "abc;", {{"abc", 0, g_ulSep, 1, false}}},
      {"empty cells between separators",
       ";;x\n",
       {{"", 0, g_ulSep, 1, false}, {"", 1, g_ulSep, 1, false}, {"x", 2, g_ulLine, 1, false}}},
  };
  for (const auto &stCase : aCases)
  {
    // Adds the row's name to failures raised inside ExpectCells, which would otherwise show only a
    // cell number.
    SCOPED_TRACE(stCase.pszName);
    ExpectCells(ReadFile(stCase.clBytes), stCase.clCells);
  }
}

// Only the separator given at open splits cells. With a comma, "a;b,c" is "a;b" and "c"; with a
// tab, the blank in "a b" stays text.
TEST_F(CsvFileTest, OtherSeparatorMakesSemicolonText)
{
  ExpectCells(ReadFile("a;b,c\n", QLatin1Char(',')), {{"a;b", 0, g_ulSep, 1, false}, {"c", 1, g_ulLine, 1, false}});
  ExpectCells(ReadFile("a b\tc\n", QLatin1Char('\t')), {{"a b", 0, g_ulSep, 1, false}, {"c", 1, g_ulLine, 1, false}});
}

TEST_F(CsvFileTest, LongCellIsCutAndTheNextCellStartsCleanly)
{
  // A cell holds at most its capacity less two units: with 5, "abcdefgh" is cut to "abc". The rest
  // is skipped up to the separator, so "xy" follows whole and in column 1. For a quoted cell the
  // skipping also passes the closing quote.
  ExpectCells(ReadFile("abcdefgh;xy\n\"quoted long\";z\n", QLatin1Char(';'), 5), {{"abc", 0, g_ulSep, 1, true},
                                                                                  {"xy", 1, g_ulLine, 1, false},
                                                                                  {"quo", 0, g_ulSep, 2, true},
                                                                                  {"z", 1, g_ulLine, 2, false}});
  // A surrogate pair that does not fit is dropped whole.
  const QString clstrEmoji = QString::fromUtf8("ab\xF0\x9F\x98\x80");
  // "ab" plus the surrogate pair is 4 units. Capacity 5 leaves room for 3, which would split the
  // pair, so only "ab" remains; capacity 6 takes all 4.
  ExpectCells(ReadFile(clstrEmoji.toUtf8() + "\n", QLatin1Char(';'), 5), {{"ab", 0, g_ulLine, 1, true}});
  ExpectCells(ReadFile(clstrEmoji.toUtf8() + "\n", QLatin1Char(';'), 6), {{clstrEmoji, 0, g_ulLine, 1, false}});
}

// The same text as UTF-8 without a mark, UTF-8 with a mark and little-endian UTF-16 must give the
// same cells, and the mark itself must not show up in the first one.
TEST_F(CsvFileTest, ByteOrderMarks)
{
  const QString clstrText = QString::fromUtf8("Pegel;\xC3\xA4\xE2\x82\xAC\n");
  const std::vector<ReadCell> clExpected = {{"Pegel", 0, g_ulSep, 1, false},
                                            {QString::fromUtf8("\xC3\xA4\xE2\x82\xAC"), 1, g_ulLine, 1, false}};

  ExpectCells(ReadFile(clstrText.toUtf8()), clExpected);
  ExpectCells(ReadFile(QByteArray("\xEF\xBB\xBF") + clstrText.toUtf8()), clExpected);
  QByteArray clUtf16("\xFF\xFE");
  for (const QChar cChar : clstrText)
  {
    // Low byte first, to match the FF FE mark: the euro sign U+20AC becomes AC 20.
    clUtf16.append(char(cChar.unicode() & 0xFF));
    clUtf16.append(char(cChar.unicode() >> 8));
  }
  ExpectCells(ReadFile(clUtf16), clExpected);
}

TEST_F(CsvFileTest, UnsupportedMarksShortAndMissingFilesAreRefused)
{
  // Arrays with zero bytes carry an explicit length, since the constructor would otherwise stop at
  // the first zero. The three bytes of "a;b" are too short, while four such as "a;bc" open in the
  // tokenizer cases.
  const struct
  {
    QByteArray clBytes;
    int iError;
  } aCases[] = {
      {QByteArray("\xFE\xFF\x00\x61", 4), CSV_ERROR_UNSUPPORTED_MARK},
      {QByteArray("\x00\x00\xFE\xFF", 4), CSV_ERROR_UNSUPPORTED_MARK},
      {QByteArray("\x2B\x2F\x76\x38\x2D"), CSV_ERROR_UNSUPPORTED_MARK},
      {QByteArray("\xF7\x64\x4C\x61"), CSV_ERROR_UNSUPPORTED_MARK},
      {QByteArray("\xDD\x73\x66\x73"), CSV_ERROR_UNSUPPORTED_MARK},
      {QByteArray("\x0E\xFE\xFF\x61"), CSV_ERROR_UNSUPPORTED_MARK},
      {QByteArray("\xFB\xEE\x28\x61"), CSV_ERROR_UNSUPPORTED_MARK},
      {QByteArray("\x84\x31\x95\x33"), CSV_ERROR_UNSUPPORTED_MARK},
      {QByteArray("a;b"), CSV_ERROR_TOO_SHORT},
      {QByteArray(), CSV_ERROR_TOO_SHORT},
  };
  for (const auto &stCase : aCases)
  {
    CLoadSaveCsv clCsv;
    int iError = 0;
    EXPECT_FALSE(clCsv.Open_Read(WriteBytes(stCase.clBytes), QLatin1Char(';'), iError))
        << stCase.clBytes.toHex().data();
    EXPECT_EQ(iError, stCase.iError) << stCase.clBytes.toHex().data();
    std::vector<char16_t> clBuffer(16);
    StructCsvCell stCell;
    stCell.pText = clBuffer.data();
    stCell.ulCapacity = 16;
    // A failed open must leave nothing to read, not even the bytes looked at to find the mark.
    EXPECT_FALSE(clCsv.Read_Cell(stCell)) << "the object stays closed";
  }
  CLoadSaveCsv clCsv;
  int iError = 0;
  EXPECT_FALSE(clCsv.Open_Read(m_clDir.filePath(QStringLiteral("missing.csv")), QLatin1Char(';'), iError));
  // A failure of the system call is reported as its errno value, in the same iError that carries
  // the CSV_ERROR codes for refused content.
  EXPECT_EQ(iError, ENOENT);
  // "+/v" followed by another byte is no mark.
  ExpectCells(ReadFile("+/v7;x\n"), {{"+/v7", 0, g_ulSep, 1, false}, {"x", 1, g_ulLine, 1, false}});
}

TEST_F(CsvFileTest, DetectEncodingLeavesThePositionAtTheStart)
{
  // The literal is split after FE because the following "a" is a hex digit and would be taken into
  // the escape. The length 6 keeps the zero bytes.
  const QString clstrPath = WriteBytes(QByteArray("\xFF\xFE"
                                                  "a\0;\0",
                                                  6));
  const int iHandle = ::open(QFile::encodeName(clstrPath).constData(), O_RDONLY);
  ASSERT_GE(iHandle, 0);
  // Moves the handle off the start, so the test shows that detection looks at the first bytes of
  // the file wherever the handle stood, and returns to 0 rather than to 3.
  ASSERT_EQ(::lseek(iHandle, 3, SEEK_SET), 3);
  CLoadSaveCsv clCsv;
  int iError = -1;
  EXPECT_EQ(clCsv.Detect_Encoding(iHandle, iError), CsvEncoding_Utf16LE);
  EXPECT_EQ(iError, 0);
  EXPECT_EQ(::lseek(iHandle, 0, SEEK_CUR), 0);
  ::close(iHandle);
  // An invalid handle gives the Failed code with the errno value, so it cannot be mistaken for a
  // file without a mark.
  EXPECT_EQ(clCsv.Detect_Encoding(-1, iError), CsvEncoding_Failed);
  EXPECT_EQ(iError, EBADF);

  // The overload for streams keeps the same promise: afterwards ftell gives 0, so the caller can
  // read the file from its mark on.
  FILE *pFile = std::fopen(QFile::encodeName(WriteBytes("\xEF\xBB\xBFxyz", "u8.csv")).constData(), "rb");
  ASSERT_NE(pFile, nullptr);
  EXPECT_EQ(clCsv.Detect_Encoding(pFile, iError), CsvEncoding_Utf8Bom);
  EXPECT_EQ(std::ftell(pFile), 0);
  std::fclose(pFile);
}

TEST_F(CsvFileTest, GarbledAndTruncatedFilesKeepWhatCanBeRead)
{
  // An unterminated quote runs to the end of the file and keeps its text.
  ExpectCells(ReadFile("a;\"open\nrest"), {{"a", 0, g_ulSep, 1, false}, {"open\nrest", 1, g_ulFile, 2, false}});
  // Bytes that are no UTF-8 become replacement characters; the cells around stay.
  ExpectCells(ReadFile("ok;b\xFF\xFEz;end\n"), {{"ok", 0, g_ulSep, 1, false},
                                                {QStringLiteral("b\uFFFD\uFFFDz"), 1, g_ulSep, 1, false},
                                                {"end", 2, g_ulLine, 1, false}});
  // UTF-16 cut inside its last character.
  ExpectCells(ReadFile(QByteArray("\xFF\xFE"
                                  "a\0;\0b\0\n\0c",
                                  11)),
              {{"a", 0, g_ulSep, 1, false}, {"b", 1, g_ulLine, 1, false}});
  // Zero bytes end cells like line ends.
  ExpectCells(ReadFile(QByteArray("ab\0cd\n", 6)), {{"ab", 0, g_ulLine, 1, false}, {"cd", 0, g_ulLine, 1, false}});
}

TEST_F(CsvFileTest, RandomBytesNeverOverrunTheCellBuffer)
{
  // A fixed seed, and plain remainders instead of library distributions, make the same 200 files
  // on each run, so a failure can be repeated.
  std::mt19937 clRandom(8);
  // Three bytes in four come from this set, so quotes, separators, line ends, zeros and broken
  // UTF-8 meet far more often than in evenly random data.
  const char acAlphabet[] = {'"', '\'', ';', ',', '\n', '\r', '\0', 'a', ' ', char(0xC3), char(0xA4), char(0xFF)};
  for (int iFile = 0; iFile < 200; ++iFile)
  {
    QByteArray clBytes;
    // At least 4 bytes, so no file is refused as too short and a refusal below can only come from
    // a mark that the random bytes happen to form.
    const int iSize = 4 + int(clRandom() % 600);
    for (int i = 0; i < iSize; ++i)
      clBytes.append(clRandom() % 4 == 0 ? char(clRandom()) : acAlphabet[clRandom() % sizeof(acAlphabet)]);
    // Every third file gets a mark: UTF-8 for even numbers (0, 6, 12), UTF-16 for odd ones (3, 9,
    // 15), so both decoders see garbage.
    if (iFile % 3 == 0)
      clBytes.prepend(iFile % 2 ? "\xFF\xFE" : "\xEF\xBB\xBF");
    CLoadSaveCsv clCsv;
    int iError = 0;
    if (!clCsv.Open_Read(WriteBytes(clBytes), QLatin1Char(';'), iError))
    {
      EXPECT_EQ(iError, CSV_ERROR_UNSUPPORTED_MARK);
      continue;
    }
    // Eight units filled with a marker value, of which the reader is told about six; a write past
    // its capacity changes one of the last two and is seen below.
    std::vector<char16_t> clBuffer(8, char16_t(0x2222));
    StructCsvCell stCell;
    stCell.pText = clBuffer.data();
    stCell.ulCapacity = 6; // the last two units must stay untouched
    int iCells = 0;
    while (clCsv.Read_Cell(stCell) && iCells < 100000)
    {
      ++iCells;
      // Capacity 6 less two, the same limit as in the test of long cells.
      ASSERT_LE(stCell.ulLength, 4u);
      ASSERT_EQ(stCell.pText[stCell.ulLength], 0);
      ASSERT_EQ(clBuffer[6], char16_t(0x2222));
      ASSERT_EQ(clBuffer[7], char16_t(0x2222));
      ASSERT_TRUE(stCell.ulEnd >= CsvCellEnd_File && stCell.ulEnd <= CsvCellEnd_Line);
    }
    // A file has at most 606 bytes, mark included, so reaching this count means that the reader no
    // longer moves forward.
    ASSERT_LT(iCells, 100000);
  }
}

// A full array ends a call in the middle of a line and the next call goes on from there: with two
// cells, "a;b;c" arrives as "a", "b" and then "c", still in column 2. A count equal to the array
// size therefore does not tell that the line is complete; ulEnd of the last cell does.
TEST_F(CsvFileTest, ReadLineStopsAtLineEndsAndFullArrays)
{
  CLoadSaveCsv clCsv;
  int iError = 0;
  ASSERT_TRUE(clCsv.Open_Read(WriteBytes("a;b;c\nd\n"), QLatin1Char(';'), iError));
  std::vector<std::vector<char16_t>> clBuffers(2, std::vector<char16_t>(32));
  StructCsvCell astCells[2];
  for (int i = 0; i < 2; ++i)
  {
    astCells[i].pText = clBuffers[i].data();
    astCells[i].ulCapacity = 32;
  }
  // A value no call can return here, so the checks prove that Read_Line sets the count itself,
  // also to 0 when it fails.
  quint32 ulCount = 99;
  ASSERT_TRUE(clCsv.Read_Line(astCells, 2, ulCount));
  ASSERT_EQ(ulCount, 2u);
  EXPECT_EQ(astCells[1].Text(), QStringLiteral("b"));
  ASSERT_TRUE(clCsv.Read_Line(astCells, 2, ulCount));
  ASSERT_EQ(ulCount, 1u);
  EXPECT_EQ(astCells[0].Text(), QStringLiteral("c"));
  EXPECT_EQ(astCells[0].ulColumn, 2u);
  ASSERT_TRUE(clCsv.Read_Line(astCells, 2, ulCount));
  ASSERT_EQ(ulCount, 1u);
  EXPECT_EQ(astCells[0].Text(), QStringLiteral("d"));
  EXPECT_FALSE(clCsv.Read_Line(astCells, 2, ulCount));
  EXPECT_EQ(ulCount, 0u);
}

TEST_F(CsvFileTest, WriterFormsAndModeChecks)
{
  const QString clstrPath = m_clDir.filePath(QStringLiteral("out.csv"));
  CLoadSaveCsv clCsv;
  std::vector<char16_t> clBuffer(16);
  StructCsvCell stCell;
  stCell.pText = clBuffer.data();
  stCell.ulCapacity = 16;
  // The second argument of the Write calls marks the last cell of a line: true ends it with a line
  // feed, false with the separator.
  EXPECT_FALSE(clCsv.WriteString(QStringLiteral("x"), false)) << "closed";
  EXPECT_FALSE(clCsv.Read_Cell(stCell)) << "closed";

  int iError = -1;
  ASSERT_TRUE(clCsv.Open_Write(clstrPath, QLatin1Char(';'), iError, false));
  EXPECT_EQ(iError, 0);
  EXPECT_FALSE(clCsv.Read_Cell(stCell)) << "write mode";
  EXPECT_TRUE(clCsv.WriteString(QStringLiteral("a b"), false));
  // Quoted although the separator is a semicolon: blanks, commas and quotes each bring quotes
  // around the cell, and only "plain" goes out bare.
  EXPECT_TRUE(clCsv.WriteString(QStringLiteral("x,y"), false));
  EXPECT_TRUE(clCsv.WriteString(QStringLiteral("plain"), false));
  EXPECT_TRUE(clCsv.WriteString(QStringLiteral("say \"hi\""), true));
  EXPECT_TRUE(clCsv.WriteFloat(1.5f, false));
  // This value and the next do not fit 32 bits; the second is the largest 64-bit number, so a
  // detour through a signed or narrower type would change the text.
  EXPECT_TRUE(clCsv.WriteInt64(-5000000000LL, false));
  EXPECT_TRUE(clCsv.WriteUInt64(18446744073709551615ull, false));
  EXPECT_TRUE(clCsv.WriteInt(-7, false));
  EXPECT_TRUE(clCsv.WriteUInt(7, true));
  // An empty string is written as a pair of quotes. Written as nothing, it would leave an empty
  // line, which the reader skips, and the row would be lost.
  EXPECT_TRUE(clCsv.WriteString(QString(), true));
  EXPECT_TRUE(clCsv.Close());
  EXPECT_FALSE(clCsv.WriteInt(1, true)) << "closed again";

  const QByteArray clExpected = "\"a b\";\"x,y\";plain;\"say \"\"hi\"\"\"\n"
                                "1.5;-5000000000;18446744073709551615;-7;7\n"
                                "\"\"\n";
  EXPECT_EQ(ReadBytes(clstrPath), clExpected);

  // The same object is opened again after Close, now for reading, and must refuse to write.
  ASSERT_TRUE(clCsv.Open_Read(clstrPath, QLatin1Char(';'), iError));
  EXPECT_FALSE(clCsv.WriteString(QStringLiteral("x"), true)) << "read mode";
}

// A float cell carries no digits beyond what the float holds, and what it
// carries reads back as the same float.
TEST(CsvFloatText, ShortestFixedTextThatReadsBackTheSameFloat)
{
  // Text is fixed-point, without an exponent even for 1e-7, and minus zero keeps its sign.
  // 16777217 is 2^24 + 1, which a float cannot hold, so the literal itself is already 16777216.
  const struct
  {
    float fValue;
    const char *pszText;
  } astCases[] = {
      {-93.3f, "-93.3"}, {-80.5f, "-80.5"}, {0.1f, "0.1"},        {-0.0f, "-0"},
      {0.0f, "0"},       {-120.f, "-120"},  {1e-7f, "0.0000001"}, {123456792.f, "123456792"},
      {16777217.f, "16777216"},
  };
  for (const auto &stCase : astCases)
  {
    EXPECT_EQ(CsvFloatText(stCase.fValue).toStdString(), stCase.pszText) << stCase.fValue;
  }

  // Every level a receiver reports in steps of 0.01 dB, and a spread of
  // random bit patterns (extremes included), read back bit for bit.
  std::vector<float> clValues;
  for (int i = -20000; i <= 2000; ++i)
    clValues.push_back(float(i) / 100.0f);
  std::mt19937 clRandom(76);
  for (int i = 0; i < 20000; ++i)
  {
    // Any 32 bits form some float; copying them with memcpy reinterprets them without breaking the
    // aliasing rules. Infinities and NaNs are left out, as they have no digits to read back.
    const quint32 ulBits = clRandom();
    float fValue;
    std::memcpy(&fValue, &ulBits, sizeof fValue);
    if (std::isfinite(fValue))
      clValues.push_back(fValue);
  }
  clValues.insert(clValues.end(), {FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, -FLT_TRUE_MIN});
  for (float fValue : clValues)
  {
    const QByteArray clText = CsvFloatText(fValue);
    ASSERT_FALSE(clText.contains('e')) << clText.constData();
    char *pcEnd = nullptr;
    const float fBack = std::strtof(clText.constData(), &pcEnd);
    // The whole text must be consumed. Without this check, a number followed by stray characters
    // would pass, because strtof stops silently at the first one it cannot use.
    ASSERT_EQ(pcEnd, clText.constData() + clText.size()) << clText.constData();
    // Compares bits because == takes 0 and -0 as equal and would miss a lost sign.
    ASSERT_EQ(std::memcmp(&fBack, &fValue, sizeof fValue), 0) << clText.constData();
  }
}

TEST_F(CsvFileTest, BytesWrittenCountsCellsAndSeparators)
{
  CLoadSaveCsv clCsv;
  int iError = 0;
  ASSERT_TRUE(clCsv.Open_Write(m_clDir.filePath(QStringLiteral("n.csv")), QLatin1Char(';'), iError, true));
  EXPECT_EQ(clCsv.BytesWritten(), 0u);
  ASSERT_TRUE(clCsv.WriteInt(12, false));
  ASSERT_TRUE(clCsv.WriteString(QStringLiteral("a b"), true));
  // "12;" is 3 bytes and "a b" with its two quotes and the line feed is 6. The mark written at
  // open is not counted, so the file is 3 bytes longer than the count.
  EXPECT_EQ(clCsv.BytesWritten(), 3u + 6u);
  ASSERT_TRUE(clCsv.Close());
  EXPECT_EQ(ReadBytes(m_clDir.filePath(QStringLiteral("n.csv"))), QByteArray("\xEF\xBB\xBF"
                                                                             "12;\"a b\"\n"));
}

// Cells that need every kind of care, written then read back cell for cell.
TEST_F(CsvFileTest, WrittenFilesReadBackCellForCell)
{
  // Each separator used below also occurs inside a cell, so each run has a cell that must be
  // quoted for it. The rows hold at most three cells, and the one with a single empty string must
  // come back as a row.
  const std::vector<std::vector<QString>> clRows = {
      {QStringLiteral("Frequency"), QStringLiteral("Level"), QStringLiteral("Note")},
      {QStringLiteral("a;b"), QStringLiteral("c,d"), QStringLiteral("tab\there")},
      {QStringLiteral("say \"hi\""), QStringLiteral("it's"), QStringLiteral("\"")},
      {QStringLiteral("two\nlines"), QStringLiteral("cr\rlf"), QStringLiteral("\n")},
      {QString(), QStringLiteral("between"), QString()},
      {QString()},
      {QStringLiteral("'quoted'"), QStringLiteral("  blanks  "), QString::fromUtf8("\xC3\xA4\xF0\x9F\x98\x80")},
      {QStringLiteral("x|y"), QStringLiteral("last")},
  };
  const QChar acSeparators[] = {QLatin1Char(';'), QLatin1Char(','), QLatin1Char('\t'), QLatin1Char('|')};
  for (const QChar cSeparator : acSeparators)
  {
    for (const bool bUtf8 : {false, true})
    {
      SCOPED_TRACE(QStringLiteral("separator %1, mark %2").arg(cSeparator).arg(bUtf8).toStdString());
      // All eight combinations share one file name, so content left over from the run before would
      // show up as extra cells or a wrong line count.
      const QString clstrPath = m_clDir.filePath(QStringLiteral("round.csv"));
      CLoadSaveCsv clWriter;
      int iError = 0;
      ASSERT_TRUE(clWriter.Open_Write(clstrPath, cSeparator, iError, bUtf8));
      for (const auto &clRow : clRows)
        for (size_t i = 0; i < clRow.size(); ++i)
          ASSERT_TRUE(clWriter.WriteString(clRow[i], i + 1 == clRow.size()));
      ASSERT_TRUE(clWriter.WriteFloat(-97.5f, false));
      ASSERT_TRUE(clWriter.WriteUInt64(446006250, true));
      ASSERT_TRUE(clWriter.Close());

      CLoadSaveCsv clReader;
      ASSERT_TRUE(clReader.Open_Read(clstrPath, cSeparator, iError));
      // One more than the longest row, so a call always stops at the line end and never because
      // the array is full.
      StructCsvCell astCells[4];
      std::vector<std::vector<char16_t>> clCellBuffers(4, std::vector<char16_t>(64));
      for (int i = 0; i < 4; ++i)
      {
        astCells[i].pText = clCellBuffers[i].data();
        astCells[i].ulCapacity = 64;
      }
      for (const auto &clRow : clRows)
      {
        quint32 ulCount = 0;
        ASSERT_TRUE(clReader.Read_Line(astCells, 4, ulCount));
        // Fatal on purpose: the rows have at least one cell, so past this check ulCount - 1 below
        // cannot wrap around.
        ASSERT_EQ(ulCount, clRow.size());
        for (size_t i = 0; i < clRow.size(); ++i)
        {
          EXPECT_EQ(astCells[i].Text(), clRow[i]) << "column " << i;
          EXPECT_EQ(astCells[i].ulColumn, i);
          EXPECT_FALSE(astCells[i].bTruncated);
        }
        EXPECT_EQ(astCells[ulCount - 1].ulEnd, g_ulLine);
      }
      quint32 ulCount = 0;
      ASSERT_TRUE(clReader.Read_Line(astCells, 4, ulCount));
      ASSERT_EQ(ulCount, 2u);
      EXPECT_EQ(astCells[0].Text(), QStringLiteral("-97.5"));
      EXPECT_EQ(astCells[1].Text(), QStringLiteral("446006250"));
      // This refused read also moves past the last line end, which the cell before it left
      // uncounted; the line number below is complete only after it.
      EXPECT_FALSE(clReader.Read_Line(astCells, 4, ulCount));
      // Counted from 1: nine line ends and two line feeds inside cells.
      EXPECT_EQ(clReader.Line(), 1u + 9u + 2u);
    }
  }
}

// A stream handed in by the caller is written, closed in the object, rewound and read, so Close
// must push out the cells but leave the FILE open.
TEST_F(CsvFileTest, BorrowedStreamsStayOpen)
{
  FILE *pFile = std::tmpfile();
  ASSERT_NE(pFile, nullptr);
  CLoadSaveCsv clCsv;
  int iError = 0;
  ASSERT_TRUE(clCsv.Open_Write(pFile, QLatin1Char(';'), iError));
  ASSERT_TRUE(clCsv.WriteString(QStringLiteral("a;b"), false));
  ASSERT_TRUE(clCsv.WriteInt(3, true));
  ASSERT_TRUE(clCsv.Close());

  // Back to the start for reading; C streams also require a reposition between writing and
  // reading.
  std::rewind(pFile);
  ASSERT_TRUE(clCsv.Open_Read(pFile, QLatin1Char(';'), iError));
  ExpectCells(ReadAll(clCsv), {{"a;b", 0, g_ulSep, 1, false}, {"3", 1, g_ulLine, 1, false}});
  ASSERT_TRUE(clCsv.Close());
  // Seeking and closing must still succeed after two Close calls of the object, and the one fclose
  // that releases the stream is the caller's.
  EXPECT_EQ(std::fseek(pFile, 0, SEEK_END), 0) << "the stream is still the caller's";
  EXPECT_EQ(std::fclose(pFile), 0);

  // The cast picks the overload for streams over the one for paths. A null stream is refused with
  // EINVAL.
  EXPECT_FALSE(clCsv.Open_Read(static_cast<FILE *>(nullptr), QLatin1Char(';'), iError));
  EXPECT_EQ(iError, EINVAL);
}
} // namespace
} // namespace test_load_save_csv_cpp
