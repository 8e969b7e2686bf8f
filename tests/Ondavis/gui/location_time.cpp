// The stored-measurement panel over the real document: hourly files around
// midnight UTC and around noon imported by the real import thread; the tree
// fills as the operator moves through it, the toolbar finds, collapses and
// replays, and Up/Down step between stored measurements.
#include "QDeviceInstanceSql.h"
#include "QView/CTreeViewLocationTime.h"
#include "QWidget/WidgetLocationTime.h"
#include "QtAbstractModel/QModelSqlData.h"
#include "SqlViewTestSupport.h"
#include "WidgetPaintWait.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimeZone>
#include <QToolBar>
#include <QToolButton>
#include <functional>

// This file's own names: test programs compile several test files as one unit.
namespace location_time_cpp
{

namespace
{
constexpr int WaitMs = 30000;
constexpr quint32 Location = 7;
constexpr quint32 Assign = 12;

qint64 Utc(int iDay, int iHour, int iMinute, int iSecond, int iMs = 0)
{
  return QDateTime(QDate(2024, 6, iDay), QTime(iHour, iMinute, iSecond, iMs), Qt::UTC).toMSecsSinceEpoch();
}

QDateTime UtcTime(qint64 tTime)
{
  return QDateTime::fromMSecsSinceEpoch(tTime, Qt::UTC);
}

// Around midnight: 23:59:58 alone, two in 23:59:59, then the next date;
// around noon: the times the replay offsets land on.
const qint64 tFirstStored = Utc(20, 23, 59, 58);
const qint64 tLastStored = Utc(21, 12, 0, 30);

class LocationTimeTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_pDoc = DocTest::NewDoc();
    ASSERT_TRUE(m_pDoc->Raw_Sql_IsOpen());
    m_pDoc->Data()->stSettings.lListSelectFromResultTool = 1;
    m_pDoc->Data()->stSettings.bExtendedKeyUpDown = 1;
    m_pPanel = std::make_unique<CWidgetLocationTime>(nullptr, Qt::WindowFlags(), m_pDoc.get());
    m_pPanel->resize(420, 900);
    m_pPanel->show();
    m_pTree = m_pPanel->TreeView();

    const struct
    {
      const char *pszName;
      qint64 tStart;
      QList<qint64> clTimes;
    } astFiles[] = {
        {"2024-06-20_23.00_Roof.mf", Utc(20, 23, 0, 0), {tFirstStored, Utc(20, 23, 59, 59), Utc(20, 23, 59, 59, 500)}},
        {"2024-06-21_00.00_Roof.mf", Utc(21, 0, 0, 0), {Utc(21, 0, 0, 1), Utc(21, 0, 0, 2)}},
        {"2024-06-21_11.00_Roof.mf", Utc(21, 11, 0, 0), {Utc(21, 11, 55, 0), Utc(21, 11, 59, 59)}},
        {"2024-06-21_12.00_Roof.mf", Utc(21, 12, 0, 0), {Utc(21, 12, 0, 0), Utc(21, 12, 0, 10), tLastStored}},
    };
    QStringList clFiles;
    quint64 ullMagic = 0x5401;
    for (const auto &stFile : astFiles)
      clFiles.append(SqlViewTest::WriteHourlyFile(m_clDir.filePath(QString::fromLatin1(stFile.pszName)), Location,
                                                  ullMagic++, stFile.tStart, Assign, stFile.clTimes));
    SqlViewTest::ImportFiles(*m_pDoc, clFiles);
    m_pDoc->Slot_ToolBox_Changed(1);
    ASSERT_EQ(m_pDoc->m_ulSelectedSqlLocation, Location);
    ASSERT_EQ(m_pDoc->m_ulSelectedSqlRecord, Assign);
  }

  void TearDown() override
  {
    if (m_pDoc)
      m_pDoc->Raw_Stop_Replay();
    m_pPanel.reset();
  }

