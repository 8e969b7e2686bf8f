// Scripts the librtlsdr stand-in of the tests through its control file.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QThread>

// Writes the control file and points the stand-in at it (this process and the
// children it starts). Each write changes the file's size or time, so the
// stand-in reads it again; it replaces the file whole, so the stand-in never
// reads one half written (an empty list would unplug every receiver).
class CRtlSdrControl
{
public:
  explicit CRtlSdrControl(const QString &clstrFolder = QDir::tempPath())
      : m_clstrPath(QDir(clstrFolder).absoluteFilePath(QStringLiteral("rtlsdr_control.txt")))
  {
    qputenv("ONDAVIS_RTLSDR_CONTROL", QFile::encodeName(m_clstrPath));
  }
  QString Path() const { return m_clstrPath; }

  void Write(const QStringList &lstLines)
  {
    QSaveFile clFile(m_clstrPath);
    if (!clFile.open(QIODevice::WriteOnly))
      return;
    // A counter line makes every version differ in content.
    clFile.write(QStringLiteral("# %1\n").arg(++m_lVersion).toUtf8());
    clFile.write(lstLines.join(QLatin1Char('\n')).toUtf8());
    clFile.write("\n");
    clFile.commit();
  }

private:
  QString m_clstrPath;
  int m_lVersion = 0;
};
