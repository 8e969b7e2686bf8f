#include "MainWindow.h"

#include "CDialogPlacement.h"
#include "CModalSeam.h"
#include "CToolBarArrow.h"
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "QOndavisBasic.h"
#include "QRecentFileList.h"
#include "QVirtualDeviceInstance.h"
#include "QWidget/WidgetEditJob.h"
#include "QWidget/WidgetSplitterMeasure.h"
#include "QWidget/WidgetToolBox.h"
#include "QtAbstractModel/QModelDevices.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QSettings>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace
{
constexpr int REBUILD_STEP_MS = 50;
constexpr int DEFAULT_GUI_STYLE = 2;
const char PROGRESS_NAME[] = "StatusBar_Progress";

COndavisDoc *Raw_MakeDocument()
{
  // A FIFO would hold the start in open() for ever, where no signal ends it.
  const QString clstrProblem = QOndavisBasic::CheckSettingsFile(COndavisDoc::Raw_Settings_File());
  if (clstrProblem.isEmpty())
    return new COndavisDoc();
  qCritical("%s", qUtf8Printable(clstrProblem));
  CModalSeam::Current().Message(
      QMessageBox::Critical, nullptr,
      QCoreApplication::translate("main", "%1 cannot start").arg(QCoreApplication::applicationName()), clstrProblem,
      QMessageBox::Ok);
  return nullptr;
}

CMainWindow::DocumentFactory g_pfnDocumentFactory = nullptr;
} // namespace

void CMainWindow::SetDocumentFactory(DocumentFactory pfnFactory)
{
  g_pfnDocumentFactory = pfnFactory;
}

CMainWindow::CMainWindow(Qt::WindowFlags eFlags) : QMainWindow(nullptr, eFlags)
{
  ToolBarArrow::Install();
  DialogPlacement::Install();
  m_pclRecentFiles = new QRecentFileList();
  m_lLastProgress = -1;
  m_bReInitMain = true;
  m_bUpdateMenu = false;
  m_pclDoc = (g_pfnDocumentFactory ? g_pfnDocumentFactory : Raw_MakeDocument)();
  Raw_ClearTables();
  m_apclDock[0] = m_apclDock[1] = nullptr;
  m_ucDockCounter = 0;
  if (!m_pclDoc)
  {
    // exit() before the event loop runs is lost: queue it for the loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(EXIT_NO_DOCUMENT); }, Qt::QueuedConnection);
    return;
  }

  m_pclRecentFiles->SetMaxEntries(10, true);
  connect(m_pclRecentFiles, &QRecentFileList::RecentTriggered, this, &CMainWindow::Raw_Menu_File_RecentTriggered);
  connect(m_pclDoc, &COndavisDoc::Signal_OptionChanged, this, &CMainWindow::Raw_Slot_Update_Menu);
  connect(m_pclDoc, &COndavisDoc::Signal_Export_Spectrum, this, &CMainWindow::Raw_Menu_Meaurement_Export);
  // An edit the document ends while the window rebuilds (its location went
  // idle) is not brought back.
  connect(m_pclDoc, &COndavisDoc::Signal_SetEditJob, this,
          [this](uint ulDeviceNr, uint, uint)
          {
            if (ulDeviceNr == 0)
              m_pKeptEdit.reset();
          });
  // An import named on the command line tells its result where it was
  // started from, too.
  connect(m_pclDoc, &COndavisDoc::Signal_LoadThread_Result, this,
          [this](const QString &clstrResult)
          {
            if (!m_bPrintImportResult)
              return;
            m_bPrintImportResult = false;
            std::fprintf(stdout, "%s\n", clstrResult.toLocal8Bit().constData());
            std::fflush(stdout);
          });

  Raw_ApplyStoredLanguage();
  Slot_ReInitMain_Step_3();
  // The locations' rows were built before the stored style was applied: they
  // take its colours now, before the window is shown, not during its first
  // paint.
  if (QModelDevices *pclModel = m_pclDoc->ModelDevices())
    pclModel->RecolourNow();
  setAcceptDrops(true);
}