  QModelSqlData *Model() { return m_pDoc->ModelSqlData(); }
  QStandardItem *Node(qint64 tTime, int iKind)
  {
    return Model()->Raw_FindItem(Location, Assign, UtcTime(tTime), iKind);
  }
  const StructViewData &Shown(int iView = 0) { return m_pDoc->Data()->astView[iView]; }
  qint64 ShownTime(int iView = 0)
  {
    return Shown(iView).stRecord.eKind == MonitorFileFormat_Measurement ? Shown(iView).stItem.MeasureTime : -1;
  }
  static qint64 TimeOf(const QModelIndex &clIndex)
  {
    const QDateTime clTime = clIndex.siblingAtColumn(0).data(SqlRole_Time).toDateTime();
    return clTime.isValid() ? clTime.toMSecsSinceEpoch() : -1;
  }
  static int KindOf(const QModelIndex &clIndex) { return clIndex.siblingAtColumn(0).data(SqlRole_Kind).toInt(); }

  // Shows a stored measurement as the find commands do; its node becomes
  // the view's current one.
  void ShowStored(qint64 tTime)
  {
    m_pDoc->m_tSelectedSqlTime = -1;
    ASSERT_EQ(m_pDoc->Raw_Show_SqlMeasurement(Location, Assign, tTime, true), QString());
    ASSERT_EQ(ShownTime(), tTime);
    ASSERT_EQ(TimeOf(m_pTree->currentIndex()), tTime);
  }

  QTemporaryDir m_clDir;
  std::unique_ptr<COndavisDoc> m_pDoc;
  std::unique_ptr<CWidgetLocationTime> m_pPanel;
  CTreeViewLocationTime *m_pTree = nullptr;
};
} // namespace

// Selecting a date, an hour, a minute and a second loads the level below
// through the view's current index; a second with one measurement shows it,
// and so does a measurement node under a second with several.
TEST_F(LocationTimeTest, SelectingNodesFillsTheTreeLevelByLevel)
{
  const struct
  {
    int iKind;
    qint64 tTime;
    int iChildren; // rows loaded below the node once selected
  } aSteps[] = {
      {SqlKind_Date, Utc(20, 0, 0, 0), 1},      // hour 23
      {SqlKind_Hour, Utc(20, 23, 0, 0), 1},     // minute 59
      {SqlKind_Minute, Utc(20, 23, 59, 0), 2},  // seconds 58 and 59
      {SqlKind_Second, Utc(20, 23, 59, 59), 2}, // its two measurements
  };
  for (const auto &stStep : aSteps)
  {
    QStandardItem *pclNode = Node(stStep.tTime, stStep.iKind);
    ASSERT_NE(pclNode, nullptr) << stStep.iKind;
    m_pTree->SelectItem(pclNode->index(), 0);
    EXPECT_EQ(m_pTree->currentIndex(), pclNode->index()) << stStep.iKind;
    EXPECT_EQ(pclNode->rowCount(), stStep.iChildren) << stStep.iKind;
  }
  // Two measurements in the second: nothing shown until one is chosen.
  EXPECT_EQ(ShownTime(), -1);
  QStandardItem *pclSecond = Node(Utc(20, 23, 59, 59), SqlKind_Second);
  ASSERT_NE(pclSecond, nullptr);
  QStandardItem *pclLater = nullptr;
  for (int i = 0; i < pclSecond->rowCount(); ++i)
    if (TimeOf(pclSecond->child(i)->index()) == Utc(20, 23, 59, 59, 500))
      pclLater = pclSecond->child(i);
  ASSERT_NE(pclLater, nullptr);
  m_pTree->SelectItem(pclLater->index(), 0);
  EXPECT_EQ(ShownTime(), Utc(20, 23, 59, 59, 500));

  // A second with one measurement shows it when selected.
  QStandardItem *pclSingle = Node(tFirstStored, SqlKind_Second);
  ASSERT_NE(pclSingle, nullptr);
  m_pTree->SelectItem(pclSingle->index(), 0);
  EXPECT_EQ(ShownTime(), tFirstStored);
  EXPECT_TRUE(pclSingle->data(SqlRole_Measurement).isValid());
}

