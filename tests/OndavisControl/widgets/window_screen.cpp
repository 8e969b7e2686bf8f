// The control program's window on a screen: at its first start it is big
// enough for its report (no wrapped or hidden line), and a recorder that
// crashed or ended is shown as a restart with its time and cause. With
// ONDAVIS_SHOT_DIR set the window's pictures land there.
#include "CMainWindow.h"
#include "ControlTestSupport.h"
#include "QAsyncWatchExec.h"
#include "QueuedMarker.h"
#include "ScriptedSeam.h"

#include <QApplication>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QScopeGuard>
#include <QScreen>
#include <QTranslator>
#include <csignal>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace window_screen_cpp
{

using ControlTest::WaitMs;

namespace
{
class ControlWindowScreen : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_clstrLog = m_clDir.filePath(QStringLiteral("standin.log"));
    ControlTest::PrepareWindowTest(m_clstrLog, nullptr);
  }
  void TearDown() override
  {
    m_pclWindow.reset();
    qunsetenv("STANDIN_MODE");
  }
  QString Report() const { return m_pclWindow->StatusView()->toPlainText(); }
  // Every line of the report is in view: nothing wrapped, nothing to scroll.
  void ExpectAllInView(const char *pszWhen)
  {
    SCOPED_TRACE(pszWhen);
    QTextEdit *pclView = m_pclWindow->StatusView();
    // The view lays its text out lazily and sets its scroll bars once the
    // layout reports the size (a zero timer): before that they read 0
    // whatever the text. Asking the document for its size finishes the
    // layout now; the markers come after its report and after every resize
    // and layout queued before.
    const QSizeF clLaidOut = pclView->document()->size();
    ASSERT_TRUE(QueuedMarker::PassQueued(WaitMs));
    ASSERT_GT(clLaidOut.height(), 0.0);
    EXPECT_EQ(pclView->horizontalScrollBar()->maximum(), 0) << m_pclWindow->width();
    EXPECT_EQ(pclView->verticalScrollBar()->maximum(), 0) << m_pclWindow->height();
    EXPECT_LE(pclView->document()->size().width(), pclView->viewport()->width());
  }
  void Shot(const char *pszName)
  {
    const QByteArray clDir = qgetenv("ONDAVIS_SHOT_DIR");
    if (!clDir.isEmpty())
    {
      EXPECT_TRUE(
          m_pclWindow->grab().save(QString::fromLocal8Bit(clDir) + QLatin1Char('/') + QString::fromLatin1(pszName)));
    }
  }

  ControlTest::CScriptedSeam m_clSeam;
  QTemporaryDir m_clDir;
  QString m_clstrLog;
  std::unique_ptr<CMainWindow> m_pclWindow;
};

TEST_F(ControlWindowScreen, SizedForItsReportAndShowsEachRestart)
{
  const struct
  {
    const char *pszCase;
    const char *pszMode; // of the recorder stand-in
    bool bKill;          // killed from outside
    const char *pszCause;
    const char *pszShot;
  } astCases[] = {
      {"killed", nullptr, true, "crashed", "control_window_crash.png"},
      {"ends with a code", "exit:3", false, "ended with code 3", "control_window_exit.png"},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszCase);
    QSettings(QStringLiteral("Lorquist"), QStringLiteral("OndavisControl")).clear();
    if (stCase.pszMode)
      qputenv("STANDIN_MODE", stCase.pszMode);
    else
      qunsetenv("STANDIN_MODE");
    m_pclWindow = std::make_unique<CMainWindow>(nullptr, false, nullptr, ControlTest::StandInPath());
    m_pclWindow->Raw_ShowAtStart();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pclWindow.get()));
    if (stCase.bKill)
    {
      ASSERT_TRUE(QTest::qWaitFor([&] { return Report().contains(QStringLiteral(": Running")); }, WaitMs));
      ExpectAllInView("first start");
      Shot("control_window_start.png");
      ASSERT_EQ(::kill(pid_t(m_pclWindow->Watcher()->Process()->processId()), SIGKILL), 0);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_pclWindow->Restarts().isEmpty(); }, WaitMs));
    // "yyyy-MM-dd hh:mm:ss  <cause>", in the report under "Restarts".
    const QString clstrRestart = m_pclWindow->Restarts().first();
    EXPECT_TRUE(QDateTime::fromString(clstrRestart.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid())
        << qPrintable(clstrRestart);
    EXPECT_EQ(clstrRestart.mid(21), QString::fromUtf8(stCase.pszCause));
    EXPECT_TRUE(Report().contains(QStringLiteral("Restarts\n  ") + clstrRestart)) << qPrintable(Report());
    // A killed recorder is started again at once.
    if (stCase.bKill)
    {
      EXPECT_TRUE(QTest::qWaitFor([&] { return Report().contains(QStringLiteral(": Running")); }, WaitMs));
    }
    ExpectAllInView("after a restart");
    Shot(stCase.pszShot);
    m_pclWindow.reset();
  }
}
// The first start on a German desktop: the report in German, whole and in
// view (the guide's German picture).
TEST_F(ControlWindowScreen, GermanFirstStartFitsItsReport)
{
  QTranslator clGerman;
  ASSERT_TRUE(clGerman.load(QStringLiteral(ONDAVIS_BIN_DIR "/languages/OndavisControl_de.qm")));
  QCoreApplication::installTranslator(&clGerman);
  const auto fnRemove = qScopeGuard([&]() { QCoreApplication::removeTranslator(&clGerman); });
  QSettings(QStringLiteral("Lorquist"), QStringLiteral("OndavisControl")).clear();
  qunsetenv("STANDIN_MODE");
  m_pclWindow = std::make_unique<CMainWindow>(nullptr, false, nullptr, ControlTest::StandInPath());
  m_pclWindow->Raw_ShowAtStart();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pclWindow.get()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Report().contains(QStringLiteral(": Läuft")); }, WaitMs))
      << qPrintable(Report());
  ExpectAllInView("first start, German");
  Shot("control_window_start_de.png");
  m_pclWindow.reset();
}

