// The device list and its "DeviceList" settings group: reading, writing,
// adding, changing and deleting locations, and the limit on recorders served
// at once. The locations point at local ports where nobody answers.
#include "COndavisLoadThread.h"
#include "DocTestSupport.h"
#include "QDeviceInstance.h"
#include "QVirtualDeviceInstance.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>

#include <memory>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_device_list_cpp
{

namespace
{
// Distinct addresses where a connection is refused at once. The servers
// listen together, so the kernel cannot hand out one freed port twice.
QStringList ClosedAddresses(int iCount)
{
  // The vector keeps each listener open until the return; its destruction then closes the ports,
  // and from that moment connections to the returned addresses are refused.
  std::vector<std::unique_ptr<QTcpServer>> clServers;
  QStringList clstrl;
  for (int i = 0; i < iCount; ++i)
  {
    clServers.push_back(std::make_unique<QTcpServer>());
    // Port 0 lets the system pick a free port, which serverPort() reports afterwards. The port
    // must therefore be read while the server is still listening.
    EXPECT_TRUE(clServers.back()->listen(QHostAddress::LocalHost, 0));
    clstrl.append(QStringLiteral("TCP:127.0.0.1:%1").arg(clServers.back()->serverPort()));
  }
  return clstrl;
}

// Keeps the order of DeviceList(), so comparing the result with an expected list checks order and
// length as well as the addresses themselves.
QStringList Addresses(COndavisDoc &clDoc)
{
  QStringList clstrl;
  for (QVirtualDeviceInstance *pclInstance : clDoc.DeviceList())
    clstrl.append(pclInstance->Get_IpAddress());
  return clstrl;
}

// Each test gets a fresh fixture and with it a new document, so device numbers, selection and
// limits do not carry over from one test to the next.
class DeviceListTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // its directory.
    ASSERT_TRUE(m_clDir.isValid());
    m_pDoc = DocTest::NewDoc();
    m_clstrlAddress = ClosedAddresses(5);
  }
  QString Ini(const char *pszName) const { return m_clDir.filePath(QLatin1String(pszName)); }

  // Loads a "DeviceList" group from an INI with the given keys.
  QString Load(const QList<QPair<QString, QVariant>> &clKeys)
  {
    // Callers pass bare key names and the group prefix is added here. The result is the loader's
    // error text, empty on success. The settings object ends with this call, while devices.ini
    // stays on disk and can be opened again by the test.
    QList<QPair<QString, QVariant>> clGroup;
    for (const auto &clEntry : clKeys)
      clGroup.append({QStringLiteral("DeviceList/") + clEntry.first, clEntry.second});
    DocTest::WriteIni(Ini("devices.ini"), clGroup);
    QSettings clIni(Ini("devices.ini"), QSettings::IniFormat);
    return m_pDoc->Raw_Load_DeviceList(&clIni);
  }

  // Declared before the document and so destroyed after it: the directory still exists while the
  // document is being torn down.
  QTemporaryDir m_clDir;
  std::unique_ptr<COndavisDoc> m_pDoc;
  QStringList m_clstrlAddress;
};
} // namespace

// A null store counts as success, not as an error, and the limits then stand at 10 and 300.
TEST_F(DeviceListTest, NoGroupMeansNoLocations)
{
  EXPECT_EQ(m_pDoc->Raw_Load_DeviceList(nullptr), QString());
  EXPECT_TRUE(m_pDoc->DeviceList().isEmpty());
  EXPECT_EQ(m_pDoc->MaxClientRequest(), 10);
  EXPECT_EQ(m_pDoc->AutoUpdateStatus(), 300);
}

