/*
 * Shows a tree of stored measurements and fills a toolbar that steps through and replays them. The
 * constructor links three parties by signals: the model asks the tree to expand, collapse, resize
 * or select, the document passes on real-time updates and selections, and a new current row goes
 * back to the document. The toolbar slots hold no state of their own. They turn a button or menu
 * entry into a time limit or a signed offset in milliseconds and pass it to the document, which
 * does the work. CreateToolBar can be called repeatedly, as it empties the toolbar first.
 */
#include "WidgetLocationTime.h"

#include "OndavisDoc.h"
#include "QView/CTreeViewLocationTime.h"
#include "QtAbstractModel/QModelSqlData.h"
#include "SQLget.h"

#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

CWidgetLocationTime::CWidgetLocationTime(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc)
    : QWidget(pclParent, eFlags), m_pclDoc(pclDoc)
{
  // The tree is made without a parent. Adding it to the layout, which is installed on this widget,
  // makes it a child of the panel, so the panel deletes it.
  m_pclTree = new CTreeViewLocationTime(m_pclDoc);
  m_pclLayout = new QVBoxLayout(this);
  m_pclLayout->setContentsMargins(3, 0, 0, 5);
  m_pclLayout->addWidget(m_pclTree);
  // Without a document the panel stays an empty tree: no model and no connections. The toolbar
  // slots test the pointer again for the same reason.
  if (!m_pclDoc)
    return;
  if (m_pclDoc->Data())
  {
    QModelSqlData *pclModel = m_pclDoc->ModelSqlData();
    // The model must be set before the selection model is asked for at the end of the constructor.
    // setModel creates a new selection model, and a connection made to an earlier one would not
    // report rows of this model.
    m_pclTree->setModel(pclModel);
    // The times column follows what the tree shows, also as branches open.
    m_pclTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // These text-based connections are checked only at run time. A signal or slot whose name or
    // parameter list is changed on one side still compiles, but the connection then fails with a
    // warning on the console.
    connect(pclModel, SIGNAL(expandAll()), m_pclTree, SLOT(expandAll()));
    connect(pclModel, SIGNAL(collapseAll()), m_pclTree, SLOT(collapseAll()));
    connect(pclModel, SIGNAL(expand(const QModelIndex &)), m_pclTree, SLOT(expand(const QModelIndex &)));
    connect(pclModel, SIGNAL(resizeColumnToContents(int)), m_pclTree, SLOT(resizeColumnToContents(int)));
    connect(pclModel, SIGNAL(StoreExpansion()), m_pclTree, SLOT(StoreExpansion()));
    connect(pclModel, SIGNAL(ReStoreExpansion()), m_pclTree, SLOT(ReStoreExpansion()));
    connect(pclModel, SIGNAL(SelectItem(const QModelIndex &, const int)), m_pclTree,
            SLOT(SelectItem(const QModelIndex &, const int)));
    connect(pclModel, SIGNAL(ViewMeasurement(const StructSqlMeasureItemNoBlob *)), m_pclDoc,
            SLOT(Slot_LocationTime_ViewMeasurement(const StructSqlMeasureItemNoBlob *)));
    connect(m_pclDoc, SIGNAL(Signal_SqlData_resizeColumnToContents(int)), m_pclTree, SLOT(resizeColumnToContents(int)));
    connect(m_pclDoc,
            SIGNAL(Signal_SqlData_LatestRealTimeMeasurement(const unsigned int, const unsigned int, const QDateTime &)),
            m_pclTree, SLOT(LatestRealTimeMeasurement(const unsigned int, const unsigned int, const QDateTime &)));
    connect(m_pclDoc,
            SIGNAL(Signal_SqlData_SetSelection(const unsigned int, const unsigned int, const QDateTime &, const int)),
            m_pclTree, SLOT(SetSelection(const unsigned int, const unsigned int, const QDateTime &, const int)));
    connect(m_pclDoc, SIGNAL(Signal_SqlData_UpdateRecordCfg()), this, SLOT(UpdateRecordCfg()));
  }
  // The tree fills level by level as the operator moves through it.
  if (m_pclTree->selectionModel())
    connect(m_pclTree->selectionModel(), SIGNAL(currentChanged(const QModelIndex &, const QModelIndex &)), m_pclDoc,
            SLOT(Slot_SqlData_NewSelected(const QModelIndex &, const QModelIndex &)));
}

CWidgetLocationTime::~CWidgetLocationTime() = default;

