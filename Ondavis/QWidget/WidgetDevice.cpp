#include "WidgetDevice.h"

#include "CModalSeam.h"
#include "OndavisDoc.h"
#include "QVirtualDeviceInstance.h"
#include "QtAbstractModel/QModelDevices.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

QWidgetDevice::QWidgetDevice(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc)
    : QWidget(pclParent, eFlags), m_pclDoc(pclDoc)
{
  auto *pclLayout = new QVBoxLayout(this);
  pclLayout->setContentsMargins(3, 0, 0, 5);
  m_pclTree = new QTreeView(this);
  m_pclTree->setObjectName(QStringLiteral("TreeView_Devices"));
  m_pclTree->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pclTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  pclLayout->addWidget(m_pclTree);
  if (!m_pclDoc)
    return;

  QModelDevices *pclModel = m_pclDoc->ModelDevices();
  m_pclTree->setModel(pclModel);
  connect(pclModel, &QModelDevices::expandAll, m_pclTree, &QTreeView::expandAll);
  connect(pclModel, &QModelDevices::collapseAll, m_pclTree, &QTreeView::collapseAll);
  connect(pclModel, &QModelDevices::expand, m_pclTree, &QTreeView::expand);
  connect(pclModel, &QModelDevices::setExpanded, m_pclTree, &QTreeView::setExpanded);
  connect(pclModel, &QModelDevices::resizeColumnToContents, m_pclTree, &QTreeView::resizeColumnToContents);
  connect(m_pclTree->selectionModel(), &QItemSelectionModel::currentChanged, m_pclDoc,
          &COndavisDoc::Slot_RealTime_NewSelected);
  connect(m_pclTree->selectionModel(), &QItemSelectionModel::currentChanged, this, &QWidgetDevice::Slot_UpdateToolBar);
  connect(m_pclDoc, &COndavisDoc::Signal_Location_Action, this, &QWidgetDevice::Slot_Device_Action);
  connect(m_pclDoc, &COndavisDoc::Signal_Select_DeviceJob, this, &QWidgetDevice::Slot_Select_DeviceJob);
  connect(m_pclDoc, &COndavisDoc::Signal_Connect_Status, this, &QWidgetDevice::Slot_Connect_Status);
  m_pclTree->expandAll();
}

QWidgetDevice::~QWidgetDevice() = default;

QAction *QWidgetDevice::Raw_FindAction(QWidget *pclWidget, const QString &clstrName)
{
  if (!pclWidget)
    return nullptr;
  const QList<QAction *> clActions = pclWidget->actions();
  for (QAction *pclAction : clActions)
    if (pclAction->objectName() == clstrName)
      return pclAction;
  return nullptr;
}

void QWidgetDevice::Raw_CreateGui(QToolBar *pclToolBar, int lType)
{
  if (!pclToolBar || lType < 0 || lType > 3)
    return;
  m_apclToolBar[lType] = pclToolBar;
  pclToolBar->clear();
  switch (lType)
  {
  case 0:
    pclToolBar->addAction(tr(" New location"), this, qOverload<>(&QWidgetDevice::Raw_Dev_New));
    pclToolBar->addAction(tr(" Update all"), this, &QWidgetDevice::Raw_Dev_Update_All);
    pclToolBar->addAction(tr(" Clear all errors"), this, &QWidgetDevice::Raw_Dev_Clear_All);
    break;
  case 1:
    pclToolBar->addAction(tr(" Connect"), this, &QWidgetDevice::Raw_Con_DisOrConnect);
    pclToolBar->addAction(tr(" Clear error"), this, &QWidgetDevice::Raw_Con_Clear);
    break;
  case 2:
    pclToolBar->addAction(tr(" Stop/Start"), this, &QWidgetDevice::Raw_Tool_Job_StopStart);
    break;
  case 3:
  {
    auto *pclFind = new QLineEdit(pclToolBar);
    pclFind->setPlaceholderText(tr("Search in list"));
    pclFind->setClearButtonEnabled(true);
    connect(pclFind, &QLineEdit::textEdited, m_pclTree, &QAbstractItemView::keyboardSearch);
    pclToolBar->addWidget(pclFind);
    break;
  }
  default:
    break;
  }
}

