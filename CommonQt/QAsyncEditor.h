// Runs a text editor on one file in a thread of its own, so the GUI stays
// responsive while the operator edits, and reports once when the editor is
// gone. One object per edit: create, fill, connect, start(), delete after the
// signal.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

class QAsyncEditor : public QThread
{
  Q_OBJECT
public:
  explicit QAsyncEditor(QObject *pclParent = nullptr);
  // Stops a running editor (SIGTERM, 300 ms grace, then SIGKILL), waits for
  // the thread and, with a device key set, emits "Editor stopped!" unless the
  // thread has already reported the end.
  ~QAsyncEditor() override;

  // The user's editor: $VISUAL, else $EDITOR (split at blanks into program
  // and arguments, double quotes group; never run through a shell), else
  // xdg-open.
  static QStringList DefaultEditorCommand();

  // Program started verbatim (a path with blanks needs no quoting); replaces
  // the default command and its arguments.
  void SetProgram(const QString &clstrProgram);
  void SetFile(const QString &clstrFileName) { m_clstrFileName = clstrFileName; }
  void SetDeviceKey(quint32 ulDeviceKey) { m_ulDeviceKey = ulDeviceKey; }
  void SetFileChecksum(quint32 ulFileChecksum) { m_ulFileChecksum = ulFileChecksum; }
  void SetDeviceNr(quint32 ulDeviceNr) { m_ulDeviceNr = ulDeviceNr; }

  QString Program() const { return m_clstrProgram; }
  QString File() const { return m_clstrFileName; }
  quint32 DeviceKey() const { return m_ulDeviceKey; }
  quint32 FileChecksum() const { return m_ulFileChecksum; }
  quint32 DeviceNr() const { return m_ulDeviceNr; }
  // The command as it is started: program and arguments, without the file.
  QStringList Command() const { return QStringList{m_clstrProgram} + m_clstrlProgramArgs; }
  // True once the thread has found that the program could not be started;
  // read it after the signal.
  bool FailedToStart();

signals:
  // The editor has ended by itself or could not start (the process's error
  // text), or was stopped by destruction ("Editor stopped!"). Exactly once per
  // object (none when destroyed without a device key while running).
  void Signal_Device_UploadBaseCfg(QString clstrErrorMsg, uint ulDeviceNr);

protected:
  void run() override;

private:
  bool Raw_StopRequested();

  QString m_clstrProgram;
  QStringList m_clstrlProgramArgs;
  QString m_clstrFileName;
  quint32 m_ulDeviceKey = 0;
  quint32 m_ulFileChecksum = 0;
  quint32 m_ulDeviceNr = 0;

  // The process lives in the editor thread only. The destroying thread just
  // sets the stop flag and waits; whoever sets m_bSignalled first (the thread
  // at the program's end, or the destructor) emits, the other stays silent.
  QMutex m_clMutex;
  bool m_bStop = false;
  bool m_bSignalled = false;
  bool m_bFailedToStart = false;
};
