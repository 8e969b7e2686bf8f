#include "QAsyncEditor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace test_async_editor_cpp
{

namespace
{
constexpr int iWaitMs = 10000;
constexpr quint32 ulDeviceKey = 0x1234;
constexpr quint32 ulDeviceNr = 7;

struct StructEditorSignal
{
  QString clstrErrorMsg;
  uint ulDeviceNr;
};

// Collects the editor's signals in the test thread the way an owner does
// (queued from the editor thread), so a second signal would show up too.
class EditorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_clstrOldVisual = qgetenv("VISUAL");
    m_clstrOldEditor = qgetenv("EDITOR");
    ASSERT_TRUE(m_clDir.isValid());
    m_clstrFile = m_clDir.filePath(QStringLiteral("ondavislocation.ini"));
  }
  void TearDown() override
  {
    qputenv("VISUAL", m_clstrOldVisual);
    qputenv("EDITOR", m_clstrOldEditor);
  }

  std::unique_ptr<QAsyncEditor> MakeEditor(const QString &clstrVisual)
  {
    qputenv("VISUAL", clstrVisual.toLocal8Bit());
    auto pclEditor = std::make_unique<QAsyncEditor>();
    pclEditor->SetFile(m_clstrFile);
    pclEditor->SetDeviceKey(ulDeviceKey);
    pclEditor->SetDeviceNr(ulDeviceNr);
    QObject::connect(pclEditor.get(), &QAsyncEditor::Signal_Device_UploadBaseCfg, &m_clReceiver,
                     [this](const QString &clstrErrorMsg, uint ulNr) {
                       m_clSignals.push_back({clstrErrorMsg, ulNr});
                     });
    return pclEditor;
  }

  // Delivers the signals still on their way before they are counted. The
  // editor was destroyed first: its thread has ended, so every signal it gave
  // is queued here by now.
  void Settle() { QCoreApplication::sendPostedEvents(&m_clReceiver, QEvent::MetaCall); }

  QTemporaryDir m_clDir;
  QString m_clstrFile;
  QObject m_clReceiver;
  std::vector<StructEditorSignal> m_clSignals;
  QByteArray m_clstrOldVisual;
  QByteArray m_clstrOldEditor;
};

struct EndCase
{
  const char *pcName;
  const char *pcProgram;
  bool bStarts;
};

class EditorEndTest : public EditorTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(EditorEndTest, SignalsOnceWhenTheProgramEnds)
{
  auto pclEditor = MakeEditor(QString::fromLatin1(GetParam().pcProgram));
  pclEditor->start();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !m_clSignals.empty(); }, iWaitMs));
  ASSERT_TRUE(pclEditor->wait(iWaitMs));
  // An editor that exits with an error still started; only a missing one did not.
  EXPECT_EQ(pclEditor->FailedToStart(), !GetParam().bStarts);
  pclEditor.reset();
  Settle();
  ASSERT_EQ(m_clSignals.size(), 1u);
  EXPECT_EQ(m_clSignals[0].ulDeviceNr, ulDeviceNr);
  EXPECT_NE(m_clSignals[0].clstrErrorMsg, QStringLiteral("Editor stopped!"));
  if (GetParam().bStarts)
  {
    // No process error: QProcess's default text.
    EXPECT_EQ(m_clSignals[0].clstrErrorMsg, QStringLiteral("Unknown error"));
  }
  else
  {
    EXPECT_TRUE(m_clSignals[0].clstrErrorMsg.contains(QStringLiteral("No such file")))
        << m_clSignals[0].clstrErrorMsg.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, EditorEndTest,
                         ::testing::Values(EndCase{"ExitsAtOnce", "/bin/true", true},
                                           EndCase{"ExitsWithError", "/bin/false", true},
                                           EndCase{"DoesNotExist", "/nonexistent/editor", false}),
                         [](const ::testing::TestParamInfo<EndCase> &clInfo)
                         { return std::string(clInfo.param.pcName); });