CMainWindow::~CMainWindow()
{
  disconnect(m_pclRecentFiles, &QRecentFileList::RecentTriggered, this, &CMainWindow::Raw_Menu_File_RecentTriggered);
  delete m_pclRecentFiles;
  m_pclRecentFiles = nullptr;
  // The panels still hold the document: take them down first.
  Raw_DeleteDocks();
  Raw_ClearTables();
  menuBar()->clear();
  delete m_pclDoc;
  m_pclDoc = nullptr;
}

void CMainWindow::Raw_ClearTables()
{
  std::fill(std::begin(m_apclMenu), std::end(m_apclMenu), nullptr);
  std::fill(std::begin(m_alActionIndex), std::end(m_alActionIndex), -1);
  std::fill(std::begin(m_apclAction), std::end(m_apclAction), nullptr);
  m_ucMenuCount = 0;
  m_ucActionCount = 0;
}

void CMainWindow::Raw_SetStartupFiles(const QStringList &clstrlFiles)
{
  m_clstrlStartupFiles = clstrlFiles;
  m_bStartupFilesPending = !clstrlFiles.isEmpty();
}

QAction *CMainWindow::Raw_MenuAction(int eAction) const
{
  if (eAction < 0 || eAction >= MenuAction_Count)
    return nullptr;
  const int iIndex = m_alActionIndex[eAction];
  if (iIndex < 0 || iIndex >= m_ucActionCount)
    return nullptr;
  return m_apclAction[iIndex];
}

QList<QMenu *> CMainWindow::Menus() const
{
  return QList<QMenu *>(m_apclMenu, m_apclMenu + m_ucMenuCount);
}

QList<QAction *> CMainWindow::Actions() const
{
  return QList<QAction *>(m_apclAction, m_apclAction + m_ucActionCount);
}

QDockWidget *CMainWindow::Dock(int iIndex) const
{
  return (iIndex == 0 || iIndex == 1) ? m_apclDock[iIndex] : nullptr;
}

// Rebuild ------------------------------------------------------------------

void CMainWindow::Slot_ReInitMain_Step_1()
{
  if (m_bReInitMain)
    return;
  m_bReInitMain = true;
  m_bKeepSelection = m_pclDoc != nullptr;
  // The rebuilt docks open on the page and with the panes the operator left.
  m_iKeptToolBoxPage = -1;
  m_clKeptPaneSizes.clear();
  if (auto *pclToolBox = m_apclDock[0] ? qobject_cast<QWidgetToolBox *>(m_apclDock[0]->widget()) : nullptr)
    m_iKeptToolBoxPage = pclToolBox->currentIndex();
  if (auto *pclSplitter = m_apclDock[1] ? qobject_cast<QWidgetSplitterMeasure *>(m_apclDock[1]->widget()) : nullptr)
    m_clKeptPaneSizes = pclSplitter->sizes();
  // The open job editor goes with the docks, its edit and its temporary job
  // do not: the rebuilt editor takes them over (its toolbar shown, not hidden).
  m_pKeptEdit.reset();
  if (auto *pclEditor = m_apclDock[1] ? m_apclDock[1]->findChild<QWidgetEditJob *>() : nullptr)
    if (pclEditor->parentWidget() && !pclEditor->parentWidget()->isHidden() && pclEditor->Data().bValid)
      m_pKeptEdit = std::make_unique<StructEditJobData>(pclEditor->Data());
  Raw_Menu_View_SaveWindow();
  // The search panel goes with the docks: its search ends now, or its lines
  // (and the freeze it put on the live view) would stay, with no panel left
  // to end them.
  if (m_pclDoc)
    m_pclDoc->Raw_Drop_Search();
  for (QDockWidget *pclDock : m_apclDock)
  {
    if (pclDock)
      pclDock->hide();
  }
  QTimer::singleShot(REBUILD_STEP_MS, this, &CMainWindow::Slot_ReInitMain_Step_2);
}

void CMainWindow::Raw_DeleteDocks()
{
  for (QDockWidget *&pclDock : m_apclDock)
  {
    if (!pclDock)
      continue;
    removeDockWidget(pclDock);
    delete pclDock;
    pclDock = nullptr;
  }
}

