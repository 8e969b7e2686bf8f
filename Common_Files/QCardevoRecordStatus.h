// The recorder's last status as other programs see it: the record read from the
// status file "qelrecordstatus.ini", an object that watches that file and emits
// each new status, and the message tags ("<INFO>", "<ERROR>" ...) with the
// colours every program shows recorder messages in.
#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QFileSystemWatcher;

struct StructCardevoRecordStatus
{
  quint32 SequenceNr = 0;      // 0xFFFFFFFF: no status
  qint32 LastAction = 0;       // 8: a report that carries only a message
  qint32 LastActionResult = 0; // 0 success, -1 failure
  QString Message;             // with its tags
};
Q_DECLARE_METATYPE(StructCardevoRecordStatus)

// One message tag. Equal background and foreground ask for no colouring.
struct StructRecordStatusTag
{
  QString clstrTag;     // with its angle brackets, compared exactly
  quint32 ulBackground; // 0xRRGGBB
  quint32 ulForeground; // 0xRRGGBB
  qint8 iPriority;      // the highest priority among a message's tags wins
};

// Fixed order: other code takes entries by position (1 "<WARNING>", 2 "<ERROR>").
extern const QList<StructRecordStatusTag> RecordStatusTagTable;
// What a message without any known tag gets: empty tag, no colours, priority -128.
extern const StructRecordStatusTag StructRecordStatusTag_Default;

class QCardevoRecordStatus : public QObject
{
  Q_OBJECT
public:
  QCardevoRecordStatus();
  ~QCardevoRecordStatus() override;

  // "qelrecordstatus.ini" in the per-user temporary folder; empty when that
  // folder is not available.
  static QString GetStatusFilePath();

  // Watches clstrFileName (the delay becomes 500 ms); an empty name stops
  // watching. False when the file cannot be watched (it must exist).
  bool SetStatusFile(const QString &clstrFileName);

  // Reads one status file into stStatus; true when a complete status (a
  // sequence number and a non-empty message) was read. stStatus holds what
  // could be read either way.
  static bool ReadStatusFile(const QString &clstrFileName, StructCardevoRecordStatus &stStatus);
  // Removes every "<...>" tag from clstrMessage and returns the entry of clTags
  // that decides its colours, or StructRecordStatusTag_Default. The result
  // refers into clTags or to the default entry.
  static const StructRecordStatusTag &SplitMessageTags(QString &clstrMessage,
                                                       const QList<StructRecordStatusTag> &clTags);

signals:
  void Signal_FileChanged(StructCardevoRecordStatus stNewStatus);

public slots:
  void Slot_fileChanged(const QString &path);
  void Slot_fileChanged_delayed();

private:
  void Raw_DirectoryChanged(const QString &clstrPath);
  void Raw_RewatchFile();

  QFileSystemWatcher *m_pclWatcher = nullptr;
  QString m_clstrFileName;
  int m_iDelay = 0; // ms; 0 reads at once
  QStringList m_clPendingPaths;
  StructCardevoRecordStatus m_stStatus;
  QTimer m_clDelayTimer;
};
