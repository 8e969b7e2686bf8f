/*
 * Shows the tree of locations, receivers and jobs, and offers the commands that fit the selected
 * row. A new selection or a signal from the document ends in Raw_UpdateToolBar, which reads kind
 * and numbers from the row, asks its instance for records and derives one bit mask per toolbar. A
 * triggered command looks the selection up afresh, reads what it needs through the shared list
 * m_clItems and hands the request to the document or the job editor. Raw_CreateGui fills the
 * toolbars one at a time after construction, so their pointers are tested before use. While a job
 * is edited the tree is disabled, and other methods read that as the lock.
 */
#include "WidgetDevice.h"

#include "CDialogSeam.h"
#include "DeviceItems.h"
#include "DlgNetworkAddress.h"
#include "OndavisDoc.h"
#include "QDeviceInstanceSql.h"
#include "QView/QTreeViewDevice.h"
#include "QVirtualDeviceInstance.h"
#include "QtAbstractModel/QModelDevices.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <cstring>
#include <utility>

namespace
{
// Bits of the command mask: the command toolbar's actions in build order.
constexpr const char *CmdActionNames[] = {
    "GuiToolBarCmd_Dev_Edit",          "GuiToolBarCmd_Dev_Delete",       "GuiToolBarCmd_Dev_Edit_Location",
    "GuiToolBarCmd_Sdr_Delete",        "GuiToolBarCmd_Sdr_and_Job_New",  "GuiToolBarCmd_Job_Edit",
    "GuiToolBarCmd_Job_FreezeResume",  "GuiToolBarCmd_Job_Delete",       "GuiToolBarCmd_Play_StartStop",
    "GuiToolBarCmd_Play_StepBack",     "GuiToolBarCmd_Play_StepForward", "GuiToolBarCmd_Play_Jump2Sql",
};
// The index is the bit in the connection mask: bit 0 connects or disconnects, bit 1 clears the
// error.
constexpr const char *ConnectActionNames[] = {"GuiToolBarConnect_Dev_Dis_Connect", "GuiToolBarConnect_Dev_Clear"};
// These have no mask: Raw_UpdateToolBar shows them whatever row is selected.
constexpr const char *GeneralActionNames[] = {"GuiToolBarDevice_Dev_New", "GuiToolBarDevice_Dev_Update_All",
                                              "GuiToolBarDevice_Dev_Clear_All"};
// The address dialog starts with this when the caller has no address of its own, both for a new
// location and for a change.
const QString DefaultAddress = QStringLiteral("TCP:127.0.0.1:50394");
// Column fits asked for within this time are done together.
constexpr int RESIZE_DELAY_MS = 200;
// Rows a column fit measures beyond those in view.
constexpr int RESIZE_PRECISION_ROWS = 100;

// Actions are named and later searched through this one function, so both sides agree on the
// prefix. The button that shows an action is named "Widget_" instead.
QString ActionName(const char *pszName)
{
  return QStringLiteral("Action_%1").arg(QLatin1String(pszName));
}

// A message box guesses the text format; a recorder's name that looks like
// markup would be rendered. Such a text goes in as rich text that shows it
// literally; every other text stays as it is.
QString PlainBoxText(const QString &clstrText)
{
  // A name such as "<b>Roof</b>" is taken for markup and comes back escaped, so the box shows the
  // angle brackets instead of bold text.
  return Qt::mightBeRichText(clstrText) ? Qt::convertFromPlainText(clstrText, Qt::WhiteSpaceNormal) : clstrText;
}

// A fixed-size UTF-8 text field up to its first zero.
QString FixedText(const char *pszText, size_t nSize)
{
  // The length is bounded by the field: a text that fills it to the last byte has no zero, and an
  // unbounded search would run into the next field.
  return QString::fromUtf8(pszText, qsizetype(strnlen(pszText, nSize)));
}

// "hardware:serial" of a receiver description.
QString SdrText(const StructMonitorSdrInfo &stSdr)
{
  // Both texts go in with one arg call. Chained calls would replace a "%2" that happens to stand
  // in the hardware name with the serial number.
  return QStringLiteral("%1:%2").arg(FixedText(stSdr.SdrHw, sizeof stSdr.SdrHw),
                                     FixedText(stSdr.SdrSer, sizeof stSdr.SdrSer));
}

// A location the recorder serves; a stored location changes nothing there.
bool IsLive(QVirtualDeviceInstance *pclInstance)
{
  // Null counts as not live, so callers can pass the result of a failed lookup directly.
  return pclInstance && pclInstance->Get_InstanceType() == QVirtualDeviceInstance::InstanceType_Live;
}
} // namespace