void CMainWindow::Slot_ReInitMain_Step_2()
{
  Raw_DeleteDocks();
  m_ucDockCounter = 0;
  std::fill(std::begin(m_apclAction), std::end(m_apclAction), nullptr);
  m_ucActionCount = 0;

  QStatusBar *pclStatus = statusBar();
  pclStatus->clearMessage();
  if (m_pclDoc)
  {
    disconnect(m_pclDoc, &COndavisDoc::Signal_StatusBar_clearMessage, pclStatus, &QStatusBar::clearMessage);
    disconnect(m_pclDoc, qOverload<QString, int>(&COndavisDoc::Signal_StatusBar_showMessage), pclStatus,
               &QStatusBar::showMessage);
  }
  if (QProgressBar *pclProgress = pclStatus->findChild<QProgressBar *>(QLatin1String(PROGRESS_NAME)))
  {
    pclStatus->removeWidget(pclProgress);
    delete pclProgress;
  }
  QTimer::singleShot(REBUILD_STEP_MS, this, &CMainWindow::Slot_ReInitMain_Step_3);
}

void CMainWindow::Slot_ReInitMain_Step_3()
{
  if (!m_pclDoc)
    return;
  if (StructDocData *pstData = m_pclDoc->Data())
    pstData->lActiveView = -1;
  // The selection as the document holds it now, not as it was when the
  // rebuild began: until its docks went, the old tree followed the recorder.
  const bool bKeep = std::exchange(m_bKeepSelection, false);
  const quint32 aulKept[3] = {m_pclDoc->m_ulSelectedDevice, m_pclDoc->m_ulSelectedSdr, m_pclDoc->m_ulSelectedJob};
  Raw_CreateDocks();
  Raw_CreateMenus();

  bool bNumber = false;
  int iStyle = m_pclDoc->SettingsStore() ? m_pclDoc->SettingsStore()->value(QStringLiteral("GuiStyle")).toInt(&bNumber)
                                         : DEFAULT_GUI_STYLE;
  if (!bNumber || iStyle < 0 || iStyle > 4)
    iStyle = DEFAULT_GUI_STYLE;
  if (QAction *pclStyle = Raw_MenuAction(MenuAction_WindowStyle + iStyle))
    pclStyle->trigger();

  Raw_CreateStatusBar();
  Raw_Menu_View_RestoreWindow();
  Raw_DefaultLayout();
  // The restored width was the last language's (or a search panel's squeeze).
  Raw_WidenToolBox();
  Raw_Slot_Update_Menu();

  // A rebuild (a new language) selects the row selected before it, the
  // first start the first location.
  const QList<QVirtualDeviceInstance *> clDevices = m_pclDoc->DeviceList();
  const quint32 ulKept = bKeep ? aulKept[0] : 0;
  const bool bKept = ulKept != 0 && std::any_of(clDevices.begin(), clDevices.end(),
                                                [ulKept](QVirtualDeviceInstance *pclDevice)
                                                { return pclDevice && pclDevice->Get_DeviceNr() == ulKept; });
  if (bKept)
  {
    // While no tree was there to follow it, the recorder may have reported
    // the job under a receiver numbered anew: the job is found by its number.
    quint32 ulSdr = aulKept[1];
    quint32 ulJob = aulKept[2];
    if (QModelDevices *pclModel = m_pclDoc->ModelDevices(); pclModel && ulJob != 0)
    {
      const QStandardItem *pclSdr = pclModel->Get_SdrOfJob(ulKept, ulJob);
      ulSdr = pclSdr ? pclSdr->data(DeviceRole_SdrNr).toUInt() : 0;
      if (!pclSdr)
        ulJob = 0; // gone meanwhile: its location
    }
    emit m_pclDoc->Signal_Select_DeviceJob(ulKept, ulSdr, ulJob);
  }
  else if (!clDevices.isEmpty() && clDevices.first())
    emit m_pclDoc->Signal_Select_DeviceJob(clDevices.first()->Get_DeviceNr(), 0, 0);
  // After the selection: the stored-measurement page shows what it showed.
  const int iPage = std::exchange(m_iKeptToolBoxPage, -1);
  if (auto *pclToolBox = m_apclDock[0] ? qobject_cast<QWidgetToolBox *>(m_apclDock[0]->widget()) : nullptr)
    if (iPage > 0 && iPage < pclToolBox->count())
      pclToolBox->setCurrentIndex(iPage);
  if (auto *pclSplitter = m_apclDock[1] ? qobject_cast<QWidgetSplitterMeasure *>(m_apclDock[1]->widget()) : nullptr)
    pclSplitter->Raw_TakeShares(std::exchange(m_clKeptPaneSizes, {}));
  Raw_Resume_Edit();
  m_bReInitMain = false;
}

