// The document's own slots: what each emits, in which order, and the edge
// cases where it must stay silent.
#include "COndavisLoadThread.h"
#include "DocTestSupport.h"

#include <QMetaMethod>
#include <QSignalSpy>

// This file's own names: test programs compile several test files as one unit.
namespace test_doc_slots_cpp
{

namespace
{
// Records every signal of the document in emission order.
class CSignalLog : public QObject
{
public:
  // Attaches one spy to each signal the document's class itself declares. A spy only sees
  // emissions after its creation, so the log has to exist before the slot under test is called.
  explicit CSignalLog(COndavisDoc *pDoc)
  {
    const QMetaObject *pMeta = pDoc->metaObject();
    // methodOffset() is the index of the first method not inherited, so QObject's own signals such
    // as destroyed() stay out of the log.
    for (int i = pMeta->methodOffset(); i < pMeta->methodCount(); ++i)
    {
      const QMetaMethod clMethod = pMeta->method(i);
      if (clMethod.methodType() != QMetaMethod::Signal)
        continue;
      // Held by pointer because a QSignalSpy is a QObject, which can be neither copied nor moved
      // when the vector grows.
      auto pSpy = std::make_unique<QSignalSpy>(pDoc, clMethod);
      m_clSpies.emplace_back(QString::fromLatin1(clMethod.methodSignature()), std::move(pSpy));
    }
  }
  // Signatures of every emission so far, each with its arguments, sorted by
  // signal (QSignalSpy keeps no global order) and then by emission.
  QStringList Emitted() const
  {
    // The outer loop follows the meta object's method index, which is the order the signals are
    // declared in. Tests that compare this list unsorted therefore depend on the declaration order
    // in the document's class, not on which signal came first.
    QStringList clstrl;
    for (const auto &clEntry : m_clSpies)
      for (const QList<QVariant> &clArgs : *clEntry.second)
      {
        QStringList clstrlArgs;
        // A uchar goes through toUInt() so that it reads as a number: 1 and 3 give "1,3" in
        // "...=2,42,1,3,true".
        for (const QVariant &clArg : clArgs)
          clstrlArgs.append(clArg.typeId() == QMetaType::UChar ? QString::number(clArg.toUInt()) : clArg.toString());
        // The '=' is written even without arguments, so a plain signal reads
        // "Signal_HelpOptionChanged()=".
        clstrl.append(clEntry.first + QLatin1Char('=') + clstrlArgs.join(QLatin1Char(',')));
      }
    return clstrl;
  }

private:
  std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_clSpies;
};

// Gives each test a new document with a log already attached. Emissions made while the document is
// being built are not in the log.
class DocSlotsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_pDoc = DocTest::NewDoc();
    m_pLog = std::make_unique<CSignalLog>(m_pDoc.get());
  }
  StructDocData &Data() { return *m_pDoc->Data(); }
  QStringList Emitted() const { return m_pLog->Emitted(); }

  // Declared before the log so that it is destroyed after it: the spies go first, while the
  // document they watch still exists.
  std::unique_ptr<COndavisDoc> m_pDoc;
  std::unique_ptr<CSignalLog> m_pLog;
};
} // namespace

TEST_F(DocSlotsTest, SearchMessagesOnlyWhileSearching)
{
  // The flag alone decides in the first row, the text in the second: an empty message is silent
  // even during a search.
  const struct
  {
    bool bActive;
    QString clstrMessage;
    QStringList clstrlEmitted;
  } astRows[] = {
      {false, QStringLiteral("late"), {}},
      {true, QString(), {}},
      {true, QStringLiteral("found 3"), {QStringLiteral("Signal_StatusBar_showMessage(QString,int)=found 3,0")}},
  };
  for (const auto &stRow : astRows)
  {
    SCOPED_TRACE(qPrintable(stRow.clstrMessage));
    // The rows share one document. A new log per row keeps the emissions of earlier rows out of
    // the comparison.
    m_pLog = std::make_unique<CSignalLog>(m_pDoc.get());
    Data().bSearchActive = stRow.bActive;
    m_pDoc->Slot_SearchThread_Message(SEARCH_THREAD_ID, stRow.clstrMessage, true);
    EXPECT_EQ(Emitted(), stRow.clstrlEmitted);
  }
}

