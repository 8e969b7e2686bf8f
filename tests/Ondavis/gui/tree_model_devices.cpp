// The device tree model over scripted data sources: rows found again by
// number, cells written only on change, sweeping, texts and brushes, the
// pending selection and the help walk. Headless (offscreen GUI application
// for the palette).
#include "../DocTestSupport.h"
#include "../FakeDeviceInstance.h"
#include "CColorScheme.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTranslator>

// This file's own names: test programs compile several test files as one unit.
namespace tree_model_devices_cpp
{

namespace
{
// Fixture in which each test gets its own document and model. A test edits the fields of a fake
// source, calls Update or UpdateFullList, and then reads the rows back through the lookup helpers.
// The fakes never push their changes by themselves.
class DeviceTreeTest : public ::testing::Test
{
protected:
  // The palette belongs to the whole application, so it is set to light before the model exists.
  // Otherwise a test would start in whatever style the one before it left behind.
  void SetUp() override
  {
    QApplication::setPalette(CColorScheme::LightPalette());
    m_pDoc = DocTest::NewDoc();
    m_pModel = m_pDoc->ModelDevices();
    // With the Fatal mode a broken model rule aborts the whole test program at the signal that
    // broke it, instead of being counted as one failed expectation.
    m_pTester =
        std::make_unique<QAbstractItemModelTester>(m_pModel, QAbstractItemModelTester::FailureReportingMode::Fatal);
  }
  void TearDown() override
  {
    // The tester watches the model that came from the document, so it has to go before the
    // document does.
    m_pTester.reset();
    m_pDoc.reset();
    // Some tests end with the dark palette set; this puts the light one back for whatever runs
    // next.
    QApplication::setPalette(CColorScheme::LightPalette());
  }

  // The cell's text against its background (the view's base colour where it
  // has none), each as the view paints it.
  static void ExpectReadable(const QStandardItem *pclCell)
  {
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_NE(pclCell, nullptr);
    const QPalette clPalette = QApplication::palette();
    const QVariant clBack = pclCell->data(Qt::BackgroundRole);
    const QVariant clText = pclCell->data(Qt::ForegroundRole);
    // A valid background value may still hold a brush without a style, which paints nothing. Such
    // a cell counts as having the view's base colour, just like one with no value at all.
    const QColor clBackColour = clBack.isValid() && clBack.value<QBrush>().style() != Qt::NoBrush
                                    ? clBack.value<QBrush>().color()
                                    : clPalette.color(QPalette::Base);
    const QColor clTextColour = clText.isValid() ? clText.value<QBrush>().color() : clPalette.color(QPalette::Text);
    EXPECT_GE(CColorScheme::ContrastRatio(clTextColour, clBackColour), 4.5)
        << qPrintable(pclCell->text()) << " " << qPrintable(clTextColour.name()) << " on "
        << qPrintable(clBackColour.name());
  }

  // A data source added to the document's list (the document owns it).
  CFakeDeviceInstance *Add(uint ulDeviceNr, const QList<StructMonitorFileFormat> &clItems = {})
  {
    auto *pclFake = new CFakeDeviceInstance(m_pDoc.get(), ulDeviceNr);
    pclFake->m_clstrName = QStringLiteral("Site %1").arg(ulDeviceNr);
    pclFake->m_clCfgItems = clItems;
    // The list is changed under the document's mutex. The tree does not have the new row until the
    // test calls Update or UpdateFullList.
    QMutexLocker clLock(&m_pDoc->m_clMutex);
    m_pDoc->Data()->clDeviceList.append(pclFake);
    return pclFake;
  }
  void Remove(CFakeDeviceInstance *pclFake)
  {
    {
      // The inner block releases the mutex before the delete. The pointer leaves the list first,
      // so the list never holds a deleted source. The source's row remains the model's matter
      // until the next UpdateFullList.
      QMutexLocker clLock(&m_pDoc->m_clMutex);
      m_pDoc->Data()->clDeviceList.removeAll(pclFake);
    }
    delete pclFake;
  }
  void Update(CFakeDeviceInstance *pclFake) { m_pModel->UpdateDevice(pclFake, true); }

