// The device panel's guided help: one run looks at the device tree and the
// document's locations, picks the most basic piece missing (a location, its
// configuration, a receiver, a job) and points at the button or row that
// supplies it. The "?" button walks a tour through all four texts.
#include "CDialogSeam.h"
#include "OndavisDoc.h"
#include "QView/QTreeViewDevice.h"
#include "QVirtualDeviceInstance.h"
#include "QtAbstractModel/QModelDevices.h"
#include "WidgetDevice.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <limits>

namespace
{
// Picks at most one help bubble per run. Walk gathers the gaps in the device tree into a
// StructHelpWalk, then Slot_Raw_Show_Help tests them from the most basic upwards and stops at the
// first that applies. Plain runs and runs from the help button share m_lHelpStep: a plain run that
// gets as far as a result sets it back to HelpIdle, while a forced run counts it up so that the
// texts also appear on a complete tree. While the help timer runs, a request counts as pending and
// the help button does nothing.
constexpr qint32 HelpIdle = std::numeric_limits<qint32>::max();
// Far below the steps 0 to 3, so a tour that has just begun matches none of them and real gaps are
// reported first.
constexpr qint32 HelpTourStart = std::numeric_limits<qint32>::min();
constexpr int WalkRowLimit = 999;
constexpr int WalkLocationLimit = 249;
constexpr int WalkSdrLimit = 49;
constexpr int WalkJobLimit = 24;
const QString UnconfiguredName = QStringLiteral("Edit location");

// What one help run gathers from the tree.
struct StructHelpWalk
{
  // Persistent indexes, because the model is unlocked between the steps of the walk and rows may
  // move or vanish before a bubble is placed.
  QPersistentModelIndex clUnconfigured;
  QPersistentModelIndex clFirstVisited;
  // Stricter than clFirstVisited: this location also has an instance and a loaded configuration,
  // so its lack of receivers means something.
  QPersistentModelIndex clFirstExamined;
  QPersistentModelIndex clLocationWithoutSdr;
  QPersistentModelIndex clSdrWithoutJob;
  QPersistentModelIndex clFirstSdrSeen;
  QPersistentModelIndex clSdrAnchor;
  QPersistentModelIndex clJobAnchor;
  // Follows the last location that was in one of the listed states: a later idle or connected one
  // clears it again.
  bool bBusy = false;
  int iSdrRows = 0;
  int iJobRows = 0;
};

// The top-level row after the one with row id ulCursor (0: the first), as
// (index, text, device number, row id); false at the end of the walk.
bool NextLocation(QModelDevices &clModel, quint32 ulCursor, QPersistentModelIndex &clIndex, QString &clstrText,
                  QVariant &clDeviceNr, quint32 &ulRowId)
{
  // Held for one lookup only, so Walk calls into the document without this lock. If the row of
  // ulCursor has been removed meanwhile, bPassed stays false and the walk ends there.
  QMutexLocker clLock(&clModel.Mutex());
  bool bPassed = ulCursor == 0;
  const int iRows = clModel.rowCount();
  for (int iRow = 0; iRow < iRows && iRow < WalkRowLimit; ++iRow)
  {
    const QStandardItem *pclItem = clModel.item(iRow, 0);
    const quint32 ulId = pclItem ? pclItem->data(DeviceRole_RowId).toUInt() : 0;
    // Row id 0 cannot serve as a cursor, since 0 asks for the first row, so rows without an id are
    // passed over.
    if (ulId == 0)
      continue;
    if (!bPassed)
    {
      bPassed = ulId == ulCursor;
      continue;
    }
    clIndex = pclItem->index();
    clstrText = pclItem->text();
    clDeviceNr = pclItem->data(DeviceRole_DeviceNr);
    ulRowId = ulId;
    return true;
  }
  return false;
}

// Visits the locations in row order and stops at the first unconfigured one, as nothing less basic
// matters then. The "First" and "Without" fields keep their first hit, while the two anchors are
// overwritten and end up at the last location that has a receiver or a job.
void Walk(COndavisDoc &clDoc, QModelDevices &clModel, StructHelpWalk &stWalk)
{
  quint32 ulCursor = 0;
  for (int iLocation = 0; iLocation < WalkLocationLimit; ++iLocation)
  {
    QPersistentModelIndex clLocation;
    QString clstrText;
    QVariant clDeviceNr;
    // ulCursor goes in by value and comes back by reference, so the search still compares with the
    // old id while the new one is stored.
    if (!NextLocation(clModel, ulCursor, clLocation, clstrText, clDeviceNr, ulCursor))
      return;
    if (clstrText.contains(UnconfiguredName, Qt::CaseSensitive))
    {
      stWalk.clUnconfigured = clLocation;
      return;
    }
    if (!stWalk.clFirstVisited.isValid())
      stWalk.clFirstVisited = clLocation;
    bool bNumber = false;
    const uint ulDeviceNr = clDeviceNr.toUInt(&bNumber);
    // A row without a usable device number ends the whole walk, whereas a number unknown to the
    // document skips just that location.
    if (!bNumber)
      return;
    QVirtualDeviceInstance *pclInstance = clDoc.Raw_Get_Device(ulDeviceNr);
    if (!pclInstance)
      continue;
    switch (pclInstance->Get_State())
    {
    case QVirtualDeviceInstance::State_connecting:
    case QVirtualDeviceInstance::State_getCfg:
    case QVirtualDeviceInstance::State_sendRecordCfg:
    case QVirtualDeviceInstance::State_sendLocalCfg:
      stWalk.bBusy = true;
      // Skips the location, since its receivers may not be listed yet and would look like a gap.
      continue;
    case QVirtualDeviceInstance::State_Idle:
    case QVirtualDeviceInstance::State_connected:
      stWalk.bBusy = false;
      break;
    default:
      break;
    }
    // Without a loaded configuration, an empty location says nothing about missing receivers.
    if (!pclInstance->Is_CfgLoaded())
      continue;

    if (!stWalk.clFirstExamined.isValid())
      stWalk.clFirstExamined = clLocation;
    QPersistentModelIndex clFirstSdrHere;
    QPersistentModelIndex clFirstJobHere;
    quint32 ulSdrCursor = 0;
    for (int iSdr = 0; iSdr < WalkSdrLimit; ++iSdr)
    {
      QStandardItem *pclSdr = clModel.Get_NextSdr(ulCursor, ulSdrCursor);
      if (!pclSdr)
        break;
      const QPersistentModelIndex clSdr(pclSdr->index());
      ++stWalk.iSdrRows;
      if (!clFirstSdrHere.isValid())
        clFirstSdrHere = clSdr;
      if (!stWalk.clFirstSdrSeen.isValid())
        stWalk.clFirstSdrSeen = clSdr;
      int iJobsHere = 0;
      quint32 ulJobCursor = 0;
      for (int iJob = 0; iJob < WalkJobLimit; ++iJob)
      {
        QStandardItem *pclJob = clModel.Get_NextJob(ulCursor, ulSdrCursor, ulJobCursor);
        if (!pclJob)
          break;
        ++iJobsHere;
        ++stWalk.iJobRows;
        if (!clFirstJobHere.isValid())
          clFirstJobHere = QPersistentModelIndex(pclJob->index());
      }
      // Counted per receiver: with two receivers and one job under the first, the second is
      // remembered here although iJobRows is 1.
      if (iJobsHere == 0 && !stWalk.clSdrWithoutJob.isValid())
        stWalk.clSdrWithoutJob = clSdr;
    }
    if (!clFirstSdrHere.isValid() && !stWalk.clLocationWithoutSdr.isValid())
      stWalk.clLocationWithoutSdr = clLocation;
    if (clFirstSdrHere.isValid())
      stWalk.clSdrAnchor = clFirstSdrHere;
    if (clFirstJobHere.isValid())
      stWalk.clJobAnchor = clFirstJobHere;
  }
}
} // namespace