// MaxClientRequest has a floor of 1, so 0 and -5 both become 1. AutoUpdateStatus has a floor of 30
// for positive values only: 1, 7 and 29 become 30, while 0 and -4 are kept. The text "x" gives the
// same result as 0 in both columns.
TEST_F(DeviceListTest, LimitsAreRangeChecked)
{
  const struct
  {
    QVariant clMax;
    int iMax;
    QVariant clAuto;
    int iAuto;
  } astRows[] = {
      {0, 1, 7, 30},    {-5, 1, 0, 0},  {1, 1, 1, 30},      {3, 3, 29, 30},
      {10, 10, 30, 30}, {2, 2, -4, -4}, {7, 7, 3600, 3600}, {QStringLiteral("x"), 1, QStringLiteral("x"), 0},
  };
  for (const auto &stRow : astRows)
  {
    SCOPED_TRACE(qPrintable(stRow.clMax.toString() + QLatin1Char('/') + stRow.clAuto.toString()));
    // No DeviceListCount is given here and the load still succeeds. An absent count is accepted,
    // unlike a count that is present but unusable, which LoadResults expects to be reported.
    EXPECT_EQ(
        Load({{QStringLiteral("MaxClientRequest"), stRow.clMax}, {QStringLiteral("AutoUpdateStatus"), stRow.clAuto}}),
        QString());
    EXPECT_EQ(m_pDoc->MaxClientRequest(), stRow.iMax);
    EXPECT_EQ(m_pDoc->AutoUpdateStatus(), stRow.iAuto);
  }
  // Written back as read.
  QSettings clOut(Ini("out.ini"), QSettings::IniFormat);
  // All rows share one document, so the last row decides what is saved: "x" and "x" were taken as
  // 1 and 0. A row added at the end changes the two values expected below.
  EXPECT_EQ(m_pDoc->Raw_Save_DeviceList(&clOut), QString());
  EXPECT_EQ(clOut.value(QStringLiteral("DeviceList/MaxClientRequest")).toInt(), 1);
  EXPECT_EQ(clOut.value(QStringLiteral("DeviceList/AutoUpdateStatus")).toInt(), 0);
}

// The rows run in turn on one document, and each expected list holds just that row's addresses, so
// a load replaces the list and does not add to it. This holds for a bad count too: the row before
// "many" leaves one location, and afterwards the list is empty.
TEST_F(DeviceListTest, LoadResults)
{
  const QString a = m_clstrlAddress[0], b = m_clstrlAddress[1], c = m_clstrlAddress[2];
  const struct
  {
    const char *pszCase;
    QList<QPair<QString, QVariant>> clKeys;
    // The text counts the entries not loaded against the stored count. An empty address or a host
    // name of 254 characters counts as one, giving 1/3, while a repeated address is dropped
    // without an error. With a count of 2000000000 and one usable entry, 2000000000 - 1 =
    // 1999999999 are reported.
    QString clstrResult;
    // Entries after a rejected one are still loaded, in key order, so a gap in the middle does not
    // end the list.
    QStringList clstrlAddresses;
  } astRows[] = {
      {"one entry missing",
       {{QStringLiteral("DeviceListCount"), 3},
        {QStringLiteral("DeviceList_0"), a},
        {QStringLiteral("DeviceList_1"), QString()},
        {QStringLiteral("DeviceList_2"), c}},
       QStringLiteral("Error loading device list, 1/3 entries not load"),
       {a, c}},
      {"duplicates",
       {{QStringLiteral("DeviceListCount"), 2},
        {QStringLiteral("DeviceList_0"), a},
        {QStringLiteral("DeviceList_1"), a}},
       QString(),
       {a}},
      {"keys beyond the count",
       {{QStringLiteral("DeviceListCount"), 1},
        {QStringLiteral("DeviceList_0"), b},
        {QStringLiteral("DeviceList_1"), c}},
       QString(),
       {b}},
      {"count not a number",
       {{QStringLiteral("DeviceListCount"), QStringLiteral("many")}, {QStringLiteral("DeviceList_0"), a}},
       QStringLiteral("Error loading device list, no amount of devices!"),
       {}},
      {"negative count",
       {{QStringLiteral("DeviceListCount"), -2}, {QStringLiteral("DeviceList_0"), a}},
       QStringLiteral("Error loading device list, no amount of devices!"),
       {}},
      {"host names of 253 and 254 characters",
       {{QStringLiteral("DeviceListCount"), 3},
        {QStringLiteral("DeviceList_0"), QStringLiteral("TCP:%1:5000").arg(QString(253, QLatin1Char('h')))},
        {QStringLiteral("DeviceList_1"), QStringLiteral("TCP:%1:5000").arg(QString(254, QLatin1Char('h')))},
        {QStringLiteral("DeviceList_2"), b}},
       QStringLiteral("Error loading device list, 1/3 entries not load"),
       {QStringLiteral("TCP:%1:5000").arg(QString(253, QLatin1Char('h'))), b}},
      {"damaged huge count",
       {{QStringLiteral("DeviceListCount"), 2000000000}, {QStringLiteral("DeviceList_0"), a}},
       QStringLiteral("Error loading device list, 1999999999/2000000000 entries not load"),
       {a}},
  };
  for (const auto &stRow : astRows)
  {
    SCOPED_TRACE(stRow.pszCase);
    // A new spy for each row starts its count at zero. It has to exist before Load, because the
    // signal is emitted during the load.
    QSignalSpy clSelection(m_pDoc.get(), &COndavisDoc::Signal_SetSelection);
    EXPECT_EQ(Load(stRow.clKeys), stRow.clstrResult);
    EXPECT_EQ(Addresses(*m_pDoc), stRow.clstrlAddresses);
    // With nothing loaded there is no location to select, so no selection signal may be sent.
    if (stRow.clstrlAddresses.isEmpty())
      EXPECT_EQ(clSelection.count(), 0);
    else
    {
      // One signal for the whole load, however many locations it brought. The check is fatal
      // because the next line reads the first recorded signal.
      ASSERT_EQ(clSelection.count(), 1);
      EXPECT_EQ(clSelection[0][0].toUInt(), m_pDoc->DeviceList().first()->Get_DeviceNr());
    }
  }
}

