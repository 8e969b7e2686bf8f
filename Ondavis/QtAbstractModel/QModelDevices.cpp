/*
 * Keeps a three-column tree of locations, their receivers and the receivers' jobs in step with the
 * document's device instances. A full or single update takes m_clMutex and runs Raw_UpdateDevice,
 * which finds or appends rows, rewrites those whose input changed, and sweeps out rows it did not
 * meet. Column 0 carries the roles that identify a row, so lookups and walks go through it.
 * Methods with the Raw_ prefix do not lock and rely on their caller where they touch shared
 * members. Language and palette changes lead back into the same full update.
 */
#include "QModelDevices.h"

#include "OndavisDocData.h"
#include "QCardevoRecordStatus.h"
#include "QVirtualDeviceInstance.h"
#include "RecordTexts.h"
#include "RecorderStatusTranslation.h"
#include "ShownNumbers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QTimer>
#include <cstring>

namespace
{
// Creation flags of one Raw_UpdateDevice pass.
constexpr quint32 CREATED_LOCATION = 0x02;
// With CREATED_JOB this decides whether Raw_UpdateDevice expands the receiver as well as its
// location.
constexpr quint32 CREATED_SDR = 0x04;
constexpr quint32 CREATED_JOB = 0x08;

// The guided help walks at most this many children of one parent.
constexpr int HELP_WALK_LIMIT = 1000;
// A depth-first step climbs at most this many levels.
constexpr int WALK_DEPTH_LIMIT = 999;

// A location whose name contains this text gets a yellow name cell, whatever the state of its
// link.
const QString EDIT_LOCATION_NAME = QStringLiteral("Edit location");

// The length is bounded by the field size because a completely filled field has no terminating
// zero.
QString Raw_FixedText(const char *pszText, size_t nSize)
{
  return QString::fromUtf8(pszText, qsizetype(qstrnlen(pszText, uint(nSize))));
}

// The palette belongs to the GUI application. Under a plain QCoreApplication the cast yields null,
// and the callers fall back to fixed colours.
bool Raw_HasGui()
{
  return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// Writes a cell's text (and brushes) only when the text differs; true when written.
bool Raw_SetText(QStandardItem *pclItem, const QString &clstrText)
{
  if (pclItem->text() == clstrText)
    return false;
  // Skipping equal texts matters because setText makes the model announce a change to its views.
  pclItem->setText(clstrText);
  return true;
}

QString Raw_RangeText(const StructSdrInfoRange &stRange)
{
  // Widened before the multiplication: 6000000 kHz is 6000000000 Hz, more than 32 bits hold.
  const QString clstrStart = Record_Text_Frequency(quint64(stRange.ulStartKHz) * 1000u, true, true);
  const QString clstrStop = Record_Text_Frequency(quint64(stRange.ulStopKHz) * 1000u, true, true);
  // A gap is named only if both of its limits are set; a single one counts as no gap.
  if (stRange.ulGapStartKHz != 0 && stRange.ulGapStopKHz != 0)
    return QModelDevices::tr("Frequency: %1 to %2 (with gap %3 to %4)")
        .arg(clstrStart, clstrStop, Record_Text_Frequency(quint64(stRange.ulGapStartKHz) * 1000u, true, true),
             Record_Text_Frequency(quint64(stRange.ulGapStopKHz) * 1000u, true, true));
  return QModelDevices::tr("Frequency: %1 to %2").arg(clstrStart, clstrStop);
}

// "Frequency: ..." for each distinct valid range (joined by ", "), then the
// options.
QString Raw_SdrMessage(const StructMonitorSdrInfo &stSdr)
{
  // Holds pointers into stSdr, which stay valid for this call. Two ranges count as the same only
  // if all four limits agree, so ranges that differ just in their gap are both listed.
  QList<const StructSdrInfoRange *> clRanges;
  for (const StructSdrInfoRange &stRange : stSdr.aRange)
  {
    if (!(stRange.usFlags & SDRINFO_ENTRY_PRESENT))
      continue;
    bool bKnown = false;
    for (const StructSdrInfoRange *pstSeen : std::as_const(clRanges))
      bKnown =
          bKnown || (pstSeen->ulStartKHz == stRange.ulStartKHz && pstSeen->ulStopKHz == stRange.ulStopKHz &&
                     pstSeen->ulGapStartKHz == stRange.ulGapStartKHz && pstSeen->ulGapStopKHz == stRange.ulGapStopKHz);
    if (!bKnown)
      clRanges.append(&stRange);
  }
  QStringList clTexts;
  for (const StructSdrInfoRange *pstRange : std::as_const(clRanges))
    clTexts.append(Raw_RangeText(*pstRange));
  QString clstrMessage = clTexts.join(QStringLiteral(", "));

  bool bDbm = false, bSegment = false, bHdr = false;
  // An option is named once if at least one present row has it, however many rows do.
  for (const StructSdrInfoFftRow &stRow : stSdr.aFftRow)
  {
    if (!(stRow.usFlags & SDRINFO_ENTRY_PRESENT))
      continue;
    bDbm = bDbm || (stRow.usFlags & 0x0020);
    bSegment = bSegment || (stRow.usFlags & SDRINFO_FFT_JOIN_STEPS);
    bHdr = bHdr || (stRow.usFlags & SDRINFO_ENTRY_HDR);
  }
  if (bDbm || bSegment || bHdr || stSdr.usStateFlags != 0)
  {
    QStringList clOptions;
    if (bDbm)
      clOptions.append(QModelDevices::tr("dBm"));
    if (bSegment)
      clOptions.append(QModelDevices::tr("Segmentation"));
    if (bHdr)
      clOptions.append(QModelDevices::tr("HDR"));
    if (stSdr.usStateFlags & SDRINFO_STATE_ALIGNED)
      clOptions.append(QModelDevices::tr("Aligned"));
    if (stSdr.usStateFlags & SDRINFO_STATE_ALIGNMENT_OUTDATED)
      clOptions.append(QModelDevices::tr("Alignment old"));
    if (stSdr.usStateFlags & SDRINFO_STATE_GPS_ALIGNED)
      clOptions.append(QModelDevices::tr("GPS aligned"));
    if (stSdr.usStateFlags & SDRINFO_STATE_TEMPERATURE)
      clOptions.append(QModelDevices::tr("Temperature"));
    clstrMessage += QModelDevices::tr(", Option: ") + QLatin1Char(' ') + clOptions.join(QLatin1Char(','));
  }
  return clstrMessage;
}

// Builds the message in a fixed order: the job's configuration, then gain, attenuator and
// insertion loss where they apply, then how it repeats. Raw_UpdateJob compares the result with the
// cell, so the same records must give the same text.
QString Raw_JobMessage(const StructMonitorAssignRecord &stAssign, const StructMonitorSdrInfo &stSdr,
                       const StructMonitorRecordCfg &stCfg)
{
  QString clstrMessage;
  switch (stCfg.RecordCfgType)
  {
  case RecordCfgType_Spectrum:
  case RecordCfgType_Scan:
  case RecordCfgType_SpectrumCentre:
  case RecordCfgType_ScanCentre:
    // Range and centre layouts keep the detector byte at one place.
    clstrMessage = Record_Text_RecordCfg(stCfg, &stSdr);
    if (stCfg.stRange.ucDetector & RECORD_DETECTOR_HDR)
      clstrMessage += QModelDevices::tr("(HDR)");
    break;
  case RecordCfgType_Carrier:
  case RecordCfgType_Tetra:
  case RecordCfgType_Dmr:
    clstrMessage = Record_Text_RecordCfg(stCfg, &stSdr);
    break;
  // An unlisted type is shown by its number, so the row still says something about the job.
  default:
    clstrMessage = QModelDevices::tr("Unknown job: %1").arg(int(stCfg.RecordCfgType));
    break;
  }
  // Gain and attenuator appear only if the receiver's first entry of that kind is present and the
  // job sets a value; -32768 marks an unset one.
  if ((stSdr.aGain[0].usFlags & SDRINFO_ENTRY_PRESENT) && stAssign.SdrGain != -32768)
    clstrMessage += QModelDevices::tr(", Gain-Level %1").arg(stAssign.SdrGain);
  if ((stSdr.aAttenuator[0].usFlags & SDRINFO_ENTRY_PRESENT) && stAssign.sAttenuator != -32768)
    clstrMessage += QModelDevices::tr(", Attenuator %1 dB").arg(stAssign.sAttenuator);
  // Hundredths of a dB; -32768 is "not set".
  if (stAssign.sLevelOffset != 0 && stAssign.sLevelOffset != -32768)
    clstrMessage +=
        QModelDevices::tr(", Insertion loss %1 dB").arg(Shown_Number(stAssign.sLevelOffset / 100.0, 'f', 2));
  // The low three bits select the run type. Bit 0x80 of the same byte is independent of it and is
  // read in Raw_UpdateJob, so it has to be masked off here.
  switch (stAssign.ucRunType & 0x07)
  {
  case AssignRunType_Loop:
    clstrMessage += QModelDevices::tr(", in loop");
    break;
  case AssignRunType_Periodic:
  {
    // A period of 0 (refused by the recorder) must not divide here.
    const qint64 tPeriod = stAssign.tPeriod > 0 ? stAssign.tPeriod : 0;
    // Only the part of the offset within one period counts: a period of 60000 ms with an offset of
    // 75000 ms leaves 15000 and reads "run every 60+15 [s]".
    const qint64 tOffset = tPeriod > 0 ? stAssign.tPeriodOffset % tPeriod : 0;
    if (tOffset == 0)
      clstrMessage += QModelDevices::tr(", run every %1 [s]").arg(tPeriod / 1000);
    else
      clstrMessage += QModelDevices::tr(", run every %1+%2 [s]").arg(tPeriod / 1000).arg(tOffset / 1000);
    break;
  }
  default:
    break;
  }
  return clstrMessage;
}

// A message over the row's cells as rich text: a long one wraps instead of
// running off the screen, its own line ends kept.
QString WrappedToolTip(const QString &clstrMessage)
{
  // An empty message stays empty so that setting it removes the tool tip instead of showing an
  // empty paragraph.
  if (clstrMessage.isEmpty())
    return clstrMessage;
  // Escaped because the text becomes part of HTML; a "<" in a message would otherwise be taken for
  // a tag.
  return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(clstrMessage.toHtmlEscaped());
}
} // namespace

QModelDevices::QModelDevices(QObject *pclParent, COndavisDoc *pDoc) : QStandardItemModel(nullptr), m_pDoc(pDoc)
{
  // The base class gets no parent, so pclParent does not own the model and its destruction does
  // not delete it.
  Q_UNUSED(pclParent);
  // Qt 6.4 has no colour-scheme signal; the shim reads it from the palette.
  if (Raw_HasGui())
  {
    // Made only with a GUI. Raw_IsDark, RecolourNow and Slot_colorSchemeChanged therefore test
    // these pointers before use.
    m_pclScheme = std::make_unique<CColorScheme>();
    connect(m_pclScheme.get(), &CColorScheme::Signal_SchemeChanged, this, &QModelDevices::Slot_colorSchemeChanged);
    m_pclRecolour = new QTimer(this);
    m_pclRecolour->setSingleShot(true);
    m_pclRecolour->setInterval(100);
    connect(m_pclRecolour, &QTimer::timeout, this, &QModelDevices::Slot_colorSchemeChanged_delay);
  }
  // Must come before the columns and headers are set, because clear() removes both.
  clear();
  setColumnCount(3);
  Raw_SetHeaders();
  ulLastRowId = 0;
  // A translator installed or removed announces itself to the application only.
  if (QCoreApplication *pclApp = QCoreApplication::instance())
    pclApp->installEventFilter(this);
}

void QModelDevices::Raw_SetHeaders()
{
  // Setting a header item replaces the earlier one, so this can run again after each language
  // change.
  setHorizontalHeaderItem(0, new QStandardItem(tr("Name")));
  setHorizontalHeaderItem(1, new QStandardItem(tr("Status")));
  setHorizontalHeaderItem(2, new QStandardItem(tr("Message")));
}

bool QModelDevices::eventFilter(QObject *pclWatched, QEvent *pclEvent)
{
  // A filter on the application object also sees events of other objects, hence the test of
  // pclWatched. The event is passed on in either case.
  if (pclWatched == QCoreApplication::instance() && pclEvent->type() == QEvent::LanguageChange)
  {
    Raw_SetHeaders();
    // The rows' texts too, once the new translators are all in place: rows
    // skip an update whose input they have seen, so forget the inputs first.
    QTimer::singleShot(0, this,
                       [this]()
                       {
                         {
                           // The inner block ends the lock before UpdateFullList, which takes the
                           // same mutex itself.
                           QMutexLocker clLock(&m_clMutex);
                           m_clInputs.clear();
                         }
                         UpdateFullList();
                       });
  }
  return QStandardItemModel::eventFilter(pclWatched, pclEvent);
}

QModelDevices::~QModelDevices() = default;

bool QModelDevices::Raw_IsDark() const
{
  // The palette is read at each call; m_pclScheme only tells whether there is a GUI to ask.
  if (m_pclScheme)
    return CColorScheme::FromPalette(QGuiApplication::palette()) == CColorScheme::Scheme_Dark;
  return false;
}

QBrush QModelDevices::Raw_TextBrush() const
{
  return Raw_HasGui() ? QBrush(QGuiApplication::palette().color(QPalette::Text)) : QBrush(Qt::black);
}

quint64 QModelDevices::Raw_PaletteKey() const
{
  if (!Raw_HasGui())
    return 0;
  const QPalette clPalette = QGuiApplication::palette();
  // Text colour in the high 32 bits, base colour in the low ones. Raw_UpdateJob compares this key
  // so that a palette change alone rewrites the job's row.
  return (quint64(clPalette.color(QPalette::Text).rgba()) << 32) | clPalette.color(QPalette::Base).rgba();
}

void QModelDevices::Raw_Colour(QStandardItem *pclItem, const QBrush &clBackground, const QBrush &clForeground) const
{
  pclItem->setBackground(clBackground);
  // A cell without a background shows the view's base colour.
  const QColor clBase = clBackground.style() != Qt::NoBrush ? clBackground.color()
                        : Raw_HasGui()                      ? QGuiApplication::palette().color(QPalette::Base)
                                                            : QColor(Qt::white);
  // The foreground is a wish: it is checked against the colour that will really lie behind the
  // text, be it the cell's own or the view's.
  pclItem->setForeground(QBrush(CColorScheme::ReadableOn(clBase, clForeground.color())));
}

void QModelDevices::UpdateFullList()
{
  // True also expands the whole tree and fits the columns, which undoes what the user collapsed.
  Raw_UpdateAll(true);
}

void QModelDevices::RecolourNow()
{
  // The update below does the work of a pending delayed one, so the timer is stopped. Expansion
  // and column widths stay as they are.
  if (m_pclRecolour)
    m_pclRecolour->stop();
  Raw_UpdateAll(false);
}

void QModelDevices::Raw_UpdateAll(bool bFit)
{
  // Without a document or its data the tree is left as it stands, not emptied.
  if (!m_pDoc || !m_pDoc->Data())
    return;
  // A copy taken under the document mutex, before the model's own.
  const QList<QVirtualDeviceInstance *> clList = m_pDoc->DeviceList();
  emit Signal_ListRefresh();
  bool bEmpty = false;
  {
    QMutexLocker clLock(&m_clMutex);
    QStandardItem *pclRoot = invisibleRootItem();
    // Raw_UpdateDevice fills this set only while m_bCollectLocations is true, that is, during a
    // pass over the whole device list. A single-device update knows nothing about the other
    // locations and must not lead to their removal.
    m_clSeenLocations.clear();
    m_bCollectLocations = true;
    for (QVirtualDeviceInstance *pclInstance : clList)
      Raw_UpdateDevice(pclInstance, false);
    m_bCollectLocations = false;
    // Locations whose instance has left the device list go here, with their receivers and jobs.
    Raw_Sweep(pclRoot, m_clSeenLocations);
    m_clSeenLocations.clear();
    bEmpty = pclRoot->rowCount() == 0;
  }
  // Emitted after the block has released the mutex, so a directly connected slot can call locking
  // methods such as Get_Job.
  if (bEmpty)
    emit EmptyList();
  if (!bFit)
    return;
  emit expandAll();
  for (int iColumn = 0; iColumn < 3; ++iColumn)
    emit resizeColumnToContents(iColumn);
}

void QModelDevices::UpdateDevice(QVirtualDeviceInstance *pclDeviceInstance, bool bAdjustColumnSize)
{
  // Updates or adds one location. It does not remove others, which is left to the full pass.
  QMutexLocker clLock(&m_clMutex);
  Raw_UpdateDevice(pclDeviceInstance, bAdjustColumnSize);
}

void QModelDevices::Slot_colorSchemeChanged(CColorScheme::EnumScheme eScheme)
{
  Q_UNUSED(eScheme);
  if (m_pclRecolour)
    m_pclRecolour->start();
}

void QModelDevices::Slot_colorSchemeChanged_delay()
{
  UpdateFullList();
}

void QModelDevices::Raw_Sweep(QStandardItem *pclParent, const QSet<QStandardItem *> &clSeen)
{
  // The index moves on only past a row that is kept. After a removal the next row has taken the
  // same index, and advancing would skip it.
  for (int iRow = 0; iRow < pclParent->rowCount();)
  {
    QStandardItem *pclChild = pclParent->child(iRow);
    if (clSeen.contains(pclChild))
      ++iRow;
    else
    {
      // Has to precede removeRow, which deletes the child and its descendants, and with them the
      // row ids needed as keys.
      Raw_ForgetInputs(pclChild);
      pclParent->removeRow(iRow);
    }
  }
}

// Compares the raw bytes of the parts, laid end to end, with those stored for the row, and returns
// true if they are equal. Otherwise it stores the new bytes and returns false, so asking the same
// thing twice gives true the second time. A caller must pass its parts in the same order each
// time. Differing padding bytes cost no more than a needless rewrite.
bool QModelDevices::Raw_SameInput(QStandardItem *pclRow, std::initializer_list<std::pair<const void *, size_t>> clParts)
{
  const uint ulRowId = pclRow->data(DeviceRole_RowId).toUInt();
  size_t nTotal = 0;
  for (const auto &clPart : clParts)
    nTotal += clPart.second;
  // A row without an entry gets an empty one here; its size does not match, so the input counts as
  // new.
  QByteArray &clStored = m_clInputs[ulRowId];
  if (size_t(clStored.size()) == nTotal)
  {
    const char *pcStored = clStored.constData();
    bool bSame = true;
    for (const auto &clPart : clParts)
    {
      if (std::memcmp(pcStored, clPart.first, clPart.second) != 0)
      {
        bSame = false;
        break;
      }
      pcStored += clPart.second;
    }
    if (bSame)
      return true;
  }
  clStored.resize(qsizetype(nTotal));
  char *pcOut = clStored.data();
  for (const auto &clPart : clParts)
  {
    std::memcpy(pcOut, clPart.first, clPart.second);
    pcOut += clPart.second;
  }
  return false;
}

void QModelDevices::Raw_ForgetInputs(QStandardItem *pclRow)
{
  if (!pclRow)
    return;
  // Recursive, because removing a location or receiver also deletes the rows below it, and their
  // entries would otherwise stay behind.
  m_clInputs.remove(pclRow->data(DeviceRole_RowId).toUInt());
  for (int iRow = 0; iRow < pclRow->rowCount(); ++iRow)
    Raw_ForgetInputs(pclRow->child(iRow));
}

// Brings one location with its receivers and jobs up to date. The caller holds m_clMutex, since
// the sets, lists and m_ucLink used here are members shared by all passes. The record lists are
// empty on entry and are emptied again at the end.
void QModelDevices::Raw_UpdateDevice(QVirtualDeviceInstance *pclDeviceInstance, bool bAdjustColumnSize)
{
  if (!pclDeviceInstance)
    return;
  quint32 ulFlags = 0;
  m_ucLink = Link_Live;
  if (pclDeviceInstance->Get_InstanceType() == QVirtualDeviceInstance::InstanceType_Live)
  {
    // Stale is tested first, so a live link that is both stale and closed counts as stale.
    // Instances of other types keep Link_Live and their rows show the state last read.
    if (pclDeviceInstance->Is_Stale())
      m_ucLink = Link_Stale;
    else if (!pclDeviceInstance->Is_Connected())
      m_ucLink = Link_Down;
  }
  QStandardItem *pclLocation = Raw_UpdateLocation(pclDeviceInstance, ulFlags);
  if (!pclLocation)
    return;

  // Rows met by this pass; the rest are swept out below. Role 260 stays true
  // on every row, so an unchanged update leaves every cell untouched.
  pclLocation->setData(true, DeviceRole_Present);
  if (m_bCollectLocations)
    m_clSeenLocations.insert(pclLocation);
  m_clSeen.clear();

  m_clCfgItems.clear();
  // The three lists filled below hold pointers into m_clCfgItems, so it must not change until they
  // have been cleared.
  pclDeviceInstance->Get_CfgItems(m_clCfgItems);
  for (const StructMonitorFileFormat &stItem : std::as_const(m_clCfgItems))
  {
    if (stItem.eKind == MonitorFileFormat_RecordCfg)
      m_clRecordCfgList.append(&stItem.stRecordCfg);
    else if (stItem.eKind == MonitorFileFormat_SdrInfo)
      m_clSdrList.append(&stItem.stSdrInfo);
    else if (stItem.eKind == MonitorFileFormat_AssignRecord)
      m_clAssignList.append(&stItem.stAssignRecord);
  }

  for (const StructMonitorSdrInfo *pstSdr : std::as_const(m_clSdrList))
  {
    QStandardItem *pclSdr = Raw_UpdateSdr(pclLocation, *pstSdr, ulFlags);
    if (!pclSdr)
      continue;
    m_clSeen.insert(pclSdr);
    for (const StructMonitorAssignRecord *pstAssign : std::as_const(m_clAssignList))
    {
      if (pstAssign->SdrNr != pstSdr->SdrNr)
        continue;
      const StructMonitorRecordCfg *pstCfg = nullptr;
      // The first configuration with the job's number that is not a stop entry is used. Without
      // one the job is not entered in m_clSeen, and a row it already has is swept out.
      for (const StructMonitorRecordCfg *pstCandidate : std::as_const(m_clRecordCfgList))
        if (pstCandidate->RecordCfgNr == pstAssign->RecordCfgNr && pstCandidate->RecordCfgType != RecordCfgType_Stop)
        {
          pstCfg = pstCandidate;
          break;
        }
      if (pstCfg)
        m_clSeen.insert(Raw_UpdateJob(pclSdr, *pstAssign, *pstSdr, *pstCfg, ulFlags));
    }
    if (bAdjustColumnSize)
    {
      // Only new rows cause an expansion, so regular updates do not reopen what the user has
      // collapsed.
      if (ulFlags & (CREATED_JOB | CREATED_SDR))
      {
        emit expand(indexFromItem(pclLocation));
        emit expand(indexFromItem(pclSdr));
      }
      else if (ulFlags & CREATED_LOCATION)
        emit expand(indexFromItem(pclLocation));
    }
    // Reset for each receiver, so that a row created under one does not expand the next.
    ulFlags = 0;
  }

  // Receivers first, then the jobs of those that remain. One set serves both levels because it
  // holds item pointers, not numbers. If the device delivered no records, the location ends up
  // without children.
  Raw_Sweep(pclLocation, m_clSeen);
  for (int iSdr = 0; iSdr < pclLocation->rowCount(); ++iSdr)
    Raw_Sweep(pclLocation->child(iSdr), m_clSeen);
  m_clSeen.clear();

  // The pointer lists are emptied before the items they point into.
  m_clSdrList.clear();
  m_clRecordCfgList.clear();
  m_clAssignList.clear();
  m_clCfgItems.clear();
  if (bAdjustColumnSize)
    for (int iColumn = 0; iColumn < 3; ++iColumn)
      emit resizeColumnToContents(iColumn);
}

QStandardItem *QModelDevices::Raw_NewRow(QStandardItem *pclParent, int iKind, const QIcon &clIcon)
{
  QList<QStandardItem *> clRow;
  for (int iColumn = 0; iColumn < 3; ++iColumn)
  {
    auto *pclItem = new QStandardItem();
    pclItem->setEditable(false);
    clRow.append(pclItem);
  }
  QStandardItem *pclItem = clRow.first();
  pclItem->setIcon(clIcon);
  pclItem->setData(iKind, DeviceRole_Kind);
  // Ids start at 1, which leaves 0 free as the "not started" value of Raw_NextChild. Kind and id
  // are set before the row is appended, so views notified of the insertion already find them.
  pclItem->setData(++ulLastRowId, DeviceRole_RowId);
  pclParent->appendRow(clRow);
  return pclItem;
}

// Finds or creates the location's row and refreshes its cells. There is no input comparison as for
// receivers and jobs: each text is compared on its own, and the colours are set each time.
QStandardItem *QModelDevices::Raw_UpdateLocation(QVirtualDeviceInstance *pclInstance, quint32 &ulFlags)
{
  const uint ulDeviceNr = pclInstance->Get_DeviceNr();
  bool bChanged = false;
  QStandardItem *pclRoot = invisibleRootItem();
  QStandardItem *pclName = Raw_FindLocation(ulDeviceNr, false);
  if (!pclName)
  {
    pclName = Raw_NewRow(pclRoot, DeviceKind_Location, m_aclIcons[0]);
    pclName->setData(ulDeviceNr, DeviceRole_DeviceNr);
    ulFlags |= CREATED_LOCATION;
    bChanged = true;
  }
  const int iRow = pclName->row();
  QStandardItem *pclStatus = pclRoot->child(iRow, 1);
  QStandardItem *pclMessage = pclRoot->child(iRow, 2);

  QString clstrTag, clstrMessage;
  QBrush clBackground, clForeground;
  // The recorder's phrases arrive in its language: shown in ours.
  const QString clstrStatus = RecorderStatus_Translate(pclInstance->Get_StatusText());
  Raw_SplitStatus(clstrStatus, clstrTag, clstrMessage, clBackground, clForeground);
  // With neither a tag nor a message from the split, the whole status is shown.
  if (clstrTag.isEmpty() && clstrMessage.isEmpty())
    clstrMessage = clstrStatus;
  // A closed link keeps the recorder's last status as its message; its tag
  // of a running link is not shown as if it still held.
  static const QStringList clLinkTags = {QStringLiteral("WORK"), QStringLiteral("GET"), QStringLiteral("SEND"),
                                         QStringLiteral("CONNECTING")};
  // Applies only to a live link that is closed, not stale and idle. A "WORK" left from the last
  // session becomes "offline" without its colour, while the message stays.
  if (m_ucLink == Link_Down && pclInstance->Get_State() == QVirtualDeviceInstance::State_Idle &&
      clLinkTags.contains(clstrTag, Qt::CaseInsensitive))
  {
    clstrTag = tr("offline");
    clBackground = QBrush();
    clForeground = Raw_TextBrush();
  }

  QString clstrName = pclInstance->Get_Name();
  if (clstrName.isEmpty())
    clstrName = pclInstance->Get_IpAddress();
  // The call stands first because || stops at a true left side; the other way round, a new row
  // would not get its name.
  bChanged = Raw_SetText(pclName, clstrName) || bChanged;

  // Colours at every update: they follow the colour scheme.
  const bool bDark = Raw_IsDark();
  // Tested before the link state, so a location still to be edited is yellow even while connected.
  if (pclName->text().contains(EDIT_LOCATION_NAME))
    Raw_Colour(pclName, QBrush(bDark ? QColor(Qt::darkYellow) : QColor(Qt::yellow).darker(120)), Raw_TextBrush());
  // Green only for a link that works now: one whose data stopped coming, or
  // that waits to be reopened, is not shown as live.
  else if (!pclInstance->Is_Connected() || pclInstance->Is_Stale() ||
           pclInstance->Get_InstanceType() == QVirtualDeviceInstance::InstanceType_Sql)
    Raw_Colour(pclName, QBrush(), Raw_TextBrush());
  else
    Raw_Colour(pclName, QBrush(bDark ? QColor(Qt::darkGreen) : QColor(Qt::green).darker(120)), Raw_TextBrush());

  const QString clstrTagLower = RecorderStatus_TagText(clstrTag);
  if (pclStatus->text() != clstrTagLower)
  {
    pclStatus->setText(clstrTagLower);
    bChanged = true;
  }
  bool bMessageWritten = false;
  if (pclMessage->text() != clstrMessage)
  {
    pclMessage->setText(clstrMessage);
    // The message column is often out of sight in a narrow panel: why a
    // location is not connected is shown in full over any of its cells.
    const QString clstrTip = WrappedToolTip(clstrMessage);
    // Set only when the message changes, on all three cells, so the tip and the message column
    // agree.
    for (QStandardItem *pclCell : {pclName, pclStatus, pclMessage})
      pclCell->setToolTip(clstrTip);
    bMessageWritten = true;
  }
  // Colours at every update: a style change leaves the texts as they are.
  Raw_Colour(pclStatus, clBackground, clForeground);
  Raw_Colour(pclMessage, clBackground, clForeground);
  // A request for a location has receiver and job number 0.
  if ((bMessageWritten || bChanged) && Raw_IsPending(ulDeviceNr, 0, 0))
    Raw_Inform(pclName);
  return pclName;
}

QStandardItem *QModelDevices::Raw_UpdateSdr(QStandardItem *pclLocation, const StructMonitorSdrInfo &stSdr,
                                            quint32 &ulFlags)
{
  bool bChanged = false;
  QStandardItem *pclName = Raw_FindSdr(pclLocation, stSdr.SdrNr, false);
  if (!pclName)
  {
    pclName = Raw_NewRow(pclLocation, DeviceKind_Sdr, m_aclIcons[1]);
    pclName->setData(pclLocation->data(DeviceRole_DeviceNr), DeviceRole_DeviceNr);
    pclName->setData(uint(stSdr.SdrNr), DeviceRole_SdrNr);
    ulFlags |= CREATED_SDR;
    bChanged = true;
  }
  // The texts follow from the receiver record alone.
  const bool bSameInput = Raw_SameInput(pclName, {{&stSdr, sizeof stSdr}});
  // An unchanged row returns here with its cells untouched, and so without an announcement through
  // Raw_Inform. Raw_SameInput has to run before this test for new rows too, because it stores
  // their first input.
  if (!bChanged && bSameInput)
    return pclName;
  const int iRow = pclName->row();
  QStandardItem *pclStatus = pclLocation->child(iRow, 1);
  QStandardItem *pclMessage = pclLocation->child(iRow, 2);

  // Hardware name and serial number, so "%1: %2" tells two receivers of the same kind apart.
  const QString clstrName = QStringLiteral("%1: %2").arg(Raw_FixedText(stSdr.SdrHw, sizeof stSdr.SdrHw),
                                                         Raw_FixedText(stSdr.SdrSer, sizeof stSdr.SdrSer));
  bChanged = Raw_SetText(pclName, clstrName) || bChanged;
  pclName->setData(true, DeviceRole_Present);

  const bool bFound = stSdr.ucPresenceFlags & SDRINFO_PRESENT_IDENTIFIED;
  bChanged = Raw_SetText(pclStatus, bFound ? tr("Ok") : tr("Missing")) || bChanged;
  const bool bMessageWritten = Raw_SetText(pclMessage, Raw_SdrMessage(stSdr));

  if ((bMessageWritten || bChanged) && Raw_IsPending(pclName->data(DeviceRole_DeviceNr).toUInt(), stSdr.SdrNr, 0))
    Raw_Inform(pclName);
  return pclName;
}

// Finds or creates the job's row, derives its status from the receiver, the job and the link in
// rising priority, and writes the cells. Its result goes into m_clSeen, which keeps the row from
// being swept out.
QStandardItem *QModelDevices::Raw_UpdateJob(QStandardItem *pclSdr, const StructMonitorAssignRecord &stAssign,
                                            const StructMonitorSdrInfo &stSdr, const StructMonitorRecordCfg &stCfg,
                                            quint32 &ulFlags)
{
  bool bChanged = false;
  QStandardItem *pclName = Raw_FindJob(pclSdr, stAssign.AssignRecordNr);
  if (!pclName)
  {
    pclName = Raw_NewRow(pclSdr, DeviceKind_Job, m_aclIcons[2]);
    pclName->setData(pclSdr->data(DeviceRole_DeviceNr), DeviceRole_DeviceNr);
    pclName->setData(pclSdr->data(DeviceRole_SdrNr), DeviceRole_SdrNr);
    pclName->setData(uint(stAssign.AssignRecordNr), DeviceRole_JobNr);
    ulFlags |= CREATED_JOB;
    bChanged = true;
    // Sent once per new row, while the caller holds m_clMutex and before the row has its texts.
    emit Signal_JobListed(pclSdr->data(DeviceRole_DeviceNr).toUInt(), pclSdr->data(DeviceRole_SdrNr).toUInt(),
                          uint(stAssign.AssignRecordNr));
  }
  // The texts follow from these three records alone, the brushes also from
  // the palette: a style change recolours the row.
  const quint64 ullPalette = Raw_PaletteKey();
  // m_ucLink takes part because a link going stale changes the status text below although no
  // record did.
  const bool bSameInput = Raw_SameInput(pclName, {{&stAssign, sizeof stAssign},
                                                  {&stCfg, sizeof stCfg},
                                                  {&stSdr, sizeof stSdr},
                                                  {&ullPalette, sizeof ullPalette},
                                                  {&m_ucLink, sizeof m_ucLink}});
  if (!bChanged && bSameInput)
    return pclName;
  const int iRow = pclName->row();
  QStandardItem *pclStatus = pclSdr->child(iRow, 1);
  QStandardItem *pclMessage = pclSdr->child(iRow, 2);

  bChanged = Raw_SetText(pclName, Raw_FixedText(stCfg.szName, sizeof stCfg.szName)) || bChanged;
  pclName->setData(true, DeviceRole_Present);

  QString clstrStatus;
  // Warning colours are the default; the states that need no attention switch them off, so a new
  // case shows as an alert unless it clears this.
  bool bAlert = true;
  // A receiver that is not identified outranks whatever status the job itself reports.
  if (!(stSdr.ucPresenceFlags & SDRINFO_PRESENT_IDENTIFIED))
    clstrStatus = tr("No SDR");
  else
    switch (stAssign.ullVisibleStatus & 0x0F)
    {
    case 2:
      clstrStatus = tr("No SDR");
      break;
    case 4:
      clstrStatus = tr("Error");
      break;
    case 5:
      clstrStatus = tr("Repeat");
      bAlert = false;
      break;
    case 6: // the recorder runs it, but it has delivered nothing for a while
      clstrStatus = tr("No results");
      break;
    case 7: // ready, but another job keeps the receiver (its number in the high word)
      // A status of 0x0000000500000007 has 7 in its low four bits and 5 in its high word, so the
      // text names job 5.
      clstrStatus = tr("Waiting for %1").arg(Raw_HolderName(pclSdr, quint32(stAssign.ullVisibleStatus >> 32)));
      break;
    case 8: // held on purpose while the job editor measures on its receiver
      clstrStatus = tr("Paused for the job editor");
      bAlert = false;
      break;
    default:
      // Bit 0x80 of the run type marks a frozen job and matters only when no listed status
      // applies.
      clstrStatus = (stAssign.ucRunType & 0x80) ? tr("Job freezed") : tr("Ok");
      bAlert = false;
      break;
    }
  // A link that dropped or went silent: the rows hold the recorder's last
  // word on the job, not its state now. (A location that is only polled is
  // between links most of the time; its rows keep the polled state.)
  if (m_ucLink == Link_Stale)
  {
    clstrStatus = tr("No data");
    bAlert = true;
  }
  QBrush clBackground;
  QBrush clForeground = Raw_TextBrush();
  // The second status tag supplies the warning colours, so the list needs at least two entries.
  // Equal background and foreground mean that the tag has no colours, and the default ones stay.
  if (bAlert && m_pDoc && m_pDoc->Data() && m_pDoc->Data()->clStatusTags.size() > 1)
  {
    const StructRecordStatusTag &stWarning = m_pDoc->Data()->clStatusTags.at(1);
    if (stWarning.ulBackground != stWarning.ulForeground)
    {
      clBackground = QBrush(QColor::fromRgb(QRgb(stWarning.ulBackground)));
      clForeground = QBrush(QColor::fromRgb(QRgb(stWarning.ulForeground)));
    }
  }
  bool bWritten = false;
  // For a new or renamed row both cells are written even if their texts agree.
  if (bChanged || pclStatus->text() != clstrStatus)
  {
    pclStatus->setText(clstrStatus);
    bChanged = true;
    bWritten = true;
  }
  const QString clstrMessage = Raw_JobMessage(stAssign, stSdr, stCfg);
  if (bChanged || pclMessage->text() != clstrMessage)
  {
    pclMessage->setText(clstrMessage);
    bWritten = true;
  }
  Raw_Colour(pclStatus, clBackground, clForeground);
  Raw_Colour(pclMessage, clBackground, clForeground);
  if ((bWritten || bChanged) &&
      Raw_IsPending(pclName->data(DeviceRole_DeviceNr).toUInt(), stSdr.SdrNr, stAssign.AssignRecordNr))
    Raw_Inform(pclName);
  return pclName;
}

bool QModelDevices::Raw_SplitStatus(const QString &clstrStatus, QString &clstrTag, QString &clstrMessage,
                                    QBrush &clBackground, QBrush &clForeground) const
{
  clstrMessage = clstrStatus;
  clBackground = QBrush();
  clForeground = Raw_TextBrush();
  // Static so that the reference below, and an entry returned from the list, do not refer to a
  // temporary.
  static const QList<StructRecordStatusTag> clNoTags;
  const QList<StructRecordStatusTag> &clTags = (m_pDoc && m_pDoc->Data()) ? m_pDoc->Data()->clStatusTags : clNoTags;
  const StructRecordStatusTag &stEntry = QCardevoRecordStatus::SplitMessageTags(clstrMessage, clTags);
  clstrTag = stEntry.clstrTag;
  // "<WORK>" becomes "WORK", the form in which Raw_UpdateLocation looks it up among the link tags.
  clstrTag.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
  if (stEntry.ulBackground != stEntry.ulForeground)
  {
    clBackground = QBrush(QColor::fromRgb(QRgb(stEntry.ulBackground)));
    clForeground = QBrush(QColor::fromRgb(QRgb(stEntry.ulForeground)));
  }
  return !(clstrMessage.isEmpty() && clstrTag.isEmpty());
}

bool QModelDevices::Raw_IsPending(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr) const
{
  // Device number 0 means that no request is waiting.
  return ulInformDeviceNr != 0 && ulInformDeviceNr == ulDeviceNr && ulInformSdrNr == ulSdrNr &&
         ulInformJobNr == ulJobNr;
}

void QModelDevices::Raw_Inform(QStandardItem *pclRow)
{
  // A role that a row does not have reads as 0, so a location is announced as (device, 0, 0), the
  // same form in which it was requested.
  emit Signal_InformDeviceSdrJob(pclRow->data(DeviceRole_DeviceNr).toUInt(), pclRow->data(DeviceRole_SdrNr).toUInt(),
                                 pclRow->data(DeviceRole_JobNr).toUInt());
  if (bInformOnce)
  {
    ulInformDeviceNr = 0;
    ulInformSdrNr = 0;
    ulInformJobNr = 0;
  }
}

// Every row under the parent is examined: a cap would make updates miss rows
// and append duplicates.
QStandardItem *QModelDevices::Raw_FindChild(QStandardItem *pclParent, int iRole, uint ulNr)
{
  // Accepting null lets the lookups be nested, as in Get_Job: a missing location or receiver
  // simply gives null at the end.
  if (!pclParent)
    return nullptr;
  const int iRows = pclParent->rowCount();
  for (int iRow = 0; iRow < iRows; ++iRow)
  {
    QStandardItem *pclItem = pclParent->child(iRow);
    if (!pclItem)
      continue;
    const QVariant clValue = pclItem->data(iRole);
    // Validity is tested because a missing role would convert to 0 and match a search for number
    // 0.
    if (clValue.isValid() && clValue.toUInt() == ulNr)
      return pclItem;
  }
  return nullptr;
}

QStandardItem *QModelDevices::Raw_FindLocation(uint ulNr, bool bByRowId)
{
  if (bByRowId)
    return Raw_FindChild(invisibleRootItem(), DeviceRole_RowId, ulNr);
  // A row removed or moved leaves its entry invalid or pointing elsewhere:
  // then the walk finds it.
  const auto it = m_clLocationRows.constFind(ulNr);
  // The remembered index spares the walk over all locations. It is used only if it still leads to
  // a top-level row with this device number.
  if (it != m_clLocationRows.cend() && it->isValid())
  {
    QStandardItem *pclItem = itemFromIndex(it->sibling(it->row(), 0));
    if (pclItem && !pclItem->parent() && pclItem->data(DeviceRole_DeviceNr).toUInt() == ulNr)
      return pclItem;
  }
  QStandardItem *pclItem = Raw_FindChild(invisibleRootItem(), DeviceRole_DeviceNr, ulNr);
  if (pclItem)
    m_clLocationRows.insert(ulNr, QPersistentModelIndex(pclItem->index()));
  else
    m_clLocationRows.remove(ulNr);
  return pclItem;
}

QStandardItem *QModelDevices::Raw_FindSdr(QStandardItem *pclLocation, uint ulNr, bool bByRowId)
{
  return Raw_FindChild(pclLocation, bByRowId ? DeviceRole_RowId : DeviceRole_SdrNr, ulNr);
}

QStandardItem *QModelDevices::Raw_FindJob(QStandardItem *pclSdr, uint ulNr)
{
  return Raw_FindChild(pclSdr, DeviceRole_JobNr, ulNr);
}

QString QModelDevices::Raw_HolderName(QStandardItem *pclSdr, uint ulNr)
{
  const QStandardItem *pclHolder = Raw_FindJob(pclSdr, ulNr);
  // The holder may have no row, for instance when it comes later in the first pass; then its
  // number is shown.
  return pclHolder ? pclHolder->text() : QString::number(ulNr);
}

// The mutex is released on return, but the item still belongs to the model. A later update may
// delete it, so the pointer should not be kept across one. The same holds for the other Get_
// methods.
QStandardItem *QModelDevices::Get_Job(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr)
{
  QMutexLocker clLock(&m_clMutex);
  return Raw_FindJob(Raw_FindSdr(Raw_FindLocation(ulDeviceNr, false), ulSdrNr, false), ulJobNr);
}

QStandardItem *QModelDevices::Get_SdrOfJob(uint ulDeviceNr, uint ulJobNr)
{
  QMutexLocker clLock(&m_clMutex);
  QStandardItem *pclLocation = Raw_FindLocation(ulDeviceNr, false);
  // Job number 0 stands for "no job" and is not searched for.
  if (!pclLocation || ulJobNr == 0)
    return nullptr;
  for (int iRow = 0; iRow < pclLocation->rowCount(); ++iRow)
    if (QStandardItem *pclSdr = pclLocation->child(iRow); pclSdr && Raw_FindJob(pclSdr, ulJobNr))
      return pclSdr;
  return nullptr;
}

namespace
{
// Steps through the children with ulRowId as the cursor: 0 gives the first child, a known id the
// one after it. With ids 4, 7 and 9, a cursor of 4 returns the second child and becomes 7. After
// the last child, or with an id that is gone, the result is null and the cursor stays unchanged.
QStandardItem *Raw_NextChild(QStandardItem *pclParent, uint &ulRowId)
{
  if (!pclParent)
    return nullptr;
  bool bAfter = ulRowId == 0;
  const int iRows = std::min(pclParent->rowCount(), HELP_WALK_LIMIT);
  for (int iRow = 0; iRow < iRows; ++iRow)
  {
    QStandardItem *pclItem = pclParent->child(iRow);
    if (!pclItem)
      continue;
    const uint ulId = pclItem->data(DeviceRole_RowId).toUInt();
    if (bAfter && ulId != 0 && ulId != ulRowId)
    {
      ulRowId = ulId;
      return pclItem;
    }
    if (ulId == ulRowId)
      bAfter = true;
  }
  return nullptr;
}
} // namespace

QStandardItem *QModelDevices::Get_NextSdr(uint ulLocationRowId, uint &ulRowId)
{
  // The location is given by its row id, not its device number. The caller starts with ulRowId at
  // 0 and passes the same variable back in until null is returned.
  QMutexLocker clLock(&m_clMutex);
  return Raw_NextChild(Raw_FindLocation(ulLocationRowId, true), ulRowId);
}

QStandardItem *QModelDevices::Get_NextJob(uint ulLocationRowId, uint ulSdrRowId, uint &ulRowId)
{
  QMutexLocker clLock(&m_clMutex);
  return Raw_NextChild(Raw_FindSdr(Raw_FindLocation(ulLocationRowId, true), ulSdrRowId, true), ulRowId);
}

// Returns the item after pclItem: depth-first its first child, else the next sibling, climbing as
// needed; otherwise the next sibling alone. It takes no lock. The walk stays below pclRoot, or
// covers the whole tree if that is null.
QStandardItem *QModelDevices::Raw_NextItem(QStandardItem *pclItem, QStandardItem *pclRoot, bool bDepthFirst)
{
  if (!pclItem)
    return nullptr;
  QStandardItem *pclTop = pclRoot ? pclRoot : invisibleRootItem();
  if (bDepthFirst && pclItem->rowCount() > 0)
    return pclItem->child(0);
  // A top without children ends the walk; going on would lead to its siblings, outside the tree
  // asked for.
  if (pclItem == pclTop)
    return nullptr;
  QStandardItem *pclCurrent = pclItem;
  // Under a top L with receivers S1 and S2, a walk from the last job of S1 climbs to S1 and
  // returns S2. From S2 without jobs it climbs to L and ends with null.
  for (int iLevel = 0; iLevel < WALK_DEPTH_LIMIT && pclCurrent && pclCurrent != pclTop; ++iLevel)
  {
    // parent() is null for a top-level item, so the invisible root takes its place.
    QStandardItem *pclParent = pclCurrent->parent() ? pclCurrent->parent() : invisibleRootItem();
    const int iNext = pclCurrent->row() + 1;
    if (iNext < pclParent->rowCount())
      return pclParent->child(iNext);
    if (!bDepthFirst)
      return nullptr;
    pclCurrent = pclParent;
  }
  return nullptr;
}
