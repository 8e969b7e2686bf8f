// The device tree view over the document's model: expansion kept across
// rebuilds, search highlighting, selection by numbers, expansion requests
// that arrive after their row has gone, and a refresh of every row that
// measures only the rows near the view.
#include "../DevicePanelSupport.h"
#include "../DocTestSupport.h"
#include "CColorScheme.h"
#include "WidgetPaintWait.h"

#include <QApplication>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QSignalBlocker>
#include <QTest>
#include <QTimer>
#include <functional>

// This file's own names: test programs compile several test files as one unit.
namespace device_tree_view_cpp
{

namespace
{
constexpr int WaitMs = 60000;

// Counts the cells the view measures and keeps the ones it paints.
class CCountingDelegate : public QStyledItemDelegate
{
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem &clOption, const QModelIndex &clIndex) const override
  {
    ++m_iMeasured;
    return QStyledItemDelegate::sizeHint(clOption, clIndex);
  }
  void paint(QPainter *pclPainter, const QStyleOptionViewItem &clOption, const QModelIndex &clIndex) const override
  {
    m_clPainted.append(clIndex);
    QStyledItemDelegate::paint(pclPainter, clOption, clIndex);
  }
  mutable int m_iMeasured = 0;
  mutable QList<QPersistentModelIndex> m_clPainted;
};

class DeviceTreeView : public ::testing::Test
{
protected:
  void SetUp() override
  {
    QApplication::setPalette(CColorScheme::LightPalette());
    m_pDoc = DocTest::NewDoc();
    m_pView = std::make_unique<QTreeViewDevice>(nullptr, m_pDoc.get());
    m_pView->setModel(m_pDoc->ModelDevices());
    m_pView->resize(600, 400);
  }
  void TearDown() override
  {
    m_pView.reset();
    m_pDoc.reset();
  }
  PanelTest::CPanelFake *Add(uint ulDeviceNr, const QString &clstrName, const QList<StructMonitorFileFormat> &clItems)
  {
    auto *pclFake = new PanelTest::CPanelFake(m_pDoc.get(), ulDeviceNr);
    pclFake->m_clstrName = clstrName;
    pclFake->m_clCfgItems = clItems;
    pclFake->m_clstrAddress = QStringLiteral("TCP:127.0.0.1:%1").arg(5000 + ulDeviceNr);
    QMutexLocker clLock(&m_pDoc->m_clMutex);
    m_pDoc->Data()->clDeviceList.append(pclFake);
    return pclFake;
  }
  QModelIndex Row(uint ulDevice, uint ulSdr, uint ulJob)
  {
    QModelDevices *pclModel = m_pDoc->ModelDevices();
    if (ulJob != 0)
    {
      QStandardItem *pclJob = pclModel->Get_Job(ulDevice, ulSdr, ulJob);
      return pclJob ? pclJob->index() : QModelIndex();
    }
    QMutexLocker clLock(&pclModel->Mutex());
    QStandardItem *pclItem = pclModel->Raw_FindLocation(ulDevice, false);
    if (pclItem && ulSdr != 0)
      pclItem = pclModel->Raw_FindSdr(pclItem, ulSdr, false);
    return pclItem ? pclItem->index() : QModelIndex();
  }
  QString Current() const
  {
    const QModelIndex clIndex = m_pView->currentIndex();
    if (!clIndex.isValid() || m_pView->selectionModel()->selectedRows().isEmpty())
      return QStringLiteral("none");
    return QStringLiteral("%1/%2/%3")
        .arg(clIndex.data(DeviceRole_DeviceNr).toUInt())
        .arg(clIndex.data(DeviceRole_SdrNr).toUInt())
        .arg(clIndex.data(DeviceRole_JobNr).toUInt());
  }