// Whenever a level is opened or loaded, the times column is as wide as the
// rows shown need: a minute row reads "2024-06-20 23:59", not "2024-0...".
TEST_F(LocationTimeTest, TimesColumnFitsTheRowsShownAsLevelsOpen)
{
  // Every row in sight shows its whole text: the column leaves the text its
  // width beside indentation and icon.
  const auto fnCut = [&]()
  {
    QStringList clstrlCut;
    const QFontMetrics clMetrics(m_pTree->font());
    for (QModelIndex clIndex = m_pTree->indexAt(QPoint(1, 1)); clIndex.isValid();
         clIndex = m_pTree->indexBelow(clIndex))
    {
      const QRect clRect = m_pTree->visualRect(clIndex);
      if (!clRect.isValid() || clRect.top() > m_pTree->viewport()->height())
        break;
      const int iNeeded = m_pTree->sizeHintForIndex(clIndex).width();
      const int iRight = m_pTree->columnViewportPosition(0) + m_pTree->columnWidth(0);
      if (clRect.left() + iNeeded > iRight)
        clstrlCut.append(clIndex.data().toString());
    }
    return clstrlCut.join(QStringLiteral(", ")).toStdString();
  };
  // The column is fitted a moment after the rows change (again after each
  // fit that moved the header): laid out, then no row cut, however slow.
  const auto fnFitted = [&]()
  {
    return WidgetPaintWait::Settle(m_pPanel.get(), WaitMs) &&
           QTest::qWaitFor([&]() { return fnCut().empty(); }, WaitMs);
  };
  const struct
  {
    int iKind;
    qint64 tTime;
  } aSteps[] = {
      {SqlKind_Date, Utc(20, 0, 0, 0)},
      {SqlKind_Hour, Utc(20, 23, 0, 0)},
      {SqlKind_Minute, Utc(20, 23, 59, 0)},
      {SqlKind_Second, Utc(20, 23, 59, 59)},
      {SqlKind_Date, Utc(21, 0, 0, 0)},
      {SqlKind_Hour, Utc(21, 11, 0, 0)},
  };
  EXPECT_TRUE(fnFitted()) << "before any level is opened: " << fnCut();
  for (const auto &stStep : aSteps)
  {
    QStandardItem *pclNode = Node(stStep.tTime, stStep.iKind);
    ASSERT_NE(pclNode, nullptr) << stStep.iKind;
    m_pTree->SelectItem(pclNode->index(), 0);
    m_pTree->expand(pclNode->index());
    ASSERT_TRUE(m_pTree->isExpanded(pclNode->index()));
    ASSERT_GT(pclNode->rowCount(), 0);
    ASSERT_TRUE(fnFitted()) << "after opening " << pclNode->text().toStdString() << ": " << fnCut();
  }
  // The panel as the operator sees it with these levels open.
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrShot.isEmpty())
  {
    EXPECT_TRUE(m_pPanel->grab().toImage().save(clstrShot + QStringLiteral("/measurement_tree_levels_screen.png")));
  }
  // Closing a level keeps every row readable too.
  m_pTree->collapse(Node(Utc(20, 23, 59, 0), SqlKind_Minute)->index());
  EXPECT_TRUE(fnFitted()) << fnCut();
}

