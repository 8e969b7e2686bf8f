// The two docks of the main window, the nested windows around the panels and
// the panels' toolbars.
#include "CModalSeam.h"
#include "MainWindow.h"
#include "OndavisDoc.h"
#include "QWidget/DockWidgetFitted.h"
#include "QWidget/WidgetDevice.h"
#include "QWidget/WidgetLocationTime.h"
#include "QWidget/WidgetSplitterMeasure.h"
#include "QWidget/WidgetToolBox.h"
#include "QWidget/WidgetViewMeasurement.h"
#include "QWidget/WidgetViewToolResult.h"

#include <QDockWidget>
#include <QToolBar>

namespace
{
// A toolbar of a nested window, before its panel fills it.
QToolBar *Raw_AddToolBar(QMainWindow *pclWindow, const QString &clstrTitle, const char *pszObjectName)
{
  // The bar starts without a parent; addToolBar below hands it to the nested window, which then
  // owns and deletes it.
  auto *pclBar = new QToolBar(clstrTitle);
  // QMainWindow's saveState and restoreState match toolbars by object name, so it is a fixed
  // string and not the translated title.
  pclBar->setObjectName(QLatin1String(pszObjectName));
  pclBar->setOrientation(Qt::Horizontal);
  pclBar->setAllowedAreas(Qt::AllToolBarAreas);
  pclBar->setFloatable(false);
  pclWindow->addToolBar(Qt::TopToolBarArea, pclBar);
  return pclBar;
}
} // namespace

