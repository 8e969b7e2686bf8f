// Merging receivers from one alignment table into another, removing one by
// name, and the texts of the result codes.
#include "AlignmentTestSupport.h"
#include "CAlignmentFile.h"
#include "QOndavisBasic.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_alignment_merge_cpp
{

namespace
{
using AlignTest::AddReceiver;

// Follows pNext from the head, so the result shows the order of the list as well as its content.
// An empty list gives an empty vector.
std::vector<QByteArray> Names(const StructAlignTableList &stList)
{
  std::vector<QByteArray> clNames;
  for (const StructAlignNode *p = stList.pHead; p; p = p->pNext)
    clNames.push_back(CAlignmentFile::TableName(*p->pTable));
  return clNames;
}

// A file that can't be opened reads as empty.
QByteArray ReadAll(const QString &clstrPath)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
}

TEST(AlignmentMerge, RemovingANameRemovesOnlyTheFirstExactMatch)
{
  CAlignmentFile clFile(SdrType_AirSpy);
  StructAlignTableList &stList = clFile.Primary();
  // The numbers are the alignment time and the count of datasets present. Different times tell the
  // two tables named SDR1 apart, and SDR10 stands first so that a match by prefix would remove the
  // wrong table.
  AddReceiver(clFile, stList, "SDR10", 1, 1);
  AddReceiver(clFile, stList, "SDR1", 2, 1);
  AddReceiver(clFile, stList, "SDR2", 3, 1);
  AddReceiver(clFile, stList, "SDR1", 4, 1);

  CAlignmentFile::raw_clearListElementByHwID(&stList, "SDR1");
  EXPECT_EQ(Names(stList), (std::vector<QByteArray>{"SDR10", "SDR2", "SDR1"}));
  EXPECT_EQ(stList.usCount, 3);
  EXPECT_EQ(stList.pTail->pTable->llAlignTime, 4) << "the later table of that name stays";

  // A mere prefix of every name, an empty name and a null list each have to leave the list alone.
  CAlignmentFile::raw_clearListElementByHwID(&stList, "SDR");
  CAlignmentFile::raw_clearListElementByHwID(&stList, QByteArray());
  CAlignmentFile::raw_clearListElementByHwID(nullptr, "SDR2");
  EXPECT_EQ(stList.usCount, 3);

  // Head and tail stay right when the ends go.
  CAlignmentFile::raw_clearListElementByHwID(&stList, "SDR1");
  EXPECT_EQ(Names(stList), (std::vector<QByteArray>{"SDR10", "SDR2"}));
  // The table just removed was the tail, so pTail had to move back to its predecessor. The next
  // removal takes the head, and the one after it the only element left.
  EXPECT_EQ(CAlignmentFile::TableName(*stList.pTail->pTable), QByteArray("SDR2"));
  CAlignmentFile::raw_clearListElementByHwID(&stList, "SDR10");
  CAlignmentFile::raw_clearListElementByHwID(&stList, "SDR2");
  EXPECT_EQ(stList.pHead, nullptr);
  EXPECT_EQ(stList.pTail, nullptr);
  EXPECT_EQ(stList.usCount, 0);
  // An emptied list must accept a new table. With a stale pTail the new node would be linked
  // behind a removed one and never be reached from pHead.
  AddReceiver(clFile, stList, "again", 5, 0);
  EXPECT_EQ(Names(stList), (std::vector<QByteArray>{"again"}));
}

TEST(AlignmentMerge, MergeAppendsCopiesOfEveryMatchingTable)
{
  CAlignmentFile clFile(SdrType_AirSpy);
  // One object holds both lists: Primary is the target and Secondary the source.
  AddReceiver(clFile, clFile.Primary(), "KEEP", 1, 1);
  AddReceiver(clFile, clFile.Secondary(), "A", 10, 2);
  AddReceiver(clFile, clFile.Secondary(), "B", 20, 1);
  AddReceiver(clFile, clFile.Secondary(), "A", 30, 4);

  // Names are compared with their case, so "a" doesn't find "A". Finding nothing still counts as
  // success and returns 0.
  EXPECT_EQ(clFile.raw_mergeListByHwID(clFile.Primary(), clFile.Secondary(), {"nobody", "a"}), 0);
  EXPECT_EQ(Names(clFile.Primary()), (std::vector<QByteArray>{"KEEP"})) << "no match appends nothing";

  // One name brings over both tables called A, in their source order and behind what the target
  // already holds. Unlike the removal, the merge doesn't stop at the first match.
  EXPECT_EQ(clFile.raw_mergeListByHwID(clFile.Primary(), clFile.Secondary(), {"A"}), 0);
  EXPECT_EQ(Names(clFile.Primary()), (std::vector<QByteArray>{"KEEP", "A", "A"}));
  EXPECT_EQ(clFile.Primary().usCount, 3);
  EXPECT_EQ(Names(clFile.Secondary()), (std::vector<QByteArray>{"A", "B", "A"})) << "the source is unchanged";

  // A copy, not a shared table: every field and dataset equal, own memory.
  const StructAlignTable &stCopy = *clFile.Primary().pTail->pTable;
  // Both tails are the second A, with time 30 and four datasets, so they are the matching pair to
  // compare.
  const StructAlignTable &stSource = *clFile.Secondary().pTail->pTable;
  EXPECT_EQ(stCopy.llAlignTime, 30);
  EXPECT_EQ(stCopy.ucPresent, 4);
  // The pointers must differ while the bytes are equal. With a shared array, removing the table
  // from one list would pull the data from under the other.
  EXPECT_NE(stCopy.pDatasets, stSource.pDatasets);
  EXPECT_EQ(0, std::memcmp(stCopy.pDatasets, stSource.pDatasets, 4 * sizeof(StructAlignDataset)));
}

TEST(AlignmentMerge, ATableWithMoreDatasetsThanTheTypeHoldsFailsWith11)
{
  CAlignmentFile clAirspy(SdrType_AirSpy);
  // Four datasets fit the AirSpy type but not the RtlSdr type, so the target's own type decides
  // whether a table can be copied.
  AddReceiver(clAirspy, clAirspy.Secondary(), "FOUR", 1, 4);
  CAlignmentFile clRtl(SdrType_RtlSdr);
  EXPECT_EQ(clRtl.raw_mergeListByHwID(clRtl.Primary(), clAirspy.Secondary(), {"FOUR"}), AlignError_Internal);

  // A type without datasets merges tables without datasets.
  CAlignmentFile clSeven(7);
  AddReceiver(clSeven, clSeven.Secondary(), "BARE", 1, 0);
  EXPECT_EQ(clSeven.raw_mergeListByHwID(clSeven.Primary(), clSeven.Secondary(), {"BARE"}), 0);
  EXPECT_EQ(Names(clSeven.Primary()), (std::vector<QByteArray>{"BARE"}));
}

// Runs the whole import: two files are written, loaded into the two lists, merged, saved and read
// back. The inner blocks end each object before the next step, so only the files carry data
// onward.
TEST(AlignmentMerge, LoadMergeSaveLoadGivesTheMergedReceiversAndSavesAreStable)
{
  QTemporaryDir clDir;
  const QString clstrBase = clDir.filePath(QStringLiteral("base.ad"));
  const QString clstrImport = clDir.filePath(QStringLiteral("import.ad"));
  {
    CAlignmentFile clWriter(SdrType_AirSpy);
    AddReceiver(clWriter, clWriter.Primary(), "SDR10", 100, 2);
    AddReceiver(clWriter, clWriter.Primary(), "SDR1", 100, 1);
    ASSERT_EQ(clWriter.raw_saveListToFile(qPrintable(clstrBase)), 0);
  }
  {
    CAlignmentFile clWriter(SdrType_AirSpy);
    // The same name as in the base file, but with time 200 and three datasets, so the result shows
    // which of the two survived. SKIP is never named in the merge and must not arrive.
    AddReceiver(clWriter, clWriter.Primary(), "SDR1", 200, 3);
    AddReceiver(clWriter, clWriter.Primary(), "NEW", 300, 4);
    AddReceiver(clWriter, clWriter.Primary(), "SKIP", 400, 1);
    ASSERT_EQ(clWriter.raw_saveListToFile(qPrintable(clstrImport)), 0);
  }

  const QString clstrMerged = clDir.filePath(QStringLiteral("merged.ad"));
  {
    CAlignmentFile clMerge;
    ASSERT_EQ(clMerge.raw_loadListFromFile(qPrintable(clstrBase), clMerge.Primary(), true), 0);
    ASSERT_EQ(clMerge.raw_loadListFromFile(qPrintable(clstrImport), clMerge.Secondary(), false), 0);
    const QList<QByteArray> clNames{"SDR1", "NEW"};
    // Has to run before the merge, which only appends: without it SDR1 would be in the result
    // twice, once with each time. For NEW it finds nothing and changes nothing.
    for (const QByteArray &clName : clNames)
      CAlignmentFile::raw_clearListElementByHwID(&clMerge.Primary(), clName);
    ASSERT_EQ(clMerge.raw_mergeListByHwID(clMerge.Primary(), clMerge.Secondary(), clNames), 0);
    ASSERT_EQ(clMerge.raw_saveListToFile(qPrintable(clstrMerged)), 0);
  }

  CAlignmentFile clReader;
  ASSERT_EQ(clReader.raw_loadListFromFile(qPrintable(clstrMerged), clReader.Primary(), true), 0);
  // The reader was built without a type, so this answer comes from the loaded file.
  EXPECT_EQ(clReader.SdrType(), SdrType_AirSpy);
  // SDR1 moves behind SDR10 because it was removed and then appended.
  EXPECT_EQ(Names(clReader.Primary()), (std::vector<QByteArray>{"SDR10", "SDR1", "NEW"}));
  std::vector<qint64> aTimes;
  for (const StructAlignNode *p = clReader.Primary().pHead; p; p = p->pNext)
  {
    aTimes.push_back(p->pTable->llAlignTime);
    // Each receiver's first frequency is ten times its alignment time, for example 2000 for time
    // 200. This ties a dataset to its table, so datasets swapped between receivers would be
    // noticed.
    EXPECT_EQ(p->pTable->pDatasets[0].astFrequencies[0].ullFrequency, quint64(p->pTable->llAlignTime) * 10);
  }
  EXPECT_EQ(aTimes, (std::vector<qint64>{100, 200, 300}));
  // Three datasets as in the import file; the replaced SDR1 had one.
  EXPECT_EQ(clReader.Primary().pHead->pNext->pTable->ucPresent, 3);

  const QString clstrAgain = clDir.filePath(QStringLiteral("again.ad"));
  ASSERT_EQ(clReader.raw_saveListToFile(qPrintable(clstrAgain)), 0);
  // Saving a loaded list again gives the same bytes, so loading keeps everything that saving
  // writes, and nothing that changes from one save to the next enters the file.
  EXPECT_EQ(ReadAll(clstrAgain), ReadAll(clstrMerged));
}

TEST(AlignmentErrorText, KnownCodesHaveTheirTextsOthersTheirNumber)
{
  const struct
  {
    // 22 is the highest code with a text of its own here. From 23 on, and for negative codes, the
    // number itself appears between angle brackets.
    int iCode;
    const char *pszText;
  } astCases[] = {
      {0, "Ok"},
      {9, "File Error"},
      {11, "Internal Error"},
      {14, "File CRC check failed"},
      {18, "AlignTable has the wrong SdrType"},
      {22, "Aligntable-List is emptpy, nothing to save"},
      {23, "Error <23>"},
      {255, "Error <255>"},
      {-1, "Error <-1>"},
  };
  // The comparison is exact to the character, so a changed wording of any listed text fails here.
  for (const auto &stCase : astCases)
    EXPECT_EQ(CAlignmentFile::Raw_AlignErrorText(stCase.iCode), QString::fromLatin1(stCase.pszText)) << stCase.iCode;
}

TEST(AlignmentNames, FileNameLookupFollowsTheTypeAndIsEmptyOutside)
{
  // Numbers below, above and at zero give an empty string, which callers can test for before they
  // build a path.
  EXPECT_EQ(QOndavisBasic::GetAlignmentFileName(0), QString());
  EXPECT_EQ(QOndavisBasic::GetAlignmentFileName(SdrType_RtlSdr), QStringLiteral("OndavisDriver_RtlSdr.ad"));
  EXPECT_EQ(QOndavisBasic::GetAlignmentFileName(SdrType_AirSpy), QStringLiteral("OndavisDriver_Airspy.ad"));
  EXPECT_EQ(QOndavisBasic::GetAlignmentFileName(5), QString());
  EXPECT_EQ(QOndavisBasic::GetAlignmentFileName(-1), QString());
}
} // namespace
} // namespace test_alignment_merge_cpp