void CWidgetLocationTime::CreateToolBar(QToolBar *pclToolBar, int lType)
{
  // A null toolbar or another kind returns before anything is touched, so the toolbar given keeps
  // its content.
  if (!pclToolBar || lType != 0)
    return;
  m_pclToolBar = pclToolBar;
  // Each call starts from an empty toolbar. What the toolbar made goes with
  // it: a widget action deletes its push button, which a plain clear() would
  // leave behind hidden.
  for (QAction *pclAction : pclToolBar->actions())
  {
    // The loop runs over the list that actions() returned, so taking actions out of the toolbar
    // does not disturb it.
    pclToolBar->removeAction(pclAction);
    // Only actions made by the toolbar itself are its children. An action that belongs to another
    // object is taken out but must stay alive for its owner.
    if (pclAction->parent() == pclToolBar)
      delete pclAction;
  }
  pclToolBar->setIconSize(QSize(15, 15));
  pclToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

  // Gives an action and its widget matching object names, such as Action_GuiToolBarPosition_Last
  // and Widget_GuiToolBarPosition_Last. The names come from the position text, not the translated
  // caption, so they are the same in each language.
  const auto Raw_Name = [](QAction *pclAction, QWidget *pclWidget, const char *pszPosition)
  {
    const QString clstrPosition = QString::fromLatin1(pszPosition);
    pclAction->setObjectName(QStringLiteral("Action_%1").arg(clstrPosition));
    if (pclWidget)
      pclWidget->setObjectName(QStringLiteral("Widget_%1").arg(clstrPosition));
  };
  // One row for each plain button. The texts are only marked for translation here; tr() looks them
  // up when the button is made, so a new call uses the language set by then.
  const struct
  {
    const char *pszText;
    const char *pszTip;
    const char *pszPosition;
    void (CWidgetLocationTime::*pfnSlot)();
  } astActions[] = {
      {QT_TR_NOOP("|<"), QT_TR_NOOP("Find first"), "GuiToolBarPosition_Last",
       &CWidgetLocationTime::Raw_Step_Measure_Last},
      {QT_TR_NOOP(">|"), QT_TR_NOOP("Find last"), "GuiToolBarPosition_Next",
       &CWidgetLocationTime::Raw_Step_Measure_Next},
      {QT_TR_NOOP("^"), QT_TR_NOOP("Collapse all"), "GuiToolBarPosition_CollapseAll",
       &CWidgetLocationTime::Raw_Step_Measure_CollapseAll},
      {QT_TR_NOOP(" Play"), QT_TR_NOOP("Start SQL replay"), "GuiToolBarCmd_Play_StartStop",
       &CWidgetLocationTime::Raw_Tool_Play_Start},
  };
  for (int i = 0; i < 4; ++i)
  {
    // The separator goes in front of the fourth entry, Play, and so divides stepping from replay.
    // A new row put before Play means changing this index and the loop limit.
    if (i == 3)
      pclToolBar->addSeparator();
    QAction *pclAction = pclToolBar->addAction(tr(astActions[i].pszText));
    pclAction->setToolTip(tr(astActions[i].pszTip));
    connect(pclAction, &QAction::triggered, this, astActions[i].pfnSlot);
    // widgetForAction returns the tool button that the toolbar made for the action, so it can be
    // asked only after addAction.
    Raw_Name(pclAction, pclToolBar->widgetForAction(pclAction), astActions[i].pszPosition);
  }

  const char *const apszTimes[] = {QT_TR_NOOP("10 seconds"), QT_TR_NOOP("30 seconds"), QT_TR_NOOP("60 seconds"),
                                   QT_TR_NOOP(" 5 minutes"), QT_TR_NOOP("10 minutes")};
  const struct
  {
    const char *pszText;
    const char *pszStatus;
    const char *pszPosition;
    // The slots stand in the same order as apszTimes, since one index picks both the caption and
    // the slot. Index 3 gives " 5 minutes" and the 5m slot.
    void (CWidgetLocationTime::*apfnSlot[5])();
  } astButtons[] = {
      {QT_TR_NOOP("Repeat"),
       QT_TR_NOOP("Repeat selected time."),
       "GuiToolBarCmd_Play_StepBack",
       {&CWidgetLocationTime::Raw_Tool_Play_Replay_10s, &CWidgetLocationTime::Raw_Tool_Play_Replay_30s,
        &CWidgetLocationTime::Raw_Tool_Play_Replay_60s, &CWidgetLocationTime::Raw_Tool_Play_Replay_5m,
        &CWidgetLocationTime::Raw_Tool_Play_Replay_10m}},
      {QT_TR_NOOP("Skip"),
       QT_TR_NOOP("Skip selected time."),
       "GuiToolBarCmd_Play_StepForward",
       {&CWidgetLocationTime::Raw_Tool_Play_Skip_10s, &CWidgetLocationTime::Raw_Tool_Play_Skip_30s,
        &CWidgetLocationTime::Raw_Tool_Play_Skip_60s, &CWidgetLocationTime::Raw_Tool_Play_Skip_5m,
        &CWidgetLocationTime::Raw_Tool_Play_Skip_10m}},
  };
  for (const auto &stButton : astButtons)
  {
    auto *pclButton = new QPushButton(tr(stButton.pszText), pclToolBar);
    // The menu is a child of its button and is deleted with it when the toolbar is emptied.
    auto *pclMenu = new QMenu(pclButton);
    const QString clstrStatus = tr(stButton.pszStatus);
    for (int i = 0; i < 5; ++i)
    {
      QAction *pclItem = pclMenu->addAction(tr(apszTimes[i]));
      if (!clstrStatus.isEmpty())
        pclItem->setStatusTip(clstrStatus);
      connect(pclItem, &QAction::triggered, this, stButton.apfnSlot[i]);
    }
    pclButton->setMenu(pclMenu);
    // addWidget hands the button to a new action and returns that action, which is why both can be
    // named in one call.
    Raw_Name(pclToolBar->addWidget(pclButton), pclButton, stButton.pszPosition);
  }
}

