// The measurement tree of the stored-measurement panel: keeps the nodes'
// expansion across model rebuilds, selects nodes as a click would (so the
// document hears of it through currentChanged) and, with the list option
// "ExtendedKeyUpDown", lets Up and Down step between stored measurements
// across seconds, minutes, hours and dates.
// Its last column (what a node holds) is as wide as its widest shown text,
// or fills the rest of the panel; where the panel is narrower, the view
// scrolls rather than cut the text.
// The expansion and lookup slots work on a QModelSqlData only. A view that
// goes leaves its open nodes and selection with the model for the next one
// (the main window rebuilds its panels after a language change).
#pragma once

#include "QtAbstractModel/QModelSqlData.h"

#include <QDateTime>
#include <QList>
#include <QTimer>
#include <QTreeView>

class COndavisDoc;

struct StructSqlTreeExpansion
{
  int iKind = 0;
  qint64 tTime = 0; // ms since the epoch, UTC; location and record nodes: 0
  quint32 ulLocationNr = 0;
  quint32 ulRecordNr = 0;
  bool bExpanded = false;
};

class CTreeViewLocationTime : public QTreeView
{
  Q_OBJECT
public:
  explicit CTreeViewLocationTime(COndavisDoc *pclDoc);
  ~CTreeViewLocationTime() override;

  void setModel(QAbstractItemModel *pclModel) override;

  const QList<StructSqlTreeExpansion> &StoredExpansion() const { return m_clExpansion; }

public slots:
  void StoreExpansion();
  void ReStoreExpansion();
  // lHint: 0 ensure visible, 1 top, 2 bottom, 3 centre.
  void SelectItem(const QModelIndex &clIndex, const int lHint, bool bForce);
  void SelectItem(const QModelIndex &clIndex, const int lHint);
  void LatestRealTimeMeasurement(const unsigned int ulLocationNr, const unsigned int ulAssignedReocrdNr,
                                 const QDateTime &clDateTime);
  void SetSelection(const unsigned int ulLocationNr, const unsigned int ulAssignedReocrdNr,
                    const QDateTime &clDateTime, const int eType, bool bForce);
  void SetSelection(const unsigned int ulLocationNr, const unsigned int ulAssignedReocrdNr,
                    const QDateTime &clDateTime, const int eType);

protected:
  void keyPressEvent(QKeyEvent *pclEvent) override;
  // A double-click's first press loads and opens a node not loaded yet;
  // the double-click then leaves it open instead of closing it again.
  void mousePressEvent(QMouseEvent *pclEvent) override;
  void mouseDoubleClickEvent(QMouseEvent *pclEvent) override;
  void updateGeometries() override;

private:
  QModelSqlData *Raw_Model() const;
  // Opens and selects what the last view over the model left open and
  // selected.
  void Raw_TakeUpPlace(const QModelSqlData::StructViewPlace &stPlace);
  // Steps to the next (Down) or previous (Up) stored measurement; true when
  // the document found and showed one.
  bool Raw_StepMeasurement(QKeyEvent *pclEvent);
  // Fits the times column to the rows in sight and sizes the last column,
  // once the current changes are laid out.
  void Raw_FitColumnsSoon();
  void Raw_FitColumns();

  // The node by what it stands for (kept across rebuilds); iKind -1: none.
  StructSqlTreeExpansion Raw_NodeAt(const QPoint &clPos) const;
  QModelIndex Raw_FindNode(const StructSqlTreeExpansion &stNode) const;

  COndavisDoc *m_pclDoc;
  QList<StructSqlTreeExpansion> m_clExpansion;
  // The node that a press found not loaded yet.
  StructSqlTreeExpansion m_stPressedUnloaded{-1};
  QTimer m_clFitTimer;
};
