// The stored-measurement tree walked by keyboard and mouse over databases of
// one, two and three locations imported by the real import thread: every
// key on every row leaves a current node that the model still holds, the
// document's selection follows it, and a plain walk reaches every stored
// measurement of every location. The model tester watches the whole walk.
#include "QView/CTreeViewLocationTime.h"
#include "QWidget/WidgetLocationTime.h"
#include "QtAbstractModel/QModelSqlData.h"
#include "SqlViewTestSupport.h"

#include <QAbstractItemModelTester>
#include <QKeyEvent>
#include <QSet>
#include <QTest>

// This file's own names: test programs compile several test files as one unit.
namespace location_time_walk_cpp
{

namespace
{
qint64 Utc(int iHour, int iMinute, int iSecond, int iMs = 0)
{
  return QDateTime(QDate(2024, 7, 2), QTime(iHour, iMinute, iSecond, iMs), Qt::UTC).toMSecsSinceEpoch();
}

// Each site has its own location, assignment and record configuration
// numbers, as recorders with different jobs would have.
struct StructSite
{
  quint32 ulLocation;
  quint32 ulAssign;
  quint32 ulRecordCfg;
  const char *pszName;
};
const StructSite astSites[] = {{3, 21, 31, "Harbour"}, {5, 22, 32, "Hill"}, {9, 23, 33, "Tower"}};

// Two hours; one second holds two measurements, the others one each.
const QList<qint64> clHourTen = {Utc(10, 15, 0), Utc(10, 15, 0, 500), Utc(10, 45, 30)};
const QList<qint64> clHourEleven = {Utc(11, 5, 10)};

// What the model tester reports (as warnings) is collected here.
QStringList g_clstrlModelFaults;
QtMessageHandler g_pfnPreviousHandler = nullptr;
void CollectModelFaults(QtMsgType eType, const QMessageLogContext &clContext, const QString &clstrMessage)
{
  if (clstrMessage.contains(QStringLiteral("FAIL!")))
    g_clstrlModelFaults.append(clstrMessage);
  if (g_pfnPreviousHandler)
    g_pfnPreviousHandler(eType, clContext, clstrMessage);
}

using StoredKey = QPair<quint32, qint64>; // location, measurement time

class LocationTimeWalkTest : public ::testing::TestWithParam<int>
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    g_clstrlModelFaults.clear();
    g_pfnPreviousHandler = qInstallMessageHandler(CollectModelFaults);
    m_pDoc = DocTest::NewDoc();
    ASSERT_TRUE(m_pDoc->Raw_Sql_IsOpen());
    m_pDoc->Data()->stSettings.lListSelectFromResultTool = 1;
    m_pTester = std::make_unique<QAbstractItemModelTester>(
        m_pDoc->ModelSqlData(), QAbstractItemModelTester::FailureReportingMode::Warning);
    m_pPanel = std::make_unique<CWidgetLocationTime>(nullptr, Qt::WindowFlags(), m_pDoc.get());
    m_pPanel->resize(460, 700);
    m_pPanel->show();
    m_pTree = m_pPanel->TreeView();

    QStringList clFiles;
    quint64 ullMagic = 0x7100;
    for (int i = 0; i < GetParam(); ++i)
    {
      const StructSite &stSite = astSites[i];
      const struct
      {
        qint64 tStart;
        const QList<qint64> &clTimes;
      } astHours[] = {{Utc(10, 0, 0), clHourTen}, {Utc(11, 0, 0), clHourEleven}};
      for (const auto &stHour : astHours)
      {
        const QString clstrName =
            QStringLiteral("%1_%2.mf").arg(QString::fromLatin1(stSite.pszName)).arg(stHour.tStart);
        clFiles.append(SqlViewTest::WriteHourlyFile(m_clDir.filePath(clstrName), stSite.ulLocation, ullMagic++,
                                                    stHour.tStart, stSite.ulAssign, stHour.clTimes,
                                                    stSite.ulRecordCfg, "Band scan", {}, stSite.pszName));
        for (const qint64 tTime : stHour.clTimes)
          m_clStored.insert({stSite.ulLocation, tTime});
      }
    }
    SqlViewTest::ImportFiles(*m_pDoc, clFiles);
    m_pDoc->Slot_ToolBox_Changed(1);
    ASSERT_EQ(m_pDoc->ModelSqlData()->rowCount(), GetParam());
  }

  void TearDown() override
  {
    m_pPanel.reset();
    m_pTester.reset();
    m_pDoc.reset();
    qInstallMessageHandler(g_pfnPreviousHandler);
    EXPECT_EQ(g_clstrlModelFaults, QStringList());
  }

  QModelSqlData *Model() { return m_pDoc->ModelSqlData(); }