// The toolbar: one set however often it is filled, with its names; find
// first and last, collapse all.
TEST_F(LocationTimeTest, ToolbarFindsFirstAndLastAndCollapses)
{
  QToolBar clBar;
  m_pPanel->CreateToolBar(&clBar, 0);
  m_pPanel->CreateToolBar(&clBar, 0);
  const QList<QAction *> clActions = clBar.actions();
  ASSERT_EQ(clActions.size(), 7);
  EXPECT_TRUE(clActions.at(3)->isSeparator());
  EXPECT_EQ(clBar.findChildren<QPushButton *>().size(), 2);
  EXPECT_EQ(clBar.iconSize(), QSize(15, 15));
  EXPECT_EQ(clBar.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

  const struct
  {
    int iAction;
    const char *pszText;
    const char *pszPosition;
  } aItems[] = {{0, "|<", "GuiToolBarPosition_Last"},         {1, ">|", "GuiToolBarPosition_Next"},
                {2, "^", "GuiToolBarPosition_CollapseAll"},   {4, " Play", "GuiToolBarCmd_Play_StartStop"},
                {5, "Repeat", "GuiToolBarCmd_Play_StepBack"}, {6, "Skip", "GuiToolBarCmd_Play_StepForward"}};
  for (const auto &stItem : aItems)
  {
    const QString clstrPosition = QString::fromLatin1(stItem.pszPosition);
    QAction *pclAction = clActions.at(stItem.iAction);
    EXPECT_EQ(pclAction->objectName(), QStringLiteral("Action_") + clstrPosition);
    QWidget *pclWidget = clBar.widgetForAction(pclAction);
    ASSERT_NE(pclWidget, nullptr) << stItem.pszPosition;
    EXPECT_EQ(pclWidget->objectName(), QStringLiteral("Widget_") + clstrPosition);
    if (auto *pclButton = qobject_cast<QPushButton *>(pclWidget))
    {
      EXPECT_EQ(pclButton->text(), QString::fromLatin1(stItem.pszText));
      ASSERT_NE(pclButton->menu(), nullptr);
      ASSERT_EQ(pclButton->menu()->actions().size(), 5);
      EXPECT_EQ(pclButton->menu()->actions().at(3)->text(), QStringLiteral(" 5 minutes"));
    }
    else
      EXPECT_EQ(pclAction->text(), QString::fromLatin1(stItem.pszText));
  }

  clActions.at(0)->trigger();
  EXPECT_EQ(ShownTime(), tFirstStored);
  EXPECT_EQ(TimeOf(m_pTree->currentIndex()), tFirstStored);
  clActions.at(1)->trigger();
  EXPECT_EQ(ShownTime(), tLastStored);
  EXPECT_EQ(TimeOf(m_pTree->currentIndex()), tLastStored);
  ASSERT_NE(Model()->rowCount(), 0);
  EXPECT_TRUE(m_pTree->isExpanded(Model()->index(0, 0)));
  clActions.at(2)->trigger();
  EXPECT_FALSE(m_pTree->isExpanded(Model()->index(0, 0)));
  EXPECT_FALSE(m_pTree->isExpanded(Node(tLastStored, SqlKind_Minute)->index()));
}

// Up and Down with "ExtendedKeyUpDown": only from a shown measurement onto a
// time node; everything else, and the end of data, is the ordinary movement.
TEST_F(LocationTimeTest, UpAndDownStepBetweenStoredMeasurements)
{
  const qint64 tSecond59 = Utc(20, 23, 59, 59);
  const qint64 tLast59 = Utc(20, 23, 59, 59, 500);
  const struct
  {
    const char *pszName;
    qint64 tShow;     // measurement shown first
    bool bFromSecond; // start on its second node instead
    int iKey;
    Qt::KeyboardModifiers eModifiers;
    bool bOption;
    int iKindAfter; // current node afterwards
    qint64 tAfter;
    qint64 tShownAfter;
  } aCases[] = {
      {"down over the date", tLast59, false, Qt::Key_Down, Qt::NoModifier, true, SqlKind_Second, Utc(21, 0, 0, 1),
       Utc(21, 0, 0, 1)},
      // The next stored one lies minutes later, beyond what the document caches.
      {"down over a gap of minutes", Utc(21, 11, 55, 0), false, Qt::Key_Down, Qt::NoModifier, true, SqlKind_Second,
       Utc(21, 11, 59, 59), Utc(21, 11, 59, 59)},
      {"down onto a measurement", tSecond59, false, Qt::Key_Down, Qt::NoModifier, true, SqlKind_Measurement, tLast59,
       tLast59},
      {"shift down", tLast59, false, Qt::Key_Down, Qt::ShiftModifier, true, SqlKind_Date, Utc(21, 0, 0, 0), tLast59},
      {"option off", tLast59, false, Qt::Key_Down, Qt::NoModifier, false, SqlKind_Date, Utc(21, 0, 0, 0), tLast59},
      {"up on a second of several", tLast59, true, Qt::Key_Up, Qt::NoModifier, true, SqlKind_Second, tFirstStored,
       tFirstStored},
      {"up at the first stored", tFirstStored, false, Qt::Key_Up, Qt::NoModifier, true, SqlKind_Minute,
       Utc(20, 23, 59, 0), tFirstStored},
      {"up across the date", Utc(21, 0, 0, 1), false, Qt::Key_Up, Qt::NoModifier, true, SqlKind_Measurement, tLast59,
       tLast59},
  };
  for (const auto &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszName);
    m_pDoc->Data()->stSettings.bExtendedKeyUpDown = stCase.bOption ? 1 : 0;
    ShowStored(stCase.tShow);
    if (stCase.bFromSecond)
    {
      QStandardItem *pclSecond = Node(stCase.tShow, SqlKind_Second);
      ASSERT_NE(pclSecond, nullptr);
      m_pTree->setCurrentIndex(pclSecond->index());
    }
    QKeyEvent clPress(QEvent::KeyPress, stCase.iKey, stCase.eModifiers);
    QCoreApplication::sendEvent(m_pTree, &clPress);
    const QModelIndex clCurrent = m_pTree->currentIndex();
    EXPECT_EQ(KindOf(clCurrent), stCase.iKindAfter);
    EXPECT_EQ(TimeOf(clCurrent), stCase.tAfter);
    EXPECT_EQ(ShownTime(), stCase.tShownAfter);
  }
}

