// The document's location settings edit against the real recorder (stub
// plug-in) on loopback: through the location dialog and through a scripted
// text editor, with the dialog and the upload question answered through the
// dialog seam.
#include "CCardevoFileFormat.h"
#include "CDialogSeam.h"
#include "DevicePeerSupport.h"
#include "DocTestSupport.h"
#include "FileTransfer.h"
#include "ImportTestSupport.h"
#include "OndavisDocData.h"
#include "QAsyncEditor.h"
#include "QDialog/DlgLocationSettings.h"
#include "QVirtualDeviceInstance.h"
#include "RecorderE2ESupport.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace doc_location_cfg_e2e_cpp
{

namespace
{
using RecorderE2E::ReadAll;

// What the recorder's hourly files hold so far, read as the import reads them.
struct StructFileScan
{
  QMap<QString, int> clMeasurementsAt;   // per location name of the file's header
  QList<qint64> cltTimes;                // measurement times, sorted
  QMap<QString, QSet<qint64>> clTimesAt; // measurement times per location name
  QStringList clstrlFileTimes;           // per file: its name, location and measurement times, for messages
  int iFiles = 0;
  int iEmptyFiles = 0;          // files of 0 bytes
  int iForeignAssigns = 0;      // assignments naming another location than their file
  QStringList clstrlUnreadable; // files that do not open
};

StructFileScan ScanRecordFiles(const QString &clstrFolder)
{
  StructFileScan stScan;
  const QDir clDir(clstrFolder);
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  for (const QString &clstrName : clDir.entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name))
  {
    ++stScan.iFiles;
    const QString clstrPath = clDir.filePath(clstrName);
    if (QFileInfo(clstrPath).size() == 0)
    {
      ++stScan.iEmptyFiles;
      continue;
    }
    CCardevoFileFormat clReader;
    StructMonitorHeader stHeader{};
    if (!clReader.Open_Read(clstrPath, &stHeader, 0).isEmpty())
    {
      stScan.clstrlUnreadable << clstrName;
      continue;
    }
    const QString clstrLocation =
        QString::fromUtf8(stHeader.LocationName, qstrnlen(stHeader.LocationName, sizeof stHeader.LocationName));
    QString clstrLine = QStringLiteral("%1 '%2':").arg(clstrName, clstrLocation);
    while (clReader.Read_Next(*pstRecord) == MONITOR_STREAM_OK)
    {
      if (pstRecord->eKind == MonitorFileFormat_AssignRecord &&
          pstRecord->stAssignRecord.LocationNr != stHeader.LocationNr)
        ++stScan.iForeignAssigns;
      if (pstRecord->eKind != MonitorFileFormat_Measurement)
        continue;
      ++stScan.clMeasurementsAt[clstrLocation];
      stScan.cltTimes << pstRecord->stMeasurement.tMeasureTime;
      stScan.clTimesAt[clstrLocation].insert(pstRecord->stMeasurement.tMeasureTime);
      clstrLine += QStringLiteral(" %1").arg(pstRecord->stMeasurement.tMeasureTime);
    }
    stScan.clstrlFileTimes << clstrLine;
  }
  std::sort(stScan.cltTimes.begin(), stScan.cltTimes.end());
  return stScan;
}

// What the recorder logs when it holds a job back before its next start: a
// start the receiver refused, a run that did not answer in time.
const char *const BackOffTexts[] = {"Can not start record", "Permanently disabled job", "Timeout for job",
                                    "did not answer"};

QStringList BackOffLines(const QString &clstrLog)
{
  QStringList clstrlLines;
  for (const QString &clstrLine : clstrLog.split(QLatin1Char('\n')))
    for (const char *pszText : BackOffTexts)
      if (clstrLine.contains(QLatin1String(pszText)))
      {
        clstrlLines << clstrLine;
        break;
      }
  return clstrlLines;
}

class DocLocationCfgTest : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clScripts.isValid());
    ASSERT_NO_FATAL_FAILURE(Prepare());
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
           RecorderE2E::StubJobsConfig({QStringLiteral("Job A")}),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()),
           RecorderE2E::StubEnvironment());
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
    m_pClient.reset();

    CDialogSeam::StructHandlers stHandlers;
    stHandlers.fnExec = [this](QDialog &clDialog)
    {
      auto *pclLocation = qobject_cast<QDlgLocationSettings *>(&clDialog);
      EXPECT_NE(pclLocation, nullptr);
      ++m_iDialogs;
      return pclLocation != nullptr && m_fnDialog ? m_fnDialog(*pclLocation) : int(QDialog::Rejected);
    };
    stHandlers.fnMessage = [this](QWidget *, QMessageBox::Icon, const QString &clstrTitle, const QString &clstrText,
                                  QMessageBox::StandardButtons)
    {
      m_clMessages.append(clstrTitle + QStringLiteral(": ") + clstrText);
      return m_eAnswer;
    };
    m_stPrevious = CDialogSeam::Set_Handlers(stHandlers);
  }

  void TearDown() override
  {
    m_pDoc.reset();
    CDialogSeam::Set_Handlers(m_stPrevious);
    RecorderE2E::RecorderTest::TearDown();
  }

  QString RecorderAddress() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(m_usPort); }

  // A document with the recorder as its only location, its state read.
  QVirtualDeviceInstance *OpenDoc()
  {
    m_pDoc = DocTest::NewDoc();
    EXPECT_EQ(m_pDoc->Raw_Add_Device(0, RecorderAddress()), QString());
    const QList<QVirtualDeviceInstance *> clList = m_pDoc->DeviceList();
    EXPECT_EQ(clList.size(), 1);
    return clList.isEmpty() ? nullptr : clList.first();
  }

  // Until the location holds a state whose header passes fnHeader; a
  // location left idle is asked again.
  bool WaitState(QVirtualDeviceInstance *pclInstance, const std::function<bool(const QString &)> &fnName)
  {
    return DocTest::WaitFor(
        [&]()
        {
          if (pclInstance->Is_CfgLoaded() && pclInstance->Get_State() == QVirtualDeviceInstance::State_Idle &&
              fnName(LocationName(pclInstance)))
            return true;
          if (pclInstance->Get_State() == QVirtualDeviceInstance::State_Idle && pclInstance->Get_RequestFlags() == 0)
            m_pDoc->Raw_Update_Device(pclInstance->Get_DeviceNr());
          return false;
        },
        WaitMs);
  }

  static QString LocationName(QVirtualDeviceInstance *pclInstance)
  {
    QList<StructMonitorFileFormat> clItems;
    pclInstance->Get_CfgItems(clItems);
    if (clItems.isEmpty() || clItems.first().eKind != MonitorFileFormat_Header)
      return QString();
    const StructMonitorHeader &stHeader = clItems.first().stHeader;
    return QString::fromUtf8(stHeader.LocationName, qstrnlen(stHeader.LocationName, sizeof stHeader.LocationName));
  }

  // The name in the recorder's own settings file, read as the recorder reads it.
  QString RecorderFileName() const
  {
    QSettings clIni(m_clstrLocation, QSettings::IniFormat);
    CLocalSettings clSettings;
    QString clstrError;
    return clSettings.Load(&clIni, clstrError) ? clSettings.clstrLocationName : QString();
  }

  // The age limit in the recorder's own settings file, read as the recorder reads it.
  int RecorderMaxAge() const
  {
    QSettings clIni(m_clstrLocation, QSettings::IniFormat);
    CLocalSettings clSettings;
    QString clstrError;
    return clSettings.Load(&clIni, clstrError) ? clSettings.iMaxAge : -1;
  }

  // An editor program: a script run with the working file as its argument.
  QString Script(const char *pszName, const QByteArray &clBody)
  {
    const QString clstrPath = m_clScripts.filePath(QString::fromLatin1(pszName));
    EXPECT_TRUE(RecorderE2E::WriteAll(clstrPath, QByteArray("#!/bin/sh\n") + clBody));
    EXPECT_TRUE(QFile::setPermissions(clstrPath, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    return clstrPath;
  }

  // A viewer link sees the job take iCount measurements at tFrom or later,
  // then lets go of the recorder's viewer slot. The files hold a measurement
  // only once its compressed block is written (once a minute) or the file
  // closes.
  bool SeeMeasurements(int iCount, qint64 tFrom)
  {
    if (!Connect())
      return false;
    const bool bSeen = NetComTest::WaitFor(
        [&]() { return RecorderE2E::DistinctMeasurements(m_pClient->m_clRecords, tFrom) >= iCount; }, WaitMs);
    // What the link delivered, in order; "[" and "]" stand for a state block.
    QString clstrSeen = QStringLiteral("seen from %1:").arg(tFrom);
    QSet<qint64> cltSeen;
    for (const NetComTest::RecordPtr &pstRecord : m_pClient->m_clRecords)
      if (pstRecord->eKind == MonitorFileFormat_Block)
        clstrSeen += pstRecord->stBlock.ucStart ? QStringLiteral(" [") : QStringLiteral(" ]");
      else if (pstRecord->eKind == MonitorFileFormat_Measurement)
      {
        clstrSeen += QStringLiteral(" %1").arg(pstRecord->stMeasurement.tMeasureTime);
        if (pstRecord->stMeasurement.tMeasureTime >= tFrom)
          cltSeen.insert(pstRecord->stMeasurement.tMeasureTime);
      }
    m_clstrlSeen << clstrSeen;
    m_cltSeen << cltSeen;
    m_pClient.reset();
    return bSeen;
  }

  bool WaitEditorsDone()
  {
    return DocTest::WaitFor([&]() { return m_pDoc->Data()->clEditors.isEmpty(); }, WaitMs);
  }

  // Renames "Roof" to "Remote Site" through the location dialog while its job
  // measures, optionally restarts the recorder afterwards, and checks what a
  // site relies on: the job stays listed and keeps measuring, every file
  // names only its own location, and the import finds the measurements
  // before the rename under the old name and after it under the new one.
  void RenameWhileMeasuring(bool bRestart);

  std::unique_ptr<COndavisDoc> m_pDoc;
  QTemporaryDir m_clScripts;
  std::function<int(QDlgLocationSettings &)> m_fnDialog;
  int m_iDialogs = 0;
  QStringList m_clMessages;
  QStringList m_clstrlSeen;      // what each viewer link saw, for messages
  QList<QSet<qint64>> m_cltSeen; // the measurement times each viewer link waited for
  QMessageBox::StandardButton m_eAnswer = QMessageBox::Yes;
  CDialogSeam::StructHandlers m_stPrevious;
};

TEST_F(DocLocationCfgTest, DialogUploadsOnlyAChange)
{
  QVirtualDeviceInstance *pclInstance = OpenDoc();
  ASSERT_NE(pclInstance, nullptr);
  // Before the first state there is nothing to edit; without a location, nothing at all.
  EXPECT_EQ(m_pDoc->Raw_Edit_LocationCfg(pclInstance->Get_DeviceNr()),
            QStringLiteral("No location data loaded from devcie"));
  EXPECT_EQ(m_pDoc->Raw_Edit_LocationCfg(pclInstance->Get_DeviceNr() + 100),
            QStringLiteral("Can not edit location, no device!"));
  EXPECT_EQ(m_pDoc->Raw_Edit_LocationCfg(0), QStringLiteral("Can not edit location, no device!")) << "nothing selected";
  EXPECT_EQ(m_iDialogs, 0);

  ASSERT_TRUE(WaitState(pclInstance, [](const QString &clstrName) { return clstrName == QLatin1String("Roof"); }))
      << qPrintable(pclInstance->Get_StatusText());
  const QByteArray clBefore = ReadAll(m_clstrLocation);

  // Accepted without a change: nothing is sent.
  CLocalSettings clShown;
  m_fnDialog = [&](QDlgLocationSettings &clDialog)
  {
    clShown = clDialog.Data()->clLocalSettingsOpened;
    EXPECT_EQ(clDialog.Data()->clDriverNames, QStringList{QStringLiteral("thinkRF")});
    return int(QDialog::Accepted);
  };
  EXPECT_EQ(m_pDoc->Raw_Edit_LocationCfg(pclInstance->Get_DeviceNr()), QString());
  EXPECT_EQ(m_iDialogs, 1);
  EXPECT_EQ(clShown.clstrLocationName, QStringLiteral("Roof"));
  EXPECT_EQ(clShown.clstrRecordPath, m_clRecordDir.path());
  EXPECT_EQ(pclInstance->Get_RequestFlags() & QVirtualDeviceInstance::Request_SendLocalCfg, 0);

  // Cancelled: nothing either.
  m_fnDialog = [](QDlgLocationSettings &clDialog)
  {
    clDialog.Data()->clLocalSettings.clstrLocationName = QStringLiteral("Never");
    return int(QDialog::Rejected);
  };
  EXPECT_EQ(m_pDoc->Raw_Edit_LocationCfg(pclInstance->Get_DeviceNr()), QString());
  EXPECT_EQ(pclInstance->Get_RequestFlags() & QVirtualDeviceInstance::Request_SendLocalCfg, 0);
  EXPECT_EQ(ReadAll(m_clstrLocation), clBefore);

  // A new name goes to the recorder, into its file and its next state.
  m_fnDialog = [](QDlgLocationSettings &clDialog)
  {
    clDialog.Data()->clLocalSettings.clstrLocationName = QStringLiteral("Cellar");
    return int(QDialog::Accepted);
  };
  EXPECT_EQ(m_pDoc->Raw_Edit_LocationCfg(pclInstance->Get_DeviceNr()), QString());
  ASSERT_TRUE(DocTest::WaitFor([&]() { return RecorderFileName() == QLatin1String("Cellar"); }, WaitMs))
      << qPrintable(StdErr()) << " state " << int(pclInstance->Get_State()) << " requests "
      << pclInstance->Get_RequestFlags() << " status " << qPrintable(pclInstance->Get_StatusText()) << " dialogs "
      << m_iDialogs << " editors " << m_pDoc->Data()->clEditors.size();
  EXPECT_TRUE(WaitState(pclInstance, [](const QString &clstrName) { return clstrName == QLatin1String("Cellar"); }))
      << qPrintable(LocationName(pclInstance));
  EXPECT_TRUE(m_clMessages.isEmpty()) << qPrintable(m_clMessages.join(QLatin1Char('|')));
}

// The age limit typed as "1,5" (no number of days), its tab then put behind
// another: Ok refuses it with its tab in front and the text as typed, and the
// recorder keeps the limit it had (a day would delete every older file).
// Mended, the next Ok sends the new limit.
TEST_F(DocLocationCfgTest, AgeInErrorOnAHiddenTabNeverReachesTheRecorder)
{
  QVirtualDeviceInstance *pclInstance = OpenDoc();
  ASSERT_NE(pclInstance, nullptr);
  ASSERT_TRUE(WaitState(pclInstance, [](const QString &clstrName) { return clstrName == QLatin1String("Roof"); }))
      << qPrintable(pclInstance->Get_StatusText());
  const int iAgeBefore = RecorderMaxAge();
  ASSERT_NE(iAgeBefore, 1);
  ASSERT_NE(iAgeBefore, 21);

  {
    m_clMessages.clear();
    QString clstrAfterOk;
    int iTabAfterOk = -1;
    bool bFocused = false;
    m_fnDialog = [&](QDlgLocationSettings &clDialog)
    {
      clDialog.show();
      auto *pclTabs = qobject_cast<QTabWidget *>(clDialog.Widget(QDlgLocationSettings::LocSlot_Tabs));
      auto *pclAge = qobject_cast<QAbstractSpinBox *>(clDialog.Widget(QDlgLocationSettings::LocSlot_MaxAge));
      EXPECT_TRUE(pclTabs != nullptr && pclAge != nullptr);
      if (pclTabs == nullptr || pclAge == nullptr)
        return int(QDialog::Rejected);
      const int iRecordTab = pclTabs->indexOf(pclAge->parentWidget());
      pclTabs->setCurrentIndex(iRecordTab);
      pclAge->setFocus();
      pclAge->selectAll();
      QTest::keyClicks(pclAge, QStringLiteral("1,5"));
      QFocusEvent clLeave(QEvent::FocusOut, Qt::TabFocusReason);
      QCoreApplication::sendEvent(pclAge, &clLeave);
      pclTabs->setCurrentIndex(pclTabs->indexOf(
          qobject_cast<QWidget *>(clDialog.Widget(QDlgLocationSettings::LocSlot_Name))->parentWidget()));
      clDialog.Raw_Button_Ok();
      clstrAfterOk = pclAge->text();
      iTabAfterOk = pclTabs->currentIndex() == iRecordTab ? 1 : 0;
      bFocused = clDialog.focusWidget() == pclAge || clDialog.focusWidget()->parentWidget() == pclAge;
      if (clDialog.result() == QDialog::Accepted)
        return int(QDialog::Accepted); // the fault: nothing more to type
      pclAge->selectAll();
      QTest::keyClicks(pclAge, QStringLiteral("21"));
      clDialog.Raw_Button_Ok();
      return clDialog.result();
    };
    EXPECT_EQ(m_pDoc->Raw_Edit_LocationCfg(pclInstance->Get_DeviceNr()), QString());
    EXPECT_EQ(clstrAfterOk, QStringLiteral("1,5"));
    EXPECT_EQ(iTabAfterOk, 1) << "the Record tab was not brought forward";
    EXPECT_TRUE(bFocused);
    EXPECT_EQ(m_clMessages, QStringList{QStringLiteral("Error: Please correct value!")});
    // Whatever the recorder got, it is in its file: the mended 21, never 1.
    ASSERT_TRUE(DocTest::WaitFor([&]() { return RecorderMaxAge() != iAgeBefore; }, WaitMs)) << qPrintable(StdErr());
    EXPECT_EQ(RecorderMaxAge(), 21);
  }
}

TEST_F(DocLocationCfgTest, TextEditorUploadsAfterTheQuestion)
{
  QVirtualDeviceInstance *pclInstance = OpenDoc();
  ASSERT_NE(pclInstance, nullptr);
  ASSERT_TRUE(WaitState(pclInstance, [](const QString &clstrName) { return clstrName == QLatin1String("Roof"); }))
      << qPrintable(pclInstance->Get_StatusText());
  m_fnDialog = [](QDlgLocationSettings &clDialog)
  {
    clDialog.Raw_Button_Edit();
    return clDialog.result();
  };

  // An editor that cannot be started is named in an error box with where to set
  // another; the recorder's file stays as it was.
  const QByteArray clBefore = ReadAll(m_clstrLocation);
  const QString clstrMissing = m_clScripts.filePath(QStringLiteral("no-such-editor"));
  m_pDoc->Data()->clstrTextEditor = clstrMissing;
  EXPECT_EQ(m_pDoc->Raw_Edit_LocationCfg(pclInstance->Get_DeviceNr()), QString());
  ASSERT_TRUE(WaitEditorsDone());
  ASSERT_EQ(m_clMessages.size(), 1);
  EXPECT_TRUE(m_clMessages.first().startsWith(QStringLiteral("Error: "))) << qPrintable(m_clMessages.first());
  EXPECT_TRUE(m_clMessages.first().contains(clstrMissing)) << qPrintable(m_clMessages.first());
  EXPECT_TRUE(m_clMessages.first().contains(QStringLiteral("\"TextEditor\""))) << qPrintable(m_clMessages.first());
  EXPECT_EQ(pclInstance->Get_RequestFlags() & QVirtualDeviceInstance::Request_SendLocalCfg, 0);
  EXPECT_EQ(ReadAll(m_clstrLocation), clBefore);
  m_clMessages.clear();

  // An editor that changes nothing: no question, nothing sent.
  m_pDoc->Data()->clstrTextEditor = Script("unchanged.sh", "exit 0\n");
  EXPECT_EQ(m_pDoc->Raw_Edit_LocationCfg(pclInstance->Get_DeviceNr()), QString());
  ASSERT_TRUE(WaitEditorsDone());
  EXPECT_TRUE(m_clMessages.isEmpty()) << qPrintable(m_clMessages.join(QLatin1Char('|')));
  EXPECT_EQ(pclInstance->Get_RequestFlags() & QVirtualDeviceInstance::Request_SendLocalCfg, 0);

  // A file the recorder's clean-up could misuse is reported, not sent.
  m_pDoc->Data()->clstrTextEditor =
      Script("escape.sh", "sed -i 's|^BaseFileName=.*|BaseFileName=../../victim|' \"$1\"\n");
  EXPECT_EQ(m_pDoc->Raw_Edit_LocationCfg(pclInstance->Get_DeviceNr()), QString());
  ASSERT_TRUE(WaitEditorsDone());
  ASSERT_EQ(m_clMessages.size(), 1);
  EXPECT_TRUE(m_clMessages.first().startsWith(QStringLiteral("Error: "))) << qPrintable(m_clMessages.first());
  EXPECT_TRUE(m_clMessages.first().contains(QStringLiteral("BaseFileName"))) << qPrintable(m_clMessages.first());
  EXPECT_EQ(pclInstance->Get_RequestFlags() & QVirtualDeviceInstance::Request_SendLocalCfg, 0);
  m_clMessages.clear();

  // A changed name, confirmed: uploaded to the location it was opened for.
  m_pDoc->Data()->clstrTextEditor = Script("attic.sh", "sed -i 's/^LocationName=.*/LocationName=Attic/' \"$1\"\n");
  EXPECT_EQ(m_pDoc->Raw_Edit_LocationCfg(pclInstance->Get_DeviceNr()), QString());
  ASSERT_TRUE(WaitEditorsDone());
  EXPECT_EQ(m_clMessages,
            QStringList{QStringLiteral("Change basic config...: Do you want upload the changed configuration?")});
  ASSERT_TRUE(DocTest::WaitFor([&]() { return RecorderFileName() == QLatin1String("Attic"); }, WaitMs))
      << qPrintable(StdErr());
  EXPECT_TRUE(WaitState(pclInstance, [](const QString &clstrName) { return clstrName == QLatin1String("Attic"); }));
}

TEST_F(DocLocationCfgTest, TwoEditorsUploadEachToItsOwnLocation)
{
  QVirtualDeviceInstance *pclRecorder = OpenDoc();
  ASSERT_NE(pclRecorder, nullptr);
  ASSERT_TRUE(WaitState(pclRecorder, [](const QString &clstrName) { return clstrName == QLatin1String("Roof"); }))
      << qPrintable(pclRecorder->Get_StatusText());

  // A scripted second location: it answers every state request with its
  // header and its own settings file.
  DeviceTest::CScriptedPeer clPeer;
  ASSERT_NE(clPeer.Open(), 0);
  ASSERT_EQ(m_pDoc->Raw_Add_Device(0, clPeer.Address()), QString());
  QVirtualDeviceInstance *pclPeer = m_pDoc->DeviceList().last();
  ASSERT_NE(pclPeer, pclRecorder);
  const QByteArray clPeerFile = RecorderE2E::LocationSettings(QStringLiteral("Shed"), 50400, m_clRecordDir.path());
  bool bAnswered = false;
  const auto fnServePeer = [&]()
  {
    if (pclPeer->Get_State() != QVirtualDeviceInstance::State_getCfg)
    {
      bAnswered = false;
      return;
    }
    if (bAnswered)
      return;
    bAnswered = true;
    clPeer.SendBlock(true);
    clPeer.Send(DeviceTest::Header(4242, "Shed"));
    for (const auto &pstSegment : Raw_Build_File_Segments(MonitorFileType_LocationSettings, clPeerFile))
      clPeer.Send(*pstSegment);
    clPeer.SendBlock(false);
  };
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        fnServePeer();
        if (pclPeer->Get_State() == QVirtualDeviceInstance::State_Idle && pclPeer->Get_RequestFlags() == 0 &&
            !pclPeer->Is_CfgLoaded())
          m_pDoc->Raw_Update_Device(pclPeer->Get_DeviceNr());
        return pclPeer->Is_CfgLoaded();
      },
      WaitMs))
      << qPrintable(pclPeer->Get_StatusText());

  // Both editors wait for the test's release, then rename their location.
  const QString clstrRelease = m_clScripts.filePath(QStringLiteral("release"));
  m_pDoc->Data()->clstrTextEditor =
      Script("held.sh", QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done\n"
                                       "sed -i 's/^LocationName=.*/LocationName=Edited/' \"$1\"\n")
                            .arg(clstrRelease)
                            .toUtf8());
  m_fnDialog = [](QDlgLocationSettings &clDialog)
  {
    clDialog.Raw_Button_Edit();
    return clDialog.result();
  };
  EXPECT_EQ(m_pDoc->Raw_Edit_LocationCfg(pclRecorder->Get_DeviceNr()), QString());
  EXPECT_EQ(m_pDoc->Raw_Edit_LocationCfg(pclPeer->Get_DeviceNr()), QString());
  EXPECT_EQ(m_pDoc->Data()->clEditors.size(), 2);
  // The selection moves on meanwhile; each editor still knows its location.
  m_pDoc->m_ulSelectedDevice = pclPeer->Get_DeviceNr();
  ASSERT_TRUE(RecorderE2E::WriteAll(clstrRelease, QByteArray("go")));

  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        fnServePeer();
        return m_pDoc->Data()->clEditors.isEmpty() && RecorderFileName() == QLatin1String("Edited") &&
               clPeer.ReceivedFile(MonitorFileType_LocationSettings).contains("LocationName=Edited");
      },
      WaitMs))
      << qPrintable(m_clMessages.join(QLatin1Char('|')));
  EXPECT_EQ(m_clMessages.size(), 2);
  // The peer got its own file back, not the recorder's.
  EXPECT_TRUE(clPeer.ReceivedFile(MonitorFileType_LocationSettings).contains("RecordPath="));
  EXPECT_FALSE(clPeer.ReceivedFile(MonitorFileType_LocationSettings).contains(QByteArray::number(m_usPort)));
}