void CMainWindow::Raw_Resume_Edit()
{
  const std::unique_ptr<StructEditJobData> pKept = std::move(m_pKeptEdit);
  if (pKept)
  {
    auto *pclEditor = m_apclDock[1] ? m_apclDock[1]->findChild<QWidgetEditJob *>() : nullptr;
    const QString clstrWhy = pclEditor ? pclEditor->Raw_Resume_Edit(*pKept) : tr("the editor was not rebuilt");
    if (clstrWhy.isEmpty())
    {
      emit m_pclDoc->Signal_ToolBar_Visible_Search(false);
      emit m_pclDoc->Signal_ToolBar_Visible_EditJob(true);
      return;
    }
    m_pclDoc->Slot_EditJob_End(false);
    emit m_pclDoc->Signal_StatusBar_showMessage(
        tr("The job editor could not be opened again (%1): its edit is cancelled and the job measures again.")
            .arg(clstrWhy),
        0);
    return;
  }
  // No editor shows the edit: a temporary job left running would keep its
  // receiver's jobs paused with nothing on the screen to end it.
  if (m_pclDoc->m_ulEditedDevice != 0)
    m_pclDoc->Slot_EditJob_End(false);
}

// Status bar ---------------------------------------------------------------

void CMainWindow::Raw_CreateStatusBar()
{
  QStatusBar *pclStatus = statusBar();
  // The document speaks also for its worker threads: always queued.
  connect(m_pclDoc, &COndavisDoc::Signal_StatusBar_clearMessage, pclStatus, &QStatusBar::clearMessage,
          Qt::QueuedConnection);
  connect(m_pclDoc, qOverload<QString, int>(&COndavisDoc::Signal_StatusBar_showMessage), pclStatus,
          &QStatusBar::showMessage, Qt::QueuedConnection);
  connect(m_pclDoc, &COndavisDoc::Signal_StatusBar_progressBar, this, &CMainWindow::Raw_StatusBar_progressBar,
          Qt::ConnectionType(Qt::UniqueConnection | Qt::QueuedConnection));

  auto *pclProgress = new QProgressBar(pclStatus);
  pclProgress->setRange(0, 1000);
  pclProgress->setObjectName(QLatin1String(PROGRESS_NAME));
  pclProgress->setValue(1000);
  pclProgress->hide();
  pclStatus->addPermanentWidget(pclProgress, 0);
  // The new bar starts hidden whatever the last one showed.
  m_lLastProgress = -1;
}

void CMainWindow::Raw_StatusBar_progressBar(int value)
{
  if (value == m_lLastProgress)
    return;
  QProgressBar *pclProgress = statusBar()->findChild<QProgressBar *>(QLatin1String(PROGRESS_NAME));
  if (!pclProgress)
    return;
  if (uint(value) > 999u)
  {
    pclProgress->hide();
    m_lLastProgress = -1;
    return;
  }
  if (m_lLastProgress < 0)
    pclProgress->show();
  pclProgress->setValue(value);
  m_lLastProgress = value;
}

// Files --------------------------------------------------------------------

CMainWindow::EnumFileKind CMainWindow::Raw_FileKind(const QString &clstrFileName)
{
  if (clstrFileName.lastIndexOf(QLatin1String(".mfdb")) > 0)
    return FileKind_Database;
  if (clstrFileName.indexOf(QLatin1String(".mf")) > 0)
    return FileKind_Measurement;
  return FileKind_Unknown;
}

