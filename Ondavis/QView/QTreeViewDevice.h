// The device tree (locations, receivers, jobs) as the device panel shows it:
// keeps the rows' expansion across model rebuilds, highlights the rows that
// match the panel's search text and selects a row given by its numbers.
// Every slot works on a QModelDevices only and does nothing on another model.
#pragma once

#include <QBrush>
#include <QList>
#include <QPersistentModelIndex>
#include <QTreeView>

class COndavisDoc;
class QModelDevices;

struct StructDeviceExpansion
{
  quint32 ulDeviceNr = 0;
  quint32 ulSdrNr = 0;
  quint32 ulJobNr = 0;
  bool bExpanded = false;
};

class QTreeViewDevice : public QTreeView
{
  Q_OBJECT
public:
  // pclParent is not used: the panel places the view into its layout.
  QTreeViewDevice(QWidget *pclParent, COndavisDoc *pclDoc);
  ~QTreeViewDevice() override;

  const QList<StructDeviceExpansion> &StoredExpansion() const { return m_clExpansion; }

public slots:
  void StoreExpansion();
  void ReStoreExpansion();
  void Search_TextChanged(const QString &clstrText);
  void Slot_SetSelection(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr);
  // The model's expand(QModelIndex) arrives here directly: the row is kept as
  // a persistent index and expanded later in the event loop, when it still
  // exists. A plain queued index would dangle once its row was swept out.
  void Slot_Relay_Expand(const QModelIndex &clIndex);
  // Many rows are about to change at once: the rows are laid out once, when
  // the event loop next runs, and until then a changed cell costs nothing.
  // Placing a cell that changed below the view measures every row above it,
  // which for each cell of a list of a thousand locations stalls the GUI.
  void Slot_LayoutLater();

  // Exact, except while a row is placed only to be repainted: a row out of
  // sight has no place then.
  QRect visualRect(const QModelIndex &clIndex) const override;

protected slots:
  // A row out of sight is not placed to repaint it: placing a row measures
  // every row between it and the top of the view, and after each layout one
  // status change of a location far below, or a selection moving away from
  // it, measured hundreds of rows. The row's own height is still kept up to
  // date.
  void dataChanged(const QModelIndex &clTopLeft, const QModelIndex &clBottomRight,
                   const QList<int> &clRoles = QList<int>()) override;
  void currentChanged(const QModelIndex &clCurrent, const QModelIndex &clPrevious) override;
  // The selected job's row about to be swept while the location lists the
  // job again elsewhere (under a receiver numbered anew): the selection goes
  // straight to that row, so the document and the toolbars never pass
  // through another row (the panel's buttons flickered).
  void rowsAboutToBeRemoved(const QModelIndex &clParent, int iStart, int iEnd) override;

protected:
  QRegion visualRegionForSelection(const QItemSelection &clSelection) const override;
  // The toolbars and scroll bar that follow a newly selected row take room
  // from the view: the current row, in sight before, is kept in sight.
  bool viewportEvent(QEvent *pclEvent) override;
  // A click on the empty area below the rows keeps the selected row: the
  // toolbars shown for it keep their target.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &clIndex,
                                                       const QEvent *pclEvent = nullptr) const override;

private:
  QModelDevices *Raw_Model() const;
  // False only when the row is surely not in the view; counted over the
  // model's rows, which never lays the view out.
  bool Raw_InSight(const QModelIndex &clIndex) const;
  // Rows shown below clIndex, counted up to just past iLimit.
  int Raw_ShownBelow(const QModelIndex &clIndex, int iLimit) const;
  // Column-0 index of the job row of this location and job number outside
  // rows iStart..iEnd of clGone (and their children), invalid when none.
  QModelIndex Raw_FindJobOutside(quint32 ulDeviceNr, quint32 ulJobNr, const QModelIndex &clGone, int iStart,
                                 int iEnd) const;
  // Column-0 index of the row with these numbers, invalid when none.
  QModelIndex Raw_Find(quint32 ulDeviceNr, quint32 ulSdrNr, quint32 ulJobNr) const;
  void Raw_Expand_Persistent(const QPersistentModelIndex &clIndex);

  COndavisDoc *m_pclDoc;
  QList<StructDeviceExpansion> m_clExpansion;
  QBrush m_clHitBackground;
  QBrush m_clHitForeground;
  bool m_bRepaintOnly = false;
};
