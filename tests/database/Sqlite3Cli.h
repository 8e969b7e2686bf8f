// Reads a database file with the sqlite3 command-line tool, as a program
// outside Ondavis would.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// Output lines of one statement, columns joined by '|'. Fails the test when
// the tool cannot run or reports an error.
inline QStringList Sqlite3_Lines(const QString &clstrFile, const QString &clstrSql)
{
  QProcess clProcess;
  clProcess.start(QStringLiteral("sqlite3"),
                  {QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-noheader"),
                   QStringLiteral("-list"), QStringLiteral("-separator"), QStringLiteral("|"), clstrFile, clstrSql});
  if (!clProcess.waitForFinished(60000))
  {
    ADD_FAILURE() << "sqlite3 did not run: " << clProcess.errorString().toStdString();
    return {};
  }
  const QString clstrError = QString::fromUtf8(clProcess.readAllStandardError()).trimmed();
  EXPECT_EQ(clProcess.exitCode(), 0) << clstrError.toStdString();
  EXPECT_TRUE(clstrError.isEmpty()) << clstrError.toStdString();
  const QString clstrOut = QString::fromUtf8(clProcess.readAllStandardOutput());
  QStringList clLines = clstrOut.split(QLatin1Char('\n'));
  while (!clLines.isEmpty() && clLines.last().isEmpty())
    clLines.removeLast();
  return clLines;
}

// Another program's write lock: the sqlite3 tool holds the file locked
// (BEGIN EXCLUSIVE, a table of its own) from Hold() until Commit(), which
// ends the tool. The destructor rolls back a lock still held.
class CSqlite3LockHolder
{
public:
  explicit CSqlite3LockHolder(const QString &clstrFile) : m_clstrFile(clstrFile) {}
  ~CSqlite3LockHolder()
  {
    if (m_clProcess.state() == QProcess::NotRunning)
      return;
    m_clProcess.write("ROLLBACK;\n.quit\n");
    m_clProcess.closeWriteChannel();
    if (!m_clProcess.waitForFinished(60000))
      m_clProcess.kill();
  }
  QProcess &Process() { return m_clProcess; }

  // Holds the lock once the tool has said so; false (with a failure) if not.
  bool Hold(const QString &clstrTable)
  {
    m_clProcess.start(QStringLiteral("sqlite3"), {m_clstrFile});
    if (!m_clProcess.waitForStarted(60000))
    {
      ADD_FAILURE() << "sqlite3 did not run: " << m_clProcess.errorString().toStdString();
      return false;
    }
    m_clProcess.write("BEGIN EXCLUSIVE;\nCREATE TABLE " + clstrTable.toUtf8() + " (x);\nSELECT 'held';\n");
    QByteArray clHeld;
    for (int i = 0; i < 600 && !clHeld.contains("held") && m_clProcess.state() == QProcess::Running; ++i)
    {
      m_clProcess.waitForReadyRead(100);
      clHeld += m_clProcess.readAllStandardOutput();
    }
    if (clHeld.contains("held"))
      return true;
    ADD_FAILURE() << "sqlite3 took no lock: " << m_clProcess.readAllStandardError().toStdString();
    return false;
  }
  // Asks the tool to commit and end; it may still be running on return.
  void Commit()
  {
    if (m_clProcess.state() != QProcess::NotRunning)
      m_clProcess.write("COMMIT;\n.quit\n");
  }
  // After Commit: the tool ended well, so its table is stored.
  void ExpectCommitted()
  {
    if (m_clProcess.state() != QProcess::NotRunning)
      m_clProcess.waitForFinished(60000);
    EXPECT_EQ(m_clProcess.state(), QProcess::NotRunning);
    EXPECT_EQ(m_clProcess.exitCode(), 0) << m_clProcess.readAllStandardError().toStdString();
  }

private:
  QString m_clstrFile;
  QProcess m_clProcess;
};