CMainWindow::StructFileSort CMainWindow::Raw_SortFiles(const QStringList &clstrlFiles)
{
  StructFileSort stSort;
  for (const QString &clstrFile : clstrlFiles)
  {
    switch (Raw_FileKind(clstrFile))
    {
    case FileKind_Database:
      if (stSort.clstrDatabase.isEmpty())
        stSort.clstrDatabase = clstrFile;
      break;
    case FileKind_Measurement:
      stSort.clstrlImport.append(clstrFile);
      break;
    default:
      stSort.clstrlUnknown.append(clstrFile);
      break;
    }
  }
  return stSort;
}

void CMainWindow::Raw_ShowUnknownFiles(const QStringList &clstrlUnknown)
{
  QString clstrText = tr("Do not know how to load file:\n");
  for (const QString &clstrFile : clstrlUnknown)
    clstrText += QStringLiteral("%1\n").arg(clstrFile);
  CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"), clstrText, QMessageBox::Ok);
}

QString CMainWindow::Raw_DefaultFolder() const
{
  if (m_pclRecentFiles && !m_pclRecentFiles->Entries().isEmpty())
  {
    const QString clstrFolder = QFileInfo(m_pclRecentFiles->Entries().first()).absolutePath();
    if (QFileInfo(clstrFolder).isDir())
      return clstrFolder;
  }
  for (const QString &clstrFolder : {QOndavisBasic::GetRecordPath(), QOndavisBasic::GetDefaultRecordPath()})
  {
    if (!clstrFolder.isEmpty() && QFileInfo(clstrFolder).isDir())
      return clstrFolder;
  }
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Window events ------------------------------------------------------------

void CMainWindow::showEvent(QShowEvent *pclEvent)
{
  QMainWindow::showEvent(pclEvent);
  if (m_bDefaultDockWidths && pclEvent->type() == QEvent::Show)
    Raw_DefaultDockWidths();
  if (pclEvent->type() != QEvent::Show || !m_bStartupFilesPending)
    return;
  m_bStartupFilesPending = false;
  if (!m_pclDoc)
  {
    m_clstrlStartupFiles.clear();
    return;
  }
  const StructFileSort stSort = Raw_SortFiles(m_clstrlStartupFiles);
  if (!stSort.clstrDatabase.isEmpty())
    Raw_Menu_File_Connect(stSort.clstrDatabase);
  if (!stSort.clstrlUnknown.isEmpty())
    Raw_ShowUnknownFiles(stSort.clstrlUnknown);
  if (!stSort.clstrlImport.isEmpty())
  {
    m_bPrintImportResult = true;
    Raw_Menu_File_Import(stSort.clstrlImport);
  }
}

void CMainWindow::dragEnterEvent(QDragEnterEvent *pclEvent)
{
  const QMimeData *pclMime = pclEvent->mimeData();
  if (!pclMime || !pclMime->hasUrls())
    return;
  for (const QUrl &clUrl : pclMime->urls())
  {
    if (Raw_FileKind(clUrl.toLocalFile()) != FileKind_Unknown)
    {
      pclEvent->acceptProposedAction();
      return;
    }
  }
}

void CMainWindow::dropEvent(QDropEvent *pclEvent)
{
  const QMimeData *pclMime = pclEvent->mimeData();
  if (!pclMime || !pclMime->hasUrls())
    return;
  QStringList clstrlFiles;
  for (const QUrl &clUrl : pclMime->urls())
    clstrlFiles.append(clUrl.toLocalFile());
  const StructFileSort stSort = Raw_SortFiles(clstrlFiles);
  if (!stSort.clstrDatabase.isEmpty())
    Raw_Menu_File_Connect(stSort.clstrDatabase);
  if (!stSort.clstrlUnknown.isEmpty())
    Raw_ShowUnknownFiles(stSort.clstrlUnknown);
  else if (!stSort.clstrlImport.isEmpty())
    Raw_Menu_File_Import(stSort.clstrlImport);
}

void CMainWindow::closeEvent(QCloseEvent *pclEvent)
{
  Raw_Menu_View_SaveWindow();
  QMainWindow::closeEvent(pclEvent);
}