TEST_F(DocSlotsTest, SearchEndClearsTheFlagAndRestoresTheSelection)
{
  Data().bSearchActive = true;
  // Three different numbers, so that a mixed-up order of device, SDR and job would show in the
  // restored selection.
  m_pDoc->m_ulSelectedDevice = 3;
  m_pDoc->m_ulSelectedSdr = 42;
  m_pDoc->m_ulSelectedJob = 101;
  m_pDoc->Slot_Search_End(true);
  EXPECT_FALSE(Data().bSearchActive);
  // An exact comparison: any further signal of the document would fail it too. The order is that
  // of the log, by signal, and does not prove the order of emission.
  EXPECT_EQ(Emitted(), (QStringList{
                           QStringLiteral("Signal_EditJob_SetBySdr(uint,uint,uchar,uchar,bool)=0,0,0,0,false"),
                           QStringLiteral("Signal_ToolBar_Visible_Search(bool)=false"),
                           QStringLiteral("Signal_SetSelection(uint,uint,uint)=3,42,101"),
                       }));
  // A message after the end stays off the status bar.
  m_pLog = std::make_unique<CSignalLog>(m_pDoc.get());
  m_pDoc->Slot_SearchThread_Message(SEARCH_THREAD_ID, QStringLiteral("late"), false);
  EXPECT_TRUE(Emitted().isEmpty());
}

TEST_F(DocSlotsTest, SearchStopWithoutASearchStillEndsTheSearchingState)
{
  // Precondition: with no thread running, the status checked below cannot come from a thread that
  // ends; the stop slot has to bring it about itself.
  ASSERT_FALSE(Data().clSearchThread.isRunning());
  QSignalSpy clStatus(m_pDoc.get(), &COndavisDoc::Signal_SearchThread_Status);
  m_pDoc->Slot_SearchThread_Stop();
  // An assertion, because the next line reads the first emission and must not run on an empty spy.
  ASSERT_EQ(clStatus.count(), 1);
  EXPECT_FALSE(clStatus[0][0].toBool());
}

TEST_F(DocSlotsTest, SearchResults)
{
  const struct
  {
    qlonglong tResult;
    qint32 lActiveView;
    QStringList clstrlEmitted;
  } astRows[] = {
      // Nothing found: only the searching state ends.
      {-1, 1, {QStringLiteral("Signal_SearchThread_Status(bool)=false")}},
      // A hit while the live view is shown switches to the database page.
      {1000,
       1,
       {QStringLiteral("Signal_ToolBox_Set(int)=1"), QStringLiteral("Signal_SearchThread_Status(bool)=false")}},
      {1000, 0, {QStringLiteral("Signal_SearchThread_Status(bool)=false")}},
  };
  for (const auto &stRow : astRows)
  {
    SCOPED_TRACE(stRow.tResult);
    m_pLog = std::make_unique<CSignalLog>(m_pDoc.get());
    // 1 is the live view and 0 the database view. The last two rows differ only in this value, so
    // it alone decides whether Signal_ToolBox_Set is emitted.
    Data().lActiveView = stRow.lActiveView;
    m_pDoc->Slot_SearchThread_Result(stRow.tResult);
    EXPECT_EQ(Emitted(), stRow.clstrlEmitted);
  }
}

TEST_F(DocSlotsTest, ProgressAndReplayAreRelayed)
{
  // Both values must arrive unchanged; the thread id is not passed on, as the expected signal
  // carries only 417.
  m_pDoc->Slot_StatusBar_progressBar(SEARCH_THREAD_ID, 417);
  m_pDoc->Slot_Play_Status(5, true);
  QStringList clstrlExpected = {QStringLiteral("Signal_StatusBar_progressBar(int)=417"),
                                QStringLiteral("Signal_Play_Status(uint,bool)=5,true")};
  QStringList clstrlEmitted = Emitted();
  // Both lists are sorted so that the order in which the two signals are declared does not matter.
  clstrlEmitted.sort();
  clstrlExpected.sort();
  EXPECT_EQ(clstrlEmitted, clstrlExpected);
}

TEST_F(DocSlotsTest, JobEditStartsShowTheEditorToolbar)
{
  // Each of the two starts is expected to bring three signals: its own edit signal, the search
  // toolbar hidden and the editor toolbar shown.
  m_pDoc->Slot_EditJob_Start_BySdr(2, 42, 1, 3);
  m_pDoc->Slot_EditJob_Start_ByJob(2, 101);
  QStringList clstrlEmitted = Emitted();
  EXPECT_TRUE(
      clstrlEmitted.contains(QStringLiteral("Signal_EditJob_SetBySdr(uint,uint,uchar,uchar,bool)=2,42,1,3,true")));
  EXPECT_TRUE(clstrlEmitted.contains(QStringLiteral("Signal_EditJob(uint,uint,bool)=2,101,true")));
  EXPECT_EQ(clstrlEmitted.count(QStringLiteral("Signal_ToolBar_Visible_Search(bool)=false")), 2);
  EXPECT_EQ(clstrlEmitted.count(QStringLiteral("Signal_ToolBar_Visible_EditJob(bool)=true")), 2);
  // 2 edit signals + 2 + 2 toolbar signals = 6, so nothing else may have been emitted.
  EXPECT_EQ(clstrlEmitted.size(), 6);
}

