// The device tree (location, receiver, job) over the document's device list.
// The document calls it after every change of its list or of one location.
// Rows are updated in place: found again by their numbers, a cell is written
// only when its text changes, rows whose source has gone are swept out, so
// selection and expansion survive updates.
#pragma once

#include "CColorScheme.h"
#include "MonitorRecords.h"

#include <QBrush>
#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMutex>
#include <QPersistentModelIndex>
#include <QSet>
#include <QStandardItemModel>
#include <QTimer>
#include <initializer_list>
#include <memory>
#include <utility>

class COndavisDoc;
class QVirtualDeviceInstance;

// Data roles of the column-0 item of every row.
enum EnumDeviceTreeRole
{
  DeviceRole_Kind = Qt::UserRole,         // 1 location, 2 receiver, 3 job
  DeviceRole_DeviceNr = Qt::UserRole + 1, // all rows
  DeviceRole_SdrNr = Qt::UserRole + 2,    // receiver and job rows
  DeviceRole_JobNr = Qt::UserRole + 3,    // job rows (AssignRecordNr)
  DeviceRole_Present = Qt::UserRole + 4,  // mark of the running update
  DeviceRole_RowId = Qt::UserRole + 5,    // unique while the model lives
};

enum EnumDeviceTreeKind
{
  DeviceKind_Location = 1,
  DeviceKind_Sdr = 2,
  DeviceKind_Job = 3,
};

class QModelDevices : public QStandardItemModel
{
  Q_OBJECT
public:
  // pclParent is not used: the document owns the model as a member.
  QModelDevices(QObject *pclParent, COndavisDoc *pDoc);
  ~QModelDevices() override;

  // Serialises updates and lookups; not recursive. The document holds it
  // around Raw_UpdateDevice, without the document mutex.
  QMutex &Mutex() { return m_clMutex; }

  // The rows of one instance; bAdjust also expands rows it added and fits the
  // columns. The caller holds Mutex().
  void Raw_UpdateDevice(QVirtualDeviceInstance *pclDeviceInstance, bool bAdjustColumnSize);

  // Lookups; each takes Mutex() and returns a column-0 item or null.
  QStandardItem *Get_Job(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr);
  // The receiver row holding the job numbered ulJobNr at the location, under
  // whichever receiver the recorder reports it now (a location's job numbers
  // are unique); null when the location lists no such job.
  QStandardItem *Get_SdrOfJob(uint ulDeviceNr, uint ulJobNr);
  // The guided help's walk: the receiver (job) row after the one with row id
  // ulRowId (0: the first), whose id then replaces ulRowId.
  QStandardItem *Get_NextSdr(uint ulLocationRowId, uint &ulRowId);
  QStandardItem *Get_NextJob(uint ulLocationRowId, uint ulSdrRowId, uint &ulRowId);

  // The caller holds Mutex(). bByRowId searches role 261 instead of the number.
  QStandardItem *Raw_FindLocation(uint ulNr, bool bByRowId);
  QStandardItem *Raw_FindSdr(QStandardItem *pclLocation, uint ulNr, bool bByRowId);
  QStandardItem *Raw_FindJob(QStandardItem *pclSdr, uint ulNr);
  // The name of the job numbered ulNr under the receiver row (its number when not listed).
  QString Raw_HolderName(QStandardItem *pclSdr, uint ulNr);
  // The next column-0 item after pclItem: the next sibling, or depth first
  // (first child, next sibling, an ancestor's next sibling) when bDepthFirst;
  // never leaves pclRoot's subtree (null: the whole tree). Null at the end.
  QStandardItem *Raw_NextItem(QStandardItem *pclItem, QStandardItem *pclRoot, bool bDepthFirst);

  // Tag name (lower case not applied), message without tags and the tag's
  // brushes; false when both texts are empty.
  bool Raw_SplitStatus(const QString &clstrStatus, QString &clstrTag, QString &clstrMessage, QBrush &clBackground,
                       QBrush &clForeground) const;

  // Pending selection: the row of these numbers (0 for a number the row
  // does not carry) is announced when it is created or changed.
  uint ulInformDeviceNr = 0;
  uint ulInformSdrNr = 0;
  uint ulInformJobNr = 0;
  bool bInformOnce = false;