  // The rows' new state as a recorder's report brings it.
  void Report(PanelTest::CPanelFake *pclFake, const QString &clstrStatus)
  {
    pclFake->m_clstrStatus = clstrStatus;
    m_pDoc->ModelDevices()->UpdateDevice(pclFake, false);
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
  std::unique_ptr<QTreeViewDevice> m_pView;
};

TEST_F(DeviceTreeView, ExpansionSurvivesRebuilds)
{
  PanelTest::CPanelFake *pclA = Add(1, QStringLiteral("Bravo"), FakeDevice::Config(2, 1));
  m_pDoc->ModelDevices()->UpdateFullList();
  m_pView->collapseAll();
  m_pView->expand(Row(1, 0, 0));
  m_pView->expand(Row(1, 1, 0));
  m_pView->StoreExpansion();
  ASSERT_EQ(m_pView->StoredExpansion().size(), 5); // location, 2 receivers, 2 jobs

  // A new location, a new receiver at the old one, and the first receiver
  // collapsed in the store.
  Add(2, QStringLiteral("Alpha"), FakeDevice::Config(1, 1));
  pclA->m_clCfgItems.append(FakeDevice::Sdr(3));
  m_pDoc->ModelDevices()->UpdateFullList();
  m_pView->expandAll();
  m_pView->ReStoreExpansion();
  EXPECT_TRUE(m_pView->isExpanded(Row(1, 0, 0)));
  EXPECT_TRUE(m_pView->isExpanded(Row(1, 1, 0)));
  EXPECT_FALSE(m_pView->isExpanded(Row(1, 2, 0)));
  EXPECT_FALSE(m_pView->isExpanded(Row(1, 3, 0)));
  EXPECT_TRUE(m_pView->isExpanded(Row(2, 0, 0))); // new location
  EXPECT_FALSE(m_pView->isExpanded(Row(2, 1, 0))); // new receiver
  // Sorted by name afterwards.
  EXPECT_EQ(m_pDoc->ModelDevices()->index(0, 0).data().toString(), QStringLiteral("Alpha"));
  // The same state can be put back again.
  m_pView->expandAll();
  m_pView->ReStoreExpansion();
  EXPECT_FALSE(m_pView->isExpanded(Row(1, 2, 0)));
}

TEST_F(DeviceTreeView, SearchHighlightsMatchingRows)
{
  Add(1, QStringLiteral("Roof"), FakeDevice::Config(1, 2));
  m_pDoc->ModelDevices()->UpdateFullList();
  m_pView->expandAll();
  const QModelIndex clLocation = Row(1, 0, 0);
  const QModelIndex clJob = Row(1, 1, 1001);
  ASSERT_TRUE(clJob.isValid());
  // The job's message column says it loops.
  const QString clstrMessage = clJob.siblingAtColumn(2).data().toString();
  ASSERT_TRUE(clstrMessage.contains(QLatin1String("in loop"), Qt::CaseInsensitive)) << qPrintable(clstrMessage);

  const QBrush clHit(Qt::darkBlue);
  const auto fnHit = [&](const QModelIndex &clIndex)
  { return clIndex.data(Qt::BackgroundRole).value<QBrush>().color() == clHit.color(); };
  const struct
  {
    const char *pszText;
    bool bLocation, bJob1, bJob2;
  } astCases[] = {
      {"IN LOOP", false, true, true}, {"job 1002", false, false, true}, {"ROOF", true, false, false},
      {"no such text", false, false, false}, {"", false, false, false},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszText);
    m_pView->Search_TextChanged(QString::fromUtf8(stCase.pszText));
    EXPECT_EQ(fnHit(clLocation), stCase.bLocation);
    EXPECT_EQ(fnHit(Row(1, 1, 1001)), stCase.bJob1);
    EXPECT_EQ(fnHit(Row(1, 1, 1002)), stCase.bJob2);
    if (!stCase.bJob1)
    {
      EXPECT_EQ(Row(1, 1, 1001).data(Qt::ForegroundRole).value<QBrush>().color(),
                QApplication::palette().color(QPalette::Text));
    }
  }
}

TEST_F(DeviceTreeView, SelectionByNumbers)
{
  Add(1, QStringLiteral("Roof"), FakeDevice::Config(2, 1));
  m_pDoc->ModelDevices()->UpdateFullList();
  const struct
  {
    uint ulDevice, ulSdr, ulJob;
    const char *pszExpected;
  } astCases[] = {
      {1, 0, 0, "1/0/0"}, {1, 2, 0, "1/2/0"}, {1, 2, 2001, "1/2/2001"}, {1, 2, 9999, "none"},
      {1, 1, 0, "1/1/0"}, {7, 0, 0, "none"},  {1, 9, 0, "none"},
  };
  for (const auto &stCase : astCases)
  {
    m_pView->Slot_SetSelection(stCase.ulDevice, stCase.ulSdr, stCase.ulJob);
    EXPECT_EQ(Current(), QString::fromLatin1(stCase.pszExpected))
        << stCase.ulDevice << "/" << stCase.ulSdr << "/" << stCase.ulJob;
  }
}

TEST_F(DeviceTreeView, OtherModelsAreLeftAlone)
{
  QStandardItemModel clOther;
  clOther.appendRow(new QStandardItem(QStringLiteral("Roof")));
  m_pView->setModel(&clOther);
  m_pView->Search_TextChanged(QStringLiteral("Roof"));
  m_pView->Slot_SetSelection(1, 0, 0);
  m_pView->StoreExpansion();
  m_pView->ReStoreExpansion();
  EXPECT_FALSE(clOther.index(0, 0).data(Qt::BackgroundRole).isValid());
  EXPECT_TRUE(m_pView->StoredExpansion().isEmpty());
  m_pView->setModel(nullptr);
}

// The model asks for a new job row to be expanded; the location goes before
// the request is served. The panel relays the request as a persistent index.
TEST_F(DeviceTreeView, ExpandRequestAfterItsRowWentIsDropped)
{
  auto pPanel = std::make_unique<QWidgetDevice>(nullptr, Qt::WindowFlags(), m_pDoc.get());
  QTreeViewDevice *pclTree = pPanel->TreeViewDevice();
  PanelTest::CPanelFake *pclA = Add(1, QStringLiteral("Roof"), {FakeDevice::Sdr(1)});
  Add(2, QStringLiteral("Cellar"), FakeDevice::Config(1, 1));
  m_pDoc->ModelDevices()->UpdateFullList();
  QCoreApplication::processEvents();

  pclTree->collapseAll();
  pclA->m_clCfgItems = FakeDevice::Config(1, 1);
  {
    QMutexLocker clLock(&m_pDoc->ModelDevices()->Mutex());
    m_pDoc->ModelDevices()->Raw_UpdateDevice(pclA, true); // asks to expand the new rows
  }
  ASSERT_TRUE(Row(1, 1, 1001).isValid());
  // The location's rows go before the requests are served.
  const QModelIndex clGone = Row(1, 0, 0);
  ASSERT_TRUE(m_pDoc->ModelDevices()->removeRow(clGone.row()));
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_EQ(m_pDoc->ModelDevices()->rowCount(), 1);
  // The surviving rows are untouched by the stale requests.
  EXPECT_FALSE(pclTree->isExpanded(Row(2, 0, 0)));
  EXPECT_FALSE(pclTree->isExpanded(Row(2, 1, 0)));
}

// A style change rewrites the cells of every location (here: light to dark).
// Placing each changed cell on its own measured every row above it, for
// each of a thousand locations' cells, and the GUI stood still; the rows are
// laid out once afterwards instead, in the same places.
TEST_F(DeviceTreeView, RefreshOfEveryRowMeasuresOnlyRowsNearTheView)
{
  constexpr int Locations = 1000;
  for (int i = 1; i <= Locations; ++i)
    Add(uint(i), QStringLiteral("Site %1").arg(i, 4, 10, QLatin1Char('0')), {});
  auto pPanel = std::make_unique<QWidgetDevice>(nullptr, Qt::WindowFlags(), m_pDoc.get());
  QTreeViewDevice *pclTree = pPanel->TreeViewDevice();
  CCountingDelegate clDelegate;
  pclTree->setItemDelegate(&clDelegate);
  pPanel->resize(600, 400);
  pPanel->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pPanel.get()));
  QModelDevices *pclModel = m_pDoc->ModelDevices();
  pclModel->UpdateFullList();
  QCoreApplication::processEvents();
  // The columns are fitted to the rows shortly after they change: the places
  // compared are those after the fit, before and after the refresh.
  const QTimer *pclFit = pPanel->findChild<QTimer *>(QStringLiteral("Timer_ColumnFit"));
  ASSERT_NE(pclFit, nullptr);
  const auto fnFitted = [pclFit] { return !pclFit->isActive(); };
  ASSERT_TRUE(QTest::qWaitFor(fnFitted, 60000));
  ASSERT_EQ(pclModel->rowCount(), Locations);
  const QModelIndex clFirst = pclModel->index(0, 0);
  const QModelIndex clLast = pclModel->index(Locations - 1, 0);
  const QRect clFirstBefore = pclTree->visualRect(clFirst);
  const int iRowHeight = clFirstBefore.height();
  ASSERT_GT(iRowHeight, 0);
  ASSERT_GT(pclTree->visualRect(clLast).top(), pclTree->viewport()->height()); // far below the view
  const QColor clTextBefore = clLast.data(Qt::ForegroundRole).value<QBrush>().color();

  QApplication::setPalette(CColorScheme::DarkPalette());
  clDelegate.m_iMeasured = 0;
  pclModel->UpdateFullList();
  // Every row was rewritten...
  ASSERT_NE(clLast.data(Qt::ForegroundRole).value<QBrush>().color(), clTextBefore);
  // ...and not every row measured for it.
  EXPECT_LT(clDelegate.m_iMeasured, Locations);

  // Laid out as before: row after row from the top, each in its place.
  QCoreApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor(fnFitted, 60000));
  EXPECT_EQ(pclTree->visualRect(clFirst), clFirstBefore);
  for (const int iRow : {1, 5, 10})
  {
    const QRect clRect = pclTree->visualRect(pclModel->index(iRow, 0));
    EXPECT_EQ(clRect.top(), clFirstBefore.top() + iRow * iRowHeight) << iRow;
    EXPECT_EQ(pclTree->indexAt(clRect.center()), pclModel->index(iRow, 0)) << iRow;
  }
  EXPECT_EQ(pclTree->visualRect(clLast).top(), clFirstBefore.top() + (Locations - 1) * iRowHeight);
  pclTree->setItemDelegate(nullptr);
}

