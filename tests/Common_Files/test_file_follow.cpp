// Follow mode: a reader follows a measurement file that another thread is
// still writing, to its last record.
#include "FileTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

// This file's own names: test programs compile several test files as one unit.
namespace test_file_follow_cpp
{

using namespace FileTest;

// Writes 400 records from a second thread while the test thread reads the same file in follow
// mode, once with timed flushing alone and once with blocks as well. Two atomics order the
// threads: the reader opens the file after bOpened is set, and the writer pauses halfway until
// iWaits shows that the reader has run out of data. The pause and the read loop both have a time
// limit, and the frames read must equal the frames written.
TEST(FileFollow, ReaderFollowsAFileWhileAnotherThreadWritesIt)
{
  QTemporaryDir clDir;
  for (uint32_t ulWriteFlags : {uint32_t(CARDEVO_FLAG_TIMED_FLUSH), CARDEVO_FLAG_TIMED_FLUSH | CARDEVO_FLAG_BLOCKS})
  {
    SCOPED_TRACE(ulWriteFlags);
    const QString clstrPath = clDir.filePath(QStringLiteral("growing.mf"));
    // One measurement a second: with timed flushing every fifth one flushes.
    std::vector<RecordPtr> clRecords;
    for (uint32_t i = 0; i < 400; ++i)
      clRecords.push_back(i % 10 == 9
                              ? MakeEvent(false, HEADER_TIME + 1000 * i - 300, HEADER_TIME + 1000 * i)
                              : MakeMeasurement(MeasurementSubKind_SpectrumAvg, HEADER_TIME + 1000 * i, 4096, i));
    const std::vector<Bytes> clExpected = Frames(clRecords);

    std::atomic<bool> bOpened{false};
    std::atomic<int> iWriteFailures{0};
    std::atomic<int> iWaits{0};
    std::thread clWriter(
        [&]()
        {
          CCardevoFileFormat clStream;
          const StructMonitorHeader stHeader = MakeHeader();
          if (!clStream.Open_Write(clstrPath, &stHeader, ulWriteFlags).isEmpty())
            ++iWriteFailures;
          // Set even when Open_Write failed, otherwise the test thread would wait for it without
          // end; the failure is counted and checked after the join.
          bOpened = true;
          for (size_t i = 0; i < clRecords.size(); ++i)
          {
            if (clStream.Write_Object(*clRecords[i]) != MONITOR_STREAM_OK)
              ++iWriteFailures;
            // Halfway, the reader must have run into the end of what is there.
            const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            // Holds only at i == 200, with 201 records handed over. Without it a fast writer could
            // finish before the reader ever met the end of a growing file.
            while (i == clRecords.size() / 2 && iWaits == 0 && std::chrono::steady_clock::now() < tGiveUp)
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          if (clStream.Close_Write() != MONITOR_STREAM_OK)
            ++iWriteFailures;
        });
    while (!bOpened)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));

    CCardevoFileFormat clReader;
    StructMonitorHeader stHeader{};
    EXPECT_EQ(clReader.Open_Read(clstrPath, &stHeader, CARDEVO_FLAG_FOLLOW), QString());
    RecordPtr pRecord = RecordTest::NewRecord();
    std::vector<Bytes> clGot;
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Stops on the count, since a followed file gives NO_DATA at its end.
    while (clGot.size() < clExpected.size() && std::chrono::steady_clock::now() < tEnd)
    {
      const uint8_t ucResult = clReader.Read_Next(*pRecord);
      if (ucResult == MONITOR_STREAM_OK)
        clGot.push_back(Frame(*pRecord));
      else if (ucResult == MONITOR_STREAM_NO_DATA)
      {
        ++iWaits;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      else
      {
        ADD_FAILURE() << "result " << int(ucResult);
        break;
      }
    }
    // The lambda refers to locals of this pass, and iWriteFailures is final only once the thread
    // has ended.
    clWriter.join();
    EXPECT_EQ(iWriteFailures, 0);
    EXPECT_TRUE(clGot == clExpected) << clGot.size() << " of " << clExpected.size();
    EXPECT_GT(iWaits, 0);
    EXPECT_EQ(clReader.Read_Next(*pRecord), MONITOR_STREAM_NO_DATA);
  }
}
} // namespace test_file_follow_cpp
