// The measurement tree (location, record, day, hour, minute, second,
// measurement) over the document's database caches. It reads no database
// itself: the document fills a cache, then calls the matching update.
#pragma once

#include <QDateTime>
#include <QIcon>
#include <QItemSelection>
#include <QPersistentModelIndex>
#include <QStandardItemModel>
#include <utility>

class CDeferredText;
class COndavisDoc;
struct StructJobCfgBlock;
struct StructSqlMeasureItemNoBlob;

// Data roles of the tree's items (column 0).
enum EnumSqlTreeRole
{
  SqlRole_Kind = Qt::UserRole,            // EnumSqlTreeKind
  SqlRole_LocationNr = Qt::UserRole + 1,  // uint
  SqlRole_RecordNr = Qt::UserRole + 2,    // uint, AssignRecordNr
  SqlRole_Time = Qt::UserRole + 3,        // UTC bucket start; a measurement's exact time
  SqlRole_Measurement = Qt::UserRole + 4, // 80-byte copy of StructSqlMeasureItemNoBlob
  SqlRole_SingleTime = Qt::UserRole + 5,  // a second's only measurement: its exact time
  SqlRole_Text = Qt::UserRole + 6,        // CDeferredText: a location's or record's text, a second's Info
};

enum EnumSqlTreeKind
{
  SqlKind_Location = 0,
  SqlKind_Record = 1,
  SqlKind_Date = 2,
  SqlKind_Hour = 3,
  SqlKind_Minute = 4,
  SqlKind_Second = 5,
  SqlKind_Measurement = 6,
};

// The twelve node images, drawn in code (16 x 16).
enum EnumSqlTreeIcon
{
  SqlIcon_Location,
  SqlIcon_Record,
  SqlIcon_Date,
  SqlIcon_Hour,
  SqlIcon_Minute,
  SqlIcon_Second,
  SqlIcon_Several,
  SqlIcon_Spectrum,
  SqlIcon_SpectrumFind,
  SqlIcon_Carrier,
  SqlIcon_Tetra,
  SqlIcon_Dmr,
  SqlIcon_Count
};
QIcon SqlTreeIcon(EnumSqlTreeIcon eIcon);

class QModelSqlData : public QStandardItemModel
{
  Q_OBJECT
public:
  explicit QModelSqlData(COndavisDoc *pDoc);
  ~QModelSqlData() override;

  // The node of (location, record, time) of the given kind (0 location to
  // 6 measurement), or null; the time is UTC. A location the document lists
  // always gets its node, and a measurement lookup creates the date to
  // second nodes of its path.
  QStandardItem *Raw_FindItem(uint ulLocationNr, uint ulAssignedRecordNr, QDateTime clDateTime, int lNodeType);

  // The description a measurement row shows.
  static QString MeasurementText(const StructSqlMeasureItemNoBlob &stRow);
  // The name a stored job is shown with: its name, and where another job of
  // the location has the same name (an edited job's versions), the time its
  // settings began (its first measurement, else when they were made).
  static QString JobVersionText(const QList<StructJobCfgBlock> &clList, quint32 ulLocationNr, quint32 ulAssignRecordNr);

  // How the last view over the tree left it: its open nodes, selection and
  // current node. A view keeps them here when it goes (the main window
  // rebuilds its panels after a language change) and the next view takes
  // them up; nodes removed since are left out.
  struct StructViewPlace
  {
    QList<QPersistentModelIndex> clExpanded;
    QItemSelection clSelection;
    QPersistentModelIndex clCurrent;
  };
  void KeepViewPlace(const StructViewPlace &stPlace) { m_stViewPlace = stPlace; }
  StructViewPlace TakeViewPlace() { return std::exchange(m_stViewPlace, StructViewPlace()); }

public slots:
  void UpdateLocation(bool bNew);
  void UpdateRecord(uint ulLocationNr, bool bExpandLocation);
  void UpdateDate(uint ulLocationNr, uint ulAssignedRecordNr, bool bExpandLocation);
  void UpdateHour(uint ulLocationNr, uint ulAssignedRecordNr, bool bExpandHours);
  void UpdateMinute(uint ulLocationNr, uint ulAssignedRecordNr, bool bExpandMinutes);
  void UpdateSecond(uint ulLocationNr, uint ulAssignedRecordNr, bool bExpandSeconds);
  void UpdateMeasurement(uint ulLocationNr, uint ulAssignedRecordNr, QDateTime clDateTime);
  void CleanList();

signals:
  void expandAll();
  void collapseAll();
  void expand(QModelIndex);
  void resizeColumnToContents(int);
  void StoreExpansion();
  void ReStoreExpansion();
  void ViewMeasurement(const StructSqlMeasureItemNoBlob *pstMeasurement);
  void SelectItem(QModelIndex index, int lHint);

private:
  QStandardItem *Raw_Location(uint ulLocationNr, bool bCreate);
  QStandardItem *Raw_Record(uint ulLocationNr, uint ulRecordNr, const CDeferredText &clName, bool bCreate);
  QStandardItem *Raw_Time(int iKind, uint ulLocationNr, uint ulRecordNr, QStandardItem *pclParent,
                          const QDateTime &clTime, bool bCreate);
  QStandardItem *Raw_Measurement(uint ulLocationNr, uint ulRecordNr, QStandardItem *pclSecond, const QDateTime &clTime,
                                 bool bCreate, const StructSqlMeasureItemNoBlob *pstRow);
  void Raw_UpdateLevel(int iKind, uint ulLocationNr, uint ulRecordNr, const QList<QDateTime> &clList, bool bExpand);
  void Raw_SetInfo(QStandardItem *pclItem, const CDeferredText &clText);
  static CDeferredText Raw_JobVersion(const QList<StructJobCfgBlock> &clList, quint32 ulLocationNr,
                                      quint32 ulAssignRecordNr);
  // Puts the texts of the nodes below pclParent together again in the
  // language now chosen; nodes, roles, order and view state stay.
  void Raw_Retranslate(QStandardItem *pclParent);
  void Raw_SetIcon(QStandardItem *pclItem, int iIcon);
  bool Raw_HasLists() const;

  void Raw_SetHeaders();
  bool eventFilter(QObject *pclWatched, QEvent *pclEvent) override;

  COndavisDoc *m_pDoc;
  bool m_bColumnFitPending = true;
  StructViewPlace m_stViewPlace;
  QIcon m_aclIcons[SqlIcon_Count];
};