struct StructReplayCase
{
  const char *pszName;
  const char *pszPosition; // null: the play action
  int iItem;
  qint64 tStart;
};

// The toolbar over the panel; the device panel's answer to a replay's job
// selection played by hand.
class LocationTimePlayTest : public LocationTimeTest
{
protected:
  void SetUp() override
  {
    LocationTimeTest::SetUp();
    m_pPanel->CreateToolBar(&m_clBar, 0);
    // The device panel answers by selecting the replayed job.
    QObject::connect(m_pDoc.get(), &COndavisDoc::Signal_Select_DeviceJob, m_pDoc.get(),
                     [this](uint ulDevice, uint ulSdr, uint ulJob)
                     {
                       m_pDoc->m_ulSelectedDevice = ulDevice;
                       m_pDoc->m_ulSelectedSdr = ulSdr;
                       m_pDoc->m_ulSelectedJob = ulJob;
                     });
  }

  QAction *Action(const char *pszPosition, int iItem)
  {
    if (!pszPosition)
      return m_clBar.actions().value(4);
    auto *pclButton = m_clBar.findChild<QPushButton *>(QStringLiteral("Widget_") + QString::fromLatin1(pszPosition));
    return pclButton && pclButton->menu() ? pclButton->menu()->actions().value(iItem) : nullptr;
  }

  QToolBar m_clBar;
};

class LocationTimeReplayTest : public LocationTimePlayTest, public ::testing::WithParamInterface<StructReplayCase>
{
};

// Play, repeat and skip start the replay at the shown measurement's time plus
// the offset; with none shown nothing starts.
TEST_P(LocationTimeReplayTest, StartsRelativeToTheShownMeasurement)
{
  const StructReplayCase &stCase = GetParam();
  QAction *pclAction = Action(stCase.pszPosition, stCase.iItem);
  ASSERT_NE(pclAction, nullptr);
  QSignalSpy clSelectJob(m_pDoc.get(), &COndavisDoc::Signal_Select_DeviceJob);

  // Nothing shown yet: nothing starts.
  m_pDoc->Slot_LocationTime_ViewMeasurement(nullptr, 0);
  ASSERT_EQ(ShownTime(), -1);
  pclAction->trigger();
  EXPECT_EQ(clSelectJob.count(), 0);
  EXPECT_EQ(m_pDoc->ActiveView(), 0);

  ShowStored(Utc(21, 12, 0, 0));
  pclAction->trigger();
  ASSERT_EQ(clSelectJob.count(), 1);
  EXPECT_EQ(m_pDoc->ActiveView(), 1);
  // The first replayed measurement is the one at the start time.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return ShownTime(1) > 0; }, 60000));
  EXPECT_EQ(ShownTime(1), stCase.tStart);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, LocationTimeReplayTest,
    ::testing::Values(StructReplayCase{"Play", nullptr, 0, Utc(21, 12, 0, 0)},
                      StructReplayCase{"Repeat5Minutes", "GuiToolBarCmd_Play_StepBack", 3, Utc(21, 11, 55, 0)},
                      StructReplayCase{"Skip10Seconds", "GuiToolBarCmd_Play_StepForward", 0, Utc(21, 12, 0, 10)}),
    [](const ::testing::TestParamInfo<StructReplayCase> &stInfo) { return std::string(stInfo.param.pszName); });