  // After every step: the current node is one the model holds, the
  // document has selected its location, and a shown measurement is noted.
  void Check(const QString &clstrStep)
  {
    SCOPED_TRACE(clstrStep.toStdString());
    const QModelIndex clCurrent = m_pTree->currentIndex();
    if (!clCurrent.isValid())
      return;
    ASSERT_TRUE(Model()->checkIndex(clCurrent, QAbstractItemModel::CheckIndexOption::IndexIsValid));
    const QModelIndex clFirst = clCurrent.siblingAtColumn(0);
    const quint32 ulLocation = clFirst.data(SqlRole_LocationNr).toUInt();
    EXPECT_EQ(m_pDoc->m_ulSelectedSqlLocation, ulLocation);
    m_clLocationsVisited.insert(ulLocation);
    const int iKind = clFirst.data(SqlRole_Kind).toInt();
    QDateTime clTime;
    if (iKind == SqlKind_Measurement)
      clTime = clFirst.data(SqlRole_Time).toDateTime();
    else if (iKind == SqlKind_Second)
      clTime = clFirst.data(SqlRole_SingleTime).toDateTime();
    if (clTime.isValid())
      m_clVisited.insert({ulLocation, clTime.toMSecsSinceEpoch()});
  }

  void Press(int iKey, const QString &clstrStep)
  {
    QTest::keyClick(m_pTree, Qt::Key(iKey));
    Check(clstrStep);
  }

  void Click(const QModelIndex &clIndex, const QString &clstrStep)
  {
    m_pTree->scrollTo(clIndex);
    m_pTree->resizeColumnToContents(0);
    const QRect clRect = m_pTree->visualRect(clIndex);
    ASSERT_TRUE(clRect.isValid()) << clstrStep.toStdString();
    QTest::mouseClick(m_pTree->viewport(), Qt::LeftButton, Qt::NoModifier, clRect.center());
    Check(clstrStep);
  }

  // The rows the tree shows now, top to bottom, by what they stand for.
  struct StructRow
  {
    quint32 ulLocation;
    quint32 ulRecord;
    int iKind;
    QDateTime clTime;
  };
  QList<StructRow> ShownRows()
  {
    QList<StructRow> clRows;
    for (QModelIndex clIndex = Model()->index(0, 0); clIndex.isValid(); clIndex = m_pTree->indexBelow(clIndex))
      clRows.append({clIndex.data(SqlRole_LocationNr).toUInt(), clIndex.data(SqlRole_RecordNr).toUInt(),
                     clIndex.data(SqlRole_Kind).toInt(), clIndex.data(SqlRole_Time).toDateTime()});
    return clRows;
  }
  QModelIndex Find(const StructRow &stRow)
  {
    QStandardItem *pclItem = Model()->Raw_FindItem(stRow.ulLocation, stRow.ulRecord, stRow.clTime, stRow.iKind);
    return pclItem ? pclItem->index() : QModelIndex();
  }

  QTemporaryDir m_clDir;
  std::unique_ptr<COndavisDoc> m_pDoc;
  std::unique_ptr<QAbstractItemModelTester> m_pTester;
  std::unique_ptr<CWidgetLocationTime> m_pPanel;
  CTreeViewLocationTime *m_pTree = nullptr;
  QSet<StoredKey> m_clStored;
  QSet<StoredKey> m_clVisited;
  QSet<quint32> m_clLocationsVisited;
};
} // namespace

// First row, then Right Down Right Down Right Down End: the walk that made
// the browser read a node of a tree it had just rebuilt.
TEST_P(LocationTimeWalkTest, ReportedKeySequenceFromTheFirstRow)
{
  Click(Model()->index(0, 0), QStringLiteral("first row"));
  const int aiKeys[] = {Qt::Key_Right, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down,
                        Qt::Key_Right, Qt::Key_Down, Qt::Key_End};
  int iStep = 0;
  for (const int iKey : aiKeys)
    Press(iKey, QStringLiteral("key %1").arg(iStep++));
  EXPECT_TRUE(m_pTree->currentIndex().isValid());
}

// Right and Down from the first row to the last reach every stored
// measurement of every location; Up leads back to the first row.
TEST_P(LocationTimeWalkTest, RightAndDownReachEveryStoredMeasurement)
{
  m_pDoc->Data()->stSettings.bExtendedKeyUpDown = 0;
  Click(Model()->index(0, 0), QStringLiteral("first row"));
  QModelIndex clLast;
  for (int iStep = 0; iStep < 2000 && m_pTree->currentIndex() != clLast; ++iStep)
  {
    clLast = m_pTree->currentIndex();
    Press(Qt::Key_Right, QStringLiteral("right %1").arg(iStep));
    Press(Qt::Key_Down, QStringLiteral("down %1").arg(iStep));
  }
  EXPECT_EQ(m_clVisited, m_clStored);
  EXPECT_EQ(m_clLocationsVisited.size(), GetParam());

  for (int iStep = 0; iStep < 2000 && m_pTree->currentIndex() != Model()->index(0, 0); ++iStep)
    Press(Qt::Key_Up, QStringLiteral("up %1").arg(iStep));
  EXPECT_EQ(m_pTree->currentIndex(), Model()->index(0, 0));
}

