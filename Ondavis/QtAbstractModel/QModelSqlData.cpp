/*
 * Builds the tree location, record, date, hour, minute, second, measurement from the SQL result
 * lists of the document. Each Update method reads one of those lists, so the document must have
 * filled that list before the call. They go through Raw_Location, Raw_Record, Raw_Time and
 * Raw_Measurement, which find a node by its number or time and, when asked, insert a missing one
 * at its sorted place. The item data roles hold the numbers, the time, the raw measurement row and
 * the recipe of a composed text, so lookups do not depend on display text and a language change
 * can rewrite every label in place. CleanList empties the tree and sets up its columns again.
 */
#include "QModelSqlData.h"

#include "DeferredText.h"
#include "OndavisDocData.h"
#include "RecordTexts.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstring>

namespace
{
// Cuts a time down to the start of its UTC day, hour, minute or second, so that all times of one
// bucket compare equal. 14:37:52.480 UTC becomes 14:00:00 for an hour and 14:37:00 for a minute;
// the default case, used for seconds, only drops the milliseconds.
QDateTime Raw_BucketStart(int iKind, const QDateTime &clTime)
{
  const QDateTime clUtc = clTime.toUTC();
  const QTime clClock = clUtc.time();
  switch (iKind)
  {
  case SqlKind_Date:
    return QDateTime(clUtc.date(), QTime(0, 0), Qt::UTC);
  case SqlKind_Hour:
    return QDateTime(clUtc.date(), QTime(clClock.hour(), 0), Qt::UTC);
  case SqlKind_Minute:
    return QDateTime(clUtc.date(), QTime(clClock.hour(), clClock.minute()), Qt::UTC);
  default:
    return QDateTime(clUtc.date(), QTime(clClock.hour(), clClock.minute(), clClock.second()), Qt::UTC);
  }
}

// -1 when the child comes first, 0 equal, 1 later; 2 for a child without a
// valid time (skipped). Dates compare by calendar date.
int Raw_CompareTime(QStandardItem *pclChild, int iKind, const QDateTime &clBucket)
{
  const QDateTime clChild = pclChild->data(SqlRole_Time).toDateTime();
  if (!clChild.isValid())
    return 2;
  if (iKind == SqlKind_Date)
  {
    // The bucket's date is read without conversion, so clBucket must already be in UTC, as
    // Raw_BucketStart returns it.
    const QDate clA = clChild.toUTC().date(), clB = clBucket.date();
    return clA < clB ? -1 : (clA == clB ? 0 : 1);
  }
  return clChild < clBucket ? -1 : (clChild == clBucket ? 0 : 1);
}

// The child of the time clTime, or null; iInsertAt is then the row of the
// first later child (-1: append). Every child is looked at: a restore sorts
// the children by their text, which for the measurements of a second (by
// description) need not be their time order.
QStandardItem *Raw_FindChild(QStandardItem *pclParent, int iKind, const QDateTime &clTime, int &iInsertAt)
{
  iInsertAt = -1;
  for (int iRow = 0; iRow < pclParent->rowCount(); ++iRow)
  {
    QStandardItem *pclItem = pclParent->child(iRow);
    const int iOrder = Raw_CompareTime(pclItem, iKind, clTime);
    // A match ends the search even after a later sibling was noted, so iInsertAt only has a
    // meaning when null is returned.
    if (iOrder == 0)
      return pclItem;
    if (iOrder == 1 && iInsertAt < 0)
      iInsertAt = iRow;
  }
  return nullptr;
}

// Nodes are created read-only, because an item of this model class is editable by default and a
// view would let the user overwrite its text.
QStandardItem *Raw_NewItem(const QString &clstrText)
{
  auto *pclItem = new QStandardItem(clstrText);
  pclItem->setEditable(false);
  return pclItem;
}

// Maps a record type to its tree icon; types 1 to 4 share one. The -1 for other types is passed on
// to Raw_SetIcon, which then leaves the node's icon as it is.
int Raw_KindIcon(quint32 ulRecordCfgType)
{
  switch (ulRecordCfgType)
  {
  case 1:
  case 2:
  case 3:
  case 4:
    return SqlIcon_Spectrum;
  case 5:
    return SqlIcon_SpectrumFind;
  case 6:
    return SqlIcon_Carrier;
  case 7:
    return SqlIcon_Tetra;
  case 8:
    return SqlIcon_Dmr;
  default:
    return -1;
  }
}

// Copies the row as plain memory into a byte array, which a QVariant can hold without the struct
// being registered as a type. Raw_RowOf is the way back.
QByteArray Raw_RowBytes(const StructSqlMeasureItemNoBlob &stRow)
{
  return QByteArray(reinterpret_cast<const char *>(&stRow), sizeof stRow);
}

bool Raw_RowOf(const QVariant &clBytes, StructSqlMeasureItemNoBlob &stRow)
{
  const QByteArray clData = clBytes.toByteArray();
  // A node without a stored measurement gives an empty array and fails here, so callers use the
  // result to tell whether a row exists. stRow is left unset then and must not be read.
  if (clData.size() != int(sizeof stRow))
    return false;
  std::memcpy(&stRow, clData.constData(), sizeof stRow);
  return true;
}

// The order must follow the kinds from SqlKind_Date to SqlKind_Second, since Raw_TimeText uses the
// distance from SqlKind_Date as the index. The formats are translatable, so the shape of a date
// can change with the language.
const char *const apszTimeFormat[] = {
    QT_TRANSLATE_NOOP("QModelSqlData", "yyyy-MM-dd"), QT_TRANSLATE_NOOP("QModelSqlData", "yyyy-MM-dd hh"),
    QT_TRANSLATE_NOOP("QModelSqlData", "yyyy-MM-dd hh:mm"), QT_TRANSLATE_NOOP("QModelSqlData", "yyyy-MM-dd hh:mm:ss")};

// iKind must lie between SqlKind_Date and SqlKind_Second; the index is not checked here.
QString Raw_TimeText(int iKind, const QDateTime &clBucket)
{
  return clBucket.toString(QCoreApplication::translate("QModelSqlData", apszTimeFormat[iKind - SqlKind_Date]));
}

// Tells a stored recipe from an empty or other value by its exact type, so that
// value<CDeferredText>() is only asked for when there is one.
bool Raw_IsDeferred(const QVariant &clValue)
{
  return clValue.metaType() == QMetaType::fromType<CDeferredText>();
}

// Sets a text only where it changed: an unchanged node sends no update.
void Raw_SetText(QStandardItem *pclItem, const QString &clstrText)
{
  if (pclItem->text() != clstrText)
    pclItem->setText(clstrText);
}

// Shows a composed text and keeps how it was made for a language change.
void Raw_SetComposed(QStandardItem *pclItem, const CDeferredText &clText)
{
  const QString clstrText = clText.Text();
  const QVariant clKept = pclItem->data(SqlRole_Text);
  // The recipe is written again only when it yields another text than the kept one, because
  // setData on an item notifies the views.
  if (!Raw_IsDeferred(clKept) || clKept.value<CDeferredText>().Text() != clstrText)
    pclItem->setData(QVariant::fromValue(clText), SqlRole_Text);
  Raw_SetText(pclItem, clstrText);
}
} // namespace