TEST_F(DeviceListTest, ReloadDeletesTheListedLocationsAndNeverReusesNumbers)
{
  ASSERT_EQ(Load({{QStringLiteral("DeviceListCount"), 2},
                  {QStringLiteral("DeviceList_0"), m_clstrlAddress[0]},
                  {QStringLiteral("DeviceList_1"), m_clstrlAddress[1]}}),
            QString());
  // A copy of the pointers. The reload below deletes the objects behind them, so from then on they
  // must not be followed.
  const QList<QVirtualDeviceInstance *> clFirst = m_pDoc->DeviceList();
  ASSERT_EQ(clFirst.size(), 2);
  // QPointer turns null when its object is destroyed, which lets the test see the deletion without
  // touching freed memory.
  QPointer<QVirtualDeviceInstance> pclOld0 = clFirst[0];
  QPointer<QVirtualDeviceInstance> pclOld1 = clFirst[1];
  // Read before the reload, since the instance is gone afterwards.
  const uint ulLastNr = clFirst[1]->Get_DeviceNr();

  ASSERT_EQ(Load({{QStringLiteral("DeviceListCount"), 1}, {QStringLiteral("DeviceList_0"), m_clstrlAddress[0]}}),
            QString());
  EXPECT_TRUE(pclOld0.isNull());
  EXPECT_TRUE(pclOld1.isNull());
  ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
  // The first address is loaded again but gets a higher number than any in the old list, so a
  // number remembered from before the reload cannot point to the new location.
  EXPECT_GT(m_pDoc->DeviceList().first()->Get_DeviceNr(), ulLastNr);
}