// Locations of which every third has a receiver with a job, some of them
// folded, in a panel of 600x400: far more rows than the view shows.
class DeviceTreeViewLong : public DeviceTreeView
{
protected:
  static constexpr int Locations = 600;
  void SetUp() override
  {
    DeviceTreeView::SetUp();
    for (int i = 1; i <= Locations; ++i)
      m_clFakes.append(Add(uint(i), QStringLiteral("Site %1").arg(i, 4, 10, QLatin1Char('0')),
                           i % 3 == 0 ? FakeDevice::Config(1, 1) : QList<StructMonitorFileFormat>()));
    m_pPanel = std::make_unique<QWidgetDevice>(nullptr, Qt::WindowFlags(), m_pDoc.get());
    m_pTree = m_pPanel->TreeViewDevice();
    m_pTree->setItemDelegate(&m_clDelegate);
    m_pPanel->resize(600, 400);
    m_pPanel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pPanel.get()));
    QModelDevices *pclModel = m_pDoc->ModelDevices();
    pclModel->UpdateFullList();
    QCoreApplication::processEvents();
    ASSERT_EQ(pclModel->rowCount(), Locations);
    for (int i = 6; i <= Locations; i += 9)
      m_pTree->collapse(Row(uint(i), 0, 0));
    // The panel laid out at its size: which rows are in sight depends on it.
    ASSERT_TRUE(WidgetPaintWait::Settle(m_pPanel.get(), WaitMs));
  }
  void TearDown() override
  {
    m_pTree->setItemDelegate(nullptr);
    m_pPanel.reset();
    DeviceTreeView::TearDown();
  }
  // Every row the model has, parents first.
  QList<QModelIndex> AllRows() const
  {
    QList<QModelIndex> clRows;
    const QAbstractItemModel *pclModel = m_pDoc->ModelDevices();
    std::function<void(const QModelIndex &)> fnAdd = [&](const QModelIndex &clParent)
    {
      for (int iRow = 0; iRow < pclModel->rowCount(clParent); ++iRow)
      {
        clRows.append(pclModel->index(iRow, 0, clParent));
        fnAdd(clRows.last());
      }
    };
    fnAdd(QModelIndex());
    return clRows;
  }
  PanelTest::CPanelFake *Fake(const QModelIndex &clRow) const
  {
    const uint ulDeviceNr = clRow.data(DeviceRole_DeviceNr).toUInt();
    return ulDeviceNr >= 1 && ulDeviceNr <= uint(Locations) ? m_clFakes.at(int(ulDeviceNr) - 1) : nullptr;
  }
  QList<PanelTest::CPanelFake *> m_clFakes;
  std::unique_ptr<QWidgetDevice> m_pPanel;
  QTreeViewDevice *m_pTree = nullptr;
  CCountingDelegate m_clDelegate;
};

