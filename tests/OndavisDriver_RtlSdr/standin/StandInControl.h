// Scripts the librtlsdr stand-in of the tests through its control file.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>

// Writes the control file and points the stand-in at it (this process and the
// children it starts). Each write changes the file's size or time, so the
// stand-in reads it again.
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
    QFile clFile(m_clstrPath);
    if (!clFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return;
    // A counter line makes every version differ in content.
    clFile.write(QStringLiteral("# %1\n").arg(++m_lVersion).toUtf8());
    clFile.write(lstLines.join(QLatin1Char('\n')).toUtf8());
    clFile.write("\n");
  }

private:
  QString m_clstrPath;
  int m_lVersion = 0;
};