QModelSqlData::QModelSqlData(COndavisDoc *pDoc) : QStandardItemModel(nullptr), m_pDoc(pDoc)
{
  // Pixmaps need a GUI application; without one the nodes stay without icon.
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    for (int iIcon = 0; iIcon < SqlIcon_Count; ++iIcon)
      m_aclIcons[iIcon] = SqlTreeIcon(EnumSqlTreeIcon(iIcon));
  // Gives the empty model its two columns and titles before the event filter can ask for new ones.
  CleanList();
  // The column titles follow a language change made while the viewer runs.
  if (QCoreApplication *pclApp = QCoreApplication::instance())
    pclApp->installEventFilter(this);
}

bool QModelSqlData::eventFilter(QObject *pclWatched, QEvent *pclEvent)
{
  // A filter on the application object also sees the events of other objects, so both the receiver
  // and the type are tested. The event is then passed on to the base class, so other receivers
  // still get the language change.
  if (pclWatched == QCoreApplication::instance() && pclEvent->type() == QEvent::LanguageChange)
  {
    Raw_SetHeaders();
    // The nodes were composed in the language of their load; an open tree
    // keeps its nodes, so its expansion and selection stay.
    Raw_Retranslate(invisibleRootItem());
  }
  return QStandardItemModel::eventFilter(pclWatched, pclEvent);
}