TEST_F(EditorTest, DestroyingARunningEditorClosesItAndSignalsOnce)
{
  // A script stands in for an editor that stays open; it records its pid so
  // the test can see that it is gone afterwards.
  const QString clstrScript = m_clDir.filePath(QStringLiteral("editor.sh"));
  {
    QFile clScript(clstrScript);
    ASSERT_TRUE(clScript.open(QIODevice::WriteOnly));
    clScript.write("#!/bin/sh\necho $$ > \"$1.pid\"\nexec sleep 30\n");
    clScript.close();
    ASSERT_TRUE(clScript.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  auto pclEditor = MakeEditor(clstrScript);
  pclEditor->SetFile(m_clDir.filePath(QStringLiteral("x")));
  pclEditor->start();
  const QString clstrPidFile = m_clDir.filePath(QStringLiteral("x.pid"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(clstrPidFile).size() > 0; }, iWaitMs));
  QFile clPidFile(clstrPidFile);
  ASSERT_TRUE(clPidFile.open(QIODevice::ReadOnly));
  const QString clstrProcFolder = QStringLiteral("/proc/%1").arg(QString::fromLatin1(clPidFile.readAll().trimmed()));
  ASSERT_TRUE(QFileInfo::exists(clstrProcFolder));

  pclEditor.reset();
  // Emitted from the destroying thread, before the destructor returns.
  ASSERT_EQ(m_clSignals.size(), 1u);
  EXPECT_EQ(m_clSignals[0].clstrErrorMsg, QStringLiteral("Editor stopped!"));
  EXPECT_EQ(m_clSignals[0].ulDeviceNr, ulDeviceNr);
  Settle();
  EXPECT_EQ(m_clSignals.size(), 1u);
  // Killed and reaped, so its /proc entry is gone.
  EXPECT_FALSE(QFileInfo::exists(clstrProcFolder));
}

TEST_F(EditorTest, DestroyingRightAfterStartSignalsOnce)
{
  // The thread may or may not have started the program yet.
  for (int i = 0; i < 10; ++i)
  {
    m_clSignals.clear();
    auto pclEditor = MakeEditor(QStringLiteral("sleep 30"));
    pclEditor->start();
    pclEditor.reset();
    Settle();
    ASSERT_EQ(m_clSignals.size(), 1u) << "round " << i;
    EXPECT_EQ(m_clSignals[0].clstrErrorMsg, QStringLiteral("Editor stopped!"));
  }
}

TEST_F(EditorTest, DestroyingAfterTheEndAddsNoSignal)
{
  auto pclEditor = MakeEditor(QStringLiteral("/bin/true"));
  pclEditor->start();
  ASSERT_TRUE(pclEditor->wait(iWaitMs));
  pclEditor.reset();
  Settle();
  ASSERT_EQ(m_clSignals.size(), 1u);
  EXPECT_EQ(m_clSignals[0].clstrErrorMsg, QStringLiteral("Unknown error"));
}

TEST_F(EditorTest, FileNameReachesTheProgramAsOneArgumentWithoutAShell)
{
  // Quotes, blanks and command separators would all act in a shell.
  const QString clstrFile = m_clDir.filePath(QStringLiteral("a b;touch injected'$(touch sub)'`x`"));
  auto pclEditor = MakeEditor(QStringLiteral("/usr/bin/touch"));
  pclEditor->SetFile(clstrFile);
  pclEditor->start();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !m_clSignals.empty(); }, iWaitMs));
  EXPECT_TRUE(QFileInfo::exists(clstrFile));
  EXPECT_EQ(QDir(m_clDir.path()).entryList(QDir::Files), QStringList{QFileInfo(clstrFile).fileName()});
}

TEST_F(EditorTest, ProgramSetByTheOwnerIsTakenVerbatim)
{
  // A path with a blank must not be split into program and argument.
  const QString clstrProgram = m_clDir.filePath(QStringLiteral("my editor"));
  ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/touch"), clstrProgram));
  auto pclEditor = MakeEditor(QStringLiteral("/nonexistent/editor"));
  pclEditor->SetProgram(clstrProgram);
  pclEditor->start();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !m_clSignals.empty(); }, iWaitMs));
  EXPECT_EQ(m_clSignals[0].clstrErrorMsg, QStringLiteral("Unknown error"));
  EXPECT_TRUE(QFileInfo::exists(m_clstrFile));
}

struct CommandCase
{
  const char *pcName;
  const char *pcVisual; // nullptr: unset
  const char *pcEditor;
  QStringList clstrlCommand;
};

class EditorCommandTest : public EditorTest, public ::testing::WithParamInterface<CommandCase>
{
};

TEST_P(EditorCommandTest, FollowsTheUsersEnvironment)
{
  const auto Set = [](const char *pcName, const char *pcValue)
  {
    if (pcValue == nullptr)
      qunsetenv(pcName);
    else
      qputenv(pcName, pcValue);
  };
  Set("VISUAL", GetParam().pcVisual);
  Set("EDITOR", GetParam().pcEditor);
  EXPECT_EQ(QAsyncEditor::DefaultEditorCommand(), GetParam().clstrlCommand);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, EditorCommandTest,
    ::testing::Values(CommandCase{"VisualFirst", "gedit", "vi", {QStringLiteral("gedit")}},
                      CommandCase{
                          "EditorWithoutVisual", nullptr, "kate -n", {QStringLiteral("kate"), QStringLiteral("-n")}},
                      CommandCase{"BlankVisualIgnored", "  ", "vi", {QStringLiteral("vi")}},
                      CommandCase{"QuotedProgram",
                                  "\"/opt/my ed/ed\" --wait",
                                  nullptr,
                                  {QStringLiteral("/opt/my ed/ed"), QStringLiteral("--wait")}},
                      CommandCase{"NeitherSet", nullptr, nullptr, {QStringLiteral("xdg-open")}}),
    [](const ::testing::TestParamInfo<CommandCase> &clInfo) { return std::string(clInfo.param.pcName); });
} // namespace
} // namespace test_async_editor_cpp
