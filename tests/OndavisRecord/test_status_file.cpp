// The status file writer: keys per action, whole-file replacement, links.
#include "QtPrint.h"
#include "RecordStatusFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_status_file_cpp
{

namespace
{
// Reads the file as the status readers do, through a private copy so that
// QSettings' cache never answers for an earlier file of the same name.
QMap<QString, QString> ReadKeys(const QString &clstrPath)
{
  // Stays empty when the file cannot be copied, so a missing file looks like one without keys.
  QMap<QString, QString> clKeys;
  // Declared before the settings object, so the folder with the copy is removed only after that
  // object is gone.
  QTemporaryDir clCopyDir;
  const QString clstrCopy = clCopyDir.path() + QStringLiteral("/copy.ini");
  if (!QFile::copy(clstrPath, clstrCopy))
    return clKeys;
  QSettings clSettings(clstrCopy, QSettings::IniFormat);
  for (const QString &clstrKey : clSettings.allKeys())
    clKeys.insert(clstrKey, clSettings.value(clstrKey).toString());
  return clKeys;
}

StructCardevoRecordStatus Status(quint32 ulSequenceNr, qint32 iAction, qint32 iResult, const QString &clstrMessage)
{
  StructCardevoRecordStatus stStatus;
  stStatus.SequenceNr = ulSequenceNr;
  stStatus.LastAction = iAction;
  stStatus.LastActionResult = iResult;
  stStatus.Message = clstrMessage;
  return stStatus;
}

// The inode number tells whether a path still names the same file or a new one put in its place.
// It is 0 when the path cannot be examined.
ino_t Inode(const QString &clstrPath)
{
  struct stat sStat
  {
  };
  return ::stat(qPrintable(clstrPath), &sStat) == 0 ? sStat.st_ino : 0;
}

class StatusFile : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure here keeps the test body from running, so no test writes to a path without a
    // folder.
    ASSERT_TRUE(m_clDir.isValid());
    m_clstrPath = m_clDir.path() + QStringLiteral("/qelrecordstatus.ini");
  }
  QStringList FolderEntries() const
  {
    // Hidden and system entries are listed too, so that a scratch file with a leading dot or a
    // dangling link would show up.
    return QDir(m_clDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

  QTemporaryDir m_clDir;
  QString m_clstrPath;
};

TEST_F(StatusFile, PathIsInThePerUserTemporaryFolder)
{
  const QString clstrPath = CRecordStatusFile::Raw_Path();
  ASSERT_FALSE(clstrPath.isEmpty());
  EXPECT_EQ(QFileInfo(clstrPath).fileName(), QStringLiteral("qelrecordstatus.ini"));
  // The folder is compared with XDG_RUNTIME_DIR, so the test needs that variable set in its
  // environment.
  EXPECT_EQ(QFileInfo(clstrPath).absolutePath(), QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).absoluteFilePath());
}

TEST_F(StatusFile, KeysDependOnTheAction)
{
  // The line break, quotes, equals sign, semicolon, hash and umlaut all have a meaning in an INI
  // file or need encoding there. The message has to come back unchanged through both readers
  // below.
  const QString clstrMessage =
      QStringLiteral("2025-01-02 03:04:05: <INFO>No job is defined\nline \"two\" = ümlaut; #3");
  ASSERT_TRUE(CRecordStatusFile::Raw_WriteFile(m_clstrPath, Status(1, 6, -1, clstrMessage)));
  QMap<QString, QString> clKeys = ReadKeys(m_clstrPath);
  // QMap returns its keys sorted, so the expected list is alphabetical and says nothing about the
  // order in the file.
  EXPECT_EQ(clKeys.keys(), QStringList({QStringLiteral("LastAction"), QStringLiteral("LastActionResult"),
                                        QStringLiteral("Message"), QStringLiteral("SequenceNr")}));
  EXPECT_EQ(clKeys.value(QStringLiteral("SequenceNr")), QStringLiteral("1"));
  EXPECT_EQ(clKeys.value(QStringLiteral("LastAction")), QStringLiteral("6"));
  EXPECT_EQ(clKeys.value(QStringLiteral("LastActionResult")), QStringLiteral("-1"));
  EXPECT_EQ(clKeys.value(QStringLiteral("Message")), clstrMessage);
  // The status reader of the other programs takes it back whole.
  StructCardevoRecordStatus stRead;
  ASSERT_TRUE(QCardevoRecordStatus::ReadStatusFile(m_clstrPath, stRead));
  EXPECT_EQ(stRead.SequenceNr, 1u);
  EXPECT_EQ(stRead.LastAction, 6);
  EXPECT_EQ(stRead.LastActionResult, -1);
  EXPECT_EQ(stRead.Message, clstrMessage);

  // A message-only report leaves no action keys of the report before.
  ASSERT_TRUE(CRecordStatusFile::Raw_WriteFile(m_clstrPath, Status(2, 8, -1, QStringLiteral("only text"))));
  clKeys = ReadKeys(m_clstrPath);
  // Action 8 writes neither LastAction nor LastActionResult, although the status passed in holds 8
  // and -1. The sequence number is still written.
  EXPECT_EQ(clKeys.keys(), QStringList({QStringLiteral("Message"), QStringLiteral("SequenceNr")}));
  EXPECT_EQ(clKeys.value(QStringLiteral("SequenceNr")), QStringLiteral("2"));
  EXPECT_EQ(clKeys.value(QStringLiteral("Message")), QStringLiteral("only text"));

  // Clear-error form: action 0, result 0, empty message.
  ASSERT_TRUE(CRecordStatusFile::Raw_WriteFile(m_clstrPath, Status(3, 0, 0, QString())));
  clKeys = ReadKeys(m_clstrPath);
  EXPECT_EQ(clKeys.value(QStringLiteral("LastAction")), QStringLiteral("0"));
  EXPECT_EQ(clKeys.value(QStringLiteral("LastActionResult")), QStringLiteral("0"));
  // Checked on its own because value() gives an empty string for a missing key as well.
  EXPECT_TRUE(clKeys.contains(QStringLiteral("Message")));
  EXPECT_EQ(clKeys.value(QStringLiteral("Message")), QString());
}

TEST_F(StatusFile, ReplacesTheFileWithoutLeavingScratchFiles)
{
  QFile clOld(m_clstrPath);
  ASSERT_TRUE(clOld.open(QIODevice::WriteOnly));
  // Stale is a key the writer does not know. It would survive if the new keys were merged into the
  // old file instead of replacing it.
  clOld.write("[General]\nStale=1\nSequenceNr=99\n");
  clOld.close();
  // Taken before the write. A new file that is created while the old one still exists must get
  // another inode number, so a changed number proves the replacement.
  const ino_t ulOldInode = Inode(m_clstrPath);

  ASSERT_TRUE(CRecordStatusFile::Raw_WriteFile(m_clstrPath, Status(1, 2, 0, QStringLiteral("fresh"))));
  const QMap<QString, QString> clKeys = ReadKeys(m_clstrPath);
  EXPECT_FALSE(clKeys.contains(QStringLiteral("Stale")));
  EXPECT_EQ(clKeys.value(QStringLiteral("SequenceNr")), QStringLiteral("1"));
  // A new file was renamed into place: a reader never sees one half written.
  EXPECT_NE(Inode(m_clstrPath), ulOldInode);
  EXPECT_EQ(FolderEntries(), QStringList({QStringLiteral("qelrecordstatus.ini")}));
}

TEST_F(StatusFile, PlantedLinkIsReplacedNotFollowed)
{
  const QString clstrTarget = m_clDir.path() + QStringLiteral("/victim.txt");
  QFile clVictim(clstrTarget);
  ASSERT_TRUE(clVictim.open(QIODevice::WriteOnly));
  clVictim.write("precious");
  clVictim.close();
  // The link sits at the status path itself. A writer that opened this path for writing would
  // follow it and overwrite the target.
  ASSERT_EQ(::symlink(qPrintable(clstrTarget), qPrintable(m_clstrPath)), 0);

  ASSERT_TRUE(CRecordStatusFile::Raw_WriteFile(m_clstrPath, Status(1, 7, -1, QStringLiteral("status"))));
  // The QFile keeps the target's own path, so this reads the target and not whatever now lies at
  // the status path.
  ASSERT_TRUE(clVictim.open(QIODevice::ReadOnly));
  EXPECT_EQ(clVictim.readAll(), QByteArray("precious"));
  EXPECT_FALSE(QFileInfo(m_clstrPath).isSymLink());
  EXPECT_EQ(ReadKeys(m_clstrPath).value(QStringLiteral("Message")), QStringLiteral("status"));
}

TEST_F(StatusFile, IsOwnerOnlyWhateverTheUmask)
{
  // With a mask of 0 nothing is taken from the mode the writer asks for, so a file created with
  // 0666 would show as such. The mask belongs to the whole process and is put back before the
  // first assertion that could leave the test.
  const mode_t uiOldMask = ::umask(0);
  const bool bWritten = CRecordStatusFile::Raw_WriteFile(m_clstrPath, Status(1, 2, 0, QStringLiteral("mode")));
  ::umask(uiOldMask);
  ASSERT_TRUE(bWritten);
  struct stat sStat
  {
  };
  ASSERT_EQ(::stat(QFile::encodeName(m_clstrPath).constData(), &sStat), 0);
  // The mask 0777 drops the file type bits and leaves the permissions: read and write for the
  // owner, nothing for group and others.
  EXPECT_EQ(sStat.st_mode & 0777, 0600u);
}

TEST_F(StatusFile, FailedWriteKeepsThePreviousFile)
{
  ASSERT_TRUE(CRecordStatusFile::Raw_WriteFile(m_clstrPath, Status(1, 2, 0, QStringLiteral("first"))));
  // An empty path is refused with false.
  EXPECT_FALSE(CRecordStatusFile::Raw_WriteFile(QString(), Status(2, 2, 0, QStringLiteral("nowhere"))));
  // A folder that is missing cannot take the file.
  EXPECT_FALSE(CRecordStatusFile::Raw_WriteFile(m_clDir.path() + QStringLiteral("/gone/qelrecordstatus.ini"),
                                                Status(2, 2, 0, QStringLiteral("second"))));
  if (::geteuid() != 0) // root writes into any folder
  {
    // Without the write permission no entry can be created or renamed in the folder, so the
    // replacement fails although the old file itself is still writable.
    ASSERT_TRUE(QFile::setPermissions(m_clDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // An expectation and not an assertion: after a failure the test must still reach the next
    // line. That one gives the folder its write permission back, which the removal of the
    // temporary folder needs.
    EXPECT_FALSE(CRecordStatusFile::Raw_WriteFile(m_clstrPath, Status(3, 2, 0, QStringLiteral("third"))));
    QFile::setPermissions(m_clDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  // After the failed attempts the file still holds the first message, so a failed write neither
  // empties nor removes it.
  EXPECT_EQ(ReadKeys(m_clstrPath).value(QStringLiteral("Message")), QStringLiteral("first"));
}
} // namespace
} // namespace test_status_file_cpp