void QModelSqlData::Raw_SetHeaders()
{
  setHorizontalHeaderItem(0, new QStandardItem(tr("Location+Record+Date+Time")));
  setHorizontalHeaderItem(1, new QStandardItem(tr("Info")));
}

QModelSqlData::~QModelSqlData() = default;

// The description is made from the row alone, which lets Raw_Retranslate compose it again from the
// stored bytes. A type of 261 would be cut to 5 by the cast; it is passed as 0 instead.
QString QModelSqlData::MeasurementText(const StructSqlMeasureItemNoBlob &stRow)
{
  // Kinds beyond a byte must not wrap into a valid one.
  const quint8 ucKind = stRow.RecordCfgType <= 0xFF ? quint8(stRow.RecordCfgType) : 0;
  return Record_Text_RecordCfg_Spectrum(ucKind, stRow.MeasureFreq1, stRow.MeasureFreq2, RECORD_RESOLUTION_NONE);
}

// Every method that reads the document's lists asks this first, since both the document and its
// data may be null.
bool QModelSqlData::Raw_HasLists() const
{
  return m_pDoc && m_pDoc->Data();
}

void QModelSqlData::Raw_SetIcon(QStandardItem *pclItem, int iIcon)
{
  // A negative number or an icon that was not loaded keeps whatever icon the node already shows.
  if (iIcon >= 0 && iIcon < SqlIcon_Count && !m_aclIcons[iIcon].isNull())
    pclItem->setIcon(m_aclIcons[iIcon]);
}

void QModelSqlData::Raw_SetInfo(QStandardItem *pclItem, const CDeferredText &clText)
{
  // parent() is null for a top-level row, whose cells belong to the invisible root. The item must
  // already be in the tree, because its row number places the info cell in column 1.
  QStandardItem *pclParent = pclItem->parent() ? pclItem->parent() : invisibleRootItem();
  QStandardItem *pclInfo = pclParent->child(pclItem->row(), 1);
  if (!pclInfo)
  {
    pclInfo = Raw_NewItem(QString());
    pclParent->setChild(pclItem->row(), 1, pclInfo);
  }
  Raw_SetComposed(pclInfo, clText);
}

// Rewrites the texts below pclParent, level by level, without adding, removing or moving rows. A
// row therefore keeps its place even when its new text would sort elsewhere.
void QModelSqlData::Raw_Retranslate(QStandardItem *pclParent)
{
  for (int iRow = 0; iRow < pclParent->rowCount(); ++iRow)
  {
    QStandardItem *pclItem = pclParent->child(iRow, 0);
    if (!pclItem)
      continue;
    const int iKind = pclItem->data(SqlRole_Kind).toInt();
    const QVariant clText = pclItem->data(SqlRole_Text);
    const QDateTime clTime = pclItem->data(SqlRole_Time).toDateTime();
    StructSqlMeasureItemNoBlob stRow;
    const bool bRow = Raw_RowOf(pclItem->data(SqlRole_Measurement), stRow);
    // A kept recipe comes first; time nodes have none and are formatted from their bucket time,
    // and measurement nodes are described from their stored row. A node with none of these keeps
    // its text.
    if (Raw_IsDeferred(clText))
      Raw_SetText(pclItem, clText.value<CDeferredText>().Text());
    else if (iKind >= SqlKind_Date && iKind <= SqlKind_Second && clTime.isValid())
      Raw_SetText(pclItem, Raw_TimeText(iKind, clTime));
    else if (iKind == SqlKind_Measurement && bRow)
      Raw_SetText(pclItem, MeasurementText(stRow));

    if (QStandardItem *pclInfo = pclParent->child(iRow, 1))
    {
      // A second that carries its only measurement describes it.
      if (iKind == SqlKind_Second && bRow && pclItem->data(SqlRole_SingleTime).isValid())
        Raw_SetText(pclInfo, MeasurementText(stRow));
      else if (Raw_IsDeferred(pclInfo->data(SqlRole_Text)))
        Raw_SetText(pclInfo, pclInfo->data(SqlRole_Text).value<CDeferredText>().Text());
    }
    Raw_Retranslate(pclItem);
  }
}