// A second replay of the same record shows its own start first, never the
// newest measurement the replay before it had reached: the operator replays,
// goes back to the " Measurement" page and replays again from there.
TEST_F(LocationTimePlayTest, ASecondReplayStartsWithItsOwnMeasurement)
{
  const struct
  {
    const char *pszPosition; // null: the play action
    int iItem;
    qint64 tStart;
  } aSecond[] = {{"GuiToolBarCmd_Play_StepBack", 3, Utc(21, 11, 55, 0)}, {nullptr, 0, Utc(21, 12, 0, 0)}};
  // Every state of the live view from each second start on.
  QList<qint64> clShown;
  bool bWatch = false;
  QObject::connect(m_pDoc.get(), &COndavisDoc::Signal_ViewMeasurement_Update, m_pDoc.get(),
                   [&]()
                   {
                     if (bWatch)
                       clShown.append(ShownTime(1));
                   });
  for (const auto &stSecond : aSecond)
  {
    SCOPED_TRACE(UtcTime(stSecond.tStart).toString(Qt::ISODateWithMs).toStdString());
    m_pDoc->Slot_ToolBox_Changed(1);
    ShowStored(Utc(21, 12, 0, 0));
    Action("GuiToolBarCmd_Play_StepForward", 0)->trigger();
    ASSERT_TRUE(DocTest::WaitFor([&]() { return ShownTime(1) == Utc(21, 12, 0, 10); }, 60000));

    m_pDoc->Slot_ToolBox_Changed(1);
    ASSERT_EQ(ShownTime(), Utc(21, 12, 0, 0));
    clShown.clear();
    bWatch = true;
    Action(stSecond.pszPosition, stSecond.iItem)->trigger();
    clShown.append(ShownTime(1));
    ASSERT_TRUE(DocTest::WaitFor([&]() { return ShownTime(1) == stSecond.tStart; }, 60000));
    bWatch = false;
    for (qint64 tShown : std::as_const(clShown))
      EXPECT_TRUE(tShown == -1 || tShown == stSecond.tStart)
          << UtcTime(tShown).toString(Qt::ISODateWithMs).toStdString();
  }
}

// SelectItem on a selected node only scrolls; SetSelection finds a node from
// a date-time in another zone; a restore re-expands and sorts.
TEST_F(LocationTimeTest, SelectionLookupAndExpansionRestore)
{
  ShowStored(Utc(21, 12, 0, 10));
  QSignalSpy clCurrent(m_pTree->selectionModel(), &QItemSelectionModel::currentChanged);
  const QModelIndex clShown = m_pTree->currentIndex();
  m_pTree->SelectItem(clShown, 3);
  EXPECT_EQ(clCurrent.count(), 0);
  EXPECT_EQ(m_pTree->currentIndex(), clShown);

  // A column fitted to shallow nodes leaves a deep one no width: it is
  // widened, and the node is pressed and shown all the same.
  m_pTree->setColumnWidth(0, 40);
  QStandardItem *pclNoon = Node(Utc(21, 12, 0, 0), SqlKind_Second);
  ASSERT_NE(pclNoon, nullptr);
  m_pTree->SelectItem(pclNoon->index(), 0);
  EXPECT_EQ(m_pTree->currentIndex(), pclNoon->index());
  EXPECT_EQ(ShownTime(), Utc(21, 12, 0, 0));
  EXPECT_GT(m_pTree->visualRect(pclNoon->index()).width(), 0);

  // 14:00 at UTC+2 is noon UTC.
  const QDateTime clZoned(QDate(2024, 6, 21), QTime(14, 0, 0), QTimeZone(2 * 3600));
  m_pTree->SetSelection(Location, Assign, clZoned, SqlKind_Second);
  EXPECT_EQ(TimeOf(m_pTree->currentIndex()), Utc(21, 12, 0, 0));
  EXPECT_EQ(ShownTime(), Utc(21, 12, 0, 0));
  // A node that does not exist selects nothing.
  m_pTree->SetSelection(Location, Assign, UtcTime(Utc(22, 5, 0, 0)), SqlKind_Date);
  EXPECT_EQ(TimeOf(m_pTree->currentIndex()), Utc(21, 12, 0, 0));

  // Expanded: the path to noon; collapsed: the other date.
  QStandardItem *pclOtherDate = Node(tFirstStored, SqlKind_Date);
  ASSERT_NE(pclOtherDate, nullptr);
  m_pTree->collapse(pclOtherDate->index());
  const QList<QStandardItem *> clExpanded = {Node(Utc(21, 12, 0, 0), SqlKind_Date),
                                             Node(Utc(21, 12, 0, 0), SqlKind_Hour),
                                             Node(Utc(21, 12, 0, 0), SqlKind_Minute)};
  for (QStandardItem *pclItem : clExpanded)
  {
    ASSERT_NE(pclItem, nullptr);
    m_pTree->expand(pclItem->index());
  }
  m_pTree->StoreExpansion();
  EXPECT_FALSE(m_pTree->StoredExpansion().isEmpty());
  m_pTree->collapseAll();
  m_pTree->ReStoreExpansion();
  for (QStandardItem *pclItem : clExpanded)
    EXPECT_TRUE(m_pTree->isExpanded(pclItem->index())) << pclItem->text().toStdString();
  EXPECT_FALSE(m_pTree->isExpanded(pclOtherDate->index()));
  EXPECT_EQ(m_pTree->header()->sortIndicatorSection(), 0);
  EXPECT_EQ(m_pTree->header()->sortIndicatorOrder(), Qt::AscendingOrder);
  // Every level stands in ascending order of its text.
  const std::function<void(const QModelIndex &)> Raw_Check = [&](const QModelIndex &clParent)
  {
    for (int iRow = 0; iRow < Model()->rowCount(clParent); ++iRow)
    {
      const QModelIndex clIndex = Model()->index(iRow, 0, clParent);
      if (iRow > 0)
      {
        EXPECT_LE(Model()->index(iRow - 1, 0, clParent).data().toString(), clIndex.data().toString());
      }
      Raw_Check(clIndex);
    }
  };
  Raw_Check(QModelIndex());
}

