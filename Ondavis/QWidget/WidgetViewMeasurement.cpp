#include "WidgetViewMeasurement.h"

#include "OndavisDoc.h"

#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

CWidgetViewMeasurement::CWidgetViewMeasurement(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc)
    : QWidget(pclParent, eFlags), m_pclDoc(pclDoc)
{
  auto *pclLayout = new QVBoxLayout(this);
  m_pclLabel = new QLabel(tr("No measurement"), this);
  m_pclLabel->setAlignment(Qt::AlignCenter);
  m_pclLabel->setMinimumSize(320, 200);
  pclLayout->addWidget(m_pclLabel);
  if (!m_pclDoc)
    return;
  connect(m_pclDoc, &COndavisDoc::Signal_Spectrum_Action, this, &CWidgetViewMeasurement::Slot_Spectrum_Action);
  connect(m_pclDoc, &COndavisDoc::Signal_ViewMeasurement_Update, this,
          &CWidgetViewMeasurement::Slot_ViewMeasurement_Update);
}

CWidgetViewMeasurement::~CWidgetViewMeasurement() = default;

void CWidgetViewMeasurement::FillMainToolBar(QToolBar *pclToolBar, int lType)
{
  if (!pclToolBar)
    return;
  pclToolBar->clear();
  switch (lType)
  {
  case 0:
    pclToolBar->addAction(tr("Freeze/Resume"), this, [this] { Slot_Spectrum_Action(14); });
    pclToolBar->addAction(tr("Clear cache"), this, [this] { Slot_Spectrum_Action(15); });
    break;
  case 2:
    pclToolBar->addAction(tr("Save Job"));
    break;
  case 3:
    pclToolBar->addAction(tr("Next"));
    break;
  default:
    break;
  }
}

void CWidgetViewMeasurement::Slot_Spectrum_Action(int lType)
{
  // 28 and 29 belong to the result tool view.
  if (lType == 28 || lType == 29)
    return;
  emit Signal_Update_Menu();
}

void CWidgetViewMeasurement::Slot_ViewMeasurement_Update()
{
  ++m_ullUpdates;
  m_pclLabel->setText(tr("Measurements shown: %1").arg(m_ullUpdates));
}