QStandardItem *QModelSqlData::Raw_Location(uint ulLocationNr, bool bCreate)
{
  if (!Raw_HasLists())
    return nullptr;
  CDeferredText clName;
  bool bListed = false;
  for (const StructSqlLocationItem &stEntry : std::as_const(m_pDoc->Data()->clSqlLocationList))
    if (stEntry.LocationNr == ulLocationNr)
    {
      clName = CDeferredText(stEntry.LocationName);
      bListed = true;
      break;
    }
  if (!bListed)
  {
    // For a plain lookup, a number missing from the location list ends here, before the rows are
    // searched.
    if (!bCreate)
      return nullptr;
    // A location that is not listed still gets a row, named by its number: 12 gives "Nr:12" in the
    // untranslated form.
    clName = CDeferredText("QModelSqlData", QT_TR_NOOP("Nr:%1"), {QString::number(ulLocationNr)});
  }
  const QString clstrName = clName.Text();

  QStandardItem *pclRoot = invisibleRootItem();
  int iInsertAt = -1;
  for (int iRow = 0; iRow < pclRoot->rowCount(); ++iRow)
  {
    QStandardItem *pclItem = pclRoot->child(iRow);
    if (pclItem->data(SqlRole_LocationNr).toUInt() == ulLocationNr)
    {
      // A row found again takes the name now listed, but is not moved to the place that name would
      // sort to.
      Raw_SetComposed(pclItem, clName);
      return pclItem;
    }
    // Locations are kept in ascending order of name: with rows A and C, a new B notes row 1 and is
    // inserted before C. Without a greater text the row is appended.
    if (iInsertAt < 0 && pclItem->text() > clstrName)
      iInsertAt = iRow;
  }
  QStandardItem *pclItem = Raw_NewItem(clstrName);
  pclItem->setData(int(SqlKind_Location), SqlRole_Kind);
  pclItem->setData(ulLocationNr, SqlRole_LocationNr);
  pclItem->setData(QVariant::fromValue(clName), SqlRole_Text);
  Raw_SetIcon(pclItem, SqlIcon_Location);
  if (iInsertAt < 0)
    pclRoot->appendRow(pclItem);
  else
    pclRoot->insertRow(iInsertAt, pclItem);
  return pclItem;
}

// Finds a record by its number below its location. Callers that only look it up pass an empty
// name, which is neither compared for the match nor written to the row.
QStandardItem *QModelSqlData::Raw_Record(uint ulLocationNr, uint ulRecordNr, const CDeferredText &clName, bool bCreate)
{
  QStandardItem *pclLocation = Raw_Location(ulLocationNr, bCreate);
  if (!pclLocation)
    return nullptr;
  const QString clstrName = clName.Text();
  int iInsertAt = -1;
  for (int iRow = 0; iRow < pclLocation->rowCount(); ++iRow)
  {
    QStandardItem *pclItem = pclLocation->child(iRow);
    const QVariant clNr = pclItem->data(SqlRole_RecordNr);
    // A missing number would read as 0 and match record 0, hence the test for validity first.
    if (clNr.isValid() && clNr.toUInt() == ulRecordNr)
    {
      if (bCreate)
        Raw_SetComposed(pclItem, clName);
      return pclItem;
    }
    // Records run in descending order of name, the reverse of the locations: with rows D and B, a
    // new C is inserted at row 1, before B.
    if (iInsertAt < 0 && pclItem->text() < clstrName)
      iInsertAt = iRow;
  }
  if (!bCreate)
    return nullptr;
  QStandardItem *pclItem = Raw_NewItem(clstrName);
  pclItem->setData(int(SqlKind_Record), SqlRole_Kind);
  pclItem->setData(ulLocationNr, SqlRole_LocationNr);
  pclItem->setData(ulRecordNr, SqlRole_RecordNr);
  pclItem->setData(QVariant::fromValue(clName), SqlRole_Text);
  Raw_SetIcon(pclItem, SqlIcon_Record);
  if (iInsertAt < 0)
    pclLocation->appendRow(pclItem);
  else
    pclLocation->insertRow(iInsertAt, pclItem);
  return pclItem;
}