// Builds the docks in three steps: two empty hidden docks, then the panels, each inside a
// QMainWindow of its own so that it can carry its own rows of toolbars, and last the hand-over of
// those windows to the tool box's tabs (dock 0) and the vertical splitter (dock 1). The result is
// always true.
bool CMainWindow::Raw_CreateDocks()
{
  setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::GroupedDragging);
  // Has to come before the loop below, which overwrites the pointers in m_apclDock.
  Raw_DeleteDocks();

  // The index ties m_astDock to m_apclDock here and in createPopupMenu. Only the third string is
  // translated, for the dock's title and its menu entry; the object name stays the same in every
  // language, so a saved layout still finds its dock.
  m_astDock[0] = {0, QStringLiteral("Tool Box"), tr("Tool Box"), QStringLiteral("Widget_ToolBox"), 0};
  m_astDock[1] = {1, QStringLiteral("Measure Information"), tr("Measure Information"),
                  QStringLiteral("Widget_Measurement"), 1};
  m_ucDockCounter = 0;
  for (int i = 0; i < 2; ++i)
  {
    auto *pclDock = new CDockWidgetFitted(m_astDock[i].clstrTitleTranslated, this);
    pclDock->setObjectName(m_astDock[i].clstrObjectName);
    pclDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    // Hidden until its content is set; the show() calls further down bring it up complete.
    pclDock->hide();
    m_apclDock[i] = pclDock;
  }

  // Panels and their nested windows, device window first.
  auto *pclDevice = new QWidgetDevice(nullptr, Qt::WindowFlags(), m_pclDoc);
  // Nested windows start without a parent; addTab and the splitter's addWidget take them over at
  // the end.
  auto *pclDeviceWindow = new QMainWindow();
  auto *pclMeasure = new CWidgetViewMeasurement(nullptr, Qt::WindowFlags(), m_pclDoc);
  auto *pclMeasureWindow = new QMainWindow();
  auto *pclLocTime = new CWidgetLocationTime(nullptr, Qt::WindowFlags(), m_pclDoc);
  auto *pclLocTimeWindow = new QMainWindow();
  auto *pclResult = new CWidgetViewToolResult(nullptr, Qt::WindowFlags(), m_pclDoc);
  auto *pclResultWindow = new QMainWindow();
  auto *pclToolBox = new QWidgetToolBox(nullptr, m_pclDoc);
  auto *pclSplitter = new QWidgetSplitterMeasure();

  pclDeviceWindow->setCentralWidget(pclDevice);
  // QT_TR_NOOP only marks the titles for translation; tr() in the loop looks them up, so a rebuild
  // picks up the language then active. The row number goes to Raw_CreateGui as the bar's number,
  // so the order of rows matters.
  const struct
  {
    const char *pszTitle;
    const char *pszName;
    void (COndavisDoc::*pfnVisible)(bool);
  } astDeviceBars[] = {
      {QT_TR_NOOP("General Device options"), "ToolBar_DevList_General",
       &COndavisDoc::Signal_ToolBar_Visible_Device_General},
      {QT_TR_NOOP("Device commands"), "ToolBar_DevList_Device", &COndavisDoc::Signal_ToolBar_Visible_Device_Option},
      {QT_TR_NOOP("SDR/Job commands"), "ToolBar_DevList_Cmd", &COndavisDoc::Signal_ToolBar_Visible_Device_Cmd},
      {QT_TR_NOOP("Searching in list"), "ToolBar_DevList_Search", &COndavisDoc::Signal_ToolBar_Visible_Device_Search},
  };
  for (int i = 0; i < 4; ++i)
  {
    QToolBar *pclBar = Raw_AddToolBar(pclDeviceWindow, tr(astDeviceBars[i].pszTitle), astDeviceBars[i].pszName);
    pclDevice->Raw_CreateGui(pclBar, i);
    // A break after bars 0, 1 and 2 puts the four bars on four rows; one after the last would have
    // nothing to separate.
    if (i < 3)
      pclDeviceWindow->addToolBarBreak(Qt::TopToolBarArea);
    connect(m_pclDoc, astDeviceBars[i].pfnVisible, pclBar, &QWidget::setVisible);
  }
  connect(pclDevice, &QWidgetDevice::Signal_Update_Menu, this, &CMainWindow::Raw_Slot_Update_Menu);
  // The selected row brings its buttons: a tool box too narrow for them
  // (after a search panel squeezed it, or in a language of longer words)
  // grows, instead of hiding them behind the toolbar's extension.
  connect(pclDevice, &QWidgetDevice::Signal_Update_Menu, this, &CMainWindow::Raw_WidenToolBox);

  pclMeasureWindow->setCentralWidget(pclMeasure);
  // iType tells FillMainToolBar which buttons to add. The values 0, 2 and 3 have a gap, so the
  // loop index cannot replace them.
  const struct
  {
    const char *pszTitle;
    const char *pszName;
    int iType;
    void (COndavisDoc::*pfnVisible)(bool);
  } astMeasureBars[] = {
      {QT_TR_NOOP("Analyse tools"), "ToolBar_Measure_Fast", 0, &COndavisDoc::Signal_ToolBar_Visible_View},
      {QT_TR_NOOP("Edit Job"), "ToolBar_EditJob_Action", 2, &COndavisDoc::Signal_ToolBar_Visible_EditJob},
      {QT_TR_NOOP("Search"), "ToolBar_Search_Action", 3, &COndavisDoc::Signal_ToolBar_Visible_Search},
  };
  QToolBar *apclMeasureBar[3] = {};
  for (int i = 0; i < 3; ++i)
  {
    apclMeasureBar[i] = Raw_AddToolBar(pclMeasureWindow, tr(astMeasureBars[i].pszTitle), astMeasureBars[i].pszName);
    pclMeasure->FillMainToolBar(apclMeasureBar[i], astMeasureBars[i].iType);
    if (i < 2)
      pclMeasureWindow->addToolBarBreak(Qt::TopToolBarArea);
    connect(m_pclDoc, astMeasureBars[i].pfnVisible, apclMeasureBar[i], &QWidget::setVisible);
  }
  connect(pclMeasure, &CWidgetViewMeasurement::Signal_Update_Menu, this, &CMainWindow::Raw_Slot_Update_Menu);
  // The job editor's and the search panel's toolbars need the dock's width
  // and squeeze the tool box; gone, they give it back (after their hide).
  for (int i = 1; i < 3; ++i)
    connect(m_pclDoc, astMeasureBars[i].pfnVisible, this,
            [this](bool bVisible)
            {
              // Connected after the bar's own setVisible, and Qt calls slots in the order of
              // connection, so the bar is already hidden when the width is measured.
              if (!bVisible)
                Raw_WidenToolBox();
            });
  // Both bars start hidden and appear when the document emits their signal with true.
  apclMeasureBar[1]->hide();
  apclMeasureBar[2]->hide();

  pclLocTimeWindow->setCentralWidget(pclLocTime);
  QToolBar *pclLocTimeBar = Raw_AddToolBar(pclLocTimeWindow, tr("Fast access to times"), "ToolBar_MeasureList_Action");
  pclLocTime->CreateToolBar(pclLocTimeBar, 0);
  connect(m_pclDoc, &COndavisDoc::Signal_ToolBar_Visible_Sql_LocTime, pclLocTimeBar, &QWidget::setVisible);

  pclResultWindow->setCentralWidget(pclResult);
  QToolBar *pclResultBar = Raw_AddToolBar(pclResultWindow, tr("Result detail tools"), "ToolBar_MeasureList_Action");
  pclResult->FillMainToolBar(pclResultBar);
  connect(m_pclDoc, &COndavisDoc::Signal_ToolBar_Visible_Sql_Result, pclResultBar, &QWidget::setVisible);

  m_apclDock[0]->setWidget(pclToolBox);
  addDockWidget(Qt::LeftDockWidgetArea, m_apclDock[0], Qt::Horizontal);
  m_apclDock[0]->show();
  ++m_ucDockCounter;

  m_apclDock[1]->setWidget(pclSplitter);
  addDockWidget(Qt::RightDockWidgetArea, m_apclDock[1], Qt::Horizontal);
  m_apclDock[1]->show();
  ++m_ucDockCounter;
  pclSplitter->setOrientation(Qt::Vertical);
  // In a vertical splitter the order of adding runs from top to bottom: measurement view above,
  // result details below.
  pclSplitter->addWidget(pclMeasureWindow);
  pclSplitter->addWidget(pclResultWindow);

  pclDeviceWindow->setObjectName(QStringLiteral("Record_Devices_Tool"));
  pclLocTimeWindow->setObjectName(QStringLiteral("Measurements_Tool"));
  pclToolBox->addTab(pclDeviceWindow, tr(" Recordings"));
  pclToolBox->addTab(pclLocTimeWindow, tr(" Measurement"));
  return true;
}
