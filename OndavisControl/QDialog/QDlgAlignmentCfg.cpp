/*
 * Shows the alignment tables of the SDR drivers in a tree, merges further files into them and
 * writes the chosen receivers back to alignment files. The list m_clEntries is the model:
 * Raw_LoadFile compares a file's receivers with it and sets their states, and Raw_BuildTree sorts
 * it and draws the tree anew. The ticks live in the tree alone, so saving walks the rows and finds
 * their entries again by driver and receiver text. The tree must therefore be rebuilt after a
 * change of the list. Raw_SaveDriver merges in memory before it asks where to write.
 */
#include "QDlgAlignmentCfg.h"

#include "CAlignmentFile.h"
#include "CModalSeam.h"
#include "QOndavisBasic.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <new>

// The position is the SDR type number and index 0 means no type, so the order must not change. A
// type past the end, such as 5, is shown as "Driver 5".
const QStringList SdrTypeDisplayNames = {QString(), QStringLiteral("LimeMini"), QStringLiteral("LimeUsb"),
                                         QStringLiteral("RTL-SDR"), QStringLiteral("AirSpy")};

namespace
{
const QString AlignFilter = QStringLiteral("AlignFile (*.ad);;All (*.*)");

// "%1%2: %3": errors one per line, the file without its folder.
void AppendError(QString &clstrErrors, const QString &clstrFile, const QString &clstrError)
{
  clstrErrors +=
      QStringLiteral("%1%2: %3")
          .arg(clstrErrors.isEmpty() ? QString() : QStringLiteral("\n"), QFileInfo(clstrFile).fileName(), clstrError);
}

QString Day(const QDateTime &clTime)
{
  // Taken in UTC, so the day shown does not depend on the computer's time zone: 23:30 UTC keeps
  // its day where the local clock is already past midnight.
  return clTime.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

QDlgAlignmentCfg::QDlgAlignmentCfg() : QDialog(nullptr), m_clstrLabel(tr("Alignment data for SDR:"))
{
  setWindowTitle(tr("Alignment tables"));
  // The tree may be null when memory runs out; the methods that use it check for that, and
  // showEvent then closes the dialog.
  m_pclTree = new (std::nothrow) QTreeWidget(this);
  if (m_pclTree)
    m_pclTree->setHeaderLabels({tr("SDR"), tr("Date of alignment")});
  // value(0) gives an empty string when the system names no desktop folder.
  m_clstrImportFolder = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0);
  setAcceptDrops(true);
}

QDlgAlignmentCfg::~QDlgAlignmentCfg() = default;

QString QDlgAlignmentCfg::Raw_DriverName(int iSdrType)
{
  // The empty name marks a type that cannot be used; Raw_LoadFile rejects such a file.
  if (iSdrType <= 0)
    return QString();
  if (iSdrType < int(SdrTypeDisplayNames.size()))
    return SdrTypeDisplayNames[iSdrType];
  return QStringLiteral("%1 %2").arg(tr("Driver")).arg(iSdrType);
}

int QDlgAlignmentCfg::Raw_SdrTypeOfDriver(const QString &clstrDriver)
{
  // Index 0 is the empty name and does not count as a match.
  const int iIndex = int(SdrTypeDisplayNames.indexOf(clstrDriver));
  if (iIndex > 0)
    return iIndex;
  bool bOk = false;
  // "Driver 12" leaves "12" after seven characters and gives 12. Text without a number there gives
  // 0, and such a row is passed over when saving.
  const int iType = clstrDriver.mid(7).toInt(&bOk);
  return bOk && iType >= 1 ? iType : 0;
}

QString QDlgAlignmentCfg::Raw_LoadFile(QList<StructAlignEntry> &clEntries, const QString &clstrFilePath)
{
  std::unique_ptr<CAlignmentFile> pclFile(new (std::nothrow) CAlignmentFile);
  if (!pclFile)
    return tr("Out of memory");
  const int iResult =
      pclFile->raw_loadListFromFile(QFile::encodeName(clstrFilePath).constData(), pclFile->Primary(), true);
  if (iResult != AlignError_Ok)
    return CAlignmentFile::Raw_AlignErrorText(iResult);

  // Names and times are copied out of the nodes, because the file object is released before the
  // merge begins.
  QList<QPair<QString, QDateTime>> clReceivers;
  for (const StructAlignNode *pstNode = pclFile->Primary().pHead; pstNode; pstNode = pstNode->pNext)
  {
    // A node without a table names no receiver and is passed over.
    if (pstNode->pTable)
      clReceivers.append({QString::fromUtf8(CAlignmentFile::TableName(*pstNode->pTable)),
                          QDateTime::fromSecsSinceEpoch(pstNode->pTable->llAlignTime, Qt::UTC)});
  }
  const QString clstrDriver = Raw_DriverName(pclFile->SdrType());
  pclFile.reset();
  // A file that reads well but has no usable type or no receivers is reported as a file error.
  // Nothing in clEntries has been touched up to here.
  if (clstrDriver.isEmpty() || clReceivers.isEmpty())
    return CAlignmentFile::Raw_AlignErrorText(AlignError_File);

  // Settled once before the loop: the first receiver appended below would otherwise make it false
  // for the rest of the same file. Receivers added from one file thus share the flag, and saving
  // relies on it to find the driver's base file.
  const bool bFirstOfDriver =
      std::none_of(clEntries.cbegin(), clEntries.cend(),
                   [&](const StructAlignEntry &stEntry) { return stEntry.clstrDriver == clstrDriver; });
  for (const auto &clReceiver : clReceivers)
  {
    StructAlignEntry stNew;
    stNew.clstrFilePath = clstrFilePath;
    stNew.clstrDriver = clstrDriver;
    stNew.clstrReceiver = clReceiver.first;
    stNew.clAlignTime = clReceiver.second;
    stNew.eState = AlignEntry_New;
    stNew.bFirstOfDriver = bFirstOfDriver;
    auto itEntry =
        std::find_if(clEntries.begin(), clEntries.end(),
                     [&](const StructAlignEntry &stEntry)
                     { return stEntry.clstrDriver == clstrDriver && stEntry.clstrReceiver == clReceiver.first; });
    // The search also sees what this loop has added, so a receiver listed twice in one file does
    // not get two entries.
    if (itEntry == clEntries.end())
    {
      clEntries.append(stNew);
      continue;
    }
    // The same time counts as the same data: the entry keeps its file and its state.
    if (itEntry->clAlignTime == stNew.clAlignTime)
      continue;
    // Example: a loaded table from day 10 meets imports from day 12 and then day 11. The first
    // makes it an update from day 12, and the second is older than that and changes nothing. A
    // loaded entry keeps its own file and time beside the update.
    switch (itEntry->eState)
    {
    case AlignEntry_Loaded:
      // Also set when the import is older than the loaded table; Raw_BuildTree compares the two
      // times and shows such a row in yellow.
      itEntry->eState = AlignEntry_Update;
      itEntry->clstrUpdatePath = clstrFilePath;
      itEntry->clUpdateTime = stNew.clAlignTime;
      break;
    case AlignEntry_New:
      // Nothing loaded stands behind a new entry, so the newer file simply takes its place.
      if (itEntry->clAlignTime < stNew.clAlignTime)
      {
        itEntry->clstrFilePath = clstrFilePath;
        itEntry->clAlignTime = stNew.clAlignTime;
      }
      break;
    case AlignEntry_Update:
      // Of several imports the newest is kept, whatever order they come in.
      if (itEntry->clUpdateTime < stNew.clAlignTime)
      {
        itEntry->clstrUpdatePath = clstrFilePath;
        itEntry->clUpdateTime = stNew.clAlignTime;
      }
      break;
    }
  }
  return QString();
}

QString QDlgAlignmentCfg::Raw_LoadFolder(QList<StructAlignEntry> &clEntries, const QString &clstrFolder,
                                         const QString &clstrNameFilter)
{
  // An empty folder name stands for the settings folder.
  const QString clstrPath = clstrFolder.isEmpty() ? QOndavisBasic::GetSettingsFile(QString()) : clstrFolder;
  // Never the current folder: without a settings folder there is nothing to load.
  if (clstrPath.isEmpty())
    return tr("No settings folder found!");
  QString clstrErrors;
  const QDir clDir(clstrPath);
  // Sorted by name, so the files load in the same order each time. That order decides which file
  // is the first of its driver.
  const QStringList clstrlFiles =
      clDir.entryList({clstrNameFilter}, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString &clstrName : clstrlFiles)
  {
    // A file that fails does not stop the others; the caller gets the collected errors together
    // with the entries that did load.
    const QString clstrError = Raw_LoadFile(clEntries, clDir.filePath(clstrName));
    if (!clstrError.isEmpty())
      AppendError(clstrErrors, clstrName, clstrError);
  }
  // During the loop new entries carry the state New, so a receiver found in two files of the
  // folder keeps its newest table. Afterwards the whole list becomes the baseline, including
  // entries that were in it before the call.
  for (StructAlignEntry &stEntry : clEntries)
    stEntry.eState = AlignEntry_Loaded;
  return clstrErrors;
}

void QDlgAlignmentCfg::Raw_BuildLayout()
{
  // A set m_pclMainLayout tells showEvent that the dialog has been built, so this runs once.
  m_pclMainLayout = new QVBoxLayout;
  setLayout(m_pclMainLayout);

  auto *pclRow1 = new QHBoxLayout;
  pclRow1->addWidget(new QLabel(m_clstrLabel, this));
  pclRow1->addSpacing(10);
  m_pclMainLayout->addLayout(pclRow1);

  auto *pclRow2 = new QHBoxLayout;
  // The sample stands for a long row. Its width plus 40 is the dialog's minimum width and 20 times
  // its height the tree's minimum height: a height of 16 gives 320.
  const QRect clSample = QFontMetrics(m_pclTree->font())
                             .boundingRect(QStringLiteral("________0x8888888888888888______Aligned to: 8888-88-88 "
                                                          "(BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB)____"));
  m_pclTree->setMinimumHeight(20 * clSample.height());
  setMinimumWidth(clSample.width() + 40);
  pclRow2->addWidget(m_pclTree);
  m_pclMainLayout->addLayout(pclRow2);

  auto *pclRow3 = new QHBoxLayout;
  // The slot parameter is auto because the slots have different member pointer types.
  const auto fnButton = [this, pclRow3](const QString &clstrText, const QString &clstrTip, auto pfnSlot)
  {
    auto *pclButton = new QPushButton(clstrText, this);
    pclButton->setToolTip(clstrTip);
    connect(pclButton, &QPushButton::clicked, this, pfnSlot);
    pclRow3->addWidget(pclButton);
  };
  fnButton(tr("Reset"), tr("Loads default"), &QDlgAlignmentCfg::Slot_Button_Reset);
  fnButton(tr("Clear"), tr("Clear full list"), &QDlgAlignmentCfg::Slot_Button_Clear);
  // qOverload<> picks the Import slot without parameters; the bare name would be ambiguous beside
  // the one that takes a file list.
  fnButton(tr("Import..."), tr("Imports data"), qOverload<>(&QDlgAlignmentCfg::Slot_Button_Import));
  fnButton(tr("Save..."), tr("Saves data"), &QDlgAlignmentCfg::Slot_Button_Save);
  m_pclMainLayout->addLayout(pclRow3);
  m_pclMainLayout->addSpacing(20);

  auto *pclRow4 = new QHBoxLayout;
  auto *pclQuit = new QPushButton(tr("Quit"), this);
  pclQuit->setToolTip(tr("Closes the dialog box"));
  // Quit rejects the dialog without saving, so unsaved imports reach no file.
  connect(pclQuit, &QPushButton::clicked, this, &QDialog::reject);
  pclRow4->addWidget(pclQuit);
  m_pclMainLayout->addLayout(pclRow4);
}

void QDlgAlignmentCfg::Raw_FillItem(QTreeWidgetItem &clItem, const QStringList &clstrlTexts,
                                    const QList<QBrush> &clBackgrounds, const QList<QColor> &clForegrounds) const
{
  // The lists may be shorter than the column count: a column without a value keeps its default,
  // which is why callers can pass empty colour lists.
  for (int i = 0; i < m_pclTree->columnCount(); ++i)
  {
    if (i < clstrlTexts.size())
      clItem.setText(i, clstrlTexts[i]);
    if (i < clBackgrounds.size())
      clItem.setBackground(i, clBackgrounds[i]);
    if (i < clForegrounds.size())
      clItem.setForeground(i, clForegrounds[i]);
  }
}

bool QDlgAlignmentCfg::Raw_AddDriverItem(const QStringList &clstrlTexts, const QList<QBrush> &clBackgrounds,
                                         const QList<QColor> &clForegrounds)
{
  if (!m_pclTree)
    return false;
  // Giving the tree as parent inserts the row and makes the tree its owner.
  auto *pclItem = new QTreeWidgetItem(m_pclTree);
  Raw_FillItem(*pclItem, clstrlTexts, clBackgrounds, clForegrounds);
  pclItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  // The following calls of Raw_AddSdrItem hang their rows under this one.
  m_pclLastDriver = pclItem;
  return true;
}

bool QDlgAlignmentCfg::Raw_AddSdrItem(const QStringList &clstrlTexts, const QList<QBrush> &clBackgrounds,
                                      const QList<QColor> &clForegrounds, bool bCheckable, bool bChecked)
{
  // A receiver row needs a driver row first; without one nothing is added.
  if (!m_pclTree || !m_pclLastDriver)
    return false;
  auto *pclItem = new QTreeWidgetItem(m_pclLastDriver);
  Raw_FillItem(*pclItem, clstrlTexts, clBackgrounds, clForegrounds);
  Qt::ItemFlags eFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (bCheckable)
  {
    eFlags |= Qt::ItemIsUserCheckable;
    // Set for checkable rows only: an item without a check state shows no box.
    pclItem->setCheckState(0, bChecked ? Qt::Checked : Qt::Unchecked);
  }
  pclItem->setFlags(eFlags);
  m_pclLastSdr = pclItem;
  return true;
}

void QDlgAlignmentCfg::Raw_BuildTree()
{
  if (!m_pclTree)
    return;
  // clear() deletes the items, so the two remembered pointers must be reset with it. Ticks set by
  // hand are lost as well, and the rows come back with the defaults chosen below.
  m_pclTree->clear();
  m_pclLastDriver = nullptr;
  m_pclLastSdr = nullptr;
  const QStringList clstrlHeader{tr("SDR"), tr("Date of alignment")};
  m_pclTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pclTree->setSortingEnabled(true);
  // Drivers and receivers read from A to Z (the header's own default is Z to A).
  m_pclTree->sortByColumn(0, Qt::AscendingOrder);
  m_pclTree->setColumnCount(int(clstrlHeader.size()));
  m_pclTree->setHeaderLabels(clstrlHeader);

  // Column widths plus 10, at most the screen width less 10: two columns of 100 ask for 210. A sum
  // of 100 or less sets no minimum.
  int iWidth = 10;
  for (int i = 0; i < m_pclTree->columnCount(); ++i)
    iWidth += m_pclTree->columnWidth(i);
  if (const QScreen *pclScreen = QGuiApplication::primaryScreen())
    iWidth = std::min(iWidth, pclScreen->availableGeometry().width() - 10);
  if (iWidth > 100)
    m_pclTree->setMinimumWidth(iWidth);

  // Sorting brings a driver's entries together, so the loop below can start a driver row whenever
  // the name changes; unsorted, a driver could appear twice. The list itself is reordered, so
  // pointers to its entries do not keep their meaning across this call.
  std::stable_sort(m_clEntries.begin(), m_clEntries.end(),
                   [](const StructAlignEntry &stA, const StructAlignEntry &stB)
                   {
                     if (stA.clstrDriver != stB.clstrDriver)
                       return stA.clstrDriver < stB.clstrDriver;
                     return stA.clstrReceiver < stB.clstrReceiver;
                   });
  QString clstrPreviousDriver;
  for (const StructAlignEntry &stEntry : std::as_const(m_clEntries))
  {
    // The second test makes sure that the first entry has a driver row to hang under.
    if (stEntry.clstrDriver != clstrPreviousDriver || !m_pclLastDriver)
      Raw_AddDriverItem({stEntry.clstrDriver, QString()}, {}, {});
    clstrPreviousDriver = stEntry.clstrDriver;

    const QString clstrAligned = Day(stEntry.clAlignTime);
    if (stEntry.eState == AlignEntry_New)
    {
      // A receiver not held before is ticked from the start, so it is saved unless the operator
      // unticks it.
      const QBrush clGreen(Qt::darkGreen, Qt::SolidPattern);
      Raw_AddSdrItem({stEntry.clstrReceiver, tr("Aligned at: %1 (New in data-base)").arg(clstrAligned)},
                     {clGreen, clGreen}, {Qt::white, Qt::white}, true, true);
    }
    else if (stEntry.eState == AlignEntry_Update && stEntry.clAlignTime < stEntry.clUpdateTime)
    {
      // The imported table is newer than the one held, so it is offered ticked.
      const QBrush clGreen(Qt::darkGreen, Qt::SolidPattern);
      Raw_AddSdrItem({stEntry.clstrReceiver,
                      tr("Aligned at: %1 (Update from %2 present)").arg(clstrAligned, Day(stEntry.clUpdateTime))},
                     {clGreen, clGreen}, {Qt::white, Qt::white}, true, true);
    }
    else if (stEntry.eState == AlignEntry_Update && stEntry.clAlignTime > stEntry.clUpdateTime)
    {
      // The import is older than the table held, so the row starts unticked and a save keeps the
      // present data unless the operator asks for the old.
      const QBrush clYellow(Qt::darkYellow, Qt::SolidPattern);
      Raw_AddSdrItem({stEntry.clstrReceiver,
                      tr("Aligned at: %1 (Old data from %2 present)").arg(clstrAligned, Day(stEntry.clUpdateTime))},
                     {clYellow, clYellow}, {Qt::white, Qt::white}, true, false);
    }
    else
    {
      // Plain loaded entries have nothing to choose and get no box. An update with equal times
      // would land here too, but Raw_LoadFile does not create one.
      Raw_AddSdrItem({stEntry.clstrReceiver, tr("Aligned at: %1").arg(clstrAligned)}, {}, {}, false, false);
    }
  }
  m_pclTree->expandAll();
  for (int i = 0; i < m_pclTree->columnCount(); ++i)
    m_pclTree->resizeColumnToContents(i);
}

void QDlgAlignmentCfg::showEvent(QShowEvent *pclEvent)
{
  // Without a tree there is nothing to show, so the dialog closes itself instead of opening.
  if (!m_pclTree)
  {
    reject();
    return;
  }
  // Built at the first show, which also draws entries loaded before it. Showing the dialog again
  // keeps the rows and their ticks.
  if (!m_pclMainLayout)
  {
    Raw_BuildLayout();
    Raw_BuildTree();
  }
  QDialog::showEvent(pclEvent);
  adjustSize();
}

void QDlgAlignmentCfg::Slot_Button_Reset()
{
  // Cleared first, because Raw_LoadFolder marks the whole list as loaded and earlier imports would
  // otherwise pass for saved data.
  m_clEntries.clear();
  Raw_LoadFolder(m_clEntries, QString(), QStringLiteral("OndavisDriver_*.ad"));
  Raw_BuildTree();
}

void QDlgAlignmentCfg::Slot_Button_Clear()
{
  // Empties the list in memory and leaves the files alone. A save right after it finds no driver
  // row and ends without a question.
  m_clEntries.clear();
  Raw_BuildTree();
}

void QDlgAlignmentCfg::Slot_Button_Import()
{
  // An empty list makes the other overload ask for the files.
  Slot_Button_Import(QStringList());
}

void QDlgAlignmentCfg::Slot_Button_Import(QStringList clstrlIniFiles)
{
  if (clstrlIniFiles.isEmpty())
  {
    clstrlIniFiles = CModalSeam::Current().OpenFileNames(nullptr, tr("Choose alignment file for importing"),
                                                         m_clstrImportFolder, AlignFilter);
    // Cancelling leaves the list, the ticks and the remembered folder as they were.
    if (clstrlIniFiles.isEmpty())
      return;
  }
  // The next file dialog opens in this folder, also after a drop and even when the files turn out
  // to be unreadable.
  m_clstrImportFolder = QFileInfo(clstrlIniFiles.first()).absolutePath();
  QString clstrErrors;
  for (const QString &clstrFile : std::as_const(clstrlIniFiles))
  {
    const QString clstrError = Raw_LoadFile(m_clEntries, clstrFile);
    if (!clstrError.isEmpty())
      AppendError(clstrErrors, clstrFile, clstrError);
  }
  if (!clstrErrors.isEmpty())
    CModalSeam::Current().Message(QMessageBox::Warning, nullptr, tr("Importing alignment data"),
                                  tr("Error while loding:\n%1").arg(clstrErrors), QMessageBox::Ok);
  // Rebuilt after errors too, since the files that could be read have been merged.
  Raw_BuildTree();
}

QStringList QDlgAlignmentCfg::Raw_AlignmentFiles(const QMimeData *pclData)
{
  QStringList clstrlFiles;
  if (!pclData)
    return clstrlFiles;
  for (const QUrl &clUrl : pclData->urls())
  {
    // A URL that is not a local file gives an empty path and fails the test below. A name must be
    // longer than its ending: ".ad" has 3 characters and is refused, "a.ad" has 4 and passes, as
    // does "A.AD".
    const QString clstrPath = clUrl.toLocalFile();
    if (clstrPath.endsWith(QStringLiteral(".ad"), Qt::CaseInsensitive) && QFileInfo(clstrPath).fileName().size() > 3)
      clstrlFiles.append(clstrPath);
  }
  return clstrlFiles;
}

void QDlgAlignmentCfg::dragEnterEvent(QDragEnterEvent *pclEvent)
{
  // The drag is left unaccepted when it brings no alignment file, so no drop follows.
  if (!Raw_AlignmentFiles(pclEvent->mimeData()).isEmpty())
    pclEvent->acceptProposedAction();
}

void QDlgAlignmentCfg::dropEvent(QDropEvent *pclEvent)
{
  // The same filter as on entry: of a mixed drop only the alignment files are imported.
  const QStringList clstrlFiles = Raw_AlignmentFiles(pclEvent->mimeData());
  if (!clstrlFiles.isEmpty())
  {
    pclEvent->acceptProposedAction();
    Slot_Button_Import(clstrlFiles);
  }
}

void QDlgAlignmentCfg::Slot_Button_Save()
{
  const QString clstrError = Raw_SaveToDriverFiles();
  // An empty text stands for success, for a cancelled dialog and for nothing to save alike, so
  // none of these shows a message.
  if (!clstrError.isEmpty())
    CModalSeam::Current().Message(QMessageBox::Warning, nullptr, tr("Export alignment data"),
                                  tr("Error while exporting:\n%1").arg(clstrError), QMessageBox::Ok);
}

// The result points into m_clEntries and holds only until that list changes. The texts must match
// exactly, so the rows have to show names just as they are stored.
const StructAlignEntry *QDlgAlignmentCfg::Raw_FindEntry(const QString &clstrDriver, const QString &clstrReceiver) const
{
  for (const StructAlignEntry &stEntry : m_clEntries)
    if (stEntry.clstrDriver == clstrDriver && stEntry.clstrReceiver == clstrReceiver)
      return &stEntry;
  return nullptr;
}

QString QDlgAlignmentCfg::Raw_SaveToDriverFiles()
{
  if (!m_pclTree)
    return QString();
  // The rows are first turned into a plan per driver; nothing is read or written before the plan
  // is complete.
  QList<StructAlignSaveDriver> clDrivers;
  for (int iDriver = 0; iDriver < m_pclTree->topLevelItemCount(); ++iDriver)
  {
    const QTreeWidgetItem *pclDriverItem = m_pclTree->topLevelItem(iDriver);
    const QString clstrDriver = pclDriverItem->text(0);
    const int iSdrType = Raw_SdrTypeOfDriver(clstrDriver);
    // A row whose text names no known type cannot be given a file and is passed over.
    if (iSdrType < 1)
      continue;
    auto itDriver =
        std::find_if(clDrivers.begin(), clDrivers.end(),
                     [iSdrType](const StructAlignSaveDriver &stDriver) { return stDriver.iSdrType == iSdrType; });
    if (itDriver == clDrivers.end())
    {
      StructAlignSaveDriver stNew;
      stNew.iSdrType = iSdrType;
      clDrivers.append(stNew);
      itDriver = clDrivers.end() - 1;
    }
    for (int iSdr = 0; iSdr < pclDriverItem->childCount(); ++iSdr)
    {
      const QTreeWidgetItem *pclSdrItem = pclDriverItem->child(iSdr);
      const StructAlignEntry *pstEntry = Raw_FindEntry(clstrDriver, pclSdrItem->text(0));
      if (!pstEntry)
        continue;
      // Where an update was found the data comes from the update's file, otherwise from the
      // entry's own file.
      const bool bUpdate = pstEntry->eState != AlignEntry_Loaded && !pstEntry->clstrUpdatePath.isEmpty() &&
                           pstEntry->clUpdateTime.isValid();
      const QString clstrSource = bUpdate ? pstEntry->clstrUpdatePath : pstEntry->clstrFilePath;
      const bool bChecked = (pclSdrItem->flags() & Qt::ItemIsUserCheckable) && pclSdrItem->checkState(0) == Qt::Checked;
      // The first file loaded for a driver serves as the base of its save.
      if (pstEntry->bFirstOfDriver)
      {
        if (itDriver->clstrBasePath.isEmpty())
          itDriver->clstrBasePath = pstEntry->clstrFilePath;
        // The base is read as a whole later, so a receiver whose data comes from its own first
        // file needs no import. With an update the source differs: ticked, it goes on to the
        // imports below; unticked, the base's table stays.
        if (clstrSource == pstEntry->clstrFilePath)
        {
          // A new receiver of a base file the recorder did not have: what
          // the operator unticked stays out of the saved table.
          if (pstEntry->eState == AlignEntry_New && !bChecked && clstrSource == itDriver->clstrBasePath)
            itDriver->clstrlLeftOut.append(pstEntry->clstrReceiver);
          continue;
        }
      }
      if (!bChecked)
        continue;
      // Receivers are grouped by source file, so Raw_SaveDriver reads an import file once, however
      // many receivers are taken from it.
      auto itImport =
          std::find_if(itDriver->clImports.begin(), itDriver->clImports.end(),
                       [&](const StructAlignSaveImport &stImport) { return stImport.clstrFilePath == clstrSource; });
      if (itImport == itDriver->clImports.end())
      {
        StructAlignSaveImport stImport;
        stImport.clstrFilePath = clstrSource;
        itDriver->clImports.append(stImport);
        itImport = itDriver->clImports.end() - 1;
      }
      if (!itImport->clstrlNames.contains(pstEntry->clstrReceiver))
        itImport->clstrlNames.append(pstEntry->clstrReceiver);
    }
  }

  // No driver has a base file, so there is nothing to build on; this ends before the settings
  // folder is asked for.
  if (std::none_of(clDrivers.cbegin(), clDrivers.cend(),
                   [](const StructAlignSaveDriver &stDriver) { return !stDriver.clstrBasePath.isEmpty(); }))
    return QString();
  const QString clstrSettingsFolder = QOndavisBasic::GetSettingsFile(QString());
  // Never a file in the current or root folder.
  if (clstrSettingsFolder.isEmpty())
    return tr("No settings folder found!");
  for (const StructAlignSaveDriver &stDriver : std::as_const(clDrivers))
  {
    const QString clstrError = Raw_SaveDriver(stDriver, clstrSettingsFolder);
    // The first error ends the save. Drivers handled before it keep the files already written.
    if (!clstrError.isEmpty())
      return clstrError;
  }
  return QString();
}

QString QDlgAlignmentCfg::Raw_SaveDriver(const StructAlignSaveDriver &stDriver, const QString &clstrSettingsFolder)
{
  if (stDriver.clstrBasePath.isEmpty())
    return QString();
  const QString clstrDriver = Raw_DriverName(stDriver.iSdrType);
  QString clstrFileName;
  // A type with a fixed name gets its file name from the type, whatever the base file is called.
  if (stDriver.iSdrType < int(SdrTypeDisplayNames.size()))
    clstrFileName = QOndavisBasic::GetAlignmentFileName(stDriver.iSdrType);
  else
  {
    // Another type's file keeps its own name only when it is a driver's table.
    const QString clstrBaseName = QFileInfo(stDriver.clstrBasePath).fileName();
    static const QRegularExpression s_clDriverFile(QStringLiteral("^OndavisDriver_.*\\.ad$"));
    // "OndavisDriver_9.ad" passes and is proposed again; "backup.ad" does not, and the name stays
    // empty.
    if (s_clDriverFile.match(clstrBaseName).hasMatch())
      clstrFileName = clstrBaseName;
  }
  QString clstrTarget = clstrSettingsFolder;
  if (!clstrTarget.endsWith(QLatin1Char('/')))
    clstrTarget += QLatin1Char('/');
  clstrTarget = QFileInfo(clstrTarget + clstrFileName).absoluteFilePath();
  // Without a name the proposal is the folder alone, its closing slash marking it as one, and the
  // operator has to type a file name.
  if (clstrFileName.isEmpty())
    clstrTarget = QDir(clstrSettingsFolder).absolutePath() + QLatin1Char('/');

  if (stDriver.clImports.isEmpty())
  {
    const QMessageBox::StandardButton eAnswer =
        CModalSeam::Current().Message(QMessageBox::Information, nullptr, tr("Update %1 alignment.").arg(clstrDriver),
                                      tr("No changes for the %1 driver.\nDo you still want to save?").arg(clstrDriver),
                                      QMessageBox::Yes | QMessageBox::No);
    // No skips this driver without an error, so Raw_SaveToDriverFiles goes on to the next one.
    if (eAnswer != QMessageBox::Yes)
      return QString();
  }

  std::unique_ptr<CAlignmentFile> pclFile(new (std::nothrow) CAlignmentFile);
  if (!pclFile)
    return tr("Out of memory");
  // Primary collects the table to be saved, starting with the whole base file; Secondary takes one
  // import at a time.
  int iResult =
      pclFile->raw_loadListFromFile(QFile::encodeName(stDriver.clstrBasePath).constData(), pclFile->Primary(), true);
  if (iResult != AlignError_Ok)
    return CAlignmentFile::Raw_AlignErrorText(iResult);
  for (const QString &clstrName : stDriver.clstrlLeftOut)
  {
    const QByteArray clName = clstrName.toUtf8();
    // Removes until the count stops falling, so repeated names go as well. If a name is there
    // twice among 5 and a call takes one out, the count goes 5, 4, 3 and the third call, which
    // changes nothing, ends the loop. An empty list does not enter it.
    for (quint16 usBefore = 0; usBefore != pclFile->Primary().usCount;)
    {
      usBefore = pclFile->Primary().usCount;
      CAlignmentFile::raw_clearListElementByHwID(&pclFile->Primary(), clName);
    }
  }
  for (const StructAlignSaveImport &stImport : stDriver.clImports)
  {
    iResult = pclFile->raw_loadListFromFile(QFile::encodeName(stImport.clstrFilePath).constData(), pclFile->Secondary(),
                                            false);
    if (iResult != AlignError_Ok)
      return CAlignmentFile::Raw_AlignErrorText(iResult);
    QList<QByteArray> clNames;
    for (const QString &clstrName : stImport.clstrlNames)
    {
      clNames.append(clstrName.toUtf8());
      // The receiver's old table leaves Primary before the merge brings in the imported one.
      CAlignmentFile::raw_clearListElementByHwID(&pclFile->Primary(), clNames.last());
    }
    iResult = pclFile->raw_mergeListByHwID(pclFile->Primary(), pclFile->Secondary(), clNames);
    if (iResult != AlignError_Ok)
      return CAlignmentFile::Raw_AlignErrorText(iResult);
  }

  // Asked after the merge, so a file that cannot be read is reported before the operator has to
  // choose a name. Until the save below only memory has changed, and cancelling leaves the files
  // as they are.
  const QString clstrChosen =
      CModalSeam::Current().SaveFileName(nullptr, tr("Choose alignment file for exporting"), clstrTarget, AlignFilter);
  if (clstrChosen.isEmpty())
    return QString();
  // Writes the merged Primary to the chosen file, which may differ from the one proposed.
  iResult = pclFile->raw_saveListToFile(QFile::encodeName(clstrChosen).constData());
  if (iResult != AlignError_Ok)
    return CAlignmentFile::Raw_AlignErrorText(iResult);
  return QString();
}