bool QWidgetDevice::IsHelpPending() const
{
  return m_pclHelpTimer->isActive();
}

bool QWidgetDevice::Raw_Show_ActionHelp(QToolBar *pclToolBar, const QString &clstrActionName, const QString &clstrText)
{
  QAction *pclAction = Raw_FindAction(pclToolBar, QStringLiteral("Action_%1").arg(clstrActionName));
  if (!pclAction)
    return false;
  const QList<QObject *> clObjects = pclAction->associatedObjects();
  for (QObject *pclObject : clObjects)
  {
    auto *pclWidget = qobject_cast<QWidget *>(pclObject);
    // An action is also tied to the toolbar that holds it. Taking that would put the bubble in the
    // middle of the bar instead of at the button.
    if (!pclWidget || !pclWidget->isVisible() || qobject_cast<QToolBar *>(pclWidget))
      continue;
    CDialogSeam::ShowWhatsThis(pclWidget->mapToGlobal(pclWidget->rect().center()), clstrText, pclWidget);
    return true;
  }
  return false;
}

void QWidgetDevice::Raw_Show_RowHelp(const QModelIndex &clRow, const QString &clstrText)
{
  if (!clRow.isValid())
    return;
  // Must come before visualRect, whose result is in viewport coordinates and changes with
  // scrolling.
  m_pclTree->scrollTo(clRow, QAbstractItemView::EnsureVisible);
  const QRect clRect = m_pclTree->visualRect(clRow);
  // A full width right of the centre is half a width past the row's right edge: a 100 pixel wide
  // item gets its bubble about 50 pixels beside it, leaving the text readable.
  const QPoint clAt = clRect.center() + QPoint(clRect.width(), 0);
  CDialogSeam::ShowWhatsThis(m_pclTree->viewport()->mapToGlobal(clAt), clstrText, nullptr);
}