// Two records of one location: created in descending name order, ascending
// after a restore; both still found and shown through their nodes.
TEST_F(LocationTimeTest, RestoreSortsTwoRecordsAscending)
{
  constexpr quint32 Second = 13;
  SqlViewTest::ImportFiles(
      *m_pDoc, {SqlViewTest::WriteHourlyFile(m_clDir.filePath(QStringLiteral("2024-06-21_12.00_b.mf")), Location,
                                             0x5480, Utc(21, 12, 0, 0), Second, {Utc(21, 12, 0, 5)}, 6, "Aircraft")});
  QStandardItem *pclLocation = Model()->Raw_FindItem(Location, 0, QDateTime(), SqlKind_Location);
  ASSERT_NE(pclLocation, nullptr);
  m_pTree->SelectItem(pclLocation->index(), 0);
  const auto Records = [&]()
  {
    QStringList clNames;
    for (int iRow = 0; iRow < pclLocation->rowCount(); ++iRow)
      clNames.append(pclLocation->child(iRow)->text());
    return clNames;
  };
  ASSERT_EQ(Records(), QStringList({QStringLiteral("Band scan"), QStringLiteral("Aircraft")}));

  // The second record's path down to its measurement, expanded.
  m_pTree->SetSelection(Location, Second, UtcTime(Utc(21, 12, 0, 5)), SqlKind_Measurement);
  QStandardItem *pclOther = Model()->Raw_FindItem(Location, Second, UtcTime(Utc(21, 12, 0, 5)), SqlKind_Second);
  ASSERT_NE(pclOther, nullptr);
  for (QStandardItem *pclItem = pclOther->parent(); pclItem; pclItem = pclItem->parent())
    m_pTree->expand(pclItem->index());
  m_pTree->StoreExpansion();
  m_pTree->collapseAll();
  m_pTree->ReStoreExpansion();

  EXPECT_EQ(Records(), QStringList({QStringLiteral("Aircraft"), QStringLiteral("Band scan")}));
  for (const quint32 ulRecord : {Assign, Second})
  {
    QStandardItem *pclRecord = Model()->Raw_FindItem(Location, ulRecord, QDateTime(), SqlKind_Record);
    ASSERT_NE(pclRecord, nullptr) << ulRecord;
    EXPECT_EQ(pclRecord->data(SqlRole_RecordNr).toUInt(), ulRecord);
  }
  for (QStandardItem *pclItem = pclOther->parent(); pclItem; pclItem = pclItem->parent())
    EXPECT_TRUE(m_pTree->isExpanded(pclItem->index())) << pclItem->text().toStdString();

  // Each record node, once chosen, is the record the document shows, down to
  // its stored second.
  const struct
  {
    quint32 ulRecord;
    qint64 tTime;
  } aChoices[] = {{Second, Utc(21, 12, 0, 5)}, {Assign, Utc(21, 12, 0, 10)}, {Second, Utc(21, 12, 0, 5)}};
  for (const auto &stChoice : aChoices)
  {
    SCOPED_TRACE(stChoice.ulRecord);
    QStandardItem *pclRecord = Model()->Raw_FindItem(Location, stChoice.ulRecord, QDateTime(), SqlKind_Record);
    ASSERT_NE(pclRecord, nullptr);
    m_pTree->SelectItem(pclRecord->index(), 0);
    EXPECT_EQ(m_pDoc->m_ulSelectedSqlRecord, stChoice.ulRecord);
    for (int iKind = SqlKind_Date; iKind <= SqlKind_Second; ++iKind)
    {
      QStandardItem *pclNode = Model()->Raw_FindItem(Location, stChoice.ulRecord, UtcTime(stChoice.tTime), iKind);
      ASSERT_NE(pclNode, nullptr) << iKind;
      m_pTree->SelectItem(pclNode->index(), 0);
    }
    EXPECT_EQ(ShownTime(), stChoice.tTime);
    EXPECT_EQ(Shown().stItem.AssignRecordNr, stChoice.ulRecord);
  }
}