// After each layout every row's height is forgotten. Placing a changed cell
// measured every row between it and the view's top: one status change of a
// location at the far end measured every row. A change out of sight now
// measures its own row only, wherever the view stands.
TEST_F(DeviceTreeViewLong, ChangeOutOfSightMeasuresItsOwnRowOnly)
{
  QModelDevices *pclModel = m_pDoc->ModelDevices();
  const struct
  {
    const char *pszView;
    bool bBottom;
    int iLocationRow; // the row whose location reports
  } astCases[] = {
      {"view at the top, last location", false, Locations - 1},
      {"view at the top, a location in the middle", false, Locations / 2},
      {"view at the bottom, second location", true, 1},
      {"view at the bottom, a location in the middle", true, Locations / 2},
  };
  QTimer *pclFit = m_pPanel->findChild<QTimer *>(QStringLiteral("Timer_ColumnFit"));
  ASSERT_NE(pclFit, nullptr);
  int iReport = 0;
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszView);
    if (stCase.bBottom)
      m_pTree->scrollToBottom();
    else
      m_pTree->scrollToTop();
    m_pTree->doItemsLayout(); // every height forgotten
    QCoreApplication::processEvents();
    const QModelIndex clRow = pclModel->index(stCase.iLocationRow, 0);
    ASSERT_FALSE(m_pTree->viewport()->rect().intersects(m_pTree->visualRect(clRow)));
    m_pTree->doItemsLayout();
    QCoreApplication::processEvents();
    // The batched column fit measures the rows near the view by design (see
    // above); it is held off while the change is placed, whenever its timer
    // runs out on a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([pclFit] { return !pclFit->isActive(); }, 60000));
    const QSignalBlocker clHoldFit(pclFit);
    m_clDelegate.m_iMeasured = 0;
    const QString clstrBefore = clRow.siblingAtColumn(2).data().toString();
    Report(Fake(clRow), QStringLiteral("Connection refused (%1)").arg(++iReport));
    ASSERT_NE(clRow.siblingAtColumn(2).data().toString(), clstrBefore); // the row did change
    QCoreApplication::processEvents();
    // Its own cells, twice (before and after): not the hundreds between.
    EXPECT_LE(m_clDelegate.m_iMeasured, 40);
  }
}