QString QWidgetDevice::Raw_ActionText(QToolBar *pclToolBar, const QString &clstrName,
                                      const QString &clstrFallback) const
{
  const QAction *pclAction = Raw_FindAction(pclToolBar, QStringLiteral("Action_%1").arg(clstrName));
  return pclAction ? pclAction->text() : clstrFallback;
}

// Called by each branch that shows a text. A forced run moves one step on and stops at 4, which
// Slot_Tool_Show_Help takes as the end of the tour; a plain run drops the tour.
void QWidgetDevice::Raw_Help_Step(bool bForceHelp)
{
  if (!bForceHelp)
    m_lHelpStep = HelpIdle;
  else if (m_lHelpStep < 4)
    ++m_lHelpStep;
}

void QWidgetDevice::Slot_Show_Help()
{
  // Starting an active timer would begin its interval anew, so a stream of requests could put the
  // help off endlessly.
  if (!m_pclHelpTimer->isActive())
    m_pclHelpTimer->start();
}

void QWidgetDevice::Slot_Tool_Show_Help()
{
  if (m_pclHelpTimer->isActive())
    return;
  // True for HelpIdle as well as for a finished tour at 4; steps 0 to 3 carry on where the last
  // click left off.
  if (m_lHelpStep > 3)
    m_lHelpStep = HelpTourStart;
  Slot_Raw_Show_Help(true);
}

void QWidgetDevice::Slot_Raw_Show_Help()
{
  Slot_Raw_Show_Help(false);
}