  QStandardItem *Find(uint ulDeviceNr)
  {
    // The Raw_ lookups take no lock here on their own account, so the caller holds the model's
    // mutex. It is released on return, and the tests use the item afterwards without it.
    QMutexLocker clLock(&m_pModel->Mutex());
    return m_pModel->Raw_FindLocation(ulDeviceNr, false);
  }
  QStandardItem *Sdr(uint ulDeviceNr, uint ulSdrNr)
  {
    QMutexLocker clLock(&m_pModel->Mutex());
    // Both lookups run under one lock, so the location found by the first is still the one the
    // second searches.
    return m_pModel->Raw_FindSdr(m_pModel->Raw_FindLocation(ulDeviceNr, false), ulSdrNr, false);
  }
  // Text of column iColumn in the row of pclItem.
  static QString Cell(QStandardItem *pclItem, int iColumn)
  {
    // QStandardItem::parent() gives null for a top-level row, so location rows are read through
    // the invisible root instead. The cell must exist, since its text is read without a null
    // check.
    QStandardItem *pclParent = pclItem->parent() ? pclItem->parent() : pclItem->model()->invisibleRootItem();
    return pclParent->child(pclItem->row(), iColumn)->text();
  }
  static QStandardItem *CellItem(QStandardItem *pclItem, int iColumn)
  {
    QStandardItem *pclParent = pclItem->parent() ? pclItem->parent() : pclItem->model()->invisibleRootItem();
    return pclParent->child(pclItem->row(), iColumn);
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
  // Borrowed from m_pDoc and not deleted here; it is of no use once the document is reset.
  QModelDevices *m_pModel = nullptr;
  // Declared after m_pDoc, so even without TearDown it would be destroyed before the document.
  std::unique_ptr<QAbstractItemModelTester> m_pTester;
};

QColor WarningBackground()
{
  // fromRgb ignores the alpha part of the table's value and gives an opaque colour, so the result
  // can be compared directly with a brush colour.
  return QColor::fromRgb(QRgb(RecordStatusTagTable.at(1).ulBackground));
}
} // namespace

TEST_F(DeviceTreeTest, ScriptedSequenceKeepsTheModelConsistent)
{
  // Config(2, 3) gives two receivers with three jobs each. Jobs are numbered receiver times 1000
  // plus a running number, so the third job of receiver 2 is 2003.
  CFakeDeviceInstance *pclA = Add(1, FakeDevice::Config(2, 3));
  CFakeDeviceInstance *pclB = Add(2, FakeDevice::Config(1, 1));
  m_pModel->UpdateFullList();
  ASSERT_EQ(m_pModel->rowCount(), 2);
  EXPECT_EQ(Find(1)->rowCount(), 2);
  EXPECT_EQ(Sdr(1, 2)->rowCount(), 3);
  EXPECT_EQ(m_pModel->columnCount(), 3);
  EXPECT_EQ(m_pModel->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Message"));

  // A job added, one frozen, one removed.
  pclA->m_clCfgItems.append(FakeDevice::RecordCfg(77, "New"));
  // Job 77 goes to receiver 1, which then has 3 + 1 = 4 rows, while receiver 2 drops to 2 when
  // 2003 is removed below. All three edits reach the model in a single update.
  pclA->m_clCfgItems.append(FakeDevice::Assign(77, 77, 1));
  // Only the top bit is added; the low bits keep the run type the job already had.
  pclA->Assign(1001)->ucRunType |= 0x80;
  pclA->RemoveJob(2003);
  Update(pclA);
  EXPECT_EQ(Sdr(1, 1)->rowCount(), 4);
  EXPECT_EQ(Sdr(1, 2)->rowCount(), 2);
  EXPECT_EQ(Cell(m_pModel->Get_Job(1, 1, 1001), 1), QStringLiteral("Job freezed"));

  // The receiver lost from the configuration, then the configuration unloaded.
  pclA->m_clCfgItems = FakeDevice::Config(1, 3);
  Update(pclA);
  // The new list replaces the old one entirely, so the second receiver's row has to go together
  // with the jobs under it.
  EXPECT_EQ(Find(1)->rowCount(), 1);
  pclA->m_clCfgItems.clear();
  Update(pclA);
  // A source without a configuration keeps its location row and loses only the children. The row
  // itself goes when the source leaves the document's list.
  ASSERT_NE(Find(1), nullptr);
  EXPECT_EQ(Find(1)->rowCount(), 0);

  // A location removed from the list, then all of them.
  QSignalSpy clEmpty(m_pModel, &QModelDevices::EmptyList);
  Remove(pclB);
  m_pModel->UpdateFullList();
  EXPECT_EQ(m_pModel->rowCount(), 1);
  // EmptyList is not sent for every removal: going from two locations to one leaves the count at
  // 0, and only the step from one to none raises it to 1.
  EXPECT_EQ(clEmpty.count(), 0);
  Remove(pclA);
  m_pModel->UpdateFullList();
  EXPECT_EQ(m_pModel->rowCount(), 0);
  EXPECT_EQ(clEmpty.count(), 1);
}

TEST_F(DeviceTreeTest, EmptyListSignalsInOrder)
{
  // All three signals write into one list, because separate signal spies would give the counts but
  // not the order between the signals.
  QStringList clstrlOrder;
  QObject::connect(m_pModel, &QModelDevices::EmptyList, [&]() { clstrlOrder << QStringLiteral("empty"); });
  QObject::connect(m_pModel, &QModelDevices::expandAll, [&]() { clstrlOrder << QStringLiteral("expandAll"); });
  QObject::connect(m_pModel, &QModelDevices::resizeColumnToContents,
                   [&](int iColumn) { clstrlOrder << QStringLiteral("resize%1").arg(iColumn); });
  // No source was ever added, so the signals must come for a list that is empty from the start,
  // not just for one that became empty.
  m_pModel->UpdateFullList();
  EXPECT_EQ(clstrlOrder, QStringList({"empty", "expandAll", "resize0", "resize1", "resize2"}));
}

// States 7 and 8: another job keeps the receiver, its number in the high
// word (one not listed under the receiver is named by its number).
TEST_F(DeviceTreeTest, JobStatusByStateJobStateAndFrozenBit)
{
  // The rows fix which cause wins. A receiver that is not found gives "No SDR" whatever the job
  // state and frozen bit say. Next comes the job state's own text, and "Job freezed" appears only
  // where the text would otherwise be "Ok". State 0x13 reads "Ok" and 0x14 reads "Error" like 4,
  // so the bit 0x10 does not change the text.
  const struct
  {
    bool bFound;
    quint64 ullJobState;
    bool bFrozen;
    const char *pszStatus;
    bool bAlert;
  } astRows[] = {
      {true, 0, false, "Ok", false},     {true, 1, false, "Ok", false},      {true, 0, true, "Job freezed", false},
      {true, 2, false, "No SDR", true},  {true, 2, true, "No SDR", true},    {true, 4, false, "Error", true},
      {true, 5, false, "Repeat", false}, {true, 5, true, "Repeat", false},   {true, 6, false, "No results", true},
      {true, 0x13, false, "Ok", false},  {true, 0x14, false, "Error", true}, {false, 0, false, "No SDR", true},
      {false, 5, true, "No SDR", true},
      {true, quint64(4242) << 32 | 7, false, "Waiting for 4242", true},
      {true, quint64(0xFFFFFFFF) << 32 | 8, false, "Paused for the job editor", false},
  };
  // One fake serves every row of the table, so each pass also checks that text and colour of the
  // previous state are replaced.
  CFakeDeviceInstance *pclFake = Add(1, FakeDevice::Config(1, 1));
  for (const auto &stRow : astRows)
  {
    SCOPED_TRACE(stRow.pszStatus);
    StructMonitorSdrInfo *pstSdr = pclFake->Sdr(1);
    pstSdr->ucPresenceFlags = stRow.bFound ? SDRINFO_PRESENT_IDENTIFIED : 0;
    StructMonitorAssignRecord *pstAssign = pclFake->Assign(1001);
    pstAssign->ullVisibleStatus = stRow.ullJobState;
    // The run type is built anew for each row, so a frozen bit from the row before does not stay
    // set.
    pstAssign->ucRunType = quint8(AssignRunType_Loop | (stRow.bFrozen ? 0x80 : 0));
    Update(pclFake);
    QStandardItem *pclJob = m_pModel->Get_Job(1, 1, 1001);
    ASSERT_NE(pclJob, nullptr);
    EXPECT_EQ(Cell(pclJob, 1), QString::fromLatin1(stRow.pszStatus));
    // The receiver's own status follows its presence alone; a failing or frozen job below it
    // leaves it at "Ok".
    EXPECT_EQ(Cell(Sdr(1, 1), 1), stRow.bFound ? QStringLiteral("Ok") : QStringLiteral("Missing"));
    // An alert colours both the status and the message cell, and the next row without an alert has
    // to clear both again.
    for (int iColumn : {1, 2})
    {
      const QBrush clBack = CellItem(pclJob, iColumn)->background();
      if (stRow.bAlert)
        EXPECT_EQ(clBack.color(), WarningBackground());
      else
        EXPECT_EQ(clBack.style(), Qt::NoBrush);
    }
  }
  // A holder listed under the receiver is named by its name.
  pclFake->Sdr(1)->ucPresenceFlags = SDRINFO_PRESENT_IDENTIFIED;
  // The job is made to wait for itself: 1001 in the high word is a number listed under this
  // receiver, so the text takes the name from column 0 where 4242 above had to stay a number.
  pclFake->Assign(1001)->ullVisibleStatus = quint64(1001) << 32 | 7;
  Update(pclFake);
  QStandardItem *pclJob = m_pModel->Get_Job(1, 1, 1001);
  ASSERT_NE(pclJob, nullptr);
  // With an empty name the comparison below would also pass for a text that names nobody.
  ASSERT_FALSE(Cell(pclJob, 0).isEmpty());
  EXPECT_EQ(Cell(pclJob, 1), QStringLiteral("Waiting for %1").arg(Cell(pclJob, 0)));
}

// The rows say when they show the recorder's last word instead of its state
// now: a live location whose link went silent or waits to be reopened marks
// its jobs; one that is closed does not show the running link's "work" in
// its colours. A connected one shows both as the recorder reports them.
TEST_F(DeviceTreeTest, RowsShowTheLinkOfTheirLocation)
{
  // Stale is what turns the job text into "No data", whether or not the source is still connected.
  // Merely disconnected leaves the job at "Ok". In the location row a "work" tag becomes an
  // uncoloured "offline" without a link, while an error tag keeps both its word and its colour.
  const struct
  {
    const char *pszCase;
    bool bConnected;
    bool bStale;
    QVirtualDeviceInstance::EnumDeviceState eState;
    const char *pszStatus; // the recorder's last status text
    const char *pszLocation;
    bool bLocationColoured;
    const char *pszJob;
    bool bJobAlert;
  } astRows[] = {
      {"connected", true, false, QVirtualDeviceInstance::State_connected, "<WORK>running", "work", true, "Ok", false},
      {"link silent", true, true, QVirtualDeviceInstance::State_connected, "<WARNING>no data", "warning", true,
       "No data", true},
      {"waiting to reopen", false, true, QVirtualDeviceInstance::State_Idle, "<ERROR>lost", "error", true, "No data",
       true},
      {"disconnected", false, false, QVirtualDeviceInstance::State_Idle, "<WORK>running", "offline", false, "Ok",
       false},
      {"disconnected after an error", false, false, QVirtualDeviceInstance::State_Idle, "<ERROR>refused", "error", true,
       "Ok", false},
      {"connected again", true, false, QVirtualDeviceInstance::State_connected, "<WORK>running", "work", true, "Ok",
       false},
  };
  CFakeDeviceInstance *pclFake = Add(1, FakeDevice::Config(1, 1));
  pclFake->m_iType = QVirtualDeviceInstance::InstanceType_Live;
  // The order of the table counts: the same rows pass through all cases, and the last case checks
  // that "No data" and "offline" disappear again once the link is back.
  for (const auto &stRow : astRows)
  {
    SCOPED_TRACE(stRow.pszCase);
    pclFake->m_bConnected = stRow.bConnected;
    pclFake->m_bStale = stRow.bStale;
    pclFake->m_eState = stRow.eState;
    pclFake->m_clstrStatus = QString::fromLatin1(stRow.pszStatus);
    Update(pclFake);
    QStandardItem *pclLocation = Find(1);
    ASSERT_NE(pclLocation, nullptr);
    EXPECT_EQ(Cell(pclLocation, 1), QString::fromLatin1(stRow.pszLocation));
    // Compares two truth values: whether the cell has any background at all, and whether it
    // should. The exact colour is left open here.
    EXPECT_EQ(CellItem(pclLocation, 1)->background().style() != Qt::NoBrush, stRow.bLocationColoured);
    QStandardItem *pclJob = m_pModel->Get_Job(1, 1, 1001);
    ASSERT_NE(pclJob, nullptr);
    EXPECT_EQ(Cell(pclJob, 1), QString::fromLatin1(stRow.pszJob));
    if (stRow.bJobAlert)
      EXPECT_EQ(CellItem(pclJob, 1)->background().color(), WarningBackground());
    else
      EXPECT_EQ(CellItem(pclJob, 1)->background().style(), Qt::NoBrush);
    ExpectReadable(CellItem(pclLocation, 1));
    ExpectReadable(CellItem(pclJob, 1));
  }
}

TEST_F(DeviceTreeTest, ReceiverAndJobMessages)
{
  CFakeDeviceInstance *pclFake = Add(1, FakeDevice::Config(1, 1));
  StructMonitorSdrInfo *pstSdr = pclFake->Sdr(1);
  // The same range reported twice gives one text.
  pstSdr->aRange[1] = pstSdr->aRange[0];
  Update(pclFake);
  EXPECT_EQ(Cell(Sdr(1, 1), 2), QStringLiteral("Frequency: 9 kHz to 8 GHz"));
  EXPECT_EQ(Sdr(1, 1)->text(), QStringLiteral("R5550-408: SN42"));

  pstSdr->usStateFlags = SDRINFO_STATE_ALIGNED | SDRINFO_STATE_TEMPERATURE;
  Update(pclFake);
  EXPECT_EQ(Cell(Sdr(1, 1), 2), QStringLiteral("Frequency: 9 kHz to 8 GHz, Option:  Aligned,Temperature"));

  // Distinct ranges each keep their text; a gap is named; FFT options first.
  pstSdr->usStateFlags = 0;
  // The ranges are given in kHz and written in the largest fitting unit: 24000 becomes "24 MHz",
  // 1766000 becomes "1.766 GHz", and the gap from 1000000 to 1100000 becomes "1 GHz to 1.100 GHz".
  pstSdr->aRange[1].ulStartKHz = 24000;
  pstSdr->aRange[1].ulStopKHz = 1766000;
  pstSdr->aRange[1].ulGapStartKHz = 1000000;
  pstSdr->aRange[1].ulGapStopKHz = 1100000;
  // The bit 0x0020 gives "dBm" and the HDR flag gives "HDR". The state flags were cleared above,
  // so "Aligned" and "Temperature" must no longer appear.
  pstSdr->aFftRow[0].usFlags = SDRINFO_ENTRY_PRESENT | 0x0020 | SDRINFO_ENTRY_HDR;
  Update(pclFake);
  EXPECT_EQ(Cell(Sdr(1, 1), 2), QStringLiteral("Frequency: 9 kHz to 8 GHz, Frequency: 24 MHz to 1.766 GHz "
                                               "(with gap 1 GHz to 1.100 GHz), Option:  dBm,HDR"));

  // Gain and attenuator of -32768 mean not set and give no text; for the loss both -32768 and 0
  // do. The loss counts hundredths of a dB, so 150 reads "1.50 dB" and -25 keeps its sign as
  // "-0.25 dB". Times are in milliseconds: offset 130000 with period 60000 leaves 10000, hence
  // "60+10 [s]". With period 0 there is no remainder to take, and the offset is left out.
  const struct
  {
    quint8 ucRunType;
    qint64 tOffset, tPeriod;
    qint16 sGain, sAttenuator, sLoss;
    quint8 ucCfgType;
    const char *pszTail;
  } astRows[] = {
      {AssignRunType_Loop, 0, 0, -32768, -32768, 0, RecordCfgType_Spectrum, ", in loop"},
      {AssignRunType_Periodic, 0, 60000, -32768, -32768, 0, RecordCfgType_Spectrum, ", run every 60 [s]"},
      {AssignRunType_Periodic, 130000, 60000, -32768, -32768, 0, RecordCfgType_Spectrum, ", run every 60+10 [s]"},
      {AssignRunType_Periodic, 5000, 0, -32768, -32768, 0, RecordCfgType_Spectrum, ", run every 0 [s]"},
      {AssignRunType_Loop, 0, 0, 12, -32768, 0, RecordCfgType_Spectrum, ", Gain-Level 12, in loop"},
      {AssignRunType_Loop, 0, 0, -32768, 10, 0, RecordCfgType_Spectrum, ", Attenuator 10 dB, in loop"},
      {AssignRunType_Loop, 0, 0, -32768, -32768, -32768, RecordCfgType_Spectrum, ", in loop"},
      {AssignRunType_Loop, 0, 0, -32768, -32768, 150, RecordCfgType_Spectrum, ", Insertion loss 1.50 dB, in loop"},
      {AssignRunType_Loop, 0, 0, -32768, -32768, -25, RecordCfgType_Spectrum, ", Insertion loss -0.25 dB, in loop"},
      {AssignRunType_Loop, 0, 0, -32768, -32768, 0, 9, ", in loop"},
  };
  pstSdr->aGain[0].usFlags = SDRINFO_ENTRY_PRESENT;
  pstSdr->aAttenuator[0].usFlags = SDRINFO_ENTRY_PRESENT;
  // Every field the message depends on is written again for each row, so no value carries over
  // from the previous one.
  for (const auto &stRow : astRows)
  {
    SCOPED_TRACE(stRow.pszTail);
    StructMonitorAssignRecord *pstAssign = pclFake->Assign(1001);
    pstAssign->ucRunType = stRow.ucRunType;
    pstAssign->tPeriodOffset = stRow.tOffset;
    pstAssign->tPeriod = stRow.tPeriod;
    pstAssign->SdrGain = stRow.sGain;
    pstAssign->sAttenuator = stRow.sAttenuator;
    pstAssign->sLevelOffset = stRow.sLoss;
    pclFake->RecordCfg(1001)->RecordCfgType = stRow.ucCfgType;
    Update(pclFake);
    const QString clstrMessage = Cell(m_pModel->Get_Job(1, 1, 1001), 2);
    EXPECT_TRUE(clstrMessage.endsWith(QString::fromLatin1(stRow.pszTail))) << clstrMessage.toStdString();
    // A job of unknown type still gets a row, named by its type number, and keeps the normal tail.
    // A stop configuration, further down, gets no row at all.
    if (stRow.ucCfgType == 9)
      EXPECT_TRUE(clstrMessage.startsWith(QStringLiteral("Unknown job: 9"))) << clstrMessage.toStdString();
    else
      EXPECT_TRUE(clstrMessage.startsWith(QStringLiteral("Spectrum"))) << clstrMessage.toStdString();
  }
  {
    // A German window writes the loss with its decimal comma.
    const QLocale clOld;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    StructMonitorAssignRecord *pstAssign = pclFake->Assign(1001);
    // The last table row left type 9 and a loss of 0 behind, so the job is set up completely
    // again.
    pstAssign->ucRunType = AssignRunType_Loop;
    pstAssign->SdrGain = -32768;
    pstAssign->sAttenuator = -32768;
    pstAssign->sLevelOffset = -25;
    pclFake->RecordCfg(1001)->RecordCfgType = RecordCfgType_Spectrum;
    Update(pclFake);
    const QString clstrMessage = Cell(m_pModel->Get_Job(1, 1, 1001), 2);
    // The default locale is shared by the whole program. It goes back as soon as the text is read,
    // before the expectation.
    QLocale::setDefault(clOld);
    EXPECT_TRUE(clstrMessage.endsWith(QStringLiteral(", Insertion loss -0,25 dB, in loop")))
        << clstrMessage.toStdString();
  }

  // A stop configuration, or none, gives no job row; an unknown receiver none either.
  pclFake->RecordCfg(1001)->RecordCfgType = RecordCfgType_Stop;
  // Job 5 is assigned to the existing receiver 1, but no record configuration 5 is added. Job 6 is
  // the reverse: it has a configuration, but receiver 99 is not in the list.
  pclFake->m_clCfgItems.append(FakeDevice::Assign(5, 5, 1));
  pclFake->m_clCfgItems.append(FakeDevice::RecordCfg(6, "x"));
  pclFake->m_clCfgItems.append(FakeDevice::Assign(6, 6, 99));
  Update(pclFake);
  EXPECT_EQ(Sdr(1, 1)->rowCount(), 0);
}

TEST_F(DeviceTreeTest, LocationNameColoursLightAndDark)
{
  // A name containing "Edit location", in exactly this case, wins over everything else, even for a
  // source that is not connected or not live. Otherwise green needs all three: live, connected and
  // not stale. Each of the rows without a colour breaks one of these. darker(120) divides the
  // brightness by 1.2.
  const struct
  {
    const char *pszName;
    bool bConnected;
    bool bStale;
    int iType;
    QColor clLight, clDark; // invalid: no background
  } astRows[] = {
      {"Edit location", false, false, QVirtualDeviceInstance::InstanceType_Live, QColor(Qt::yellow).darker(120),
       QColor(Qt::darkYellow)},
      {"My Edit location 2", true, false, QVirtualDeviceInstance::InstanceType_Sql, QColor(Qt::yellow).darker(120),
       QColor(Qt::darkYellow)},
      {"Roof", true, false, QVirtualDeviceInstance::InstanceType_Live, QColor(Qt::green).darker(120),
       QColor(Qt::darkGreen)},
      {"Roof", false, false, QVirtualDeviceInstance::InstanceType_Live, QColor(), QColor()},
      {"Roof", true, false, QVirtualDeviceInstance::InstanceType_Sql, QColor(), QColor()},
      {"edit location", true, false, QVirtualDeviceInstance::InstanceType_Live, QColor(Qt::green).darker(120),
       QColor(Qt::darkGreen)},
      // Kept, but its data stopped coming or it waits to be reopened: not live.
      {"Roof", true, true, QVirtualDeviceInstance::InstanceType_Live, QColor(), QColor()},
  };
  CFakeDeviceInstance *pclFake = Add(1);
  // The dark pass reuses the row the light pass has coloured, so colours from the old palette must
  // be replaced and not just set once.
  for (const bool bDark : {false, true})
  {
    QApplication::setPalette(bDark ? CColorScheme::DarkPalette() : CColorScheme::LightPalette());
    for (const auto &stRow : astRows)
    {
      SCOPED_TRACE(std::string(stRow.pszName) + (bDark ? " dark" : " light"));
      pclFake->m_clstrName = QString::fromLatin1(stRow.pszName);
      pclFake->m_bConnected = stRow.bConnected;
      pclFake->m_bStale = stRow.bStale;
      pclFake->m_iType = stRow.iType;
      Update(pclFake);
      const QStandardItem *pclName = Find(1);
      const QColor clWant = bDark ? stRow.clDark : stRow.clLight;
      if (clWant.isValid())
        EXPECT_EQ(pclName->background().color(), clWant);
      else
        EXPECT_EQ(pclName->background().style(), Qt::NoBrush);
      ExpectReadable(pclName);
    }
  }
}

// Every cell the tree colours reads in both styles, also after the style
// changed under rows whose texts stay the same: locations of each kind, the
// status-tagged message, job rows of each state, alert or not.
TEST_F(DeviceTreeTest, EveryRowReadsInTheLightAndTheDarkStyle)
{
  CFakeDeviceInstance *pclFake = Add(1, FakeDevice::Config(1, 1));
  pclFake->m_bConnected = true;
  pclFake->m_clstrStatus = QStringLiteral("<INFO>disk <ERROR>full");
  // The list mixes states that alert (2, 4, 0x14) with states that do not (0, 5, 0x13), so
  // coloured and plain job cells are both measured.
  const quint64 aullJobState[] = {0, 2, 4, 5, 0x13, 0x14};
  // Each job state is shown in both orders, light then dark and dark then light. Within a pair
  // only the palette differs, so an update that skipped cells with unchanged text would leave
  // colours of the wrong style. That makes 2 x 6 x 2 = 24 updates with six cells checked after
  // each.
  for (const bool bFirstDark : {false, true})
  {
    for (const quint64 ullState : aullJobState)
    {
      pclFake->Assign(1001)->ullVisibleStatus = ullState;
      for (const bool bDark : {bFirstDark, !bFirstDark})
      {
        SCOPED_TRACE(testing::Message() << "job state " << ullState << (bDark ? " dark" : " light") << " after "
                                        << (bFirstDark ? "dark" : "light"));
        QApplication::setPalette(bDark ? CColorScheme::DarkPalette() : CColorScheme::LightPalette());
        Update(pclFake);
        QStandardItem *pclName = Find(1);
        QStandardItem *pclJob = m_pModel->Get_Job(1, 1, 1001);
        ASSERT_NE(pclJob, nullptr);
        for (int iColumn : {0, 1, 2})
        {
          ExpectReadable(CellItem(pclName, iColumn));
          ExpectReadable(CellItem(pclJob, iColumn));
        }
      }
    }
  }
}

TEST_F(DeviceTreeTest, SchemeChangeRecoloursAfterTheDelay)
{
  CFakeDeviceInstance *pclFake = Add(1);
  pclFake->m_bConnected = true;
  m_pModel->UpdateFullList();
  ASSERT_EQ(Find(1)->background().color(), QColor(Qt::green).darker(120));
  // No update is called after this. The model has to notice the new palette by itself, and it may
  // do so late, so the colour is polled for.
  QApplication::setPalette(CColorScheme::DarkPalette());
  EXPECT_TRUE(DocTest::WaitFor([&]() { return Find(1)->background().color() == QColor(Qt::darkGreen); }, 20000));
}

// Marks the device list's texts, as a catalogue for another language would change them.
class CMarkingTranslator : public QTranslator
{
public:
  // A QTranslator that has loaded no file reports itself as empty. installTranslator would then
  // return false and send no language change event.
  bool isEmpty() const override { return false; }
  QString translate(const char *pcContext, const char *pcSource, const char *, int) const override
  {
    // A null string means no translation, so Qt goes on to the next translator or the source text.
    // Texts of other classes therefore stay unmarked.
    return qstrcmp(pcContext, "QModelDevices") == 0 ? QStringLiteral("<%1>").arg(QString::fromUtf8(pcSource))
                                                    : QString();
  }
};

TEST_F(DeviceTreeTest, TitlesAndRowsFollowALanguageChange)
{
  CFakeDeviceInstance *pclFake = Add(1, FakeDevice::Config(1, 1));
  Update(pclFake);
  ASSERT_EQ(Cell(Sdr(1, 1), 2).left(10), QStringLiteral("Frequency:"));
  // Reads the titles from the model on every call, so the same lambda serves before, during and
  // after the translation.
  const auto fnTitles = [this]()
  {
    QStringList clstrlTitles;
    for (int i = 0; i < m_pModel->columnCount(); ++i)
      clstrlTitles.append(m_pModel->headerData(i, Qt::Horizontal).toString());
    return clstrlTitles;
  };
  EXPECT_EQ(fnTitles(), (QStringList{QStringLiteral("Name"), QStringLiteral("Status"), QStringLiteral("Message")}));
  CMarkingTranslator clTranslator;
  // The translator lives on the stack of this test. It is removed below, and its destructor would
  // take it out of the application if an assertion ended the test early.
  ASSERT_TRUE(QCoreApplication::installTranslator(&clTranslator));
  // Titles must follow at once, since they are compared without waiting. Row texts are stored in
  // the cells and are rewritten later, so those are polled for.
  EXPECT_EQ(fnTitles(),
            (QStringList{QStringLiteral("<Name>"), QStringLiteral("<Status>"), QStringLiteral("<Message>")}));
  // Only the opening mark is checked, because the closing one stands at the end of the source
  // string, wherever that lies in the message.
  EXPECT_TRUE(DocTest::WaitFor([&]() { return Cell(Sdr(1, 1), 2).startsWith(QStringLiteral("<Frequency:")); }, 20000))
      << qPrintable(Cell(Sdr(1, 1), 2));
  QCoreApplication::removeTranslator(&clTranslator);
  EXPECT_EQ(fnTitles(), (QStringList{QStringLiteral("Name"), QStringLiteral("Status"), QStringLiteral("Message")}));
  EXPECT_TRUE(DocTest::WaitFor([&]() { return Cell(Sdr(1, 1), 2).startsWith(QStringLiteral("Frequency:")); }, 20000))
      << qPrintable(Cell(Sdr(1, 1), 2));
}

TEST_F(DeviceTreeTest, StatusTextSplitIntoTagAndMessage)
{
  CFakeDeviceInstance *pclFake = Add(1);
  pclFake->m_clstrStatus = QStringLiteral("<INFO>disk <ERROR>full");
  Update(pclFake);
  // This item is used to the end of the test: updates rewrite the cells of the row in place and do
  // not make a new one, even when the name changes.
  QStandardItem *pclName = Find(1);
  EXPECT_EQ(Cell(pclName, 1), QStringLiteral("error"));
  // Both tags are cut out and the text around them is joined, so "disk " and "full" give "disk
  // full", while the status column shows a single tag.
  EXPECT_EQ(Cell(pclName, 2), QStringLiteral("disk full"));
  EXPECT_EQ(CellItem(pclName, 2)->background().color(), QColor::fromRgb(QRgb(RecordStatusTagTable.at(2).ulBackground)));
  // The message in full over every cell of the row, for a panel too narrow
  // to show its column; as rich text, so that a long one wraps.
  for (const int iColumn : {0, 1, 2})
  {
    const QString clstrTip = CellItem(pclName, iColumn)->toolTip();
    EXPECT_TRUE(Qt::mightBeRichText(clstrTip)) << iColumn;
    QTextDocument clShown;
    // Going through a text document undoes the escaping and markup, which leaves what the user
    // would read in the tip.
    clShown.setHtml(clstrTip);
    EXPECT_EQ(clShown.toPlainText(), QStringLiteral("disk full")) << iColumn;
  }
  // Markup in a message stays text, and its line ends stay.
  pclFake->m_clstrStatus = QStringLiteral("<INFO>a < b & c\nsecond line");
  Update(pclFake);
  {
    QTextDocument clShown;
    clShown.setHtml(CellItem(pclName, 2)->toolTip());
    EXPECT_EQ(clShown.toPlainText(), Cell(pclName, 2));
    // Guards the comparison above, which would also hold if cell and tip had both lost the
    // characters that look like markup.
    EXPECT_TRUE(Cell(pclName, 2).contains(QLatin1String("a < b & c")));
  }
  // An unknown tag is removed but brings no colours.
  pclFake->m_clstrStatus = QStringLiteral("<FOO>plain");
  Update(pclFake);
  EXPECT_EQ(Cell(pclName, 1), QString());
  EXPECT_EQ(Cell(pclName, 2), QStringLiteral("plain"));
  // Name falls back to the address.
  pclFake->m_clstrName.clear();
  Update(pclFake);
  EXPECT_EQ(pclName->text(), pclFake->m_clstrAddress);
}

TEST_F(DeviceTreeTest, UnchangedUpdateWritesNothingAndInformsNothing)
{
  CFakeDeviceInstance *pclFake = Add(1, FakeDevice::Config(2, 2));
  pclFake->m_bConnected = true;
  pclFake->m_clstrStatus = QStringLiteral("<WORK>busy");
  m_pModel->UpdateFullList();
  m_pModel->ulInformDeviceNr = 1; // pending (1, 0, 0): the location row is unchanged from here on
  // The spies start after the first fill, so the rows created by it are not counted.
  QSignalSpy clInserted(m_pModel, &QAbstractItemModel::rowsInserted);
  QSignalSpy clRemoved(m_pModel, &QAbstractItemModel::rowsRemoved);
  QSignalSpy clChanged(m_pModel, &QAbstractItemModel::dataChanged);
  QSignalSpy clInform(m_pModel, &QModelDevices::Signal_InformDeviceSdrJob);
  QSignalSpy clExpand(m_pModel, &QModelDevices::expand);
  Update(pclFake);
  // Both ways of updating are tried, the single source and the full list, and neither may send
  // anything.
  m_pModel->UpdateFullList();
  // Names each changed cell and its roles first, because the bare count below would not tell which
  // write was one too many.
  for (const QList<QVariant> &clArgs : clChanged)
    ADD_FAILURE() << qvariant_cast<QModelIndex>(clArgs.at(0)).data().toString().toStdString() << " roles "
                  << clArgs.at(2).toString().toStdString() << QVariant::fromValue(clArgs.at(2)).typeName();
  EXPECT_EQ(clInserted.count(), 0);
  EXPECT_EQ(clRemoved.count(), 0);
  // Only the present marks and the name colours are set again, with equal values.
  EXPECT_EQ(clChanged.count(), 0);
  // The selection set above is still pending, yet an update that changes no row must not send it.
  EXPECT_EQ(clInform.count(), 0);
  EXPECT_EQ(clExpand.count(), 0);
}

TEST_F(DeviceTreeTest, RemovingAJobKeepsTheOtherRowIds)
{
  CFakeDeviceInstance *pclFake = Add(1, FakeDevice::Config(2, 3));
  m_pModel->UpdateFullList();
  QMap<uint, uint> clIds;
  for (uint ulSdr : {1u, 2u})
    for (uint ulJob = 1; ulJob <= 3; ++ulJob)
    {
      // Receiver 2 with job 3 gives 2003; dividing by 1000 further down gets the receiver back.
      const uint ulNr = ulSdr * 1000 + ulJob;
      clIds[ulNr] = m_pModel->Get_Job(1, ulSdr, ulNr)->data(DeviceRole_RowId).toUInt();
    }
  const uint ulSdrId = Sdr(1, 2)->data(DeviceRole_RowId).toUInt();
  QSignalSpy clRemoved(m_pModel, &QAbstractItemModel::rowsRemoved);
  pclFake->RemoveJob(2002);
  Update(pclFake);
  // Exactly one removal is allowed. Clearing the receiver and filling it again would show the same
  // jobs but give them new ids.
  ASSERT_EQ(clRemoved.count(), 1);
  EXPECT_EQ(m_pModel->Get_Job(1, 2, 2002), nullptr);
  for (auto it = clIds.cbegin(); it != clIds.cend(); ++it)
    if (it.key() != 2002)
    {
      EXPECT_EQ(m_pModel->Get_Job(1, it.key() / 1000, it.key())->data(DeviceRole_RowId).toUInt(), it.value());
    }
  EXPECT_EQ(Sdr(1, 2)->data(DeviceRole_RowId).toUInt(), ulSdrId);
  // A job that comes back is a new row with a new id.
  pclFake->m_clCfgItems.append(FakeDevice::Assign(2002, 2002, 2));
  Update(pclFake);
  // The map is sorted by job number, so last() is the id of job 2003. The returned 2002 has to get
  // a higher id than that and not its old one back.
  EXPECT_GT(m_pModel->Get_Job(1, 2, 2002)->data(DeviceRole_RowId).toUInt(), clIds.last());
}

TEST_F(DeviceTreeTest, PendingSelectionInformedOnceWhenTheRowIsCreated)
{
  CFakeDeviceInstance *pclFake = Add(3, FakeDevice::Config(1, 1));
  m_pModel->UpdateFullList();
  QSignalSpy clInform(m_pModel, &QModelDevices::Signal_InformDeviceSdrJob);
  m_pModel->ulInformDeviceNr = 3;
  // Receiver 2 does not exist yet, so the selection stays pending. Job number 0 means the
  // receiver's own row is wanted.
  m_pModel->ulInformSdrNr = 2;
  m_pModel->ulInformJobNr = 0;
  m_pModel->bInformOnce = true;
  Update(pclFake); // receiver 1 unchanged: nothing
  EXPECT_EQ(clInform.count(), 0);
  pclFake->m_clCfgItems.append(FakeDevice::Sdr(2));
  Update(pclFake);
  ASSERT_EQ(clInform.count(), 1);
  EXPECT_EQ(clInform.at(0), QList<QVariant>({3u, 2u, 0u}));
  // Sending the signal clears the pending device number, and that is what keeps it from being sent
  // twice; bInformOnce stays set.
  EXPECT_EQ(m_pModel->ulInformDeviceNr, 0u);
  EXPECT_TRUE(m_pModel->bInformOnce);
  // This changes the same row again, now to a missing receiver. With nothing pending, the change
  // must not send the signal.
  pclFake->Sdr(2)->ucPresenceFlags = 0;
  Update(pclFake);
  EXPECT_EQ(clInform.count(), 1);

  // A new job's row: informed with its three numbers.
  m_pModel->ulInformDeviceNr = 3;
  m_pModel->ulInformSdrNr = 1;
  m_pModel->ulInformJobNr = 44;
  pclFake->m_clCfgItems.append(FakeDevice::RecordCfg(44, "added"));
  pclFake->m_clCfgItems.append(FakeDevice::Assign(44, 44, 1));
  Update(pclFake);
  ASSERT_EQ(clInform.count(), 2);
  EXPECT_EQ(clInform.at(1), QList<QVariant>({3u, 1u, 44u}));
}

TEST_F(DeviceTreeTest, HelpWalkAndLookups)
{
  Add(1, FakeDevice::Config(3, 2));
  m_pModel->UpdateFullList();
  const uint ulLocationId = Find(1)->data(DeviceRole_RowId).toUInt();
  // Works as the cursor of the walk: it starts at 0, each call moves it to the row it returns, and
  // a null result ends the loop.
  uint ulRowId = 0;
  QList<uint> clSdrs;
  while (QStandardItem *pclSdr = m_pModel->Get_NextSdr(ulLocationId, ulRowId))
    clSdrs.append(pclSdr->data(DeviceRole_SdrNr).toUInt());
  EXPECT_EQ(clSdrs, QList<uint>({1, 2, 3}));
  const uint ulSdrId = Sdr(1, 2)->data(DeviceRole_RowId).toUInt();
  // The cursor still stands at the last receiver, so it has to go back to 0 before another walk.
  ulRowId = 0;
  QList<uint> clJobs;
  while (QStandardItem *pclJob = m_pModel->Get_NextJob(ulLocationId, ulSdrId, ulRowId))
    clJobs.append(pclJob->data(DeviceRole_JobNr).toUInt());
  EXPECT_EQ(clJobs, QList<uint>({2001, 2002}));
  ulRowId = 0;
  // The tree has only ten rows, so this id belongs to none of them; the walk must end at once and
  // not fall back to some other location.
  EXPECT_EQ(m_pModel->Get_NextSdr(ulLocationId + 1000, ulRowId), nullptr);
  // Job 2001 exists, but under receiver 2. The lookup must respect the receiver number and not
  // find the job elsewhere.
  EXPECT_EQ(m_pModel->Get_Job(1, 9, 2001), nullptr);

  // Depth first over the whole tree: 1 location + 3 receivers + 6 jobs.
  QMutexLocker clLock(&m_pModel->Mutex());
  int iCount = 0;
  // A null limit lets the walk climb out of every subtree until the tree is exhausted.
  for (QStandardItem *pclItem = m_pModel->invisibleRootItem()->child(0); pclItem;
       pclItem = m_pModel->Raw_NextItem(pclItem, nullptr, true))
    ++iCount;
  EXPECT_EQ(iCount, 10);
  // Inside one receiver's subtree only its jobs.
  QStandardItem *pclSdr = m_pModel->Raw_FindSdr(m_pModel->Raw_FindLocation(1, false), 2, false);
  iCount = 0;
  // The receiver is both start and limit: the walk goes down into its jobs and stops instead of
  // climbing on to receiver 3.
  for (QStandardItem *pclItem = m_pModel->Raw_NextItem(pclSdr, pclSdr, true); pclItem;
       pclItem = m_pModel->Raw_NextItem(pclItem, pclSdr, true))
    ++iCount;
  EXPECT_EQ(iCount, 2);
  // With false as the last argument the walk does not go down, so receiver 2 is followed by
  // receiver 3 and not by job 2001.
  EXPECT_EQ(m_pModel->Raw_NextItem(pclSdr, nullptr, false)->data(DeviceRole_SdrNr).toUInt(), 3u);
}

TEST_F(DeviceTreeTest, UpdatesFindRowsBeyondTheFirstThousand)
{
  m_pTester.reset(); // the tester's checks grow with the square of the rows
  // One receiver with 1200 jobs, numbered 1001 to 2200.
  CFakeDeviceInstance *pclFake = Add(1, FakeDevice::Config(1, 1200));
  m_pModel->UpdateFullList();
  ASSERT_EQ(Sdr(1, 1)->rowCount(), 1200);
  QSignalSpy clInserted(m_pModel, &QAbstractItemModel::rowsInserted);
  Update(pclFake);
  EXPECT_EQ(Sdr(1, 1)->rowCount(), 1200);
  // If a lookup gave up before the end of the rows, the update would take the later jobs for new
  // ones and insert them a second time.
  EXPECT_EQ(clInserted.count(), 0);
  // Number 2200 is 1000 + 1200, the very last row.
  EXPECT_NE(m_pModel->Get_Job(1, 1, 2200), nullptr);
}
} // namespace tree_model_devices_cpp
