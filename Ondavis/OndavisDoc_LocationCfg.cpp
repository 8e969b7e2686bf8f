// The location settings edit: the recorder's "ondavislocation.ini" goes into
// a private working file, through the location dialog or the text editor, and
// back to the recorder only when its bytes changed.
#include "CDialogSeam.h"
#include "CLocalSettings.h"
#include "OndavisDocData.h"
#include "OndavisPlatform.h"
#include "QAsyncEditor.h"
#include "QDialog/DlgLocationSettings.h"
#include "QVirtualDeviceInstance.h"
#include "RecordCodec.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

namespace
{
constexpr uchar ucUploadLocation = 5;
constexpr int iEditorsVisitedMax = 1000;
// The old default setting; like an empty one it means the user's own editor.
const QString clstrNotepad = QStringLiteral("notepad.exe");

quint32 Checksum(const QByteArray &clData)
{
  return Record_Crc32(clData.constData(), size_t(clData.size()));
}

// One file per edit, so concurrent edits of several locations (and several
// viewers of one user) never share a file; the folder is the user's own.
QString WorkingFile(quint32 ulId)
{
  return QStringLiteral("%1/ondavislocation_%2_%3.ini")
      .arg(OndavisPlatform::UserTempFolder())
      .arg(QCoreApplication::applicationPid())
      .arg(ulId);
}

bool WriteNew(const QString &clstrPath, const QByteArray &clData)
{
  QFile::remove(clstrPath);
  QFile clFile(clstrPath);
  if (!clFile.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    return false;
  const bool bWritten = clFile.write(clData) == clData.size() && clFile.flush();
  clFile.close();
  if (!bWritten)
    QFile::remove(clstrPath);
  return bWritten;
}

QByteArray ReadWhole(const QString &clstrPath)
{
  QFile clFile(clstrPath);
  if (!clFile.open(QIODevice::ReadOnly))
    return QByteArray();
  return clFile.readAll();
}

// The checks a file from the text editor must pass before it may go to the
// recorder: readable as settings, and a record folder and base name that the
// recorder's file clean-up can use safely. Empty when it passes.
QString CheckEditedFile(const QString &clstrPath)
{
  QSettings clIni(clstrPath, QSettings::IniFormat);
  return CLocalSettings::Check_File(&clIni);
}
} // namespace

QString COndavisDoc::Raw_Edit_LocationCfg(quint32 ulDeviceNr)
{
  if (!m_pData)
    return tr("Can not edit location, no device!");
  QVirtualDeviceInstance *pclInstance = Raw_Get_Device(ulDeviceNr);
  if (pclInstance == nullptr)
    return tr("Can not edit location, no device!");
  QByteArray clRecorderData;
  pclInstance->Get_CfgFileData(clRecorderData, ucUploadLocation);
  if (clRecorderData.isEmpty())
    return tr("No location data loaded from devcie");
  const quint32 ulRecorderChecksum = Checksum(clRecorderData);
  // The number itself, not 0: a finished editor uploads to the location it
  // was opened for, whatever is selected by then.
  const quint32 ulResolvedNr = pclInstance->Get_DeviceNr();

  const quint32 ulId = ++m_ulEditorCounter;
  const QString clstrFile = WorkingFile(ulId);
  if (!WriteNew(clstrFile, clRecorderData))
    return tr("Error can not write file");

  QString clstrError;
  bool bEditor = false;
  {
    auto pclIni = std::make_unique<QSettings>(clstrFile, QSettings::IniFormat);
    CLocalSettings clLoaded;
    if (!clLoaded.Load(pclIni.get(), clstrError))
    {
      bEditor = true;
    }
    else
    {
      clstrError.clear();
      QDlgLocationSettings clDialog;
      StructDlgLocationSettingsData *pstData = clDialog.Data();
      pstData->clLocalSettingsOpened = clLoaded;
      pstData->clLocalSettings = clLoaded;
      pstData->clDriverNames = QStringList{QStringLiteral("thinkRF")};
      if (CDialogSeam::Exec(clDialog) != QDialog::Accepted)
      {
        pclIni.reset();
        QFile::remove(clstrFile);
        return QString();
      }
      if (pstData->bEditInTextEditor)
        bEditor = true;
      else if (!pstData->clLocalSettings.Save(pclIni.get(), clstrError))
        bEditor = true;
    }
    if (!bEditor)
    {
      pclIni.reset(); // writes the file
      const QByteArray clNew = ReadWhole(clstrFile);
      QFile::remove(clstrFile);
      if (clNew.isEmpty())
        return tr("Error can not write file");
      if (Checksum(clNew) == ulRecorderChecksum)
        return QString();
      if (!pclInstance->Queue_Upload(ucUploadLocation, clNew))
        return tr("Error failed to send!");
      Raw_Poll_Devices(ulResolvedNr);
      return QString();
    }
  }

  // The text editor on the bytes the recorder sent (the dialog wrote nothing).
  if (!WriteNew(clstrFile, clRecorderData))
    return tr("Error can not write file");
  auto *pclEditor = new QAsyncEditor();
  pclEditor->SetFile(clstrFile);
  pclEditor->SetDeviceNr(ulId); // reported back with the signal
  pclEditor->SetDeviceKey(ulResolvedNr);
  pclEditor->SetFileChecksum(ulRecorderChecksum);
  const QString clstrProgram = TextEditor().trimmed();
  if (!clstrProgram.isEmpty() && clstrProgram.compare(clstrNotepad, Qt::CaseInsensitive) != 0)
    pclEditor->SetProgram(clstrProgram);
  m_pData->clEditors.append(pclEditor);
  connect(pclEditor, &QAsyncEditor::Signal_Device_UploadBaseCfg, this, &COndavisDoc::Slot_editLocationConfig,
          Qt::QueuedConnection);
  pclEditor->start();
  if (!pclEditor->isRunning() && !pclEditor->isFinished())
  {
    disconnect(pclEditor, &QAsyncEditor::Signal_Device_UploadBaseCfg, this, &COndavisDoc::Slot_editLocationConfig);
    m_pData->clEditors.removeOne(pclEditor);
    delete pclEditor;
    QFile::remove(clstrFile);
    return tr("Can not start editor!");
  }
  return clstrError;
}

void COndavisDoc::Slot_editLocationConfig(QString clstrErrorMsg, uint ulDeviceNr)
{
  if (!m_pData)
    return;
  // The signal carries the editor's id.
  const quint32 ulId = ulDeviceNr;
  QAsyncEditor *pclEditor = nullptr;
  const qsizetype lVisit = qMin(qsizetype(iEditorsVisitedMax), m_pData->clEditors.size());
  for (qsizetype lIndex = 0; lIndex < lVisit && pclEditor == nullptr; ++lIndex)
    if (m_pData->clEditors.at(lIndex)->DeviceNr() == ulId)
      pclEditor = m_pData->clEditors.at(lIndex);
  if (pclEditor == nullptr)
    return;

  const QString clstrFile = pclEditor->File();
  const QByteArray clData = ReadWhole(clstrFile);
  if (pclEditor->FailedToStart())
  {
    // Nobody edited the file: say which program was tried and where to name another.
    CDialogSeam::Message(nullptr, QMessageBox::Critical, tr("Error"),
                         tr("The text editor could not be started: %1\n(%2)\nThe location settings stay unchanged.\n"
                            "Name an installed editor under \"TextEditor\" in a settings file and take it with "
                            "\"Load Settings...\", or set VISUAL or EDITOR before starting the viewer.")
                             .arg(pclEditor->Command().join(QLatin1Char(' ')), clstrErrorMsg),
                         QMessageBox::Ok);
  }
  else if (!clData.isEmpty() && Checksum(clData) != pclEditor->FileChecksum())
  {
    QVirtualDeviceInstance *pclInstance = Raw_Get_Device(pclEditor->DeviceKey());
    if (pclInstance != nullptr)
    {
      const QString clstrCheck = CheckEditedFile(clstrFile);
      if (!clstrCheck.isEmpty())
      {
        CDialogSeam::Message(nullptr, QMessageBox::Critical, tr("Error"),
                             tr("The changed configuration is not uploaded:\n%1").arg(clstrCheck), QMessageBox::Ok);
      }
      else if (CDialogSeam::Message(nullptr, QMessageBox::Question, tr("Change basic config..."),
                                    tr("Do you want upload the changed configuration?"),
                                    QMessageBox::Yes | QMessageBox::Cancel) == QMessageBox::Yes)
      {
        if (pclInstance->Queue_Upload(ucUploadLocation, clData))
          Raw_Poll_Devices(pclInstance->Get_DeviceNr());
        else
          CDialogSeam::Message(nullptr, QMessageBox::Critical, tr("Error"), tr("Error failed to send!"),
                               QMessageBox::Ok);
      }
    }
  }

  disconnect(pclEditor, &QAsyncEditor::Signal_Device_UploadBaseCfg, this, &COndavisDoc::Slot_editLocationConfig);
  m_pData->clEditors.removeOne(pclEditor);
  delete pclEditor; // its program has ended; this waits for the thread
  QFile::remove(clstrFile);
}
