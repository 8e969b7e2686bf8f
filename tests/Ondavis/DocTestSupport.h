// Shared steps of the document tests: a clean settings store for the
// document's own QSettings, INI files, stores that cannot be written and
// peers that never answer.
#pragma once

#include "../Common_Files/NetComTestSupport.h"
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "QVirtualDeviceInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

namespace DocTest
{
// The document's own store ("Lorquist", this program), emptied.
inline void ClearOwnSettings()
{
  QSettings clSettings(QStringLiteral("Lorquist"), QCoreApplication::applicationName());
  clSettings.clear();
  clSettings.sync();
}

// The document's own store emptied, then its saved device list: these
// addresses, at most iMaxClientRequest of them at work at once.
inline void SaveDeviceList(const QStringList &clstrlAddresses, int iMaxClientRequest = 10)
{
  ClearOwnSettings();
  QSettings clStore(QStringLiteral("Lorquist"), QCoreApplication::applicationName());
  clStore.beginGroup(QStringLiteral("DeviceList"));
  clStore.setValue(QStringLiteral("MaxClientRequest"), iMaxClientRequest);
  clStore.setValue(QStringLiteral("DeviceListCount"), clstrlAddresses.size());
  for (qsizetype i = 0; i < clstrlAddresses.size(); ++i)
    clStore.setValue(QStringLiteral("DeviceList_%1").arg(i), clstrlAddresses.at(i));
  clStore.endGroup();
  clStore.sync();
}

// The address of a recorder listening on usPort on loopback.
inline QString RecorderAddress(quint16 usPort)
{
  return QStringLiteral("TCP:127.0.0.1:%1").arg(usPort);
}

// Selects in clDoc a device-tree row of clTree carrying these numbers
// (roles 257 to 259), as the device panel's tree does.
inline void SelectDeviceRow(COndavisDoc &clDoc, QStandardItemModel &clTree, uint ulDevice, uint ulSdr, uint ulJob)
{
  auto *pclItem = new QStandardItem(QStringLiteral("row"));
  pclItem->setData(ulDevice, 257);
  pclItem->setData(ulSdr, 258);
  pclItem->setData(ulJob, 259);
  clTree.appendRow(pclItem);
  clDoc.Slot_RealTime_NewSelected(pclItem->index(), QModelIndex());
}

// The shipped German catalogue in clstrFolder/languages, under this
// program's name, where the translation object looks for it when
// clstrFolder is the current folder.
inline bool PutShippedCatalogue(const QString &clstrFolder)
{
  return QDir(clstrFolder).mkpath(QStringLiteral("languages")) &&
         QFile::copy(QStringLiteral(ONDAVIS_BIN_DIR "/languages/Ondavis_de.qm"),
                     QDir(clstrFolder).filePath(
                         QStringLiteral("languages/%1_de.qm").arg(QCoreApplication::applicationName())));
}

// A German desktop while it lives: the catalogue the build ships installed
// and German numbers; the language and numbers before it afterwards.
class CGermanDesk
{
public:
  CGermanDesk()
  {
    EXPECT_TRUE(m_clCatalogue.load(QStringLiteral(ONDAVIS_BIN_DIR "/languages/Ondavis_de.qm")));
    QCoreApplication::installTranslator(&m_clCatalogue);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }
  ~CGermanDesk()
  {
    QCoreApplication::removeTranslator(&m_clCatalogue);
    QLocale::setDefault(m_clLocale);
  }
  CGermanDesk(const CGermanDesk &) = delete;
  CGermanDesk &operator=(const CGermanDesk &) = delete;

private:
  const QLocale m_clLocale;
  QTranslator m_clCatalogue;
};

inline QString OwnSettingsFile()
{
  return QSettings(QStringLiteral("Lorquist"), QCoreApplication::applicationName()).fileName();
}

// Writes key/value pairs ("Group/Key") into an INI file.
inline void WriteIni(const QString &clstrPath, const QList<QPair<QString, QVariant>> &clValues)
{
  QFile::remove(clstrPath);
  QSettings clIni(clstrPath, QSettings::IniFormat);
  for (const auto &clEntry : clValues)
    clIni.setValue(clEntry.first, clEntry.second);
  clIni.sync();
  ASSERT_EQ(clIni.status(), QSettings::NoError);
}

using NetComTest::WaitFor;

// A settings file below a plain file: no folder can be made for it, so every
// write fails, even as root.
inline QString UnwritableSettingsPath(const QTemporaryDir &clDir)
{
  const QString clstrFile = clDir.filePath(QStringLiteral("plain"));
  QFile clFile(clstrFile);
  EXPECT_TRUE(clFile.open(QIODevice::WriteOnly));
  return clstrFile + QStringLiteral("/settings.ini");
}

// Accepts connections and never says a word: a location polled here stays
// busy until its time-out.
class CSilentServer
{
public:
  CSilentServer() { EXPECT_TRUE(m_clServer.listen(QHostAddress::LocalHost, 0)); }
  QString Address() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(m_clServer.serverPort()); }

private:
  QTcpServer m_clServer;
};

// Waits until a live location has read its recorder's whole state; an
// attempt the recorder refused (its previous viewer not yet gone) is asked
// again.
inline bool WaitStateRead(COndavisDoc &clDoc, QVirtualDeviceInstance *pclInstance, int iWaitMs)
{
  QElapsedTimer clTimer;
  clTimer.start();
  while (clTimer.elapsed() < iWaitMs)
  {
    if (pclInstance->Is_CfgLoaded() && pclInstance->Get_State() == QVirtualDeviceInstance::State_Idle)
      return true;
    if (pclInstance->Get_State() == QVirtualDeviceInstance::State_Idle && pclInstance->Get_RequestFlags() == 0)
      clDoc.Raw_Update_Device(pclInstance->Get_DeviceNr());
    QTest::qWait(100);
  }
  return false;
}

// A clean store of the document's own naming one location, the recorder at
// usPort on loopback.
inline void WriteOneLocation(quint16 usPort)
{
  ClearOwnSettings();
  QSettings clStore(QStringLiteral("Lorquist"), QCoreApplication::applicationName());
  clStore.beginGroup(QStringLiteral("DeviceList"));
  clStore.setValue(QStringLiteral("DeviceListCount"), 1);
  clStore.setValue(QStringLiteral("DeviceList_0"), QStringLiteral("TCP:127.0.0.1:%1").arg(usPort));
  clStore.endGroup();
  clStore.sync();
}

// A document on a clean store; its temporary database lives in the test's
// own runtime folder.
inline std::unique_ptr<COndavisDoc> NewDoc()
{
  ClearOwnSettings();
  return std::make_unique<COndavisDoc>();
}
} // namespace DocTest