void QWidgetDevice::Slot_UpdateToolBar()
{
  emit Signal_Update_Menu();
}

void QWidgetDevice::Slot_Select_DeviceJob(uint ulDeviceNr, uint ulSdrNr, uint ulAssignNr)
{
  if (!m_pclDoc || !m_pclTree->model())
    return;
  // Deepest row that matches: location, then receiver, then job.
  const QAbstractItemModel *pclModel = m_pclTree->model();
  QModelIndex clBest;
  for (int iLoc = 0; iLoc < pclModel->rowCount(); ++iLoc)
  {
    const QModelIndex clLoc = pclModel->index(iLoc, 0);
    if (clLoc.data(257).toUInt() != ulDeviceNr)
      continue;
    clBest = clLoc;
    for (int iSdr = 0; iSdr < pclModel->rowCount(clLoc); ++iSdr)
    {
      const QModelIndex clSdr = pclModel->index(iSdr, 0, clLoc);
      if (ulSdrNr == 0 || clSdr.data(258).toUInt() != ulSdrNr)
        continue;
      clBest = clSdr;
      for (int iJob = 0; iJob < pclModel->rowCount(clSdr); ++iJob)
      {
        const QModelIndex clJob = pclModel->index(iJob, 0, clSdr);
        if (ulAssignNr != 0 && clJob.data(259).toUInt() == ulAssignNr)
          clBest = clJob;
      }
    }
    break;
  }
  if (clBest.isValid())
    m_pclTree->setCurrentIndex(clBest);
}

void QWidgetDevice::Slot_Device_Action(int lType)
{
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
  if (lType < 0 || lType >= int(std::size(apfnAction)))
    return;
  (this->*apfnAction[lType])();
}

void QWidgetDevice::Slot_Connect_Status(uint ulDeviceNr, bool bConnected)
{
  Q_UNUSED(ulDeviceNr);
  Q_UNUSED(bConnected);
}

void QWidgetDevice::Raw_ShowError(const QString &clstrError)
{
  if (!clstrError.isEmpty())
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"), clstrError, QMessageBox::Ok);
}

void QWidgetDevice::Raw_Dev_New(QString clstrStartIpAddress)
{
  Q_UNUSED(clstrStartIpAddress);
}

void QWidgetDevice::Raw_Dev_New()
{
  Raw_Dev_New(QString());
}

void QWidgetDevice::Raw_Dev_Update_All()
{
  if (m_pclDoc)
    Raw_ShowError(m_pclDoc->Raw_Update_Device(0));
}

void QWidgetDevice::Raw_Dev_Clear_All()
{
  if (m_pclDoc)
    Raw_ShowError(m_pclDoc->Raw_ClearError_Device(0));
}

void QWidgetDevice::Raw_Dev_Update()
{
  if (m_pclDoc && m_pclDoc->m_ulSelectedDevice != 0)
    Raw_ShowError(m_pclDoc->Raw_Update_Device(m_pclDoc->m_ulSelectedDevice));
}

void QWidgetDevice::Raw_Con_Clear()
{
  if (m_pclDoc && m_pclDoc->m_ulSelectedDevice != 0)
    Raw_ShowError(m_pclDoc->Raw_ClearError_Device(m_pclDoc->m_ulSelectedDevice));
}

void QWidgetDevice::Raw_Con_DisOrConnect() {}
void QWidgetDevice::Raw_Tool_Dev_Change_Ip() {}
void QWidgetDevice::Raw_Tool_Dev_Edit_Cfg() {}
void QWidgetDevice::Raw_Tool_Dev_Delete() {}
void QWidgetDevice::Raw_Tool_Sdr_New_Job() {}
void QWidgetDevice::Raw_Tool_Sdr_Delete() {}
void QWidgetDevice::Raw_Tool_Job_Edit() {}
void QWidgetDevice::Raw_Tool_Job_StopStart() {}
void QWidgetDevice::Raw_Tool_Job_Delete() {}