// Finds or creates the node of one time level. Without a given parent it calls itself for the next
// coarser kind, so a second asks for its minute, that for its hour, that for its date, and the
// date for its record. This needs the kinds from date to second to be consecutive numbers.
QStandardItem *QModelSqlData::Raw_Time(int iKind, uint ulLocationNr, uint ulRecordNr, QStandardItem *pclParent,
                                       const QDateTime &clTime, bool bCreate)
{
  if (!clTime.isValid())
    return nullptr;
  if (!pclParent)
  {
    if (iKind == SqlKind_Date)
    {
      pclParent = Raw_Record(ulLocationNr, ulRecordNr, QString(), false);
      if (!pclParent && bCreate)
      {
        // Records are not created from a number alone, since their name comes from the document's
        // job list. That list is loaded into the tree and the lookup repeated; a record it does
        // not contain stays null and nothing is built below it.
        UpdateRecord(ulLocationNr, false);
        pclParent = Raw_Record(ulLocationNr, ulRecordNr, QString(), false);
      }
    }
    else
      pclParent = Raw_Time(iKind - 1, ulLocationNr, ulRecordNr, nullptr, clTime, bCreate);
  }
  if (!pclParent)
    return nullptr;

  const QDateTime clBucket = Raw_BucketStart(iKind, clTime);
  int iInsertAt = -1;
  if (QStandardItem *pclItem = Raw_FindChild(pclParent, iKind, clBucket, iInsertAt))
    return pclItem;
  if (!bCreate)
    return nullptr;

  QStandardItem *pclItem = Raw_NewItem(Raw_TimeText(iKind, clBucket));
  pclItem->setData(iKind, SqlRole_Kind);
  pclItem->setData(ulLocationNr, SqlRole_LocationNr);
  pclItem->setData(ulRecordNr, SqlRole_RecordNr);
  pclItem->setData(clBucket, SqlRole_Time);
  // The icons for date, hour, minute and second must be numbered in the same order as the kinds.
  Raw_SetIcon(pclItem, SqlIcon_Date + (iKind - SqlKind_Date));
  if (iInsertAt < 0)
    pclParent->appendRow(pclItem);
  else
    pclParent->insertRow(iInsertAt, pclItem);
  return pclItem;
}

// Returns the node that stands for one measurement, which is either a child of the second or the
// second itself when it carries its only measurement.
QStandardItem *QModelSqlData::Raw_Measurement(uint ulLocationNr, uint ulRecordNr, QStandardItem *pclSecond,
                                              const QDateTime &clTime, bool bCreate,
                                              const StructSqlMeasureItemNoBlob *pstRow)
{
  if (!clTime.isValid())
    return nullptr;
  // The path down to the second is always built.
  if (!pclSecond)
    pclSecond = Raw_Time(SqlKind_Second, ulLocationNr, ulRecordNr, nullptr, clTime, true);
  if (!pclSecond)
    return nullptr;
  const QDateTime clExact = clTime.toUTC();
  const QVariant clSingle = pclSecond->data(SqlRole_SingleTime);
  // The stored time is compared to the millisecond, so another measurement within the same second
  // does not match this one.
  if (pclSecond->data(SqlRole_Measurement).isValid() && clSingle.isValid() && clSingle.toDateTime() == clExact)
    return pclSecond;

  int iInsertAt = -1;
  // The exact time is the key, so rows with the same millisecond share one node, the first one
  // made.
  if (QStandardItem *pclItem = Raw_FindChild(pclSecond, SqlKind_Measurement, clExact, iInsertAt))
    return pclItem;
  if (!bCreate || !pstRow)
    return nullptr;

  QStandardItem *pclItem = Raw_NewItem(MeasurementText(*pstRow));
  pclItem->setData(int(SqlKind_Measurement), SqlRole_Kind);
  pclItem->setData(ulLocationNr, SqlRole_LocationNr);
  pclItem->setData(ulRecordNr, SqlRole_RecordNr);
  pclItem->setData(clExact, SqlRole_Time);
  // The whole row stays with the node, so its text can be composed again after the document's list
  // has been replaced.
  pclItem->setData(Raw_RowBytes(*pstRow), SqlRole_Measurement);
  Raw_SetIcon(pclItem, Raw_KindIcon(pstRow->RecordCfgType));
  if (iInsertAt < 0)
    pclSecond->appendRow(pclItem);
  else
    pclSecond->insertRow(iInsertAt, pclItem);
  return pclItem;
}