TEST_F(DeviceListTest, SaveWritesLiveLocationsWithoutGapsAndDropsSurplusKeys)
{
  QList<QPair<QString, QVariant>> clKeys = {{QStringLiteral("DeviceListCount"), 5}};
  for (int i = 0; i < 5; ++i)
    clKeys.append({QStringLiteral("DeviceList_%1").arg(i), m_clstrlAddress[i]});
  ASSERT_EQ(Load(clKeys), QString());
  const QList<QVirtualDeviceInstance *> clList = m_pDoc->DeviceList();
  ASSERT_EQ(clList.size(), 5);
  // The indices refer to the copied list and do not shift with the deletes. Locations 0, 2 and 4
  // remain and must be saved under keys 0, 1 and 2.
  EXPECT_EQ(m_pDoc->Raw_Delete_Device(clList[1]->Get_DeviceNr()), QString());
  EXPECT_EQ(m_pDoc->Raw_Delete_Device(clList[3]->Get_DeviceNr()), QString());

  // The same file that Load filled with five entries, so DeviceList_3 and DeviceList_4 are really
  // there for the save to remove.
  QSettings clIni(Ini("devices.ini"), QSettings::IniFormat);
  EXPECT_EQ(m_pDoc->Raw_Save_DeviceList(&clIni), QString());
  clIni.beginGroup(QStringLiteral("DeviceList"));
  EXPECT_EQ(clIni.value(QStringLiteral("DeviceListCount")).toInt(), 3);
  EXPECT_EQ(clIni.value(QStringLiteral("DeviceList_0")).toString(), m_clstrlAddress[0]);
  EXPECT_EQ(clIni.value(QStringLiteral("DeviceList_1")).toString(), m_clstrlAddress[2]);
  EXPECT_EQ(clIni.value(QStringLiteral("DeviceList_2")).toString(), m_clstrlAddress[4]);
  EXPECT_FALSE(clIni.contains(QStringLiteral("DeviceList_3")));
  EXPECT_FALSE(clIni.contains(QStringLiteral("DeviceList_4")));

  // The document's own store follows every delete.
  QSettings *pclOwn = m_pDoc->SettingsStore();
  EXPECT_EQ(pclOwn->value(QStringLiteral("DeviceList/DeviceListCount")).toInt(), 3);
}