  // Every row takes the colours of the palette now in force, at once; a
  // recolouring the palette change had asked for is then not done again.
  // Rows, texts, expansion and column widths stay as they are.
  void RecolourNow();

public slots:
  void UpdateFullList();
  void UpdateDevice(QVirtualDeviceInstance *pclDeviceInstance, bool bAdjustColumnSize = true);
  void Slot_colorSchemeChanged(CColorScheme::EnumScheme eScheme);
  void Slot_colorSchemeChanged_delay();

protected:
  // The column titles follow a language change: the model outlives the
  // window that a language change rebuilds.
  bool eventFilter(QObject *pclWatched, QEvent *pclEvent) override;

signals:
  void setExpanded(QModelIndex index, bool expanded);
  void expandAll();
  void collapseAll();
  void expand(QModelIndex);
  void resizeColumnToContents(int);
  void StoreExpansion();
  void ReStoreExpansion();
  void EmptyList();
  void Signal_InformDeviceSdrJob(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr);
  // A job row was created (at start, or again after its location's link
  // came back).
  void Signal_JobListed(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr);
  // UpdateFullList is about to go over every location (a style or language
  // change rewrites the cells of all rows): a view lays its rows out once
  // afterwards instead of placing each changed cell. Emitted without the
  // mutex held.
  void Signal_ListRefresh();

private:
  void Raw_SetHeaders();
  QStandardItem *Raw_UpdateLocation(QVirtualDeviceInstance *pclInstance, quint32 &ulFlags);
  QStandardItem *Raw_UpdateSdr(QStandardItem *pclLocation, const StructMonitorSdrInfo &stSdr, quint32 &ulFlags);
  QStandardItem *Raw_UpdateJob(QStandardItem *pclSdr, const StructMonitorAssignRecord &stAssign,
                               const StructMonitorSdrInfo &stSdr, const StructMonitorRecordCfg &stCfg,
                               quint32 &ulFlags);
  QStandardItem *Raw_NewRow(QStandardItem *pclParent, int iKind, const QIcon &clIcon);
  QStandardItem *Raw_FindChild(QStandardItem *pclParent, int iRole, uint ulNr);
  void Raw_Inform(QStandardItem *pclRow);
  bool Raw_IsPending(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr) const;
  void Raw_Sweep(QStandardItem *pclParent, const QSet<QStandardItem *> &clSeen);
  bool Raw_IsDark() const;
  QBrush Raw_TextBrush() const;
  // Text and base colour of the palette in one number, to see a style change.
  quint64 Raw_PaletteKey() const;
  // Sets a cell's background and a text colour that reads on it: the wanted
  // one when it stands out enough, else black or white.
  void Raw_Colour(QStandardItem *pclItem, const QBrush &clBackground, const QBrush &clForeground) const;
  // True when the row was last filled from exactly these bytes; otherwise
  // remembers them. Spares rebuilding the texts of unchanged rows.
  bool Raw_SameInput(QStandardItem *pclRow, std::initializer_list<std::pair<const void *, size_t>> clParts);
  void Raw_ForgetInputs(QStandardItem *pclRow);

  COndavisDoc *m_pDoc;
  QIcon m_aclIcons[3]; // location, receiver, job: left empty, no icon shown
  QList<StructMonitorFileFormat> m_clCfgItems;
  QList<const StructMonitorSdrInfo *> m_clSdrList;
  QList<const StructMonitorRecordCfg *> m_clRecordCfgList;
  QList<const StructMonitorAssignRecord *> m_clAssignList;
  QSet<QStandardItem *> m_clSeen;          // receiver and job rows of one pass
  QSet<QStandardItem *> m_clSeenLocations; // location rows of UpdateFullList
  bool m_bCollectLocations = false;
  // The link of the location being updated: its rows say when they show
  // the last known state instead of a live one.
  enum EnumLink : quint8
  {
    Link_Live = 0,
    Link_Down = 1,  // a live location without its link
    Link_Stale = 2, // linked, but no data comes, or waiting to reconnect
  };
  quint8 m_ucLink = Link_Live;
  uint ulLastRowId = 0;
  QHash<uint, QByteArray> m_clInputs; // by row id: what a row's texts were made from
  // Location rows by device number: every update of every location looks
  // its row up, which a walk over thousands of rows made slow.
  QHash<uint, QPersistentModelIndex> m_clLocationRows;
  QMutex m_clMutex;
  std::unique_ptr<CColorScheme> m_pclScheme; // only with a GUI application
  QTimer *m_pclRecolour = nullptr;           // a palette change's pass, 100 ms later
  // Every location's rows updated; bFit: then expanded and columns fitted.
  void Raw_UpdateAll(bool bFit);
};