void CWidgetLocationTime::UpdateRecordCfg() {}

// The smallest possible time stands for the start of the stored data, and Raw_Step_Measure_Next
// uses the largest for the end. No real time has to be looked up first.
void CWidgetLocationTime::Raw_Step_Measure_Last()
{
  // A failed find leaves everything as it was; its text is not shown.
  if (m_pclDoc)
    m_pclDoc->Raw_Show_SqlMeasurement(0, 0, std::numeric_limits<qint64>::min(), true);
}

void CWidgetLocationTime::Raw_Step_Measure_Next()
{
  if (m_pclDoc)
    m_pclDoc->Raw_Show_SqlMeasurement(0, 0, std::numeric_limits<qint64>::max(), true);
}

void CWidgetLocationTime::Raw_Step_Measure_CollapseAll()
{
  // The collapse takes the way through the model: its signal is connected to the tree in the
  // constructor, so any other receiver of that signal is told as well.
  if (m_pclDoc && m_pclDoc->Data())
    emit m_pclDoc->ModelSqlData()->collapseAll();
}

// The shared end of the play, repeat and skip slots. A negative offset starts before the time
// shown and a positive one after it; 0 starts at that time.
void CWidgetLocationTime::Raw_Play(qint64 tOffsetMs)
{
  if (!m_pclDoc)
    return;
  // With nothing shown the row is all zero: no stored location matches it.
  m_pclDoc->Raw_Play_SqlLocation(m_pclDoc->Raw_Get_ShownSqlMeasurement(), tOffsetMs);
}

void CWidgetLocationTime::Raw_Tool_Play_Start()
{
  Raw_Play(0);
}
void CWidgetLocationTime::Raw_Tool_Play_Replay_10s()
{
  Raw_Play(-10000);
}
void CWidgetLocationTime::Raw_Tool_Play_Replay_30s()
{
  Raw_Play(-30000);
}
void CWidgetLocationTime::Raw_Tool_Play_Replay_60s()
{
  Raw_Play(-60000);
}
void CWidgetLocationTime::Raw_Tool_Play_Replay_5m()
{
  // Offsets are in milliseconds: 5 minutes are 5 * 60 * 1000 = 300000, negative here because
  // repeating goes back.
  Raw_Play(-300000);
}
void CWidgetLocationTime::Raw_Tool_Play_Replay_10m()
{
  Raw_Play(-600000);
}
void CWidgetLocationTime::Raw_Tool_Play_Skip_10s()
{
  Raw_Play(10000);
}
void CWidgetLocationTime::Raw_Tool_Play_Skip_30s()
{
  Raw_Play(30000);
}
void CWidgetLocationTime::Raw_Tool_Play_Skip_60s()
{
  Raw_Play(60000);
}
void CWidgetLocationTime::Raw_Tool_Play_Skip_5m()
{
  Raw_Play(300000);
}
void CWidgetLocationTime::Raw_Tool_Play_Skip_10m()
{
  Raw_Play(600000);
}
