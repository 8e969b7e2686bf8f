// Texts the viewer composed for a location's row before the language was
// changed (its own state lines, its errors, the document's queue notice, a
// stored location's load error): the device tree shows them in the language
// chosen, without a new state of the location, and again after a change back.
#include "../DocTestSupport.h"
#include "../FakeDeviceInstance.h"
#include "../SqlInstanceTestSupport.h"
#include "QDeviceInstance.h"
#include "QtAbstractModel/QModelDevices.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTranslator>
#include <functional>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace german_texts_kept_cpp
{

namespace
{
const QString clstrCatalogue = QStringLiteral(ONDAVIS_BIN_DIR "/languages/Ondavis_de.qm");
constexpr int WaitMs = 20000;

// A live location whose state steps a test takes without a recorder; its
// waits are long enough that none of them ends during a test.
class CStateProbe : public QDeviceInstance
{
public:
  // The number alone makes each probe distinct: it goes into the site name, and the callers below
  // build the address from it or from a refused port. Timeouts are set here, before any state is
  // entered, so a probe never runs with the default ones.
  CStateProbe(uint ulDeviceNr, const QString &clstrAddress, COndavisDoc *pclDoc)
      : QDeviceInstance(ulDeviceNr, clstrAddress, QStringLiteral("Site %1").arg(ulDeviceNr), pclDoc)
  {
    StructDeviceTimeOuts stLong;
    stLong.tGetCfg = stLong.tGetCfgLong = stLong.tSend = stLong.tSendAlignment = 600000;
    stLong.tConnect = stLong.tStaleMin = stLong.tRetry = stLong.tRetryMax = 600000;
    Set_TimeOuts(stLong);
  }
  using QDeviceInstance::Raw_Set_State;
};

class KeptTexts : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A failed assertion in SetUp skips the test body, so a missing catalogue is reported by its
    // path and not as nine untranslated rows. TearDown still runs then, and both its calls accept
    // a translator that was not installed and an empty m_pDoc.
    ASSERT_TRUE(QFile::exists(clstrCatalogue)) << clstrCatalogue.toStdString();
    ASSERT_TRUE(m_clGerman.load(clstrCatalogue));
    ASSERT_TRUE(m_clDir.isValid());
    m_pDoc = DocTest::NewDoc();
  }
  void TearDown() override
  {
    // Needed when an assertion leaves the test while German is installed: the application object
    // outlives the fixture, and later tests in the same program would read German texts. A second
    // removal does no harm.
    QCoreApplication::removeTranslator(&m_clGerman);
    m_pDoc.reset();
  }

  // The document owns what its list holds.
  void Show(QVirtualDeviceInstance *pclInstance)
  {
    {
      // The inner block ends the lock right after the append, so UpdateDevice runs without the
      // document's mutex held by this function.
      QMutexLocker clLock(&m_pDoc->m_clMutex);
      m_pDoc->Data()->clDeviceList.append(pclInstance);
    }
    m_pDoc->ModelDevices()->UpdateDevice(pclInstance, true);
  }
  // The location row's message cell and its tool tip.
  QStandardItem *MessageCell(uint ulDeviceNr)
  {
    QModelDevices *pclModel = m_pDoc->ModelDevices();
    QMutexLocker clLock(&pclModel->Mutex());
    QStandardItem *pclName = pclModel->Raw_FindLocation(ulDeviceNr, false);
    // Location rows are children of the invisible root, so the name item's row number finds the
    // neighbouring cell in column 2. A location without a row gives null, which callers must
    // check.
    return pclName ? pclModel->invisibleRootItem()->child(pclName->row(), 2) : nullptr;
  }
  QString Message(uint ulDeviceNr)
  {
    QStandardItem *pclCell = MessageCell(ulDeviceNr);
    // A missing row reads as empty text, so the test's search for a non-empty message fails there
    // without touching a null cell.
    return pclCell ? pclCell->text() : QString();
  }

  // A stored location whose job names a receiver its database does not hold.
  QVirtualDeviceInstance *StoredWithoutReceiver(uint ulDeviceNr)
  {
    using namespace SqlInstanceTest;
    const QString clstrFile = m_clDir.filePath(QStringLiteral("store.mfdb"));
    // The call returns an error text, empty on success. EXPECT is used throughout because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(m_pDoc->Raw_Sql_Create(clstrFile).toStdString(), "");
    CSQLsession &clSession = m_pDoc->Data()->clSql;
    StructSqlImportFile stState;
    EXPECT_TRUE(clSession.BeginTransaction());
    // The mismatch is made here: SdrInfo stores 0x77 while the assignment asks for 0x78. The other
    // numbers must agree: 5 joins RecordCfg to the assignment, and 3 stands in the header, the
    // assignment and Set_Database below.
    for (const Record &pRecord : File{Header(0xA1, 3, tJune), SdrInfo(0x77), RecordCfg(5), AssignRecord(1, 3, 5, 0x78)})
    {
      // Header comes first in the list, so both ends of the data range are set before the
      // remaining records are added with the same stState.
      if (pRecord->eKind == MonitorFileFormat_Header)
        stState.tDataStart = stState.tDataEnd = qint64(pRecord->stHeader.tCreateTime);
      EXPECT_TRUE(clSession.AddData(*pRecord, stState)) << clSession.LastError().toStdString();
    }
    stState.ullLoadFlags |= SqlLoad_ReadToEnd;
    EXPECT_TRUE(clSession.EndOfFile(stState));
    EXPECT_TRUE(clSession.Commit());
    auto *pclStored = new QDeviceInstanceSql(ulDeviceNr, clstrFile, QStringLiteral("Stored"), m_pDoc.get());
    // Done after the commit. The instance's own number and the one looked up in the database are
    // independent: the test passes 9 as ulDeviceNr, while the stored records carry 3.
    pclStored->Set_Database(clSession.Reader(), 3);
    return pclStored;
  }

  QTranslator m_clGerman;
  QTemporaryDir m_clDir;
  std::unique_ptr<COndavisDoc> m_pDoc;
};