TEST_F(DeviceListTest, AddChangeAndDelete)
{
  QSignalSpy clSelection(m_pDoc.get(), &COndavisDoc::Signal_SetSelection);
  // Number 0 asks for a new location; any other number names the existing one to change.
  EXPECT_EQ(m_pDoc->Raw_Add_Device(0, m_clstrlAddress[0]), QString());
  ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
  const uint ulNr = m_pDoc->DeviceList().first()->Get_DeviceNr();
  ASSERT_EQ(clSelection.count(), 1);
  // takeFirst also removes the signal from the spy, so the later count checks start from zero
  // again.
  EXPECT_EQ(clSelection.takeFirst(), (QList<QVariant>{ulNr, 0u, 0u}));
  EXPECT_EQ(m_pDoc->SettingsStore()->value(QStringLiteral("DeviceList/DeviceList_0")).toString(), m_clstrlAddress[0]);

  // The same address, also in other letter case, is refused.
  const QString clstrUpper = m_clstrlAddress[0].toUpper();
  for (const QString &clstrAddress : {m_clstrlAddress[0], clstrUpper})
    EXPECT_EQ(m_pDoc->Raw_Add_Device(0, clstrAddress),
              QStringLiteral("IP: <%1> is already present!").arg(clstrAddress));
  EXPECT_EQ(m_pDoc->DeviceList().size(), 1);
  // A refused address must not move the selection either.
  EXPECT_EQ(clSelection.count(), 0);

  // A location's own address again: accepted, saved, selected.
  m_pDoc->SettingsStore()->remove(QStringLiteral("DeviceList"));
  // The group was removed from the store just before, so the count found below can only come from
  // a new save, even though the address did not change.
  EXPECT_EQ(m_pDoc->Raw_Add_Device(ulNr, m_clstrlAddress[0]), QString());
  EXPECT_EQ(m_pDoc->SettingsStore()->value(QStringLiteral("DeviceList/DeviceListCount")).toInt(), 1);
  ASSERT_EQ(clSelection.count(), 1);
  EXPECT_EQ(clSelection.takeFirst()[0].toUInt(), ulNr);

  // A new address for it.
  EXPECT_EQ(m_pDoc->Raw_Add_Device(ulNr, m_clstrlAddress[1]), QString());
  // A single entry shows that the address was changed in place and no second location was added.
  EXPECT_EQ(Addresses(*m_pDoc), QStringList{m_clstrlAddress[1]});
  EXPECT_EQ(m_pDoc->SettingsStore()->value(QStringLiteral("DeviceList/DeviceList_0")).toString(), m_clstrlAddress[1]);

  // A host name no resolver takes (here 100 KB) is refused, for a new
  // location and as a new address, and nothing changes.
  const QString clstrHuge = QStringLiteral("TCP:%1:5000").arg(QString(100 * 1024, QLatin1Char('x')));
  // 0 takes the path for a new location and ulNr the path for a changed address; both have to
  // check the length.
  for (const uint ulTo : {0u, ulNr})
  {
    const QString clstrError = m_pDoc->Raw_Add_Device(ulTo, clstrHuge);
    EXPECT_TRUE(clstrError.contains(QStringLiteral("longer than 253 characters"))) << qPrintable(clstrError.left(200));
    // The address has over 102400 characters, so this bound shows that the message does not quote
    // it in full.
    EXPECT_LT(clstrError.size(), 200);
    EXPECT_EQ(Addresses(*m_pDoc), QStringList{m_clstrlAddress[1]});
  }
  EXPECT_EQ(m_pDoc->SettingsStore()->value(QStringLiteral("DeviceList/DeviceList_0")).toString(), m_clstrlAddress[1]);

  // The address is not in the list yet, so the refusal can only be due to the unknown number and
  // not to a duplicate.
  EXPECT_EQ(m_pDoc->Raw_Add_Device(ulNr + 50, m_clstrlAddress[2]),
            QStringLiteral("Can not change, unknown entry %1").arg(ulNr + 50));
  EXPECT_EQ(m_pDoc->Raw_Delete_Device(ulNr + 50), QStringLiteral("Can not delete, unknown entry %1").arg(ulNr + 50));
  EXPECT_EQ(m_pDoc->DeviceList().size(), 1);

  QPointer<QVirtualDeviceInstance> pclInstance = m_pDoc->DeviceList().first();
  EXPECT_EQ(m_pDoc->Raw_Delete_Device(ulNr), QString());
  EXPECT_TRUE(pclInstance.isNull());
  EXPECT_TRUE(m_pDoc->DeviceList().isEmpty());
  // Deleting the last location writes a count of 0 and removes its key, so a later load does not
  // bring it back.
  EXPECT_EQ(m_pDoc->SettingsStore()->value(QStringLiteral("DeviceList/DeviceListCount")).toInt(), 0);
  EXPECT_FALSE(m_pDoc->SettingsStore()->contains(QStringLiteral("DeviceList/DeviceList_0")));
}

TEST_F(DeviceListTest, LookupsByNumberAndAddress)
{
  ASSERT_EQ(m_pDoc->Raw_Add_Device(0, m_clstrlAddress[0]), QString());
  ASSERT_EQ(m_pDoc->Raw_Add_Device(0, m_clstrlAddress[1]), QString());
  QVirtualDeviceInstance *pclSecond = m_pDoc->DeviceList()[1];
  EXPECT_EQ(m_pDoc->Raw_Get_Device(pclSecond->Get_DeviceNr()), pclSecond);
  // Lower case turns "TCP" into "tcp", so this finds the location only if letter case is ignored.
  EXPECT_EQ(m_pDoc->Raw_Get_DeviceByAddress(m_clstrlAddress[1].toLower()), pclSecond);
  EXPECT_EQ(m_pDoc->Raw_Get_DeviceByAddress(m_clstrlAddress[2]), nullptr);
  // Number 0 and an empty address mean the selected location.
  EXPECT_EQ(m_pDoc->Raw_Get_Device(0), nullptr);
  // The two adds above left number 0 without a result, so the selection is set here by hand before
  // the same lookups are tried again.
  m_pDoc->m_ulSelectedDevice = pclSecond->Get_DeviceNr();
  EXPECT_EQ(m_pDoc->Raw_Get_Device(0), pclSecond);
  EXPECT_EQ(m_pDoc->Raw_Get_DeviceByAddress(QString()), pclSecond);
}