QWidgetDevice::QWidgetDevice(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc)
    : QWidget(pclParent, eFlags), m_pclDoc(pclDoc)
{
  // Created without a parent; adding it to the layout below makes this widget its parent, which
  // then deletes it.
  m_pclTree = new QTreeViewDevice(nullptr, m_pclDoc);
  m_pclTree->setObjectName(QStringLiteral("TreeView_Devices"));
  m_pclTree->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pclTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A right click selects the row under it and offers its commands, also
  // those a narrow tool box shows only behind a toolbar's overflow button.
  m_pclTree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_pclTree, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &clAt)
          {
            // Below the last row the index is invalid. The selection then stays, and the menu is
            // offered for the row already selected.
            const QModelIndex clRow = m_pclTree->indexAt(clAt);
            if (clRow.isValid())
              m_pclTree->setCurrentIndex(clRow);
            if (QMenu *pclMenu = Raw_ContextMenu())
            {
              // popup returns at once, so the menu must delete itself when closed. The actions in
              // it belong to the toolbars and survive it.
              pclMenu->setAttribute(Qt::WA_DeleteOnClose);
              pclMenu->popup(m_pclTree->viewport()->mapToGlobal(clAt));
            }
          });
  m_pclLayout = new QVBoxLayout(this);
  m_pclLayout->setContentsMargins(3, 0, 0, 5);
  m_pclLayout->addWidget(m_pclTree);

  // Collects column fits: Slot_ResizeColumnSoon sets one bit per column, and one timeout works
  // through them all.
  m_pclResizeTimer = new QTimer(this);
  m_pclResizeTimer->setObjectName(QStringLiteral("Timer_ColumnFit"));
  m_pclResizeTimer->setSingleShot(true);
  m_pclResizeTimer->setInterval(RESIZE_DELAY_MS);
  connect(m_pclResizeTimer, &QTimer::timeout, this,
          [this]()
          {
            // The mask is taken and zeroed before the fits, so a request that arrives later begins
            // a new round. With columns 0 and 3 asked for, the mask is 0b1001 and two columns are
            // fitted.
            const quint32 ulColumns = std::exchange(m_ulResizeColumns, 0);
            for (int iColumn = 0; iColumn < 32; ++iColumn)
              if (ulColumns & (1u << iColumn))
                m_pclTree->resizeColumnToContents(iColumn);
          });
  // A column fits the rows in view and those near them, not every row of
  // a list of thousands: each fit measures each row's text.
  m_pclTree->header()->setResizeContentsPrecision(RESIZE_PRECISION_ROWS);
  m_pclHelpTimer = new QTimer(this);
  m_pclHelpTimer->setTimerType(Qt::CoarseTimer);
  m_pclHelpTimer->setSingleShot(true);
  m_pclHelpTimer->setInterval(250);
  connect(m_pclHelpTimer, &QTimer::timeout, this, qOverload<>(&QWidgetDevice::Slot_Raw_Show_Help));
  // Queued, because Raw_UpdateToolBar emits this signal at its end: the help is handled only after
  // the caller has finished and the event loop runs again.
  connect(this, &QWidgetDevice::Signal_Show_Help, this, &QWidgetDevice::Slot_Show_Help, Qt::QueuedConnection);

  if (qobject_cast<QApplication *>(QCoreApplication::instance()))
  {
    m_eScheme = CColorScheme::FromPalette(QApplication::palette());
    m_pclScheme = std::make_unique<CColorScheme>();
    connect(m_pclScheme.get(), &CColorScheme::Signal_SchemeChanged, this, &QWidgetDevice::Slot_Raw_colorSchemeChanged);
  }
  // Drawn before any toolbar exists, since Raw_AddAction copies icons from this array and
  // Raw_Update_ConnectAction swaps between two of them.
  for (int i = 0; i < Icon_Count; ++i)
    m_aclIcon[i] = QIcon(QPixmap::fromImage(Raw_IconImage(i)));

  // Without a document the tree has no model and no selection model; Raw_SelectedRow and the
  // commands check for that themselves.
  if (!m_pclDoc)
    return;
  QModelDevices *pclModel = m_pclDoc->ModelDevices();
  // setModel creates the selection model. The currentChanged connections further down must
  // therefore come after it, and would be lost if another model were set.
  m_pclTree->setModel(pclModel);
  constexpr auto Queued = Qt::QueuedConnection;
  // The model emits while it holds its mutex: every reaction comes later.
  connect(pclModel, &QModelDevices::expand, m_pclTree, &QTreeViewDevice::Slot_Relay_Expand, Qt::DirectConnection);
  // At once: the layout must be pending before the first cell changes.
  connect(pclModel, &QModelDevices::Signal_ListRefresh, m_pclTree, &QTreeViewDevice::Slot_LayoutLater,
          Qt::DirectConnection);
  connect(pclModel, &QModelDevices::expandAll, m_pclTree, &QTreeView::expandAll, Queued);
  connect(pclModel, &QModelDevices::collapseAll, m_pclTree, &QTreeView::collapseAll, Queued);
  connect(pclModel, &QModelDevices::resizeColumnToContents, this, &QWidgetDevice::Slot_ResizeColumnSoon, Queued);
  connect(pclModel, &QModelDevices::StoreExpansion, m_pclTree, &QTreeViewDevice::StoreExpansion, Queued);
  connect(pclModel, &QModelDevices::ReStoreExpansion, m_pclTree, &QTreeViewDevice::ReStoreExpansion, Queued);
  connect(pclModel, &QModelDevices::Signal_InformDeviceSdrJob, m_pclTree, &QTreeViewDevice::Slot_SetSelection, Queued);
  connect(pclModel, &QModelDevices::EmptyList, this, &QWidgetDevice::Slot_EmptyList, Queued);
  connect(pclModel, &QModelDevices::Signal_JobListed, this, &QWidgetDevice::Slot_JobListed, Queued);
  // Queued, so the command that emits has finished with the selection and its records before the
  // document starts the job editor.
  connect(this, &QWidgetDevice::Signal_EditJob_Start_BySdr, m_pclDoc, &COndavisDoc::Slot_EditJob_Start_BySdr, Queued);
  connect(this, &QWidgetDevice::Signal_EditJob_Start_ByJob, m_pclDoc, &COndavisDoc::Slot_EditJob_Start_ByJob, Queued);
  connect(m_pclDoc, &COndavisDoc::Signal_SetSelection, m_pclTree, &QTreeViewDevice::Slot_SetSelection, Queued);
  connect(m_pclDoc, &COndavisDoc::Signal_SetEditJob, this, &QWidgetDevice::Slot_EditJob_Lock, Queued);
  connect(m_pclDoc, &COndavisDoc::Signal_Select_DeviceJob, this, &QWidgetDevice::Slot_Select_DeviceJob, Queued);
  connect(m_pclDoc, &COndavisDoc::Signal_Play_Status, this, &QWidgetDevice::Slot_Play_Status, Queued);
  connect(m_pclDoc, &COndavisDoc::Signal_Connect_Status, this, &QWidgetDevice::Slot_Connect_Status, Queued);
  connect(m_pclDoc, &COndavisDoc::Signal_HelpOptionChanged, this, &QWidgetDevice::Slot_Raw_UpdateColor, Queued);
  m_pclTree->expandAll();
  // The first fit is done at once; fits the model asks for later go through the timer.
  for (int iColumn = 0; iColumn < 4; ++iColumn)
    m_pclTree->resizeColumnToContents(iColumn);

  // The document takes the new row before the toolbars follow it.
  connect(m_pclTree->selectionModel(), &QItemSelectionModel::currentChanged, m_pclDoc,
          &COndavisDoc::Slot_RealTime_NewSelected);
  // Slots called directly run in the order they were connected, so this line has to stay below the
  // one for the document.
  connect(m_pclTree->selectionModel(), &QItemSelectionModel::currentChanged, this, &QWidgetDevice::Slot_NewSelected);
  connect(m_pclDoc, &COndavisDoc::Signal_Device_WidgetUpdate, this, &QWidgetDevice::Slot_UpdateToolBar);
  connect(m_pclDoc, &COndavisDoc::Signal_Location_Action, this, &QWidgetDevice::Slot_Device_Action);
}

QWidgetDevice::~QWidgetDevice() = default;

QTreeView *QWidgetDevice::TreeView() const
{
  return m_pclTree;
}

// Finds an action by its object name. Null stands for a toolbar not built yet as well as for an
// unknown name, so callers need just one test.
QAction *QWidgetDevice::Raw_FindAction(QWidget *pclWidget, const QString &clstrName)
{
  if (!pclWidget)
    return nullptr;
  const QList<QAction *> clActions = pclWidget->actions();
  for (QAction *pclAction : clActions)
    if (pclAction && pclAction->objectName() == clstrName)
      return pclAction;
  return nullptr;
}

// The toolbars are brought up to date each time the widget appears. The delayed help call is bound
// to this widget and is dropped if it is destroyed within that second.
void QWidgetDevice::showEvent(QShowEvent *pclEvent)
{
  QWidget::showEvent(pclEvent);
  Slot_UpdateToolBar();
  QTimer::singleShot(1000, this, &QWidgetDevice::Slot_Show_Help);
}

