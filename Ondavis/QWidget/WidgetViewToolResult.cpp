#include "WidgetViewToolResult.h"

#include "OndavisDoc.h"

#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

CWidgetViewToolResult::CWidgetViewToolResult(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc)
    : QWidget(pclParent, eFlags), m_pclDoc(pclDoc)
{
  auto *pclLayout = new QVBoxLayout(this);
  auto *pclLabel = new QLabel(tr("No result"), this);
  pclLabel->setAlignment(Qt::AlignCenter);
  pclLabel->setMinimumSize(320, 120);
  pclLayout->addWidget(pclLabel);
  if (m_pclDoc)
    connect(m_pclDoc, &COndavisDoc::Signal_Spectrum_Action, this, &CWidgetViewToolResult::Slot_Spectrum_Action);
}

CWidgetViewToolResult::~CWidgetViewToolResult() = default;

void CWidgetViewToolResult::FillMainToolBar(QToolBar *pclToolBar)
{
  if (!pclToolBar)
    return;
  pclToolBar->clear();
  pclToolBar->addAction(tr("Start of the dynamic range..."), this, [this] { Slot_Spectrum_Action(28); });
  pclToolBar->addAction(tr("Range of the dynamic range..."), this, [this] { Slot_Spectrum_Action(29); });
}

void CWidgetViewToolResult::Slot_Spectrum_Action(int lType)
{
  // Only 28 (start level) and 29 (range) are this view's.
  Q_UNUSED(lType);
}