QStandardItem *QModelSqlData::Raw_FindItem(uint ulLocationNr, uint ulAssignedRecordNr, QDateTime clDateTime,
                                           int lNodeType)
{
  switch (lNodeType)
  {
  case SqlKind_Location:
    return Raw_Location(ulLocationNr, false);
  case SqlKind_Record:
    return Raw_Record(ulLocationNr, ulAssignedRecordNr, QString(), false);
  case SqlKind_Date:
  case SqlKind_Hour:
  case SqlKind_Minute:
  case SqlKind_Second:
    return Raw_Time(lNodeType, ulLocationNr, ulAssignedRecordNr, nullptr, clDateTime, false);
  case SqlKind_Measurement:
    // Unlike the other cases, this lookup can add rows, because Raw_Measurement creates missing
    // time nodes on the way to the second.
    return Raw_Measurement(ulLocationNr, ulAssignedRecordNr, nullptr, clDateTime, false, nullptr);
  default:
    return nullptr;
  }
}

void QModelSqlData::UpdateLocation(bool bNew)
{
  if (!Raw_HasLists())
    return;
  if (bNew)
    CleanList();
  // Qt's shared copy keeps the loop on one state of the list, even if the document's list changes
  // while inserted rows notify the views.
  const QList<StructSqlLocationItem> clList = m_pDoc->Data()->clSqlLocationList;
  for (const StructSqlLocationItem &stEntry : clList)
    Raw_Location(stEntry.LocationNr, true);
}

QString QModelSqlData::JobVersionText(const QList<StructJobCfgBlock> &clList, quint32 ulLocationNr,
                                      quint32 ulAssignRecordNr)
{
  return Raw_JobVersion(clList, ulLocationNr, ulAssignRecordNr).Text();
}