// Every row clicked with the mouse, then each key pressed on it, with the
// measurement step on Up and Down both off and on.
TEST_P(LocationTimeWalkTest, EveryKeyOnEveryRow)
{
  // Open the whole tree first, so that every row is there to be clicked.
  Click(Model()->index(0, 0), QStringLiteral("first row"));
  QModelIndex clLast;
  for (int iStep = 0; iStep < 2000 && m_pTree->currentIndex() != clLast; ++iStep)
  {
    clLast = m_pTree->currentIndex();
    Press(Qt::Key_Right, QStringLiteral("open %1").arg(iStep));
    Press(Qt::Key_Down, QStringLiteral("open down %1").arg(iStep));
  }
  const QList<StructRow> clRows = ShownRows();
  ASSERT_GE(clRows.size(), 13 * GetParam());

  const int aiKeys[] = {Qt::Key_Up,   Qt::Key_Down,   Qt::Key_Left,  Qt::Key_Right,    Qt::Key_Home,
                        Qt::Key_End,  Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Plus,  Qt::Key_Minus,
                        Qt::Key_Asterisk, Qt::Key_Return, Qt::Key_Space};
  for (const int iExtended : {0, 1})
  {
    m_pDoc->Data()->stSettings.bExtendedKeyUpDown = iExtended;
    for (qsizetype iRow = 0; iRow < clRows.size(); ++iRow)
      for (const int iKey : aiKeys)
      {
        const QString clstrStep = QStringLiteral("option %1, row %2, key %3").arg(iExtended).arg(iRow).arg(iKey);
        const QModelIndex clIndex = Find(clRows[iRow]);
        ASSERT_TRUE(clIndex.isValid()) << clstrStep.toStdString();
        Click(clIndex, clstrStep);
        Press(iKey, clstrStep);
      }
  }
}

// A double-click on a node not loaded yet loads it and opens it, down to a
// stored measurement, on the last location's first record.
TEST_P(LocationTimeWalkTest, DoubleClickLoadsAndOpensEachLevel)
{
  QModelIndex clIndex = Model()->index(Model()->rowCount() - 1, 0);
  int iDoubleClicks = 0;
  for (int iLevel = 0; iLevel < 10 && clIndex.isValid(); ++iLevel)
  {
    const StructRow stRow = {clIndex.data(SqlRole_LocationNr).toUInt(), clIndex.data(SqlRole_RecordNr).toUInt(),
                             clIndex.data(SqlRole_Kind).toInt(), clIndex.data(SqlRole_Time).toDateTime()};
    SCOPED_TRACE(testing::Message() << "kind " << stRow.iKind);
    if (stRow.iKind == SqlKind_Measurement)
      break;
    if (Model()->rowCount(clIndex) > 0)
    {
      // Loaded already (a single child is opened with its parent).
      clIndex = Model()->index(0, 0, clIndex);
      continue;
    }
    ++iDoubleClicks;
    m_pTree->scrollTo(clIndex);
    m_pTree->resizeColumnToContents(0);
    const QRect clRect = m_pTree->visualRect(clIndex);
    ASSERT_TRUE(clRect.isValid());
    // As the operator's double-click arrives: a click, then the second press
    // that Qt reports as a double-click.
    QTest::mouseClick(m_pTree->viewport(), Qt::LeftButton, Qt::NoModifier, clRect.center());
    QTest::mouseDClick(m_pTree->viewport(), Qt::LeftButton, Qt::NoModifier, clRect.center());
    Check(QStringLiteral("double-click"));
    // The node may have been rebuilt by its loading: found again.
    const QModelIndex clOpened = Find(stRow);
    ASSERT_TRUE(clOpened.isValid());
    EXPECT_GT(Model()->rowCount(clOpened), 0);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return m_pTree->isExpanded(Find(stRow)); }, 20000));
    clIndex = Model()->index(0, 0, Find(stRow));
  }
  EXPECT_EQ(clIndex.data(SqlRole_Kind).toInt(), int(SqlKind_Measurement));
  EXPECT_GE(iDoubleClicks, 3);
}

INSTANTIATE_TEST_SUITE_P(Locations, LocationTimeWalkTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int> &clInfo)
                         { return QStringLiteral("Of%1").arg(clInfo.param).toStdString(); });
} // namespace location_time_walk_cpp
