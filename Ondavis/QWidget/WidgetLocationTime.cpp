#include "WidgetLocationTime.h"

#include "OndavisDoc.h"
#include "QtAbstractModel/QModelSqlData.h"

#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

CWidgetLocationTime::CWidgetLocationTime(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc)
    : QWidget(pclParent, eFlags), m_pclDoc(pclDoc)
{
  auto *pclLayout = new QVBoxLayout(this);
  pclLayout->setContentsMargins(3, 0, 0, 5);
  m_pclTree = new QTreeView(this);
  pclLayout->addWidget(m_pclTree);
  if (!m_pclDoc)
    return;
  QModelSqlData *pclModel = m_pclDoc->ModelSqlData();
  m_pclTree->setModel(pclModel);
  connect(pclModel, &QModelSqlData::collapseAll, m_pclTree, &QTreeView::collapseAll);
  connect(pclModel, &QModelSqlData::expand, m_pclTree, &QTreeView::expand);
  connect(pclModel, &QModelSqlData::resizeColumnToContents, m_pclTree, &QTreeView::resizeColumnToContents);
  connect(m_pclTree->selectionModel(), &QItemSelectionModel::currentChanged, m_pclDoc,
          &COndavisDoc::Slot_SqlData_NewSelected);
}

CWidgetLocationTime::~CWidgetLocationTime() = default;

void CWidgetLocationTime::CreateToolBar(QToolBar *pclToolBar, int lType)
{
  if (!pclToolBar || lType != 0)
    return;
  pclToolBar->clear();
  pclToolBar->addAction(tr("Collapse"), m_pclTree, &QTreeView::collapseAll);
}