void DocLocationCfgTest::RenameWhileMeasuring(bool bRestart)
{
  // The rename stops the job and starts it again at once, in the same pass
  // of the recorder's scheduler: never with a back-off, which the recorder
  // would log. That no time passes in between is the scheduler's own test.
  const QString clstrNew = QStringLiteral("Remote Site");
  ASSERT_TRUE(SeeMeasurements(3, 0)) << qPrintable(StdErr());
  QVirtualDeviceInstance *pclInstance = OpenDoc();
  ASSERT_NE(pclInstance, nullptr);
  ASSERT_TRUE(WaitState(pclInstance, [](const QString &clstrName) { return clstrName == QLatin1String("Roof"); }))
      << qPrintable(pclInstance->Get_StatusText());
  const QString clstrFolder = m_clRecordDir.path();

  // The operator types the new name, reads the note and presses Ok.
  QString clstrNote;
  m_fnDialog = [&](QDlgLocationSettings &clDialog)
  {
    clDialog.show();
    auto *pclName = qobject_cast<QLineEdit *>(clDialog.Widget(QDlgLocationSettings::LocSlot_Name));
    auto *pclNote = qobject_cast<QLabel *>(clDialog.Widget(QDlgLocationSettings::LocSlot_NameNote));
    if (!pclName || !pclNote)
      return int(QDialog::Rejected);
    pclName->setText(clstrNew);
    if (pclNote->isVisible())
      clstrNote = pclNote->text();
    clDialog.Raw_Button_Ok();
    return clDialog.result();
  };
  const qint64 tRename = QDateTime::currentMSecsSinceEpoch();
  const qsizetype nLogBefore = StdErr().size();
  ASSERT_EQ(m_pDoc->Raw_Edit_LocationCfg(pclInstance->Get_DeviceNr()), QString());
  EXPECT_TRUE(clstrNote.contains(clstrNew) && clstrNote.contains(QStringLiteral("'Roof'"))) << qPrintable(clstrNote);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return RecorderFileName() == clstrNew; }, WaitMs)) << qPrintable(StdErr());
  ASSERT_TRUE(WaitState(pclInstance, [&](const QString &clstrName) { return clstrName == clstrNew; }))
      << qPrintable(LocationName(pclInstance));

  // The job is still listed, now under the new location.
  const quint32 ulNewNr = RecorderE2E::LocationKey("Remote Site");
  const auto fnListed = [&]()
  {
    QList<StructMonitorFileFormat> clItems;
    pclInstance->Get_CfgItems(clItems);
    return std::any_of(clItems.cbegin(), clItems.cend(),
                       [&](const StructMonitorFileFormat &stItem)
                       {
                         return stItem.eKind == MonitorFileFormat_AssignRecord &&
                                stItem.stAssignRecord.AssignRecordNr == 101 &&
                                stItem.stAssignRecord.LocationNr == ulNewNr;
                       });
  };
  EXPECT_TRUE(DocTest::WaitFor(fnListed, WaitMs));
  EXPECT_TRUE(DocTest::WaitFor(
      [&]() { return StdErr().contains(QStringLiteral("taken over as location 'Remote Site'")); }, WaitMs))
      << qPrintable(StdErr());
  ASSERT_TRUE(SeeMeasurements(3, QDateTime::currentMSecsSinceEpoch())) << qPrintable(StdErr());

  qint64 tFirstRunEnd = QDateTime::currentMSecsSinceEpoch();
  int iBefore = 0;
  if (bRestart)
  {
    RecorderE2E::StopRecorder(m_clProcess, WaitMs);
    ASSERT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());
    tFirstRunEnd = QDateTime::currentMSecsSinceEpoch();
    iBefore = ScanRecordFiles(clstrFolder).clMeasurementsAt.value(clstrNew);
    m_clProcess.start(m_clProgramDir.filePath(QStringLiteral("OndavisRecord")), QStringList());
    ASSERT_TRUE(m_clProcess.waitForStarted(WaitMs));
    ASSERT_TRUE(SeeMeasurements(3, tFirstRunEnd)) << qPrintable(StdErr());
    EXPECT_TRUE(WaitState(pclInstance, [&](const QString &clstrName) { return clstrName == clstrNew; }));
    EXPECT_TRUE(DocTest::WaitFor(fnListed, WaitMs));
  }
  m_pDoc.reset();
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);

  const StructFileScan stScan = ScanRecordFiles(clstrFolder);
  EXPECT_EQ(stScan.iEmptyFiles, 0);
  EXPECT_TRUE(stScan.clstrlUnreadable.isEmpty()) << qPrintable(stScan.clstrlUnreadable.join(' '));
  EXPECT_EQ(stScan.iForeignAssigns, 0);
  const QString clstrWhere =
      QStringLiteral("rename at %1\n%2\n%3")
          .arg(tRename)
          .arg(m_clstrlSeen.join(QLatin1Char('\n')), stScan.clstrlFileTimes.join(QLatin1Char('\n')));
  EXPECT_GE(stScan.clMeasurementsAt.value(QStringLiteral("Roof")), 3) << qPrintable(clstrWhere);
  EXPECT_GE(stScan.clMeasurementsAt.value(clstrNew), iBefore + 3) << qPrintable(clstrWhere);
  // Each measurement the viewer saw is stored, under the name it was taken with.
  for (qsizetype i = 0; i < m_cltSeen.size(); ++i)
    for (const qint64 t : std::as_const(m_cltSeen[i]))
      EXPECT_TRUE(stScan.clTimesAt.value(i == 0 ? QStringLiteral("Roof") : clstrNew).contains(t))
          << t << "\n"
          << qPrintable(clstrWhere);
  // The log of the whole stretch is read (it names the take-over), and no
  // line of it tells a job held back.
  const QString clstrLogAfter = StdErr().mid(nLogBefore);
  EXPECT_TRUE(clstrLogAfter.contains(QStringLiteral("taken over as location"))) << qPrintable(clstrLogAfter);
  EXPECT_EQ(BackOffLines(clstrLogAfter), QStringList()) << qPrintable(clstrWhere);

  // Imported, the earlier measurements are found under the old name and the
  // later ones under the new.
  QStringList clstrlFiles;
  const QDir clDir(clstrFolder);
  for (const QString &clstrName : clDir.entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name))
    clstrlFiles << clDir.filePath(clstrName);
  QTemporaryDir clDbDir;
  const QString clstrDb = clDbDir.filePath(QStringLiteral("sites.mfdb"));
  const ImportTest::StructImport stImport = ImportTest::ImportFiles(clstrDb, clstrlFiles, 2 * WaitMs);
  EXPECT_TRUE(stImport.bEnded);
  EXPECT_TRUE(stImport.clstrlMessages.isEmpty()) << qPrintable(stImport.clstrlMessages.join('\n'));
  const ImportTest::StructReach stReach = ImportTest::ReachableMeasurements(clstrDb);
  EXPECT_EQ(stReach.clstrError, QString());
  EXPECT_EQ(stReach.clReachedAt.value(QStringLiteral("Roof")), stScan.clMeasurementsAt.value(QStringLiteral("Roof")));
  EXPECT_EQ(stReach.clReachedAt.value(clstrNew), stScan.clMeasurementsAt.value(clstrNew));
  EXPECT_GE(stReach.clReachedAt.value(clstrNew), 3);

  // The recorder's configuration now belongs to the new location; the one
  // before the rename is kept beside it.
  CCardevoFileFormat clReader;
  StructMonitorHeader stHeader{};
  ASSERT_EQ(clReader.Open_Read(m_clstrConfig, &stHeader, 0), QString());
  EXPECT_EQ(stHeader.LocationNr, ulNewNr);
  clReader.Close_Read();
  ASSERT_EQ(clReader.Open_Read(m_clstrConfig + QStringLiteral(".bak"), &stHeader, 0), QString());
  EXPECT_EQ(stHeader.LocationNr, RecorderE2E::RoofNr());
  clReader.Close_Read();
}

TEST_F(DocLocationCfgTest, RenamedLocationKeepsMeasuring)
{
  RenameWhileMeasuring(false);
}

TEST_F(DocLocationCfgTest, RenamedLocationKeepsMeasuringAfterARestart)
{
  RenameWhileMeasuring(true);
}
} // namespace
} // namespace doc_location_cfg_e2e_cpp