TEST_F(DeviceListTest, ImportThreadsAreFoundByTheirId)
{
  COndavisLoadThread *pclFirst = m_pDoc->Raw_Create_LoadThread(1);
  COndavisLoadThread *pclSecond = m_pDoc->Raw_Create_LoadThread(7);
  // Looked up in the reverse order of creation and with a gap between the ids, so neither the
  // position nor the latest thread can pass for the id. An id without a thread gives null.
  EXPECT_EQ(m_pDoc->Raw_Find_LoadThread(7), pclSecond);
  EXPECT_EQ(m_pDoc->Raw_Find_LoadThread(1), pclFirst);
  EXPECT_EQ(m_pDoc->Raw_Find_LoadThread(3), nullptr);
}

TEST_F(DeviceListTest, SaveReportsAStoreThatCannotBeWritten)
{
  // QSettings keeps changes in memory and setValue returns nothing, so a failed write shows up
  // only in the status after a sync. Saving has to ask for it to be able to report this error.
  QSettings clIni(DocTest::UnwritableSettingsPath(m_clDir), QSettings::IniFormat);
  EXPECT_EQ(m_pDoc->Raw_Save_DeviceList(&clIni), QStringLiteral("Error writing device list!"));
}

TEST_F(DeviceListTest, AtMostMaxClientRequestLocationsWorkAtOnce)
{
  // The closed addresses of the fixture would refuse at once and so end the work early. This test
  // needs peers that keep a location busy while the queue is examined.
  DocTest::CSilentServer aclServer[4];
  QList<QPair<QString, QVariant>> clKeys = {{QStringLiteral("MaxClientRequest"), 2},
                                            {QStringLiteral("DeviceListCount"), 4}};
  for (int i = 0; i < 4; ++i)
    clKeys.append({QStringLiteral("DeviceList_%1").arg(i), aclServer[i].Address()});
  ASSERT_EQ(Load(clKeys), QString());
  const QList<QVirtualDeviceInstance *> clList = m_pDoc->DeviceList();
  ASSERT_EQ(clList.size(), 4);

  // New locations ask for the recorder's state: the first two start.
  EXPECT_NE(clList[0]->Get_State(), QVirtualDeviceInstance::State_Idle);
  EXPECT_NE(clList[1]->Get_State(), QVirtualDeviceInstance::State_Idle);
  for (int i = 2; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    // A queued location has the same state as one with nothing to do; the status text is what
    // tells them apart.
    EXPECT_EQ(clList[i]->Get_State(), QVirtualDeviceInstance::State_Idle);
    EXPECT_TRUE(clList[i]->Get_StatusText().contains(QStringLiteral("In queue, waiting...")));
  }

  // One location back at idle lets the next waiting one start.
  clList[0]->Set_PermanentConnection(false);
  // The freed place goes to the next location in list order, 2 before 3. The start is waited for,
  // as it need not happen within the call that freed the place.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clList[2]->Get_State() != QVirtualDeviceInstance::State_Idle; }));
  EXPECT_NE(clList[1]->Get_State(), QVirtualDeviceInstance::State_Idle);
  // Locations 1 and 2 now fill the limit of 2, so the last one must still wait.
  EXPECT_EQ(clList[3]->Get_State(), QVirtualDeviceInstance::State_Idle);
  EXPECT_TRUE(clList[3]->Get_StatusText().contains(QStringLiteral("In queue, waiting...")));

  // A location named by its number always starts.
  EXPECT_EQ(m_pDoc->Raw_Update_Device(clList[3]->Get_DeviceNr()), QString());
  // Locations 1, 2 and 3 have now been started, one more than the limit of 2. The state is checked
  // right after the call, without waiting for a free place.
  EXPECT_NE(clList[3]->Get_State(), QVirtualDeviceInstance::State_Idle);
}
} // namespace test_device_list_cpp