// Names a job version, adding its start only when another record number at the same location has
// the same name. For two jobs "Scan" whose data begins at 86400000 ms, the result is "Scan (from
// 1970-01-02 00:00:00)", in UTC; a single "Scan" stays plain. An unlisted number gives an empty
// text.
CDeferredText QModelSqlData::Raw_JobVersion(const QList<StructJobCfgBlock> &clList, quint32 ulLocationNr,
                                            quint32 ulAssignRecordNr)
{
  const auto Raw_Name = [](const StructJobCfgBlock &stEntry)
  {
    const StructMonitorRecordCfg &stCfg = stEntry.stCfg.stRecordCfg;
    // The length is limited to the array, so a name that fills it without a closing zero is not
    // read past its end.
    return QString::fromUtf8(stCfg.szName, qsizetype(qstrnlen(stCfg.szName, uint(sizeof stCfg.szName))));
  };
  const auto Raw_Is = [ulLocationNr](const StructJobCfgBlock &stEntry, quint32 ulNr)
  {
    return stEntry.stCfg.stAssignRecord.LocationNr == ulLocationNr &&
           stEntry.stCfg.stAssignRecord.AssignRecordNr == ulNr;
  };
  const auto itEntry =
      std::find_if(clList.cbegin(), clList.cend(),
                   [&](const StructJobCfgBlock &stEntry) { return Raw_Is(stEntry, ulAssignRecordNr); });
  if (itEntry == clList.cend())
    return CDeferredText();
  const QString clstrName = Raw_Name(*itEntry);
  const bool bShared = std::any_of(clList.cbegin(), clList.cend(),
                                   [&](const StructJobCfgBlock &stEntry)
                                   {
                                     return stEntry.stCfg.stAssignRecord.LocationNr == ulLocationNr &&
                                            !Raw_Is(stEntry, ulAssignRecordNr) && Raw_Name(stEntry) == clstrName;
                                   });
  if (!bShared)
    return clstrName;
  // A version without measurements has the initial span (no start).
  const qint64 tData = itEntry->tDataStart;
  // Stands in for the start when there is no data: the later of the configuration time and the
  // time the job was added.
  const qint64 tMade = qMax<qint64>(itEntry->stCfg.stRecordCfg.tCfgTime, qint64(itEntry->stCfg.stAssignRecord.AddTime));
  const qint64 tBegan = tData > 0 && tData < SqlTime_Max ? tData : tMade;
  // With no usable time at all, the plain name is better than a start in 1970.
  if (tBegan <= 0)
    return clstrName;
  return CDeferredText(
      "QModelSqlData", QT_TR_NOOP("%1 (from %2)"),
      {clstrName, QDateTime::fromMSecsSinceEpoch(tBegan, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
}

void QModelSqlData::UpdateRecord(uint ulLocationNr, bool bExpandLocation)
{
  if (!Raw_HasLists())
    return;
  // Creates the location row even when the job list is empty, so there is a row to expand.
  QStandardItem *pclLocation = Raw_Location(ulLocationNr, true);
  const QList<StructJobCfgBlock> &clList = m_pDoc->Data()->clSqlAssignList;
  // All entries are taken over, each under its own location; ulLocationNr only chooses the row to
  // create and expand. The naming scans the whole list for each entry, so the cost grows with the
  // square of its length.
  for (const StructJobCfgBlock &stEntry : clList)
  {
    const StructMonitorAssignRecord &stAssign = stEntry.stCfg.stAssignRecord;
    Raw_Record(stAssign.LocationNr, stAssign.AssignRecordNr,
               Raw_JobVersion(clList, stAssign.LocationNr, stAssign.AssignRecordNr), true);
  }
  if (pclLocation && bExpandLocation)
  {
    emit expand(indexFromItem(pclLocation));
    emit resizeColumnToContents(0);
  }
}

void QModelSqlData::UpdateDate(uint ulLocationNr, uint ulAssignedRecordNr, bool bExpandLocation)
{
  if (!Raw_HasLists())
    return;
  QStandardItem *pclRecord = Raw_Record(ulLocationNr, ulAssignedRecordNr, QString(), false);
  // The record may not be in the tree yet; loading the records once and looking again covers that.
  if (!pclRecord)
  {
    UpdateRecord(ulLocationNr, false);
    pclRecord = Raw_Record(ulLocationNr, ulAssignedRecordNr, QString(), false);
  }
  if (!pclRecord)
    return;
  // The known record is passed as parent, which spares a search from the root for each date.
  for (const QDateTime &clDate : std::as_const(m_pDoc->Data()->clSqlDateList))
    Raw_Time(SqlKind_Date, ulLocationNr, ulAssignedRecordNr, pclRecord, clDate, true);
  if (bExpandLocation)
    emit expand(indexFromItem(pclRecord));
}

// Fills one time level below the bucket that holds the first time of the list. Existing nodes are
// found again and kept, so with 3 rows and a list of 4 only the missing one is added; nothing is
// removed.
void QModelSqlData::Raw_UpdateLevel(int iKind, uint ulLocationNr, uint ulRecordNr, const QList<QDateTime> &clList,
                                    bool bExpand)
{
  if (clList.isEmpty())
    return;
  QStandardItem *pclParent = Raw_Time(iKind - 1, ulLocationNr, ulRecordNr, nullptr, clList.first(), true);
  if (!pclParent)
    return;
  // Rebuilt only when the count differs: the lists are complete per bucket.
  if (clList.size() != pclParent->rowCount())
    for (const QDateTime &clTime : clList)
      Raw_Time(iKind, ulLocationNr, ulRecordNr, nullptr, clTime, true);
  if (bExpand)
    emit expand(indexFromItem(pclParent));
}

void QModelSqlData::UpdateHour(uint ulLocationNr, uint ulAssignedRecordNr, bool bExpandHours)
{
  if (Raw_HasLists())
    Raw_UpdateLevel(SqlKind_Hour, ulLocationNr, ulAssignedRecordNr, m_pDoc->Data()->clSqlHourList, bExpandHours);
}

void QModelSqlData::UpdateMinute(uint ulLocationNr, uint ulAssignedRecordNr, bool bExpandMinutes)
{
  if (Raw_HasLists())
    Raw_UpdateLevel(SqlKind_Minute, ulLocationNr, ulAssignedRecordNr, m_pDoc->Data()->clSqlMinuteList, bExpandMinutes);
}

void QModelSqlData::UpdateSecond(uint ulLocationNr, uint ulAssignedRecordNr, bool bExpandSeconds)
{
  if (Raw_HasLists())
    Raw_UpdateLevel(SqlKind_Second, ulLocationNr, ulAssignedRecordNr, m_pDoc->Data()->clSqlSecondList, bExpandSeconds);
}

// Shows the measurements of one second. A single one is stored in the second's own row, with its
// description in the info column; several become child rows below it.
void QModelSqlData::UpdateMeasurement(uint ulLocationNr, uint ulAssignedRecordNr, QDateTime clDateTime)
{
  if (!Raw_HasLists())
    return;
  // Parts 2 and up continue a measurement and are not shown on their own.
  QList<StructSqlMeasureItemNoBlob> clRows;
  for (const StructSqlMeasureItemNoBlob &stRow : std::as_const(m_pDoc->Data()->clSqlMeasureList))
    if (stRow.MeasurePart < 2)
      clRows.append(stRow);
  if (clRows.isEmpty())
    return;
  QStandardItem *pclSecond = Raw_Time(SqlKind_Second, ulLocationNr, ulAssignedRecordNr, nullptr, clDateTime, true);
  if (!pclSecond)
    return;

  if (clRows.size() == 1)
  {
    // The second already carries its only measurement, so a repeated call changes nothing.
    if (pclSecond->data(SqlRole_SingleTime).isValid())
      return;
    const StructSqlMeasureItemNoBlob &stRow = clRows.first();
    pclSecond->setData(Raw_RowBytes(stRow), SqlRole_Measurement);
    pclSecond->setData(QDateTime::fromMSecsSinceEpoch(stRow.MeasureTime, Qt::UTC), SqlRole_SingleTime);
    Raw_SetInfo(pclSecond, MeasurementText(stRow));
    Raw_SetIcon(pclSecond, Raw_KindIcon(stRow.RecordCfgType));
    return;
  }

  if (clRows.size() != pclSecond->rowCount())
  {
    // The second stops standing for a single measurement before the children are made. Otherwise
    // Raw_Measurement would return the second itself for that time, and the first measurement
    // would get no row of its own.
    if (pclSecond->data(SqlRole_SingleTime).isValid())
    {
      pclSecond->setData(QVariant(), SqlRole_Measurement);
      pclSecond->setData(QVariant(), SqlRole_SingleTime);
    }
    // Replaces the description of the single measurement, if there was one, with the count, such
    // as "3x measurements".
    Raw_SetInfo(pclSecond,
                CDeferredText("QModelSqlData", QT_TR_NOOP("%1x measurements"), {QString::number(clRows.size())}));
    Raw_SetIcon(pclSecond, SqlIcon_Several);
    for (const StructSqlMeasureItemNoBlob &stRow : std::as_const(clRows))
      Raw_Measurement(ulLocationNr, ulAssignedRecordNr, pclSecond,
                      QDateTime::fromMSecsSinceEpoch(stRow.MeasureTime, Qt::UTC), true, &stRow);
  }
  emit expand(indexFromItem(pclSecond));
  // The first column is fitted once after each CleanList, so widths the user sets later are not
  // overridden here by every opened second.
  if (m_bColumnFitPending)
  {
    emit resizeColumnToContents(0);
    m_bColumnFitPending = false;
  }
}

void QModelSqlData::CleanList()
{
  // Also drops the column count and the titles, so both are set again below. Item pointers taken
  // before this call are no longer valid.
  clear();
  m_bColumnFitPending = true;
  setColumnCount(2);
  Raw_SetHeaders();
}
