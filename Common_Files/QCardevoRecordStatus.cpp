#include "QCardevoRecordStatus.h"

#include "OndavisPlatform.h"
#include "QOndavisBasic.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSettings>

const QList<StructRecordStatusTag> RecordStatusTagTable = {
    {QStringLiteral("<INFO>"), 0x69BCC0u, 0x000000u, 50},   {QStringLiteral("<WARNING>"), 0xAEAF50u, 0x000000u, 100},
    {QStringLiteral("<ERROR>"), 0xBE8383u, 0x000000u, 127}, {QStringLiteral("<GET>"), 0x000000u, 0x000000u, 0},
    {QStringLiteral("<SEND>"), 0x000000u, 0x000000u, 0},    {QStringLiteral("<CONNECTING>"), 0x000000u, 0x000000u, 0},
    {QStringLiteral("<WORK>"), 0x76B859u, 0x000000u, 0},
};

const StructRecordStatusTag StructRecordStatusTag_Default = {QString(), 0x000000u, 0x000000u, -128};

QCardevoRecordStatus::QCardevoRecordStatus() : m_clDelayTimer(this)
{
  qRegisterMetaType<StructCardevoRecordStatus>("StructCardevoRecordStatus");
  m_clDelayTimer.setSingleShot(true);
  connect(&m_clDelayTimer, &QTimer::timeout, this, &QCardevoRecordStatus::Slot_fileChanged_delayed);
}

QCardevoRecordStatus::~QCardevoRecordStatus()
{
  delete m_pclWatcher;
}

QString QCardevoRecordStatus::GetStatusFilePath()
{
  const QString clstrFolder = OndavisPlatform::UserTempFolder();
  if (clstrFolder.isEmpty())
    return QString();
  return clstrFolder + QStringLiteral("/qelrecordstatus.ini");
}

bool QCardevoRecordStatus::SetStatusFile(const QString &clstrFileName)
{
  m_clPendingPaths.clear();
  m_clDelayTimer.stop();
  m_iDelay = 500;
  if (clstrFileName.isEmpty())
  {
    delete m_pclWatcher;
    m_pclWatcher = nullptr;
    m_clstrFileName.clear();
    return true;
  }
  if (clstrFileName == m_clstrFileName)
    return true;

  if (m_pclWatcher)
  {
    const QStringList clWatched = m_pclWatcher->files() + m_pclWatcher->directories();
    if (!clWatched.isEmpty())
      m_pclWatcher->removePaths(clWatched);
  }
  else
  {
    m_pclWatcher = new QFileSystemWatcher(this);
    if (!connect(m_pclWatcher, &QFileSystemWatcher::fileChanged, this, &QCardevoRecordStatus::Slot_fileChanged) ||
        !connect(m_pclWatcher, &QFileSystemWatcher::directoryChanged, this,
                 &QCardevoRecordStatus::Raw_DirectoryChanged))
    {
      delete m_pclWatcher;
      m_pclWatcher = nullptr;
      return false;
    }
  }
  m_clstrFileName.clear();
  if (!m_pclWatcher->addPath(clstrFileName))
    return false;
  // The recorder replaces the file by renaming a new one over it, and a watch
  // stays with the old file. The folder's watch finds the new file when the
  // file's own watch could not be renewed in time (file deleted, then created).
  m_pclWatcher->addPath(QFileInfo(clstrFileName).absolutePath());
  m_clstrFileName = clstrFileName;
  return true;
}

void QCardevoRecordStatus::Raw_RewatchFile()
{
  if (!m_pclWatcher || m_clstrFileName.isEmpty() || m_pclWatcher->files().contains(m_clstrFileName))
    return;
  if (QFileInfo::exists(m_clstrFileName))
    m_pclWatcher->addPath(m_clstrFileName);
}

void QCardevoRecordStatus::Raw_DirectoryChanged(const QString &)
{
  // Only a status file that has lost its watch matters here; other files of
  // the folder come and go without concern to us.
  if (!m_pclWatcher || m_clstrFileName.isEmpty() || m_pclWatcher->files().contains(m_clstrFileName))
    return;
  Raw_RewatchFile();
  if (m_pclWatcher->files().contains(m_clstrFileName))
    Slot_fileChanged(m_clstrFileName);
}