TEST_F(DocSlotsTest, TimersAndTheirSlots)
{
  StructDocData &d = Data();
  const struct
  {
    QTimer *pclTimer;
    int iInterval;
  } astRows[] = {
      {&d.clTimerDeviceSelected, 1000}, {&d.clTimerWaterFallDynamic, 3000}, {&d.clTimerAutoPeakDynamic, 3000},
      {&d.clTimerTempJobShift, 200},    {&d.clTimerSaveSettings, 1000},
  };
  for (const auto &stRow : astRows)
  {
    // Checked before anything is started: on a new document each timer is idle and, once started,
    // fires a single time.
    EXPECT_TRUE(stRow.pclTimer->isSingleShot());
    EXPECT_EQ(stRow.pclTimer->interval(), stRow.iInterval);
    EXPECT_FALSE(stRow.pclTimer->isActive());
  }

  // The display timers only make the views drop their range band.
  for (QTimer *pclTimer : {&d.clTimerWaterFallDynamic, &d.clTimerAutoPeakDynamic})
  {
    // With interval 0 the timer fires as soon as events are processed, which spares the test the
    // 3000 ms wait. This must come after the interval checks above.
    pclTimer->setInterval(0);
    pclTimer->start();
  }
  ASSERT_TRUE(DocTest::WaitFor([this]() { return Emitted().size() >= 2; }));
  EXPECT_EQ(Emitted(), (QStringList{QStringLiteral("Signal_ViewMeasurement_Update()="),
                                    QStringLiteral("Signal_ViewMeasurement_Update()=")}));

  // No device selected: the selection timer does nothing.
  m_pLog = std::make_unique<CSignalLog>(m_pDoc.get());
  // Called directly instead of waiting for the 1000 ms timer.
  m_pDoc->Slot_Device_Selected_Timeout();
  EXPECT_TRUE(Emitted().isEmpty());
}

TEST_F(DocSlotsTest, ToolChangeIsStoredAndSavedDeferred)
{
  m_pDoc->Slot_Device_Tool_Change(2);
  EXPECT_EQ(m_pDoc->Settings().lActiveTool, 2);
  // Compared for equality, so no other settings group may be marked for saving. The value itself
  // is already in the settings; only the save waits for the timer.
  EXPECT_EQ(Data().ulPendingSaveMask, quint32(SettingsGroup_RealTimeView));
  EXPECT_TRUE(Data().clTimerSaveSettings.isActive());
}

TEST_F(DocSlotsTest, ImportMessages)
{
  // Registers an import under handle 1. The lookups below show that the handle finds this very
  // thread and that an unused handle gives null.
  COndavisLoadThread *pclThread = m_pDoc->Raw_Create_LoadThread(1);
  ASSERT_NE(pclThread, nullptr);
  EXPECT_EQ(m_pDoc->Raw_Find_LoadThread(1), pclThread);
  EXPECT_EQ(m_pDoc->Raw_Find_LoadThread(2), nullptr);

  const struct
  {
    // Handle 9 was not created in this test: its end message must still refresh the locations and
    // switch the page, and its empty text must leave the status bar alone.
    uint ulHandle;
    QString clstrMessage;
    bool bEnd;
    QStringList clstrlEmitted;
  } astRows[] = {
      {1,
       QStringLiteral("file 1 of 3"),
       false,
       {QStringLiteral("Signal_StatusBar_showMessage(QString,int)=file 1 of 3,0")}},
      {1, QString(), false, {}},
      // The end refreshes the stored locations and switches to the database
      // page even when the view shows another location and there is no
      // report to show.
      {1,
       QStringLiteral("done"),
       true,
       {QStringLiteral("Signal_StatusBar_showMessage(QString,int)=done,0"),
        QStringLiteral("Signal_HelpOptionChanged()="), QStringLiteral("Signal_ToolBox_Set(int)=1")}},
      {9,
       QString(),
       true,
       {QStringLiteral("Signal_HelpOptionChanged()="), QStringLiteral("Signal_ToolBox_Set(int)=1")}},
  };
  // The rows run in order on the same document, so the one for handle 9 comes after import 1 has
  // already reported its end.
  for (const auto &stRow : astRows)
  {
    SCOPED_TRACE(qPrintable(stRow.clstrMessage));
    m_pLog = std::make_unique<CSignalLog>(m_pDoc.get());
    m_pDoc->Slot_LoadThread_Message(stRow.ulHandle, stRow.clstrMessage, stRow.bEnd);
    QStringList clstrlEmitted = Emitted();
    QStringList clstrlExpected = stRow.clstrlEmitted;
    // Sorted on both sides: the test fixes which signals are emitted and how often, not their
    // order.
    clstrlEmitted.sort();
    clstrlExpected.sort();
    EXPECT_EQ(clstrlEmitted, clstrlExpected);
  }
  // The finished import stays listed.
  EXPECT_EQ(m_pDoc->Raw_Find_LoadThread(1), pclThread);
}
} // namespace test_doc_slots_cpp