// A long last message, of many lines, one of them longer than the window is
// wide: at the window's first size the whole message is in view, wrapped
// under its own column, its last line included.
TEST_F(ControlWindowScreen, ALongManyLinedMessageStaysWhole)
{
  QSettings(QStringLiteral("Lorquist"), QStringLiteral("OndavisControl")).clear();
  qunsetenv("STANDIN_MODE");
  m_pclWindow = std::make_unique<CMainWindow>(nullptr, false, nullptr, ControlTest::StandInPath());
  m_pclWindow->Raw_ShowAtStart();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pclWindow.get()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Report().contains(QStringLiteral(": Running")); }, WaitMs));
  const QSize clFirstSize = m_pclWindow->size();

  QStringList clstrlLines;
  for (int i = 1; i <= 12; ++i)
    clstrlLines.append(QStringLiteral("Receiver %1: no samples for 5 s, reconnecting").arg(i));
  clstrlLines.append(QStringLiteral("Job 'FM band' could not start: the receiver at TCP::192.168.100.200,BIND:[192.168.100.1] "
                                    "refused the connection; the next attempt follows in 30 s, the job stays frozen until "
                                    "then and its files are kept. END-OF-MESSAGE"));
  StructCardevoRecordStatus stStatus;
  stStatus.Message = clstrlLines.join(QLatin1Char('\n'));
  m_pclWindow->Raw_FileChanged(stStatus);
  ASSERT_TRUE(Report().contains(QStringLiteral("END-OF-MESSAGE")));
  ExpectAllInView("long message");
  Shot("control_window_long_message.png");

  // The end of the message is drawn inside the view.
  QTextEdit *pclView = m_pclWindow->StatusView();
  QTextCursor clEnd = pclView->document()->find(QStringLiteral("END-OF-MESSAGE"));
  ASSERT_FALSE(clEnd.isNull());
  const QRect rectEnd = pclView->cursorRect(clEnd);
  EXPECT_TRUE(pclView->viewport()->rect().contains(rectEnd)) << rectEnd.x() << "," << rectEnd.y();
  // Wrapped lines stay under the message's column, not under the labels.
  const QTextBlock clBlock = clEnd.block();
  EXPECT_GT(clBlock.layout()->lineCount(), 1);
  for (int i = 1; i < clBlock.layout()->lineCount(); ++i)
    EXPECT_GE(clBlock.layout()->lineAt(i).x(), clBlock.layout()->lineAt(0).x() +
                                                   22 * QFontMetricsF(pclView->font()).horizontalAdvance(QLatin1Char('x')) - 1);
  // It never grows past the screen, nor narrower than it started.
  EXPECT_GE(m_pclWindow->width(), clFirstSize.width());
  EXPECT_LE(m_pclWindow->frameGeometry().height(), m_pclWindow->screen()->availableGeometry().height());
}
} // namespace
} // namespace window_screen_cpp
