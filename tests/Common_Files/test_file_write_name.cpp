// Measurement file writer and the name of its open file: another program
// renames its copy over the file, or removes or moves the name, while it is
// written; and a second writer opens a file another one is writing.
#include "FileTestSupport.h"
#include "OndavisPlatform.h"

#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <thread>

// This file's own names: test programs compile several test files as one unit.
namespace test_file_write_name_cpp
{

using namespace FileTest;

namespace
{
// What another program does to the name of the file being written.
enum class EnumTake
{
  CopyRenamedOver, // a backup or sync program's copy, renamed over the file
  Removed,         // the name removed
  MovedAway,       // the file renamed to another name
};

struct StructCase
{
  const char *pszName;
  EnumTake eTake;
  uint32_t ulFlags;
};

std::vector<RecordPtr> Slice(const std::vector<RecordPtr> &clAll, size_t nFrom, size_t nTo)
{
  std::vector<RecordPtr> clOut;
  for (size_t i = nFrom; i < nTo && i < clAll.size(); ++i)
  {
    clOut.push_back(std::make_unique<StructMonitorFileFormat>());
    std::memcpy(static_cast<void *>(clOut.back().get()), clAll[i].get(), sizeof(StructMonitorFileFormat));
  }
  return clOut;
}
} // namespace

class FileWriteName : public ::testing::Test
{
protected:
  QString Path(const char *pszName) const { return m_clDir.filePath(QString::fromLatin1(pszName)); }
  // Names the folder holds, sorted.
  QStringList Names() const { return QDir(m_clDir.path()).entryList(QDir::Files, QDir::Name); }

  // Writes clRecords through clStream, each accepted.
  static void WriteAll(CCardevoFileFormat &clStream, const std::vector<RecordPtr> &clRecords)
  {
    for (const RecordPtr &pRecord : clRecords)
    {
      QString clstrError;
      ASSERT_EQ(clStream.Write_Object(*pRecord, &clstrError), MONITOR_STREAM_OK) << clstrError.toStdString();
    }
  }