// On a complete tree the clicks run like this: the first sets HelpTourStart, finds no gap, goes to
// step 0 and shows the welcome, leaving 1. The next three show the location, receiver and job
// texts and leave 2, 3 and 4. The fifth starts over.
void QWidgetDevice::Slot_Raw_Show_Help(bool bForceHelp)
{
  if (!m_pclTree || !m_pclDoc)
    return;
  auto *pclModel = qobject_cast<QModelDevices *>(m_pclTree->model());
  if (!pclModel || !m_pclDoc->Raw_Get_ShowInitialHelp() || !m_pclTree->isEnabled())
    return;

  if (pclModel->rowCount() == 0 || m_lHelpStep == 0)
  {
    const QString clstrButton = Raw_ActionText(m_pclToolBarGeneral, QStringLiteral("GuiToolBarDevice_Dev_New"),
                                               tr("New location"));
    // Both values go into one arg call, so a percent sign in the application name is not taken for
    // a placeholder.
    const QString clstrText = tr("<b>Welcome to %1</b><br>A new location had to be created for configuration and "
                                 "control purposes.<br>For that use the <b>%2</b> button.")
                                  .arg(QCoreApplication::applicationName(), clstrButton);
    Raw_Help_Step(bForceHelp);
    Raw_Show_ActionHelp(m_pclToolBarGeneral, QStringLiteral("GuiToolBarDevice_Dev_New"), clstrText);
    return;
  }

  StructHelpWalk stWalk;
  Walk(*m_pclDoc, *pclModel, stWalk);
  // Holds back a tour under way, with the step unchanged so that the same text comes at the next
  // click. HelpIdle is above 3 and passes.
  if (stWalk.bBusy && m_lHelpStep <= 3)
    return;
  // The anchors serve the tour, which needs a row to point at even when no receiver or job is
  // missing.
  if (!stWalk.clSdrAnchor.isValid())
    stWalk.clSdrAnchor = stWalk.clFirstExamined;
  if (!stWalk.clJobAnchor.isValid())
    stWalk.clJobAnchor = stWalk.clFirstSdrSeen.isValid() ? stWalk.clFirstSdrSeen : stWalk.clFirstExamined;

  const QString clstrEditLocation = Raw_ActionText(
      m_pclToolBarCmd, QStringLiteral("GuiToolBarCmd_Dev_Edit_Location"), tr(" Edit Location"));
  if (stWalk.clUnconfigured.isValid() || (m_lHelpStep == 1 && stWalk.clFirstVisited.isValid()))
  {
    Raw_Help_Step(bForceHelp);
    // The button is the better target but may be hidden for the current row. The row is then shown
    // with a text that asks to select it first.
    if (!Raw_Show_ActionHelp(m_pclToolBarCmd, QStringLiteral("GuiToolBarCmd_Dev_Edit_Location"),
                             tr("The location is not configured yet.<br>For that use the '<b>%1</b>' button.<br>At "
                                "least change the name '%2'.")
                                 .arg(clstrEditLocation, UnconfiguredName)))
      Raw_Show_RowHelp(stWalk.clUnconfigured.isValid() ? stWalk.clUnconfigured : stWalk.clFirstVisited,
                       tr("The location is not configured yet.<br>For that <b>select</b> this location and than use "
                          "the '%1' button.<br>At least change the name '%2'.")
                           .arg(clstrEditLocation, UnconfiguredName));
    return;
  }
  // The count spans all visited locations: with three receivers at one location and none at
  // another, a plain run stays quiet, but tour step 2 points at the empty one.
  if ((stWalk.iSdrRows == 0 && stWalk.clLocationWithoutSdr.isValid()) ||
      (m_lHelpStep == 2 && stWalk.clSdrAnchor.isValid()))
  {
    Raw_Help_Step(bForceHelp);
    Raw_Show_RowHelp(stWalk.clLocationWithoutSdr.isValid() ? stWalk.clLocationWithoutSdr : stWalk.clSdrAnchor,
                     tr("No SDRs are present.<br>Please <b>connect</b> an SDR to the location.<br>You can do this by "
                        "plugging in a USB SDR<br>or adding an IP-based SDR under '%1'.")
                         .arg(clstrEditLocation));
    return;
  }
  // Works like the receiver test: one job anywhere is enough to silence a plain run.
  if ((stWalk.iJobRows == 0 && stWalk.clSdrWithoutJob.isValid()) ||
      (m_lHelpStep == 3 && stWalk.clJobAnchor.isValid()))
  {
    const QString clstrNewJob =
        Raw_ActionText(m_pclToolBarCmd, QStringLiteral("GuiToolBarCmd_Sdr_and_Job_New"), tr(" New Job"));
    Raw_Help_Step(bForceHelp);
    if (!Raw_Show_ActionHelp(m_pclToolBarCmd, QStringLiteral("GuiToolBarCmd_Sdr_and_Job_New"),
                             tr("No Jobs are defined.<br>For that use the '<b>%1</b>' button.").arg(clstrNewJob)))
      Raw_Show_RowHelp(stWalk.clSdrWithoutJob.isValid() ? stWalk.clSdrWithoutJob : stWalk.clJobAnchor,
                       tr("No Jobs are defined.<br>For that <b>select</b> the SDR and use the '<b>%1<b>' button.")
                           .arg(clstrNewJob));
    return;
  }
  if (!bForceHelp)
  {
    m_lHelpStep = HelpIdle;
    // Takes away a bubble whose gap has been filled since.
    CDialogSeam::HideWhatsThis();
  }
  else if (m_lHelpStep == HelpTourStart)
  {
    m_lHelpStep = 0;
    // Recurses once only, because step 0 is caught by the welcome branch.
    Slot_Raw_Show_Help(true);
  }
  else
    CDialogSeam::HideWhatsThis();
}

void QWidgetDevice::Slot_Raw_colorSchemeChanged(CColorScheme::EnumScheme eScheme)
{
  m_eScheme = eScheme;
  Slot_Raw_UpdateColor();
  // The second pass reads m_eScheme when it fires, so after two quick changes the newer scheme
  // wins. With this as context, the call is dropped if the panel is gone.
  QTimer::singleShot(250, this, &QWidgetDevice::Slot_Raw_UpdateColor);
}

void QWidgetDevice::Slot_Raw_UpdateColor()
{
  if (!m_pclToolBarSearch)
    return;
  if (auto *pclButton = m_pclToolBarSearch->findChild<QPushButton *>(QStringLiteral("Widget_GuiToolBar_Search_Help")))
  {
    QPalette clPalette = pclButton->palette();
    clPalette.setColor(QPalette::Button,
                       m_eScheme == CColorScheme::Scheme_Dark ? QColor(0x00, 0x82, 0xB9) : QColor(0x9B, 0xC8, 0xE9));
    pclButton->setPalette(clPalette);
    pclButton->update();
  }
  const bool bHelp = m_pclDoc && m_pclDoc->Raw_Get_ShowInitialHelp();
  if (QAction *pclAction = Raw_FindAction(m_pclToolBarSearch, QStringLiteral("Action_GuiToolBar_Search_Help")))
    pclAction->setVisible(bHelp);
  if (!bHelp)
    m_pclHelpTimer->stop();
}