// The viewer selects its first location at start, wherever the tree sorts
// it: selected while out of sight, the row had every row above it measured.
TEST_F(DeviceTreeViewLong, SelectingARowOutOfSightMeasuresOnlyRowsNearIt)
{
  QModelDevices *pclModel = m_pDoc->ModelDevices();
  for (const int iRow : {Locations - 1, Locations / 2, 0})
  {
    SCOPED_TRACE(iRow);
    const QModelIndex clRow = pclModel->index(iRow, 0);
    const uint ulDeviceNr = clRow.data(DeviceRole_DeviceNr).toUInt();
    m_pTree->doItemsLayout(); // every height forgotten
    QCoreApplication::processEvents();
    m_clDelegate.m_iMeasured = 0;
    m_pTree->Slot_SetSelection(ulDeviceNr, 0, 0);
    EXPECT_LT(m_clDelegate.m_iMeasured, 300);
    EXPECT_EQ(m_pTree->currentIndex(), clRow);
    EXPECT_TRUE(m_pTree->selectionModel()->isRowSelected(iRow, QModelIndex()));
    EXPECT_EQ(m_pTree->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(m_pTree->viewport()->rect().contains(m_pTree->visualRect(clRow)));
  }
}

// A row is selected and scrolled to; then the panel's toolbars for that row
// take room from the view. The row, in sight before, stays in sight; a
// current row the operator has scrolled away from is left where it is.
TEST_F(DeviceTreeViewLong, CurrentRowStaysInSightWhenTheViewShrinks)
{
  QModelDevices *pclModel = m_pDoc->ModelDevices();
  const struct
  {
    int iRow;
    bool bScrolledAway;
  } astCases[] = {{Locations - 1, false}, {Locations / 2, false}, {Locations / 2, true}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.iRow);
    m_pPanel->resize(600, 400);
    m_pTree->scrollToTop();
    ASSERT_TRUE(WidgetPaintWait::Settle(m_pPanel.get(), WaitMs));
    const QModelIndex clRow = pclModel->index(stCase.iRow, 0);
    m_pTree->Slot_SetSelection(clRow.data(DeviceRole_DeviceNr).toUInt(), 0, 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(m_pTree->currentIndex(), clRow);
    const auto fnWholeInSight = [&]()
    {
      const QRect clRect = m_pTree->visualRect(clRow);
      return clRect.top() >= 0 && clRect.bottom() < m_pTree->viewport()->height();
    };
    ASSERT_TRUE(fnWholeInSight()); // at the bottom edge: the row was below the view
    if (stCase.bScrolledAway)
      m_pTree->scrollToTop();
    const int iScrolled = m_pTree->verticalScrollBar()->value();
    m_pPanel->resize(600, 330);
    ASSERT_TRUE(WidgetPaintWait::Settle(m_pPanel.get(), WaitMs));
    if (stCase.bScrolledAway)
    {
      EXPECT_EQ(m_pTree->verticalScrollBar()->value(), iScrolled);
    }
    else
    {
      EXPECT_TRUE(fnWholeInSight());
    }
  }
}

// A selection moving from row to row in sight repaints both rows, the one
// it left and the one it reached.
TEST_F(DeviceTreeViewLong, SelectionMovingInSightRepaintsBothRows)
{
  QModelDevices *pclModel = m_pDoc->ModelDevices();
  const QList<QModelIndex> clRows = AllRows();
  for (const int iTopRow : {0, Locations / 3, Locations - 2})
  {
    m_pTree->scrollTo(pclModel->index(iTopRow, 0), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    QModelIndex clLeft;
    for (const QModelIndex &clRow : clRows)
    {
      if (!m_pTree->viewport()->rect().intersects(m_pTree->visualRect(clRow)))
        continue;
      m_clDelegate.m_clPainted.clear();
      m_pTree->Slot_SetSelection(clRow.data(DeviceRole_DeviceNr).toUInt(), clRow.data(DeviceRole_SdrNr).toUInt(),
                                 clRow.data(DeviceRole_JobNr).toUInt());
      ASSERT_EQ(m_pTree->currentIndex(), clRow) << qPrintable(clRow.data().toString());
      // Painted when the posted update is handled, on a busy machine later.
      const bool bPainted = QTest::qWaitFor(
          [&]()
          {
            return m_clDelegate.m_clPainted.contains(QPersistentModelIndex(clRow)) &&
                   (!clLeft.isValid() || m_clDelegate.m_clPainted.contains(QPersistentModelIndex(clLeft)));
          },
          WaitMs);
      EXPECT_TRUE(m_clDelegate.m_clPainted.contains(QPersistentModelIndex(clRow)))
          << "top row " << iTopRow << ": reached " << qPrintable(clRow.data().toString());
      if (clLeft.isValid())
      {
        EXPECT_TRUE(m_clDelegate.m_clPainted.contains(QPersistentModelIndex(clLeft)))
            << "top row " << iTopRow << ": left " << qPrintable(clLeft.data().toString());
      }
      ASSERT_TRUE(bPainted); // one row left unpainted is enough
      clLeft = clRow;
    }
    EXPECT_TRUE(clLeft.isValid()) << "top row " << iTopRow;
  }
}

// The other side: every row in sight that changes is painted, wherever the
// view stands, with folded and unfolded locations above it.
TEST_F(DeviceTreeViewLong, EveryChangeInSightIsPainted)
{
  QModelDevices *pclModel = m_pDoc->ModelDevices();
  const QList<QModelIndex> clRows = AllRows();
  for (const int iTopRow : {0, 1, Locations / 3, Locations / 2 + 1, Locations - 2})
  {
    const QModelIndex clTop = pclModel->index(iTopRow, 0);
    m_pTree->scrollTo(clTop, QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    int iInSight = 0;
    for (const QModelIndex &clRow : clRows)
    {
      const QRect clRect = m_pTree->visualRect(clRow);
      if (!m_pTree->viewport()->rect().intersects(clRect))
        continue;
      ++iInSight;
      // A job's or receiver's cells change with its location's report.
      const QModelIndex clCell = clRow.siblingAtColumn(0);
      QStandardItem *pclItem = pclModel->itemFromIndex(clCell);
      ASSERT_NE(pclItem, nullptr);
      m_clDelegate.m_clPainted.clear();
      pclItem->setForeground(QBrush(pclItem->foreground().color() == Qt::red ? Qt::blue : Qt::red));
      // Painted when the posted update is handled, on a busy machine later.
      ASSERT_TRUE(QTest::qWaitFor([&]() { return m_clDelegate.m_clPainted.contains(QPersistentModelIndex(clCell)); },
                                  WaitMs))
          << "top row " << iTopRow << ": " << qPrintable(clCell.data().toString()) << " at " << clRect.top()
          << " of " << m_pTree->viewport()->height();
    }
    EXPECT_GT(iInSight, 10) << "top row " << iTopRow;
  }
}

// A row out of sight whose message gains a line still grows: shown later,
// it has the height a fresh layout gives it.
TEST_F(DeviceTreeViewLong, RowOutOfSightKeepsItsHeight)
{
  QModelDevices *pclModel = m_pDoc->ModelDevices();
  m_pTree->scrollToTop();
  const QModelIndex clRow = pclModel->index(Locations - 2, 0);
  const int iOneLine = m_pTree->visualRect(clRow).height(); // measured once
  ASSERT_GT(iOneLine, 0);
  QStandardItem *pclMessage = pclModel->itemFromIndex(clRow.siblingAtColumn(2));
  ASSERT_NE(pclMessage, nullptr);
  pclMessage->setText(QStringLiteral("first line\nsecond line\nthird line"));
  QCoreApplication::processEvents();
  m_pTree->scrollTo(clRow, QAbstractItemView::PositionAtCenter);
  QCoreApplication::processEvents();
  const int iGrown = m_pTree->visualRect(clRow).height();
  EXPECT_GT(iGrown, iOneLine);
  m_pTree->doItemsLayout();
  EXPECT_EQ(m_pTree->visualRect(clRow).height(), iGrown);
}
} // namespace
} // namespace device_tree_view_cpp