void QCardevoRecordStatus::Slot_fileChanged(const QString &path)
{
  // A file replaced by rename has dropped out of the watcher: watch the new one.
  if (path == m_clstrFileName)
    Raw_RewatchFile();

  if (m_iDelay == 0)
  {
    ReadStatusFile(path, m_stStatus);
    emit Signal_FileChanged(m_stStatus);
    return;
  }
  if (!m_clPendingPaths.contains(path))
    m_clPendingPaths.append(path);
  // Not restarted by later changes: a burst is read one delay after its first change.
  if (!m_clDelayTimer.isActive())
    m_clDelayTimer.start(m_iDelay);
}

void QCardevoRecordStatus::Slot_fileChanged_delayed()
{
  const QStringList clPaths = m_clPendingPaths;
  m_clPendingPaths.clear();
  for (const QString &clstrPath : clPaths)
    ReadStatusFile(clstrPath, m_stStatus);
  emit Signal_FileChanged(m_stStatus);
}

bool QCardevoRecordStatus::ReadStatusFile(const QString &clstrFileName, StructCardevoRecordStatus &stStatus)
{
  stStatus = StructCardevoRecordStatus();
  if (!QFileInfo::exists(clstrFileName))
    return false;
  QString clstrRefused;
  const std::unique_ptr<QSettings> pclIni = QOndavisBasic::OpenSettingsFile(clstrFileName, clstrRefused);
  if (!pclIni)
    return false;
  const QSettings &clIni = *pclIni;
  clIni.allKeys(); // parses every section, so that the status covers the whole file
  if (clIni.status() != QSettings::NoError)
    return false;

  const QVariant clSequence = clIni.value(QStringLiteral("SequenceNr"));
  if (!clSequence.isValid())
  {
    stStatus.SequenceNr = 0xFFFFFFFFu;
    return false;
  }
  // Parsed from the text: QVariant's conversion would wrap 4294967296 to 0.
  bool bOk = false;
  const uint ulSequence =
      clSequence.typeId() == QMetaType::QString ? clSequence.toString().toUInt(&bOk, 10) : clSequence.toUInt(&bOk);
  if (!bOk)
    return false;
  stStatus.SequenceNr = ulSequence;
  if (ulSequence == 0xFFFFFFFFu)
    return false;

  stStatus.LastAction = clIni.value(QStringLiteral("LastAction"), 8).toInt();
  stStatus.LastActionResult = clIni.value(QStringLiteral("LastActionResult"), 0).toInt();
  stStatus.Message = clIni.value(QStringLiteral("Message")).toString();
  return !stStatus.Message.isEmpty() && clIni.status() == QSettings::NoError;
}

const StructRecordStatusTag &QCardevoRecordStatus::SplitMessageTags(QString &clstrMessage,
                                                                    const QList<StructRecordStatusTag> &clTags)
{
  QStringList clFound;
  qsizetype iOpen = clstrMessage.indexOf(QLatin1Char('<'));
  qsizetype iClose = clstrMessage.indexOf(QLatin1Char('>'));
  // Stops at the first ">" that comes before the first "<": an unmatched "<"
  // stays in the message.
  while (iOpen >= 0 && iOpen < iClose)
  {
    clFound.append(clstrMessage.mid(iOpen, iClose - iOpen + 1));
    clstrMessage.remove(iOpen, iClose - iOpen + 1);
    iOpen = clstrMessage.indexOf(QLatin1Char('<'));
    iClose = clstrMessage.indexOf(QLatin1Char('>'));
  }

  const StructRecordStatusTag *pstSelected = nullptr;
  for (const QString &clstrPiece : clFound)
    for (const StructRecordStatusTag &stTag : clTags)
      if (stTag.clstrTag == clstrPiece)
      {
        // On equal priority the earlier tag stays.
        if (!pstSelected || stTag.iPriority > pstSelected->iPriority)
          pstSelected = &stTag;
        break;
      }
  return pstSelected ? *pstSelected : StructRecordStatusTag_Default;
}
