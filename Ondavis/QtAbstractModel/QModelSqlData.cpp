#include "QModelSqlData.h"

// The tree's levels are built by the measurement tree; until then every
// update leaves it empty.

QModelSqlData::QModelSqlData(COndavisDoc *pDoc) : QStandardItemModel(nullptr), m_pDoc(pDoc) {}

QModelSqlData::~QModelSqlData() = default;

QStandardItem *QModelSqlData::Raw_FindItem(uint, uint, QDateTime, int)
{
  return nullptr;
}

void QModelSqlData::UpdateLocation(bool) {}
void QModelSqlData::UpdateRecord(uint, bool) {}
void QModelSqlData::UpdateDate(uint, uint, bool) {}
void QModelSqlData::UpdateHour(uint, uint, bool) {}
void QModelSqlData::UpdateMinute(uint, uint, bool) {}
void QModelSqlData::UpdateSecond(uint, uint, bool) {}
void QModelSqlData::UpdateMeasurement(uint, uint, QDateTime) {}

void QModelSqlData::CleanList()
{
  clear();
}