  QTemporaryDir m_clDir;
};

// Whatever took the name, and in every write mode: the writer notices at
// its next flush, says so once, and goes on in the file the owner names,
// which holds everything the lost file held (also what reached it after the
// other program had made its copy) and every record written afterwards.
// Nothing is written into the lost file after it was lost; the other
// program's file stays as it was.
TEST_F(FileWriteName, NameTakenWhileWritingGoesOnInANewFileHoldingEveryRecord)
{
  const StructCase astCases[] = {
      {"copy renamed over, blocks", EnumTake::CopyRenamedOver, CARDEVO_FLAG_BLOCKS | CARDEVO_FLAG_NEW_FILE},
      {"copy renamed over, plain", EnumTake::CopyRenamedOver, CARDEVO_FLAG_TIMED_FLUSH},
      {"removed, blocks", EnumTake::Removed, CARDEVO_FLAG_BLOCKS | CARDEVO_FLAG_NEW_FILE},
      {"removed, plain", EnumTake::Removed, 0},
      {"moved away, blocks", EnumTake::MovedAway, CARDEVO_FLAG_BLOCKS},
  };
  for (const StructCase &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    QDir(m_clDir.path()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(m_clDir.path()));
    const QString clstrPath = Path("2026-03-01_14.00_Ondavis.mf");
    const QString clstrNext = Path("2026-03-01_14.00_Ondavis_2.mf");
    const QString clstrCopy = Path(".backup.tmp");
    const QString clstrAway = Path("moved.mf");

    const std::vector<RecordPtr> clAll = MakeMixedRecords(120, 7);
    CCardevoFileFormat clStream;
    QStringList clstrlAsked;
    std::vector<std::pair<QString, QString>> clMoves;
    clStream.Set_Name_Lost_Functions(
        [&](const QString &clstrLost)
        {
          clstrlAsked << clstrLost;
          return clstrNext;
        },
        [&](const QString &clstrLost, const QString &clstrNew) { clMoves.emplace_back(clstrLost, clstrNew); });
    const StructMonitorHeader stHeader = MakeHeader();
    ASSERT_EQ(clStream.Open_Write(clstrPath, &stHeader, stCase.ulFlags), QString());

    // Part one reaches the file; the other program copies it; part two
    // reaches the file after the copy was made and before the copy takes
    // the name.
    ASSERT_NO_FATAL_FAILURE(WriteAll(clStream, Slice(clAll, 0, 40)));
    ASSERT_EQ(clStream.Flush_Write(), MONITOR_STREAM_OK);
    if (stCase.eTake == EnumTake::CopyRenamedOver)
    {
      ASSERT_TRUE(QFile::copy(clstrPath, clstrCopy));
    }
    ASSERT_NO_FATAL_FAILURE(WriteAll(clStream, Slice(clAll, 40, 80)));
    ASSERT_EQ(clStream.Flush_Write(), MONITOR_STREAM_OK);
    QByteArray clOther;
    switch (stCase.eTake)
    {
    case EnumTake::CopyRenamedOver:
      clOther = Load(clstrCopy);
      ASSERT_EQ(std::rename(QFile::encodeName(clstrCopy).constData(), QFile::encodeName(clstrPath).constData()), 0);
      break;
    case EnumTake::Removed:
      ASSERT_TRUE(QFile::remove(clstrPath));
      break;
    case EnumTake::MovedAway:
      ASSERT_EQ(std::rename(QFile::encodeName(clstrPath).constData(), QFile::encodeName(clstrAway).constData()), 0);
      clOther = Load(clstrAway);
      break;
    }
    EXPECT_TRUE(clMoves.empty()) << "nothing is looked at before a flush";

    // Part three: staged, then flushed (by time, by a full buffer, or by
    // the close), all after the name was lost.
    ASSERT_NO_FATAL_FAILURE(WriteAll(clStream, Slice(clAll, 80, 120)));
    QString clstrError;
    ASSERT_EQ(clStream.Flush_Write(&clstrError), MONITOR_STREAM_OK) << clstrError.toStdString();
    EXPECT_EQ(clStream.Get_Write_Device_Name(), clstrNext);
    ASSERT_EQ(clStream.Close_Write(&clstrError), MONITOR_STREAM_OK) << clstrError.toStdString();

    ASSERT_EQ(clMoves.size(), 1u) << "said once";
    EXPECT_EQ(clMoves[0].first, clstrPath);
    EXPECT_EQ(clMoves[0].second, clstrNext);
    EXPECT_EQ(clstrlAsked, QStringList{clstrPath});
    const StructReadAll stNext = ReadAll(clstrNext);
    EXPECT_EQ(stNext.clstrOpenError, QString());
    EXPECT_EQ(stNext.ucLastResult, MONITOR_STREAM_END);
    EXPECT_EQ(stNext.stHeader.FileMagic, stHeader.FileMagic) << "the same file under a new name";
    EXPECT_EQ(stNext.clFrames, Frames(clAll));
    switch (stCase.eTake)
    {
    case EnumTake::CopyRenamedOver:
      EXPECT_EQ(Load(clstrPath), clOther) << "the other program's copy is untouched";
      EXPECT_EQ(Names(), QStringList({QFileInfo(clstrPath).fileName(), QFileInfo(clstrNext).fileName()}));
      break;
    case EnumTake::Removed:
      EXPECT_EQ(Names(), QStringList{QFileInfo(clstrNext).fileName()});
      break;
    case EnumTake::MovedAway:
      EXPECT_EQ(Load(clstrAway), clOther) << "nothing more went into the moved file";
      EXPECT_EQ(Names(), QStringList({QFileInfo(clstrNext).fileName(), QFileInfo(clstrAway).fileName()}));
      break;
    }
  }
}

// No new file to go on in (no owner's name, or one that cannot be made):
// the write says why, writes nothing into the lost file and keeps its
// records, and a later flush that can go on writes them all.
TEST_F(FileWriteName, NameLostWithoutANewFileFailsAndKeepsTheRecords)
{
  const QString clstrPath = Path("written.mf");
  const QString clstrAway = Path("away.mf");
  const QString clstrNext = Path("written_2.mf");
  const std::vector<RecordPtr> clAll = MakeMixedRecords(60, 3);
  const StructMonitorHeader stHeader = MakeHeader();

  struct
  {
    const char *pszName;
    bool bName;      // the owner names a new file
    bool bNameTaken; // ... which is there already
  } const astCases[] = {
      {"no name function", false, false},
      {"the new name is taken", true, true},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    for (const QString &clstrName : QDir(m_clDir.path()).entryList(QDir::Files))
      QFile::remove(m_clDir.filePath(clstrName));
    const QByteArray clTaken("someone else's");
    if (stCase.bNameTaken)
    {
      ASSERT_NO_FATAL_FAILURE(Save(clstrNext, clTaken));
    }
    CCardevoFileFormat clStream;
    if (stCase.bName)
      clStream.Set_Name_Lost_Functions([&](const QString &) { return clstrNext; }, nullptr);
    ASSERT_EQ(clStream.Open_Write(clstrPath, &stHeader, CARDEVO_FLAG_BLOCKS), QString());
    ASSERT_NO_FATAL_FAILURE(WriteAll(clStream, Slice(clAll, 0, 30)));
    ASSERT_EQ(clStream.Flush_Write(), MONITOR_STREAM_OK);
    ASSERT_EQ(std::rename(QFile::encodeName(clstrPath).constData(), QFile::encodeName(clstrAway).constData()), 0);
    const QByteArray clAway = Load(clstrAway);
    ASSERT_NO_FATAL_FAILURE(WriteAll(clStream, Slice(clAll, 30, 60)));

    QString clstrError;
    EXPECT_EQ(clStream.Flush_Write(&clstrError), MONITOR_STREAM_WRITE_FAILED);
    if (stCase.bName)
    {
      EXPECT_TRUE(clstrError.startsWith(
          QStringLiteral("Can not write data: Another program replaced or deleted the file, and '%1' could not take "
                         "its records: ")
              .arg(clstrNext)))
          << clstrError.toStdString();
    }
    else
    {
      EXPECT_EQ(clstrError, QStringLiteral("Can not write data: Another program replaced or deleted the file!"));
    }
    EXPECT_EQ(Load(clstrAway), clAway) << "nothing went into the file no name leads to";
    EXPECT_GT(clStream.Get_Unwritten_Records(), 0u) << "the records are held";
    if (stCase.bNameTaken)
    {
      EXPECT_EQ(Load(clstrNext), clTaken);
    }

    // The name comes back: the held records go where they belong.
    ASSERT_EQ(std::rename(QFile::encodeName(clstrAway).constData(), QFile::encodeName(clstrPath).constData()), 0);
    ASSERT_EQ(clStream.Close_Write(&clstrError), MONITOR_STREAM_OK) << clstrError.toStdString();
    const StructReadAll stAll = ReadAll(clstrPath);
    EXPECT_EQ(stAll.ucLastResult, MONITOR_STREAM_END);
    EXPECT_EQ(stAll.clFrames, Frames(clAll));
  }
}

// A new file cannot take what the lost one holds (the disk fills while it
// is copied): it is removed again, the write fails, and the next attempt
// with room gets everything.
TEST_F(FileWriteName, NewFileThatCannotTakeTheRecordsIsRemovedAndTriedAgain)
{
  const QString clstrPath = Path("written.mf");
  const QString clstrNext = Path("written_2.mf");
  const std::vector<RecordPtr> clAll = MakeMixedRecords(60, 5);
  CCardevoFileFormat clStream;
  int iMoves = 0;
  clStream.Set_Name_Lost_Functions([&](const QString &) { return clstrNext; },
                                   [&](const QString &, const QString &) { ++iMoves; });
  const StructMonitorHeader stHeader = MakeHeader();
  ASSERT_EQ(clStream.Open_Write(clstrPath, &stHeader, CARDEVO_FLAG_BLOCKS | CARDEVO_FLAG_NEW_FILE), QString());
  ASSERT_NO_FATAL_FAILURE(WriteAll(clStream, Slice(clAll, 0, 30)));
  ASSERT_EQ(clStream.Flush_Write(), MONITOR_STREAM_OK);
  const qint64 llLost = QFileInfo(clstrPath).size();
  ASSERT_TRUE(QFile::remove(clstrPath));
  ASSERT_NO_FATAL_FAILURE(WriteAll(clStream, Slice(clAll, 30, 60)));

  bool bFull = true;
  clStream.Set_Write_Device_Function(
      [&](QFile &clFile, const char *pData, qint64 llSize) -> qint64
      {
        // Full: a part of the first piece, then nothing.
        if (!bFull)
          return clFile.write(pData, llSize);
        return clFile.size() == 0 ? clFile.write(pData, std::min<qint64>(llSize, 100)) : -1;
      });
  QString clstrError;
  EXPECT_EQ(clStream.Flush_Write(&clstrError), MONITOR_STREAM_WRITE_FAILED);
  EXPECT_EQ(clstrError, QStringLiteral("Can not write data: Another program replaced or deleted the file, and '%1' "
                                       "could not take its records: 100 of %2 bytes could be written!")
                            .arg(clstrNext)
                            .arg(llLost))
      << clstrError.toStdString();
  EXPECT_FALSE(QFileInfo::exists(clstrNext)) << "a new file that could not take the records is removed";
  EXPECT_EQ(iMoves, 0);

  bFull = false;
  ASSERT_EQ(clStream.Close_Write(&clstrError), MONITOR_STREAM_OK) << clstrError.toStdString();
  EXPECT_EQ(iMoves, 1);
  const StructReadAll stAll = ReadAll(clstrNext);
  EXPECT_EQ(stAll.ucLastResult, MONITOR_STREAM_END);
  EXPECT_EQ(stAll.clFrames, Frames(clAll));
}

// A second writer opening a file that another open writes waits for the
// lock and then leaves the file alone, before it has emptied anything; a
// file whose holder lets go within the wait, or that no one holds, is
// emptied and written as before.
TEST_F(FileWriteName, SecondWriterNeverEmptiesAFileAnotherOneWrites)
{
  enum class EnumHolder
  {
    Writer,       // another writer keeps the file open
    NewWriter,    // ... one that created it as a new file
    BriefClaim,   // a clean-up's claim, given up within the wait
    ClosedWriter, // a writer that closed the file again
  };
  const struct
  {
    const char *pszName;
    EnumHolder eHolder;
    bool bRefused;
  } astCases[] = {
      {"held by a writer", EnumHolder::Writer, true},
      {"held by a writer of a new file", EnumHolder::NewWriter, true},
      {"claimed for a moment", EnumHolder::BriefClaim, false},
      {"closed by its writer", EnumHolder::ClosedWriter, false},
  };
  const std::vector<RecordPtr> clFirst = MakeMixedRecords(40, 11);
  const std::vector<RecordPtr> clSecond = MakeMixedRecords(20, 12);
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const QString clstrPath = Path("shared.mf");
    QFile::remove(clstrPath);
    const StructMonitorHeader stHeader = MakeHeader();
    CCardevoFileFormat clFirstWriter;
    CFileClaim clClaim;
    std::thread clRelease;
    if (stCase.eHolder == EnumHolder::BriefClaim)
    {
      ASSERT_NO_FATAL_FAILURE(WriteFile(clstrPath, clFirst, CARDEVO_FLAG_BLOCKS));
      ASSERT_EQ(clClaim.Take(clstrPath), CFileClaim::Take_Held);
      clRelease = std::thread(
          [&clClaim]
          {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            clClaim.Release();
          });
    }
    else
    {
      const uint32_t ulFlags =
          stCase.eHolder == EnumHolder::NewWriter ? CARDEVO_FLAG_BLOCKS | CARDEVO_FLAG_NEW_FILE : CARDEVO_FLAG_BLOCKS;
      ASSERT_EQ(clFirstWriter.Open_Write(clstrPath, &stHeader, ulFlags), QString());
      ASSERT_NO_FATAL_FAILURE(WriteAll(clFirstWriter, Slice(clFirst, 0, 20)));
      ASSERT_EQ(clFirstWriter.Flush_Write(), MONITOR_STREAM_OK);
      if (stCase.eHolder == EnumHolder::ClosedWriter)
      {
        ASSERT_NO_FATAL_FAILURE(WriteAll(clFirstWriter, Slice(clFirst, 20, 40)));
        ASSERT_EQ(clFirstWriter.Close_Write(), MONITOR_STREAM_OK);
      }
    }
    const QByteArray clBefore = Load(clstrPath);

    CCardevoFileFormat clSecondWriter;
    const StructMonitorHeader stSecondHeader = MakeHeader(HEADER_TIME + 1);
    const QString clstrOpen = clSecondWriter.Open_Write(clstrPath, &stSecondHeader, CARDEVO_FLAG_BLOCKS);
    if (clRelease.joinable())
      clRelease.join();
    if (stCase.bRefused)
    {
      EXPECT_EQ(clstrOpen,
                QStringLiteral("Can not open File: File is being written by another program! '%1'").arg(clstrPath));
      EXPECT_EQ(clSecondWriter.Get_Write_Status(), 0u);
      EXPECT_EQ(Load(clstrPath), clBefore) << "the held file is as its writer left it";
      // Its writer goes on and ends it whole.
      ASSERT_NO_FATAL_FAILURE(WriteAll(clFirstWriter, Slice(clFirst, 20, 40)));
      ASSERT_EQ(clFirstWriter.Close_Write(), MONITOR_STREAM_OK);
      const StructReadAll stAll = ReadAll(clstrPath);
      EXPECT_EQ(stAll.stHeader.tCreateTime, stHeader.tCreateTime);
      EXPECT_EQ(stAll.ucLastResult, MONITOR_STREAM_END);
      EXPECT_EQ(stAll.clFrames, Frames(clFirst));
    }
    else
    {
      ASSERT_EQ(clstrOpen, QString());
      EXPECT_EQ(QFileInfo(clstrPath).size(), 28 + 302) << "emptied, then the new header";
      ASSERT_NO_FATAL_FAILURE(WriteAll(clSecondWriter, clSecond));
      ASSERT_EQ(clSecondWriter.Close_Write(), MONITOR_STREAM_OK);
      const StructReadAll stAll = ReadAll(clstrPath);
      EXPECT_EQ(stAll.stHeader.tCreateTime, stSecondHeader.tCreateTime);
      EXPECT_EQ(stAll.ucLastResult, MONITOR_STREAM_END);
      EXPECT_EQ(stAll.clFrames, Frames(clSecond));
    }
  }
}
} // namespace test_file_write_name_cpp