TEST_F(KeptTexts, LocationRowsFollowALanguageChange)
{
  // A port nothing listens on: a connection there is refused.
  quint16 usClosed = 0;
  {
    // Port 0 lets the system pick a free port. The server closes at the end of the block, leaving
    // the number known and nobody listening.
    QTcpServer clServer;
    ASSERT_TRUE(clServer.listen(QHostAddress::LocalHost, 0));
    usClosed = clServer.serverPort();
  }
  const auto fnState = [this](QVirtualDeviceInstance::EnumDeviceState eState)
  {
    // eState is captured by value because the factory is called from the table, long after fnState
    // has returned.
    return [this, eState](uint ulNr) -> QVirtualDeviceInstance *
    {
      auto *pclProbe = new CStateProbe(ulNr, QStringLiteral("TCP:127.0.0.1:%1").arg(40000 + ulNr), m_pDoc.get());
      pclProbe->Raw_Set_State(eState, true);
      return pclProbe;
    };
  };
  // A case's place in the table is its location number, counted from 1, and fnShown relies on
  // that. Each fnCompose returns an instance for the loop to show, or null if it has already shown
  // its own.
  const struct
  {
    const char *pszCase;
    std::function<QVirtualDeviceInstance *(uint)> fnCompose;
    const char *pszEnglish;
    const char *pszGerman;
  } astCases[] = {
      {"connecting", fnState(QVirtualDeviceInstance::State_connecting), "Connecting....", "Verbinden...."},
      {"connected", fnState(QVirtualDeviceInstance::State_connected), "Connected to device", "Mit dem Gerät verbunden"},
      {"reading the state", fnState(QVirtualDeviceInstance::State_getCfg), "Geting device information...",
       "Geräteinformationen werden abgerufen..."},
      {"sending jobs", fnState(QVirtualDeviceInstance::State_sendRecordCfg), "Sending new record settings...",
       "Neue Aufzeichnungseinstellungen werden gesendet..."},
      {"sending settings", fnState(QVirtualDeviceInstance::State_sendLocalCfg), "Sending new device configuration...",
       "Neue Gerätekonfiguration wird gesendet..."},
      {"sending alignment", fnState(QVirtualDeviceInstance::State_sendAlignment),
       "Sending new alignment configuration...", "Neue Abgleichkonfiguration wird gesendet..."},
      {"refused",
       [&](uint ulNr) -> QVirtualDeviceInstance *
       {
         auto *pclProbe = new CStateProbe(ulNr, QStringLiteral("TCP:127.0.0.1:%1").arg(usClosed), m_pDoc.get());
         pclProbe->Raw_RequestUpdate();
         pclProbe->Raw_Poll();
         // The refusal arrives asynchronously, so the probe is handed over only once its error
         // text exists; otherwise the row could be built without it.
         EXPECT_TRUE(DocTest::WaitFor([&]() { return !pclProbe->Get_ErrorText().isEmpty(); }, WaitMs));
         return pclProbe;
       },
       "connection refused", "Verbindung abgelehnt"},
      {"waiting for a place",
       [&](uint ulNr) -> QVirtualDeviceInstance *
       {
         auto *pclFake = new CFakeDeviceInstance(m_pDoc.get(), ulNr);
         pclFake->m_usRequestFlags = QVirtualDeviceInstance::Request_GetCfg;
         // Shown before the poll because the document itself writes the queue notice, to a
         // location it already lists. Returning null afterwards keeps the loop from appending the
         // same pointer twice.
         Show(pclFake);
         // With a limit of zero requests the pending one cannot start and stays queued. The limit
         // remains for the rest of the test.
         m_pDoc->Data()->lMaxClientRequest = 0;
         m_pDoc->Raw_Poll_Devices(ulNr);
         return nullptr;
       },
       "In queue, waiting...", "In der Warteschlange, bitte warten..."},
      {"stored job without its receiver", [&](uint ulNr) { return StoredWithoutReceiver(ulNr); },
       "Error assigned SDR not present!", "Fehler: zugeordneter SDR nicht vorhanden!"},
  };

  // QSignalSpy is a QObject and cannot be copied, so the list holds shared pointers.
  QList<std::shared_ptr<QSignalSpy>> clSpies;
  uint ulNr = 0;
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszCase);
    ++ulNr;
    if (QVirtualDeviceInstance *pclInstance = stCase.fnCompose(ulNr))
      Show(pclInstance);
    // Proves the starting point: the text was composed in English, before any translator was
    // installed.
    ASSERT_TRUE(Message(ulNr).contains(QString::fromUtf8(stCase.pszEnglish))) << qPrintable(Message(ulNr));
  }
  // Spies are attached only after every row is composed, so signals sent while setting up the
  // cases are not counted.
  for (QVirtualDeviceInstance *pclInstance : m_pDoc->DeviceList())
    clSpies.append(std::make_shared<QSignalSpy>(pclInstance, &QVirtualDeviceInstance::Signal_NewState));

  const auto fnShown = [&](bool bGerman)
  {
    uint ulRow = 0;
    for (const auto &stCase : astCases)
    {
      ++ulRow;
      const QString clstrWanted = QString::fromUtf8(bGerman ? stCase.pszGerman : stCase.pszEnglish);
      QStandardItem *pclCell = MessageCell(ulRow);
      // Text and tool tip must both match in every row. For example, row 7 needs "Verbindung
      // abgelehnt" in both; one stale row makes the whole check false and the wait goes on.
      if (!pclCell || !pclCell->text().contains(clstrWanted) || !pclCell->toolTip().contains(clstrWanted))
        return false;
    }
    return true;
  };
  // Lists all the rows' texts for the failure message, since fnShown tells only that some row
  // differs.
  const auto fnRows = [&]()
  {
    QString clstrRows;
    for (uint ulRow = 1; ulRow <= ulNr; ++ulRow)
      clstrRows += Message(ulRow) + QLatin1Char('\n');
    return clstrRows;
  };

  ASSERT_TRUE(QCoreApplication::installTranslator(&m_clGerman));
  EXPECT_TRUE(DocTest::WaitFor([&]() { return fnShown(true); }, WaitMs)) << qPrintable(fnRows());
  QCoreApplication::removeTranslator(&m_clGerman);
  EXPECT_TRUE(DocTest::WaitFor([&]() { return fnShown(false); }, WaitMs)) << qPrintable(fnRows());
  // No location told of a new state meanwhile: the language change alone did it.
  for (const auto &pSpy : std::as_const(clSpies))
    EXPECT_EQ(pSpy->count(), 0);
}
} // namespace
} // namespace german_texts_kept_cpp
