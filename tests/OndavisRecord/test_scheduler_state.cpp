// The identity header, the records of a whole-state replay and file segments.
#include "FileTransfer.h"
#include "RecordCodec.h"
#include "SchedulerState.h"

#include <QByteArray>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace test_scheduler_state_cpp
{

namespace
{
// Allocates a record on the heap with each byte zero, padding included. The memset writes over the
// object's raw bytes, so T must be a plain record without members that manage memory.
template <typename T> std::unique_ptr<T> Zeroed()
{
  auto p = std::make_unique<T>();
  std::memset(p.get(), 0, sizeof(T));
  return p;
}

// One identity and what the header must hold for it. The stored texts are given as bytes, because
// the field sizes and the numbers depend on the UTF-8 form and not on the count of characters.
struct HeaderCase
{
  // Also becomes the test's name, so it must be unique and consist of letters, digits and
  // underscores.
  const char *pszName;
  QString clstrLocation;
  QString clstrSerial;
  QByteArray clStoredLocation; // what the field must hold
  QByteArray clStoredSerial;
  quint32 ulLocationNr; // CRC-32/JAMCRC, computed independently
  quint32 ulDeviceNr;
};

class StreamHeader : public testing::TestWithParam<HeaderCase>
{
};

// Fills a header over a dirty record, then compares the stored texts, the numbers derived from
// them and the zero bytes behind them.
TEST_P(StreamHeader, NumbersAreTheCrcOfTheStoredTexts)
{
  const HeaderCase &stCase = GetParam();
  auto pstRecord = Zeroed<StructMonitorFileFormat>();
  // Undoes the zeroing by Zeroed on purpose: on a clean record, a field that the fill leaves
  // untouched would look correctly cleared.
  std::memset(pstRecord.get(), 0xA5, sizeof(StructMonitorFileFormat)); // nothing may survive
  StructStreamIdentity stIdentity;
  stIdentity.clstrLocationName = stCase.clstrLocation;
  stIdentity.clstrSerial = stCase.clstrSerial;
  // Has its top bit set. Widened through a signed 32-bit value it would become 0xFFFFFFFFFEDCBA98
  // in the 64-bit field.
  stIdentity.ulCustomer = 0xFEDCBA98u;
  stIdentity.clstrProgram = QStringLiteral("OndavisRecord 1.2.3");
  stIdentity.tNow = 1700000000123;
  Raw_Fill_Stream_Header(*pstRecord, stIdentity);

  const StructMonitorHeader &stHeader = pstRecord->stHeader;
  EXPECT_EQ(pstRecord->eKind, MonitorFileFormat_Header);
  EXPECT_EQ(stHeader.ulVersion, 1u);
  // Reads up to the first zero byte, so this also depends on the terminator being written.
  EXPECT_EQ(QByteArray(stHeader.LocationName), stCase.clStoredLocation);
  EXPECT_EQ(QByteArray(stHeader.DeviceSer), stCase.clStoredSerial);
  EXPECT_EQ(stHeader.LocationNr, stCase.ulLocationNr);
  EXPECT_EQ(stHeader.DeviceNr, stCase.ulDeviceNr);
  EXPECT_EQ(stHeader.DeviceCustomer, 0xFEDCBA98ull); // widened without sign
  EXPECT_STREQ(stHeader.szProgram, "OndavisRecord 1.2.3");
  EXPECT_EQ(stHeader.tCreateTime, 1700000000123);
  // The identifier follows from the creation time alone, so it can be computed again here.
  EXPECT_EQ(stHeader.FileMagic, Raw_Stream_Identifier(1700000000123));
  // Every byte behind a stored text is zero.
  for (size_t i = size_t(stCase.clStoredLocation.size()); i < sizeof(stHeader.LocationName); ++i)
    ASSERT_EQ(stHeader.LocationName[i], 0) << i;
  // The identity has no file name to offer, and the field must still be cleared.
  for (char c : stHeader.szFileName)
    ASSERT_EQ(c, 0);
}

const QString Long200 = QString(200, QLatin1Char('L'));

// For "Alpha" without a serial the device number is ~0xEEDEE991, that is 0x1121166E. The umlaut
// takes two bytes, so that name is stored in 7 bytes for 6 characters. A serial of two blanks
// counts as a serial: it is stored untrimmed and the device number is not the complement.
INSTANTIATE_TEST_SUITE_P(Cases, StreamHeader,
                         testing::Values(
                             // Without a serial the device number is the complement of the location number.
                             HeaderCase{"EmptySerial", QStringLiteral("Alpha"), QString(), "Alpha", "", 0xEEDEE991u,
                                        ~0xEEDEE991u},
                             HeaderCase{"WithSerial", QStringLiteral("Alpha"), QStringLiteral("SN-4711"), "Alpha",
                                        "SN-4711", 0xEEDEE991u, 0xB543C869u},
                             HeaderCase{"Utf8", QStringLiteral("Z\u00fcrich"), QStringLiteral("  "), "Z\xc3\xbcrich",
                                        "  ", 0x2CF456C1u, 0x10CCE96Au}),
                         [](const testing::TestParamInfo<HeaderCase> &stInfo)
                         { return std::string(stInfo.param.pszName); });

// The 200 characters are cut to 127, and the location number must match the stored text, so that
// it can be recomputed from the header. The check against 128 bytes rules out a CRC that takes in
// one character more than is stored.
TEST(StreamHeaderNumbers, LongNameCrcCoversTheStoredBytesOnly)
{
  // Cut to 127 bytes; the CRC covers what is stored.
  auto pstRecord = Zeroed<StructMonitorFileFormat>();
  StructStreamIdentity stIdentity;
  stIdentity.clstrLocationName = Long200;
  Raw_Fill_Stream_Header(*pstRecord, stIdentity);
  const QByteArray cl127(127, 'L');
  EXPECT_EQ(QByteArray(pstRecord->stHeader.LocationName), cl127);
  EXPECT_EQ(pstRecord->stHeader.LocationNr, Record_Crc32(cl127.constData(), 127));
  EXPECT_NE(pstRecord->stHeader.LocationNr, Record_Crc32(QByteArray(128, 'L').constData(), 128));
  // No serial was set, so the rule for an empty one applies to the cut name too.
  EXPECT_EQ(pstRecord->stHeader.DeviceNr, ~pstRecord->stHeader.LocationNr);
}

// The low 32 bits hold the low half of the time, the second draw starts at bit 32 and the first at
// bit 48. The draws are seeded from the time, so equal times give equal values, and two streams
// created in the same millisecond share theirs.
TEST(StreamIdentifier, SameMillisecondSameValueAndFreeBits)
{
  // Seeded with 1 the classic generator draws 41 and then 18467.
  EXPECT_EQ(Raw_Stream_Identifier(1), 1ull | (18467ull << 32) | (41ull << 48));
  EXPECT_EQ(Raw_Stream_Identifier(1700000000123), Raw_Stream_Identifier(1700000000123));
  EXPECT_NE(Raw_Stream_Identifier(1700000000123), Raw_Stream_Identifier(1700000000124));
  // Covers both ends of the 32-bit range and times beyond it. Of 1700000000123 only 3487918203
  // remains in the low half, the rest of the division by 2^32.
  for (qint64 t : {qint64(0), qint64(1), qint64(0xFFFFFFFF), qint64(1700000000123), qint64(0x7FFFFFFFFFFF)})
  {
    const quint64 ullId = Raw_Stream_Identifier(t);
    EXPECT_EQ(ullId & 0xFFFFFFFFull, quint64(t) & 0xFFFFFFFFull);
    // Each draw has 15 bits (0 to 32767) in a 16-bit place, so the top bit of both places, 47 and
    // 63, stays clear.
    EXPECT_EQ(ullId & ((1ull << 47) | (1ull << 63)), 0ull) << t;
  }
}

// Full segments come first and the rest last: 4097 bytes give 4096 and 1, 12293 bytes give three
// full ones and 5. An exact multiple gets no empty segment at its end, and empty data gives no
// segment at all.
TEST(FileSegments, CutAt4096WithTheCrcOfTheWholeFile)
{
  struct Case
  {
    int iSize;
    std::vector<int> clSizes;
  };
  for (const Case &stCase : {Case{0, {}}, Case{1, {1}}, Case{4096, {4096}}, Case{4097, {4096, 1}},
                             Case{3 * 4096 + 5, {4096, 4096, 4096, 5}}})
  {
    QByteArray clData(stCase.iSize, Qt::Uninitialized);
    // Runs through all 256 byte values before it repeats, so the longer files contain zero bytes
    // and bytes above 127.
    for (int i = 0; i < clData.size(); ++i)
      clData[i] = char(i * 7 + 3);
    const auto clSegments = Raw_Build_File_Segments(MonitorFileType_StatusText, clData);
    // Must stop the test on a mismatch, as the loop below uses the same index for both lists.
    ASSERT_EQ(clSegments.size(), stCase.clSizes.size()) << stCase.iSize;
    QByteArray clJoined;
    for (size_t i = 0; i < clSegments.size(); ++i)
    {
      const StructMonitorFile &stFile = clSegments[i]->stFile;
      EXPECT_EQ(clSegments[i]->eKind, MonitorFileFormat_File);
      EXPECT_EQ(stFile.ulVersion, 1u);
      EXPECT_EQ(stFile.ucFileType, MonitorFileType_StatusText);
      // Each segment repeats the CRC of the complete data, not of its own part, so it can be
      // checked only after joining.
      EXPECT_EQ(stFile.ulCrc, Record_Crc32(clData.constData(), size_t(clData.size())));
      EXPECT_EQ(stFile.usSegmentIndex, i);
      EXPECT_EQ(stFile.usSegmentCount, clSegments.size());
      EXPECT_EQ(stFile.usDataSize, stCase.clSizes[i]);
      // The length has to come from usDataSize: the data may contain zero bytes, and the last
      // segment fills only part of its array.
      clJoined.append(reinterpret_cast<const char *>(stFile.aucData), stFile.usDataSize);
    }
    EXPECT_EQ(clJoined, clData);
  }
}

// A recorder with one saved job, one temporary job, an event entry and a receiver.
struct StateFixture
{
  std::unique_ptr<StructMonitorFileFormat> pstHeader = Zeroed<StructMonitorFileFormat>();
  std::unique_ptr<StructMonitorSdrInfo> pstSdr = Zeroed<StructMonitorSdrInfo>();
  std::unique_ptr<StructMonitorRecordCfg> pstCfg = Zeroed<StructMonitorRecordCfg>();
  std::unique_ptr<StructMonitorAssignRecord> pstAssign = Zeroed<StructMonitorAssignRecord>();
  std::unique_ptr<StructMonitorRecordCfg> pstTempCfg = Zeroed<StructMonitorRecordCfg>();
  std::unique_ptr<StructMonitorAssignRecord> pstTempAssign = Zeroed<StructMonitorAssignRecord>();
  std::unique_ptr<StructMonitorEventCfg> pstEventCfg = Zeroed<StructMonitorEventCfg>();
  std::unique_ptr<StructMonitorAssignEvent> pstEventAssign = Zeroed<StructMonitorAssignEvent>();
  std::unique_ptr<StructMonitorSdrInfo> pstPresent = Zeroed<StructMonitorSdrInfo>();
  // Borrows the records above through plain pointers. It is declared last, so it is destroyed
  // before them.
  StructStateInput stInput;

  StateFixture()
  {
    StructStreamIdentity stIdentity;
    stIdentity.clstrLocationName = QStringLiteral("Alpha");
    stIdentity.tNow = 1700000000000;
    Raw_Fill_Stream_Header(*pstHeader, stIdentity);
    pstSdr->SdrNr = 77;
    // The job's receiver starts with both flags, so the test can see one being removed from the
    // record that is sent.
    pstSdr->ucPresenceFlags = SDRINFO_PRESENT_IDENTIFIED | SDRINFO_PRESENT_LISTED;
    pstCfg->RecordCfgNr = 5;
    pstAssign->AssignRecordNr = 50;
    // This number marks the job as temporary, which keeps its three records from the saver.
    pstTempCfg->RecordCfgNr = MONITOR_NR_TEMPORARY;
    pstTempAssign->AssignRecordNr = MONITOR_NR_TEMPORARY;
    pstEventCfg->EventCfgNr = 9;
    pstEventAssign->AssignEventNr = 90;
    // The same receiver as the jobs use, but as a record of its own: it is sent a second time, in
    // the receiver group and with its flags unchanged.
    pstPresent->SdrNr = 77;
    pstPresent->ucPresenceFlags = SDRINFO_PRESENT_IDENTIFIED | SDRINFO_PRESENT_LISTED;

    stInput.pstHeader = pstHeader.get();
    // Both jobs share one receiver record, and it is still sent once for each job, ahead of that
    // job's configuration and assignment.
    stInput.clJobs = {{pstSdr.get(), pstCfg.get(), pstAssign.get()},
                      {pstSdr.get(), pstTempCfg.get(), pstTempAssign.get()}};
    stInput.clEvents = {{pstEventCfg.get(), pstEventAssign.get()}};
    stInput.clReceivers = {pstPresent.get()};
    // More than one segment holds, so the file goes out as 4096 and 904 bytes.
    stInput.clLocationFile = QByteArray(5000, 'x');
    stInput.clstrStatusText = QStringLiteral("2026-01-01 00:00:00: <INFO>ok");
  }
};

// The replay has 13 records: the header, three for each of the two jobs, two for the event, one
// receiver and three file segments. Only the header and the saved job go to the saver.
TEST(StateRecords, OrderGroupsAndSaverShare)
{
  StateFixture stFixture;
  const auto clRecords = Raw_Build_State_Records(stFixture.stInput);

  struct Expect
  {
    EnumMonitorFileFormat eKind;
    bool bToSaver;
    quint32 ulGroup;
  };
  const std::vector<Expect> clExpected = {
      {MonitorFileFormat_Header, true, StateGroup_Header},
      {MonitorFileFormat_SdrInfo, true, StateGroup_Jobs},
      {MonitorFileFormat_RecordCfg, true, StateGroup_Jobs},
      {MonitorFileFormat_AssignRecord, true, StateGroup_Jobs},
      // The temporary job reaches the viewer only.
      {MonitorFileFormat_SdrInfo, false, StateGroup_Jobs},
      {MonitorFileFormat_RecordCfg, false, StateGroup_Jobs},
      {MonitorFileFormat_AssignRecord, false, StateGroup_Jobs},
      {MonitorFileFormat_EventCfg, false, StateGroup_Events},
      {MonitorFileFormat_AssignEvent, false, StateGroup_Events},
      {MonitorFileFormat_SdrInfo, false, StateGroup_Receivers},
      {MonitorFileFormat_File, false, StateGroup_None}, // location file, 2 segments
      {MonitorFileFormat_File, false, StateGroup_None},
      {MonitorFileFormat_File, false, StateGroup_None}, // status text
  };
  // The indexed checks below rely on this count, so a mismatch ends the test here.
  ASSERT_EQ(clRecords.size(), clExpected.size());
  for (size_t i = 0; i < clRecords.size(); ++i)
  {
    EXPECT_EQ(clRecords[i].pstRecord->eKind, clExpected[i].eKind) << i;
    EXPECT_EQ(clRecords[i].bToSaver, clExpected[i].bToSaver) << i;
    EXPECT_EQ(clRecords[i].ulGroup, clExpected[i].ulGroup) << i;
  }
  EXPECT_EQ(clRecords[0].pstRecord->stHeader.LocationNr, stFixture.pstHeader->stHeader.LocationNr);
  // A job's receiver is marked as used by a job and not present; the
  // receiver records themselves keep their flags.
  EXPECT_EQ(clRecords[1].pstRecord->stSdrInfo.ucPresenceFlags, SDRINFO_PRESENT_LISTED);
  EXPECT_EQ(clRecords[9].pstRecord->stSdrInfo.ucPresenceFlags, SDRINFO_PRESENT_IDENTIFIED | SDRINFO_PRESENT_LISTED);
  EXPECT_EQ(clRecords[2].pstRecord->stRecordCfg.RecordCfgNr, 5u);
  EXPECT_EQ(clRecords[10].pstRecord->stFile.ucFileType, MonitorFileType_LocationSettings);
  EXPECT_EQ(clRecords[11].pstRecord->stFile.usDataSize, 5000 - 4096);
  EXPECT_EQ(clRecords[12].pstRecord->stFile.ucFileType, MonitorFileType_StatusText);
  // The input is not changed by the marking.
  EXPECT_EQ(stFixture.pstSdr->ucPresenceFlags, SDRINFO_PRESENT_IDENTIFIED | SDRINFO_PRESENT_LISTED);
}

// Empty data yields no segment, so neither file leaves a record behind. With the jobs removed as
// well, four records remain: the header, the event's configuration and assignment, and the
// receiver, which is then the last.
TEST(StateRecords, UnreadableLocationFileAndEmptyStatusSendNoFile)
{
  StateFixture stFixture;
  stFixture.stInput.clLocationFile = QByteArray();
  stFixture.stInput.clstrStatusText.clear();
  stFixture.stInput.clJobs.clear();
  const auto clRecords = Raw_Build_State_Records(stFixture.stInput);
  ASSERT_EQ(clRecords.size(), 4u);
  EXPECT_EQ(clRecords.back().pstRecord->eKind, MonitorFileFormat_SdrInfo);
}
} // namespace
} // namespace test_scheduler_state_cpp