// Building the toolbars ------------------------------------------------------

QAction *QWidgetDevice::Raw_AddAction(QToolBar *pclToolBar, const char *pszName, const QString &clstrText,
                                      const QString &clstrTip, int iIcon, void (QWidgetDevice::*pfnSlot)())
{
  // The toolbar owns the action. Its object name is what the later searches go by: without it the
  // action could be neither shown nor hidden by mask.
  auto *pclAction = new QAction(clstrText, pclToolBar);
  pclAction->setToolTip(clstrTip);
  pclAction->setObjectName(ActionName(pszName));
  connect(pclAction, &QAction::triggered, this, pfnSlot);
  pclToolBar->addAction(pclAction);
  // The button exists only once the action has been added, so naming it has to follow addAction.
  if (QWidget *pclButton = pclToolBar->widgetForAction(pclAction))
    pclButton->setObjectName(QStringLiteral("Widget_%1").arg(QLatin1String(pszName)));
  // An index of -1 asks for text without an icon, as the play and list actions do. An empty icon
  // is left out in the same way.
  if (iIcon >= 0 && iIcon < Icon_Count && !m_aclIcon[iIcon].isNull())
    pclAction->setIcon(m_aclIcon[iIcon]);
  return pclAction;
}

// The toolbar takes the widget over and wraps it in a QWidgetAction. Visibility must be set on
// that action, not on the widget, and Raw_ContextMenu recognises such entries by its type.
QAction *QWidgetDevice::Raw_AddWidget(QToolBar *pclToolBar, const char *pszName, QWidget *pclWidget)
{
  pclWidget->setObjectName(QStringLiteral("Widget_%1").arg(QLatin1String(pszName)));
  QAction *pclAction = pclToolBar->addWidget(pclWidget);
  pclAction->setObjectName(ActionName(pszName));
  return pclAction;
}