// A restore sorts the measurements of a second by their descriptions, which
// need not be their time order (a maximum and an average detector): both
// stay found by their time, shown and stepped to, and none is added twice.
TEST_F(LocationTimeTest, RestoreKeepsMeasurementsOfASecondFindable)
{
  const qint64 tMax = Utc(21, 12, 0, 20, 0);
  const qint64 tAvg = Utc(21, 12, 0, 20, 500);
  SqlViewTest::ImportFiles(
      *m_pDoc,
      {SqlViewTest::WriteHourlyFile(m_clDir.filePath(QStringLiteral("2024-06-21_12.00_c.mf")), Location, 0x5481,
                                    Utc(21, 12, 0, 0), Assign, {tMax, tAvg}, 5, "Band scan",
                                    {quint8(MeasurementSubKind_SpectrumMax), quint8(MeasurementSubKind_SpectrumAvg)})});
  m_pDoc->Slot_SqlData_Location_NewSelected(Location);
  ASSERT_EQ(m_pDoc->m_ulSelectedSqlRecord, Assign);
  ShowStored(tMax);
  QStandardItem *pclSecond = Node(tMax, SqlKind_Second);
  ASSERT_NE(pclSecond, nullptr);
  ASSERT_EQ(pclSecond->rowCount(), 2);
  ASSERT_EQ(TimeOf(pclSecond->child(0)->index()), tMax);

  m_pTree->StoreExpansion();
  m_pTree->ReStoreExpansion();
  // Sorted by description: the average comes first now.
  ASSERT_EQ(pclSecond->rowCount(), 2);
  EXPECT_EQ(TimeOf(pclSecond->child(0)->index()), tAvg);
  EXPECT_TRUE(m_pTree->isExpanded(pclSecond->index()));

  for (const qint64 tTime : {tMax, tAvg, tMax})
  {
    SCOPED_TRACE(UtcTime(tTime).toString(Qt::ISODateWithMs).toStdString());
    QStandardItem *pclNode = Node(tTime, SqlKind_Measurement);
    ASSERT_NE(pclNode, nullptr);
    EXPECT_EQ(TimeOf(pclNode->index()), tTime);
    ShowStored(tTime);
    EXPECT_EQ(pclSecond->rowCount(), 2);
  }
  // Down from the one before the second reaches the measurement it stands on.
  ShowStored(Utc(21, 12, 0, 10));
  QKeyEvent clDown(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(m_pTree, &clDown);
  EXPECT_EQ(ShownTime(), tMax);
  EXPECT_EQ(TimeOf(m_pTree->currentIndex()), tMax);
  EXPECT_EQ(pclSecond->rowCount(), 2);
}
} // namespace location_time_cpp
