// The measurement tree (location, record, day, hour, minute, second,
// measurement) over the document's database caches. It reads no database
// itself: the document fills a cache, then calls the matching update.
#pragma once

#include <QDateTime>
#include <QStandardItemModel>

class COndavisDoc;
struct StructSqlMeasureItemNoBlob;

class QModelSqlData : public QStandardItemModel
{
  Q_OBJECT
public:
  explicit QModelSqlData(COndavisDoc *pDoc);
  ~QModelSqlData() override;

  // The node of (location, record, time) of the given kind (0 location to
  // 6 measurement), or null.
  QStandardItem *Raw_FindItem(uint ulLocationNr, uint ulAssignedRecordNr, QDateTime clDateTime, int lNodeType);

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
  COndavisDoc *m_pDoc;
};