// Builds one toolbar per call: 0 general, 1 connection, 2 commands, 3 search. The arguments are
// checked before the bar is cleared, so an unknown type leaves it untouched.
void QWidgetDevice::Raw_CreateGui(QToolBar *pclToolBar, int lType)
{
  if (!pclToolBar || lType < 0 || lType > 3)
    return;
  pclToolBar->clear();
  // The search bar holds only an input field and a button, so icon size and button style are left
  // alone there.
  if (lType != 3)
  {
    pclToolBar->setIconSize(QSize(15, 15));
    pclToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  switch (lType)
  {
  case 0:
    m_pclToolBarGeneral = pclToolBar;
    Raw_AddAction(pclToolBar, GeneralActionNames[0], tr(" New location"), tr("Add new location"), Icon_New,
                  qOverload<>(&QWidgetDevice::Raw_Dev_New));
    Raw_AddAction(pclToolBar, GeneralActionNames[1], tr(" Update all"), tr("Update all location in the list"),
                  Icon_Update, &QWidgetDevice::Raw_Dev_Update_All);
    Raw_AddAction(pclToolBar, GeneralActionNames[2], tr(" Clear all errors"),
                  tr("Clears error messages from all locations"), Icon_Delete, &QWidgetDevice::Raw_Dev_Clear_All);
    break;
  case 1:
    m_pclToolBarConnect = pclToolBar;
    Raw_AddAction(pclToolBar, ConnectActionNames[0], tr(" Connect"), tr("Start connection to view measured values"),
                  Icon_Connect, &QWidgetDevice::Raw_Con_DisOrConnect);
    Raw_AddAction(pclToolBar, ConnectActionNames[1], tr(" Clear error"), tr("Clear last error message"), Icon_Delete,
                  &QWidgetDevice::Raw_Con_Clear);
    break;
  case 2:
  {
    // An action's index in CmdActionNames is its bit in the command mask: "Change IP" is bit 0,
    // "Play" bit 8, "-> List" bit 11. Moving a name means changing the masks in Raw_UpdateToolBar
    // too.
    m_pclToolBarCmd = pclToolBar;
    Raw_AddAction(pclToolBar, CmdActionNames[0], tr(" Change IP"), tr("Change location IP address "), Icon_Edit,
                  &QWidgetDevice::Raw_Tool_Dev_Change_Ip);
    Raw_AddAction(pclToolBar, CmdActionNames[1], tr(" Delete location"), tr("Delete location"), Icon_Delete,
                  &QWidgetDevice::Raw_Tool_Dev_Delete);
    Raw_AddAction(pclToolBar, CmdActionNames[2], tr(" Edit location"), tr("Edit location configuration"), Icon_Edit,
                  &QWidgetDevice::Raw_Tool_Dev_Edit_Cfg);
    Raw_AddAction(pclToolBar, CmdActionNames[3], tr(" Delete SDR"), tr("Delete unused SDR"), Icon_Delete,
                  &QWidgetDevice::Raw_Tool_Sdr_Delete);
    Raw_AddAction(pclToolBar, CmdActionNames[4], tr(" New Job"), tr("Add new Job to SDR"), Icon_New,
                  &QWidgetDevice::Raw_Tool_Sdr_New_Job);
    Raw_AddAction(pclToolBar, CmdActionNames[5], tr(" Edit Job"), tr("Edit Job configuration"), Icon_Edit,
                  &QWidgetDevice::Raw_Tool_Job_Edit);
    Raw_AddAction(pclToolBar, CmdActionNames[6], tr(" Stop/Start"), tr("Freeze or resume Job"), Icon_Freeze,
                  &QWidgetDevice::Raw_Tool_Job_StopStart);
    Raw_AddAction(pclToolBar, CmdActionNames[7], tr(" Delete Job"), tr("Delete Job"), Icon_Delete,
                  &QWidgetDevice::Raw_Tool_Job_Delete);
    // The label is only the starting state; Raw_Set_PlayText switches it between play and stop.
    Raw_AddAction(pclToolBar, CmdActionNames[8], tr(" Play"), tr("Start/Stop SQL replay"), -1,
                  qOverload<>(&QWidgetDevice::Raw_Tool_Play_StartStop));

    using Step = void (QWidgetDevice::*)();
    // Labels and both slot tables are matched by index: entry 3 reads " 5 minutes" and must stay
    // the five-minute slot in each table.
    const QString aclstrTimes[5] = {tr("10 seconds"), tr("30 seconds"), tr("60 seconds"), tr(" 5 minutes"),
                                    tr("10 minutes")};
    const Step apfnBack[5] = {&QWidgetDevice::Raw_Tool_Play_Replay_10s, &QWidgetDevice::Raw_Tool_Play_Replay_30s,
                              &QWidgetDevice::Raw_Tool_Play_Replay_60s, &QWidgetDevice::Raw_Tool_Play_Replay_5m,
                              &QWidgetDevice::Raw_Tool_Play_Replay_10m};
    const Step apfnForward[5] = {&QWidgetDevice::Raw_Tool_Play_Skip_10s, &QWidgetDevice::Raw_Tool_Play_Skip_30s,
                                 &QWidgetDevice::Raw_Tool_Play_Skip_60s, &QWidgetDevice::Raw_Tool_Play_Skip_5m,
                                 &QWidgetDevice::Raw_Tool_Play_Skip_10m};
    // Pairs each button with its slot table. The pointers into the local tables are used only in
    // the loop below; connect copies the method pointer, so nothing refers to them afterwards.
    const struct
    {
      const char *pszName;
      QString clstrText;
      QString clstrTip;
      const Step *apfnSlots;
    } astSteps[2] = {{CmdActionNames[9], tr("Repeat"), tr("Repeat selected time."), apfnBack},
                     {CmdActionNames[10], tr("Skip"), tr("Skip selected time."), apfnForward}};
    for (const auto &stStep : astSteps)
    {
      // The menu is a child of the button and the toolbar takes the button, so both go when the
      // toolbar does.
      auto *pclButton = new QPushButton(stStep.clstrText);
      auto *pclMenu = new QMenu(pclButton);
      for (int i = 0; i < 5; ++i)
      {
        QAction *pclEntry = pclMenu->addAction(aclstrTimes[i]);
        pclEntry->setStatusTip(stStep.clstrTip);
        connect(pclEntry, &QAction::triggered, this, stStep.apfnSlots[i]);
      }
      pclButton->setMenu(pclMenu);
      Raw_AddWidget(pclToolBar, stStep.pszName, pclButton);
    }
    Raw_AddAction(pclToolBar, CmdActionNames[11], tr(" -> List"), tr("Jump to SQL list."), -1,
                  &QWidgetDevice::Raw_Tool_Play_Jump2List);
    break;
  }
  case 3:
  {
    m_pclToolBarSearch = pclToolBar;
    auto *pclSearch = new QLineEdit();
    pclSearch->setPlaceholderText(tr("Search in list..."));
    pclSearch->setClearButtonEnabled(true);
    // Searches at each change of the text, not on Enter. The clear button counts as a change too
    // and passes an empty text.
    connect(pclSearch, &QLineEdit::textChanged, m_pclTree, &QTreeViewDevice::Search_TextChanged);
    Raw_AddWidget(pclToolBar, "GuiToolBar_Search_Search", pclSearch);
    auto *pclHelp = new QPushButton(QStringLiteral("?"));
    pclHelp->setToolTip(tr("Show help"));
    connect(pclHelp, &QPushButton::clicked, this, &QWidgetDevice::Slot_Tool_Show_Help);
    // Keeps the button narrow: the text's width plus twice its height for the frame. A "?" 7 wide
    // and 15 high without margins gives 7 + 30 = 37 pixels at most.
    const QRect clText = pclHelp->fontMetrics().boundingRect(pclHelp->text());
    const QMargins clMargins = pclHelp->contentsMargins();
    pclHelp->setMaximumWidth(clText.width() + 2 * clText.height() + clMargins.left() + clMargins.right());
    Raw_AddWidget(pclToolBar, "GuiToolBar_Search_Help", pclHelp);
    // The same slot follows a changed help option; it runs here once because the widgets are new.
    Slot_Raw_UpdateColor();
    break;
  }
  default:
    break;
  }
}

// Toolbar state ----------------------------------------------------------------

QModelIndex QWidgetDevice::Raw_SelectedRow() const
{
  // Gives the selected row as its index in column 0, where the row's roles are read, or an invalid
  // index if nothing is selected. The tree allows a single selection, so the first entry is the
  // only one.
  if (!m_pclTree->selectionModel())
    return QModelIndex();
  const QModelIndexList clRows = m_pclTree->selectionModel()->selectedRows(0);
  return clRows.isEmpty() ? QModelIndex() : clRows.first();
}

void QWidgetDevice::Slot_UpdateToolBar()
{
  // For callers that have no index at hand, such as the document's update signal and the context
  // menu.
  Raw_UpdateToolBar(Raw_SelectedRow());
}

void QWidgetDevice::Slot_NewSelected(const QModelIndex &current, const QModelIndex &previous)
{
  Q_UNUSED(previous);
  // The current cell can be in another column, while the roles are read from column 0. An invalid
  // index is passed on and hides the row's commands.
  Raw_UpdateToolBar(current.isValid() && current.column() != 0 ? current.siblingAtColumn(0) : current);
}

void QWidgetDevice::Slot_EmptyList()
{
  // An invalid index leaves both masks at 0: the connection and command bars vanish and the
  // general bar stays.
  Raw_UpdateToolBar(QModelIndex());
}

// Works out which commands fit the row. Both masks start at 0, so a row without a document, an
// instance or a known kind offers nothing. Visibility here is only a convenience for the user: the
// commands check kind and live state again when they run.
void QWidgetDevice::Raw_UpdateToolBar(const QModelIndex &clRow)
{
  quint32 ulCmdMask = 0;
  quint32 ulConMask = 0;
  QVirtualDeviceInstance *pclInstance = nullptr;
  uint ulJobNr = 0;
  if (m_pclDoc && clRow.isValid() && clRow.model())
  {
    // The numbers come from the row and the instance is looked up anew, so no instance pointer is
    // kept between two updates. Device number 0 means no device and is not looked up.
    const int iKind = clRow.data(DeviceRole_Kind).toInt();
    const uint ulDeviceNr = clRow.data(DeviceRole_DeviceNr).toUInt();
    const uint ulSdrNr = clRow.data(DeviceRole_SdrNr).toUInt();
    ulJobNr = clRow.data(DeviceRole_JobNr).toUInt();
    pclInstance = ulDeviceNr != 0 ? m_pclDoc->Raw_Get_Device(ulDeviceNr) : nullptr;
    if (IsLive(pclInstance))
    {
      // Connecting and clearing errors concern the whole location, so its receiver and job rows
      // offer both as well. The range test relies on the receiver kind lying between location and
      // job.
      ulConMask = iKind >= DeviceKind_Location && iKind <= DeviceKind_Job ? 0b11 : 0;
      // Gives two answers: the return value says whether there is a receiver record at all,
      // bPresent whether that receiver is detected. Only the first record counts.
      const auto fnFirstSdr = [this](bool &bPresent)
      {
        for (const StructMonitorFileFormat &stItem : std::as_const(m_clItems))
          if (stItem.eKind == MonitorFileFormat_SdrInfo)
          {
            bPresent = DeviceItems::Is_Detected(stItem.stSdrInfo);
            return true;
          }
        return false;
      };
      bool bPresent = false;
      switch (iKind)
      {
      case DeviceKind_Location:
      {
        // Bits 0 and 1 are change of address and deletion. Bit 2, editing the configuration, is
        // added only if the instance delivers configuration data, so the mask is 0b11 or 0b111.
        ulCmdMask = 0b11;
        QByteArray clSettings;
        pclInstance->Get_CfgFileData(clSettings, 5);
        if (!clSettings.isEmpty())
          ulCmdMask |= 0b100;
        break;
      }
      case DeviceKind_Sdr:
        // A detected receiver can take a new job (0x10, bit 4), an undetected one can only be
        // deleted (0x08, bit 3). Without a record the mask stays 0 and the bar is hidden.
        pclInstance->Get_SdrItems(ulSdrNr, m_clItems);
        if (fnFirstSdr(bPresent))
          ulCmdMask = bPresent ? 0x10 : 0x08;
        break;
      case DeviceKind_Job:
        // With its receiver detected a job offers bits 4 to 7: new, edit, stop/start and delete.
        // If the receiver is missing or undetected, 0x80 leaves deletion alone.
        pclInstance->Get_JobItems(ulJobNr, m_clItems);
        ulCmdMask = fnFirstSdr(bPresent) && bPresent ? 0xF0 : 0x80;
        break;
      default:
        break;
      }
      // The list is shared with the commands and is left empty after each use, so none of them
      // finds records of another row.
      m_clItems.clear();
    }
    else if (pclInstance && pclInstance->Get_InstanceType() == QVirtualDeviceInstance::InstanceType_Sql &&
             iKind == DeviceKind_Job)
      ulCmdMask = 0xF00;
  }

  Raw_Update_ConnectAction(pclInstance);
  // Bit 8 is set only for a job of a stored location. The button reads stop only if that location
  // is playing this very job; while another of its jobs plays, this row still offers play.
  if (auto *pclSql = qobject_cast<QDeviceInstanceSql *>(pclInstance); pclSql && (ulCmdMask & 0x100))
    Raw_Set_PlayText(pclSql->Get_PlayRecordNr() == ulJobNr && pclSql->Is_Playing());

  if (m_pclToolBarGeneral)
  {
    m_pclToolBarGeneral->setVisible(true);
    for (const char *pszName : GeneralActionNames)
      if (QAction *pclAction = Raw_FindAction(m_pclToolBarGeneral, ActionName(pszName)))
        pclAction->setVisible(true);
  }
  if (m_pclToolBarConnect)
  {
    // A bar without a single usable action is hidden as a whole.
    m_pclToolBarConnect->setVisible(ulConMask != 0);
    for (int i = 0; i < 2; ++i)
      if (QAction *pclAction = Raw_FindAction(m_pclToolBarConnect, ActionName(ConnectActionNames[i])))
        pclAction->setVisible(ulConMask & (1u << i));
  }
  if (m_pclToolBarCmd)
  {
    m_pclToolBarCmd->setVisible(ulCmdMask != 0);
    // Bit i decides on name i: a mask of 0x10 leaves only "New Job" visible, 0xF00 the four replay
    // entries.
    for (int i = 0; i < int(std::size(CmdActionNames)); ++i)
      if (QAction *pclAction = Raw_FindAction(m_pclToolBarCmd, ActionName(CmdActionNames[i])))
        pclAction->setVisible(ulCmdMask & (1u << i));
  }
  // Sent after each update, even if no action changed, so receivers must cope with repeats.
  emit Signal_Show_Help();
  emit Signal_Update_Menu();
}

// Text and icon name what a click will do, not the present state: a connected location shows
// disconnect.
void QWidgetDevice::Raw_Update_ConnectAction(QVirtualDeviceInstance *pclInstance)
{
  QAction *pclAction = Raw_FindAction(m_pclToolBarConnect, ActionName(ConnectActionNames[0]));
  // Without an instance the action keeps its last look, which does no harm because the connection
  // mask is 0 then and the bar is hidden.
  if (!pclAction || !pclInstance)
    return;
  const bool bLive = IsLive(pclInstance);
  const bool bConnected = bLive && pclInstance->Is_Connected();
  // The text too: the row's context menu shows the same action.
  const QString clstrText = bConnected ? tr(" Disconnect") : tr(" Connect");
  pclAction->setText(clstrText);
  pclAction->setIconText(clstrText);
  pclAction->setIcon(m_aclIcon[bConnected ? Icon_Disconnect : Icon_Connect]);
  // A stored location has no connection, so the action is disabled for it.
  pclAction->setEnabled(bLive);
}

// Only the selected location matters, as there is one button for all of them. Kind 0 accepts any
// row, so the button also follows when a receiver or job of that location is selected.
void QWidgetDevice::Slot_Connect_Status(uint ulDeviceNr, bool bConnected)
{
  Q_UNUSED(bConnected); // the instance says
  uint ulNumber = 0;
  QVirtualDeviceInstance *pclInstance = Raw_Get_SelectedOf(0, ulNumber);
  if (pclInstance && pclInstance->Get_DeviceNr() == ulDeviceNr)
    Raw_Update_ConnectAction(pclInstance);
}

// Does nothing before the command toolbar is built, because the search for the action then gives
// null.
void QWidgetDevice::Raw_Set_PlayText(bool bPlaying)
{
  if (QAction *pclAction = Raw_FindAction(m_pclToolBarCmd, ActionName(CmdActionNames[8])))
    pclAction->setIconText(bPlaying ? tr(" Stop") : tr(" Play"));
}

// Resolves the selected row to its instance. The meaning of ulNumber depends on ucType: for a
// receiver row of location 3 with receiver 7 the result is the instance of 3 and the number 7.
// Both outputs are zeroed first, so a failure leaves no old values.
QVirtualDeviceInstance *QWidgetDevice::Raw_Get_Selected(uchar &ucType, uint &ulNumber)
{
  ucType = 0;
  ulNumber = 0;
  const QModelIndex clRow = Raw_SelectedRow();
  if (!m_pclDoc || !clRow.isValid())
    return nullptr;
  const int iKind = clRow.data(DeviceRole_Kind).toInt();
  const uint ulDeviceNr = clRow.data(DeviceRole_DeviceNr).toUInt();
  if (iKind < DeviceKind_Location || iKind > DeviceKind_Job)
    return nullptr;
  QVirtualDeviceInstance *pclInstance = nullptr;
  const QList<QVirtualDeviceInstance *> clDevices = m_pclDoc->DeviceList();
  // The number is looked up in the document's present list, so a row whose location is no longer
  // there gives null.
  for (QVirtualDeviceInstance *pclDevice : clDevices)
    if (pclDevice && pclDevice->Is_DeviceNr(ulDeviceNr))
    {
      pclInstance = pclDevice;
      break;
    }
  if (!pclInstance)
    return nullptr;
  ucType = uchar(iKind);
  ulNumber = iKind == DeviceKind_Location ? ulDeviceNr
             : iKind == DeviceKind_Sdr    ? clRow.data(DeviceRole_SdrNr).toUInt()
                                          : clRow.data(DeviceRole_JobNr).toUInt();
  return pclInstance;
}

// Narrows the lookup: iKind 0 accepts each of the three kinds, bLiveOnly refuses stored locations.
// ulNumber may be filled even if null is returned, so callers must test the pointer.
QVirtualDeviceInstance *QWidgetDevice::Raw_Get_SelectedOf(int iKind, uint &ulNumber, bool bLiveOnly)
{
  uchar ucType = 0;
  QVirtualDeviceInstance *pclInstance = Raw_Get_Selected(ucType, ulNumber);
  if (!pclInstance || (iKind != 0 && ucType != iKind) || (bLiveOnly && !IsLive(pclInstance)))
    return nullptr;
  return pclInstance;
}

// Location action codes and the job-edit lock ------------------------------------

void QWidgetDevice::Slot_Device_Action(int lType)
{
  // The position is the action code the document sends: 0 adds a location, 5 connects or
  // disconnects. A new entry belongs at the end; one in the middle would shift the codes behind
  // it.
  static constexpr void (QWidgetDevice::*apfnAction[])() = {
      qOverload<>(&QWidgetDevice::Raw_Dev_New),
      &QWidgetDevice::Raw_Dev_Update_All,
      &QWidgetDevice::Raw_Dev_Clear_All,
      &QWidgetDevice::Raw_Dev_Update,
      &QWidgetDevice::Raw_Con_Clear,
      &QWidgetDevice::Raw_Con_DisOrConnect,
      &QWidgetDevice::Raw_Tool_Dev_Change_Ip,
      &QWidgetDevice::Raw_Tool_Dev_Edit_Cfg,
      &QWidgetDevice::Raw_Tool_Dev_Delete,
      &QWidgetDevice::Raw_Tool_Sdr_New_Job,
      &QWidgetDevice::Raw_Tool_Sdr_Delete,
      &QWidgetDevice::Raw_Tool_Job_Edit,
      &QWidgetDevice::Raw_Tool_Job_StopStart,
      &QWidgetDevice::Raw_Tool_Job_Delete,
  };
  // Unknown codes are ignored. Commands that need a row check the selection themselves, so a code
  // that does not fit it has no effect.
  if (lType < 0 || lType >= int(std::size(apfnAction)))
    return;
  (this->*apfnAction[lType])();
}

// Device number 0 unlocks, any other number locks the tree, the search and the commands while a
// job is edited. The general and connection bars stay usable.
void QWidgetDevice::Slot_EditJob_Lock(uint ulDeviceNr, uint ulSdrNr, uint ulAssignNr)
{
  const bool bUnlocked = ulDeviceNr == 0;
  if (m_pclToolBarSearch)
    m_pclToolBarSearch->setEnabled(bUnlocked);
  if (m_pclToolBarCmd)
    m_pclToolBarCmd->setEnabled(bUnlocked);
  // The disabled tree is also the lock flag: Raw_ContextMenu and Slot_JobListed test it and then
  // keep away.
  m_pclTree->setEnabled(bUnlocked);
  if (m_pclDoc)
  {
    QModelDevices *pclModel = m_pclDoc->ModelDevices();
    // The four values belong together and are set under the model's mutex. The block ends before
    // the selection below, so the mutex is not held while the tree works with the model.
    QMutexLocker clLock(&pclModel->Mutex());
    pclModel->ulInformDeviceNr = ulDeviceNr;
    pclModel->ulInformSdrNr = ulSdrNr;
    pclModel->ulInformJobNr = ulAssignNr;
    // A job number of 0xFFFFFFFF leaves bInformOnce false; every other number, 0 included, sets
    // it.
    pclModel->bInformOnce = ulAssignNr != 0xFFFFFFFFu;
  }
  m_pclTree->Slot_SetSelection(ulDeviceNr, ulSdrNr, ulAssignNr);
  if (bUnlocked)
    emit Signal_Show_Help();
}

void QWidgetDevice::Slot_Select_DeviceJob(uint ulDeviceNr, uint ulSdrNr, uint ulAssignNr)
{
  // The row has to be selected first, since Slot_Connect_Status compares the given location with
  // the selected one. Its second argument is ignored there.
  m_pclTree->Slot_SetSelection(ulDeviceNr, ulSdrNr, ulAssignNr);
  Slot_Connect_Status(ulDeviceNr, true);
}

void QWidgetDevice::Slot_ResizeColumnSoon(int iColumn)
{
  // One bit per column in a 32-bit mask: a shift by a negative number or by 32 and more would be
  // undefined.
  if (iColumn < 0 || iColumn >= 32)
    return;
  m_ulResizeColumns |= 1u << iColumn;
  // A running timer is not restarted. Otherwise a steady flow of requests could put the fit off
  // for good.
  if (!m_pclResizeTimer->isActive())
    m_pclResizeTimer->start();
}

// Collects the visible actions of the connection and command bars. Null means a locked tree or
// nothing to offer; otherwise the caller decides when the menu is deleted, at the latest the tree
// does.
QMenu *QWidgetDevice::Raw_ContextMenu()
{
  if (!m_pclTree->isEnabled())
    return nullptr;
  // The menu takes over whatever is visible in the toolbars, so their state must match the
  // selected row first.
  Slot_UpdateToolBar();
  auto *pclMenu = new QMenu(m_pclTree);
  pclMenu->setObjectName(QStringLiteral("Menu_DeviceRow"));
  for (QToolBar *pclBar : {m_pclToolBarConnect, m_pclToolBarCmd})
  {
    if (!pclBar || !pclBar->isEnabled())
      continue;
    bool bFirst = true;
    for (QAction *pclAction : pclBar->actions())
    {
      // Buttons with menus of their own (replay steps) stay in the toolbar.
      if (!pclAction->isVisible() || qobject_cast<QWidgetAction *>(pclAction) || pclAction->isSeparator())
        continue;
      // A separator goes before the first entry of the second bar, and only if the first bar gave
      // any.
      if (bFirst && !pclMenu->isEmpty())
        pclMenu->addSeparator();
      bFirst = false;
      // The action itself is shared, not copied: text, enabled state and slot are the same as in
      // the toolbar.
      pclMenu->addAction(pclAction);
    }
  }
  if (pclMenu->isEmpty())
  {
    delete pclMenu;
    return nullptr;
  }
  return pclMenu;
}

// Selects the location's last used job once it turns up in the list, without taking the selection
// away from the user.
void QWidgetDevice::Slot_JobListed(uint ulDeviceNr, uint ulSdrNr, uint ulAssignNr)
{
  // A locked tree belongs to the job editor.
  if (!m_pclDoc || !m_pclTree->isEnabled() || m_pclDoc->LastSelectedJob(ulDeviceNr) != ulAssignNr)
    return;
  // With nothing selected, or with the location or a receiver of the same device selected, the job
  // is taken. A selected job or a row of another location is a choice to be kept.
  const QModelIndex clCurrent = m_pclTree->currentIndex();
  if (clCurrent.isValid() && (clCurrent.data(DeviceRole_Kind).toInt() == DeviceKind_Job ||
                              clCurrent.data(DeviceRole_DeviceNr).toUInt() != ulDeviceNr))
    return;
  m_pclTree->Slot_SetSelection(ulDeviceNr, ulSdrNr, ulAssignNr);
}

// Commands --------------------------------------------------------------------------

void QWidgetDevice::Raw_ShowError(const QString &clstrError)
{
  // The document's calls return their error as text, and an empty one means success. Commands can
  // therefore pass the result on without a test.
  if (clstrError.isEmpty())
    return;
  // Recorder names end up in these texts: never let them be read as markup.
  CDialogSeam::Message(this, QMessageBox::Critical, tr("Error"), PlainBoxText(clstrError), QMessageBox::Ok);
}

// Returns an empty text on cancel, and callers take that as no change. An empty address confirmed
// with OK ends the same way.
QString QWidgetDevice::Raw_Ask_Address(const QString &clstrTitle, const QString &clstrStart, const QString &clstrHint)
{
  CDlgNetworkAddress clDialog(this);
  clDialog.clstrTitle = clstrTitle;
  clDialog.ucOptions = 0x04 | 0x10 | 0x20;
  clDialog.bServer = false;
  clDialog.clstrAddress = clstrStart;
  if (!clstrHint.isEmpty())
  {
    clDialog.iHelpAt = 2; // at the address field
    clDialog.clstrHelp = clstrHint;
  }
  if (CDialogSeam::Exec(clDialog) != QDialog::Accepted)
    return QString();
  return clDialog.clstrAddress;
}

void QWidgetDevice::Raw_Dev_New(QString clstrStartIpAddress)
{
  if (!m_pclDoc)
    return;
  const QModelIndex clRow = Raw_SelectedRow();
  // Goes on with a location or nothing selected; on a receiver or job row the command does
  // nothing.
  if (clRow.isValid() && clRow.data(DeviceRole_Kind).toInt() != DeviceKind_Location)
    return;
  QString clstrHint;
  // The hint is for beginners: it needs the initial help switched on and a list without any
  // location.
  if (m_pclDoc->Raw_Get_ShowInitialHelp() && m_pclDoc->ModelDevices()->rowCount() == 0)
    clstrHint = tr("If the SDR is connected to this computer, the default settings are <b>OK<b>.");
  const QString clstrAddress = Raw_Ask_Address(
      tr("IP address for location"), clstrStartIpAddress.isEmpty() ? DefaultAddress : clstrStartIpAddress, clstrHint);
  // Number 0 stands for a new location; a change of address passes the existing number to the same
  // call.
  if (!clstrAddress.isEmpty())
    Raw_ShowError(m_pclDoc->Raw_Add_Device(0, clstrAddress));
}

// Takes no argument so that it fits the slot type of Raw_AddAction and the table of action codes.
void QWidgetDevice::Raw_Dev_New()
{
  Raw_Dev_New(QString());
}

void QWidgetDevice::Raw_Tool_Dev_Change_Ip()
{
  uint ulNumber = 0;
  QVirtualDeviceInstance *pclInstance = Raw_Get_SelectedOf(DeviceKind_Location, ulNumber, true);
  if (!pclInstance)
    return;
  // The dialog starts with the present address, so a small correction needs no retyping.
  const QString clstrCurrent = pclInstance->Get_IpAddress();
  const QString clstrAddress = Raw_Ask_Address(tr("IP address of the location"),
                                               clstrCurrent.isEmpty() ? DefaultAddress : clstrCurrent, QString());
  if (!clstrAddress.isEmpty())
    Raw_ShowError(m_pclDoc->Raw_Add_Device(pclInstance->Get_DeviceNr(), clstrAddress));
}

void QWidgetDevice::Raw_Dev_Update_All()
{
  // Device number 0 addresses all locations, here as well as in clearing the errors.
  if (m_pclDoc)
    Raw_ShowError(m_pclDoc->Raw_Update_Device(0));
}

void QWidgetDevice::Raw_Dev_Clear_All()
{
  if (m_pclDoc)
    Raw_ShowError(m_pclDoc->Raw_ClearError_Device(0));
}

// No toolbar action built here leads to this one; it is reached through action code 3.
void QWidgetDevice::Raw_Dev_Update()
{
  uint ulNumber = 0;
  if (QVirtualDeviceInstance *pclInstance = Raw_Get_SelectedOf(0, ulNumber))
    Raw_ShowError(m_pclDoc->Raw_Update_Device(pclInstance->Get_DeviceNr()));
}

void QWidgetDevice::Raw_Con_Clear()
{
  uint ulNumber = 0;
  if (QVirtualDeviceInstance *pclInstance = Raw_Get_SelectedOf(0, ulNumber))
    m_pclDoc->Raw_ClearError_Device(pclInstance->Get_DeviceNr());
}

void QWidgetDevice::Raw_Con_DisOrConnect()
{
  uint ulNumber = 0;
  // The direction is taken from the instance at the moment of the click, not from the button's
  // label, which may lag behind.
  if (QVirtualDeviceInstance *pclInstance = Raw_Get_SelectedOf(0, ulNumber, true))
    Raw_ShowError(m_pclDoc->Raw_Select_DeviceJob(pclInstance->Get_DeviceNr(), !pclInstance->Is_Connected()));
}

void QWidgetDevice::Raw_Tool_Dev_Edit_Cfg()
{
  uint ulNumber = 0;
  // Works from any row of a live location, as only the device number is needed.
  if (QVirtualDeviceInstance *pclInstance = Raw_Get_SelectedOf(0, ulNumber, true))
    Raw_ShowError(m_pclDoc->Raw_Edit_LocationCfg(pclInstance->Get_DeviceNr()));
}

void QWidgetDevice::Raw_Tool_Dev_Delete()
{
  uint ulNumber = 0;
  // Stored locations are accepted too, although the toolbar offers deletion only for live ones;
  // action code 8 leads here as well.
  QVirtualDeviceInstance *pclInstance = Raw_Get_SelectedOf(DeviceKind_Location, ulNumber);
  if (!pclInstance)
    return;
  QString clstrName = pclInstance->Get_Name();
  // A location without a name is identified by its address in the question.
  if (clstrName.isEmpty())
    clstrName = pclInstance->Get_IpAddress();
  if (Raw_Ask_Delete(tr("Delete location"), tr("Do you want delete the location '%1'?").arg(clstrName)))
    Raw_ShowError(m_pclDoc->Raw_Delete_Device(ulNumber));
}

// Any answer but yes counts as no.
bool QWidgetDevice::Raw_Ask_Delete(const QString &clstrTitle, const QString &clstrText)
{
  return CDialogSeam::Message(this, QMessageBox::Question, clstrTitle, PlainBoxText(clstrText),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QWidgetDevice::Raw_Read_Items(StructJobRecords &stRecords, bool bPresentOnly)
{
  // Zeroing marks the records that are not found: their version stays 0, and callers test the
  // version or IsComplete before using them.
  std::memset(static_cast<void *>(&stRecords), 0, sizeof stRecords);
  // A later item of the same kind replaces an earlier one. With bPresentOnly an undetected
  // receiver is passed over, so its record stays zero.
  for (const StructMonitorFileFormat &stItem : std::as_const(m_clItems))
  {
    if (stItem.eKind == MonitorFileFormat_RecordCfg)
      stRecords.stRecordCfg = stItem.stRecordCfg;
    else if (stItem.eKind == MonitorFileFormat_AssignRecord)
      stRecords.stAssign = stItem.stAssignRecord;
    else if (stItem.eKind == MonitorFileFormat_SdrInfo &&
             (!bPresentOnly || DeviceItems::Is_Detected(stItem.stSdrInfo)))
      stRecords.stSdr = stItem.stSdrInfo;
  }
}

// The result is never null. A job without items gives zeroed records, so it is the content that
// has to be tested.
std::unique_ptr<QWidgetDevice::StructJobRecords> QWidgetDevice::Raw_Read_Job(QVirtualDeviceInstance *pclInstance,
                                                                             uint ulJobNr, bool bPresentOnly)
{
  auto pstRecords = std::make_unique<StructJobRecords>();
  pclInstance->Get_JobItems(ulJobNr, m_clItems);
  Raw_Read_Items(*pstRecords, bPresentOnly);
  m_clItems.clear();
  return pstRecords;
}

void QWidgetDevice::Raw_Tool_Sdr_New_Job()
{
  uchar ucType = 0;
  uint ulNumber = 0;
  QVirtualDeviceInstance *pclInstance = Raw_Get_Selected(ucType, ulNumber);
  // Two kinds of row are valid here, so the kind is tested by hand. IsLive also catches the null
  // of a failed lookup.
  if (!IsLive(pclInstance) || (ucType != DeviceKind_Sdr && ucType != DeviceKind_Job))
    return;
  if (ucType == DeviceKind_Sdr)
  {
    auto pstRecords = std::make_unique<StructJobRecords>();
    pclInstance->Get_SdrItems(ulNumber, m_clItems);
    Raw_Read_Items(*pstRecords, true);
    m_clItems.clear();
    // A receiver that is missing or not detected leaves version 0, and no editor is started. From
    // a receiver row the new job begins with receiver and stream 0.
    if (pstRecords->stSdr.ulVersion == 2)
      emit Signal_EditJob_Start_BySdr(pclInstance->Get_DeviceNr(), pstRecords->stSdr.SdrNr, 0, 0);
    return;
  }
  // From a job row the new job starts on the same receiver and stream as the selected one.
  const auto pstRecords = Raw_Read_Job(pclInstance, ulNumber, true);
  if (pstRecords->IsComplete())
    emit Signal_EditJob_Start_BySdr(pclInstance->Get_DeviceNr(), pstRecords->stSdr.SdrNr,
                                    pstRecords->stAssign.SdrReceiver, pstRecords->stAssign.SdrStream);
}

void QWidgetDevice::Raw_Tool_Sdr_Delete()
{
  uint ulNumber = 0;
  QVirtualDeviceInstance *pclInstance = Raw_Get_SelectedOf(DeviceKind_Sdr, ulNumber, true);
  if (!pclInstance)
    return;
  pclInstance->Get_SdrItems(ulNumber, m_clItems);
  // The records move to a local list because the question below runs an event loop. A toolbar
  // update in that time would fill and clear m_clItems while the loop still walks through it.
  const QList<StructMonitorFileFormat> clItems = std::exchange(m_clItems, {});
  for (const StructMonitorFileFormat &stItem : clItems)
  {
    // Detected receivers are passed over, so only one that is absent can be deleted.
    if (stItem.eKind != MonitorFileFormat_SdrInfo || DeviceItems::Is_Detected(stItem.stSdrInfo))
      continue;
    // A no ends the whole command, not just this entry.
    if (!Raw_Ask_Delete(tr("Delete SDR"), tr("Do you want delete the SDR '%1'?").arg(SdrText(stItem.stSdrInfo))))
      return;
    Raw_ShowError(m_pclDoc->Raw_Delete_Sdr(pclInstance->Get_DeviceNr(), ulNumber));
  }
}

void QWidgetDevice::Raw_Tool_Job_Edit()
{
  uint ulNumber = 0;
  QVirtualDeviceInstance *pclInstance = Raw_Get_SelectedOf(DeviceKind_Job, ulNumber, true);
  if (!pclInstance)
    return;
  // Only a detected receiver is read in, as for a new job; an undetected one leaves its record
  // zero.
  const auto pstRecords = Raw_Read_Job(pclInstance, ulNumber, true);
  if (pstRecords->IsComplete())
    emit Signal_EditJob_Start_ByJob(pclInstance->Get_DeviceNr(), pstRecords->stAssign.AssignRecordNr);
}

void QWidgetDevice::Raw_Tool_Job_StopStart()
{
  uint ulNumber = 0;
  QVirtualDeviceInstance *pclInstance = Raw_Get_SelectedOf(DeviceKind_Job, ulNumber, true);
  if (!pclInstance)
    return;
  // Undetected receivers are read as well, unlike for editing.
  const auto pstRecords = Raw_Read_Job(pclInstance, ulNumber, false);
  if (!pstRecords->IsComplete())
    return;
  // Flips the frozen bit alone, so one command both stops and resumes, and the other bits of the
  // run type are kept. The job configuration goes back unchanged with it.
  pstRecords->stAssign.ucRunType ^= AssignRunType_Frozen;
  Raw_ShowError(m_pclDoc->Raw_Change_Job(pclInstance->Get_DeviceNr(), pstRecords->stAssign, pstRecords->stRecordCfg));
}

void QWidgetDevice::Raw_Tool_Job_Delete()
{
  uint ulNumber = 0;
  QVirtualDeviceInstance *pclInstance = Raw_Get_SelectedOf(DeviceKind_Job, ulNumber, true);
  if (!pclInstance)
    return;
  // The receiver may be undetected here: such a job offers deletion as its only command.
  const auto pstRecords = Raw_Read_Job(pclInstance, ulNumber, false);
  // Only the assignment is required, since its number is what gets deleted. Missing configuration
  // or receiver records merely leave the names in the question empty.
  if (pstRecords->stAssign.ulVersion != 1)
    return;
  const QString clstrSdr = pstRecords->stSdr.ulVersion == 0 ? QString() : SdrText(pstRecords->stSdr);
  const QString clstrJob = FixedText(pstRecords->stRecordCfg.szName, sizeof pstRecords->stRecordCfg.szName);
  if (Raw_Ask_Delete(tr("Delete Job"), tr("Do you want delete the job '%1' on SDR '%2'?").arg(clstrJob, clstrSdr)))
    Raw_ShowError(m_pclDoc->Raw_Delete_Job(pclInstance->Get_DeviceNr(), pstRecords->stAssign.AssignRecordNr));
}
