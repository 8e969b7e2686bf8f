/*
 * Connects tab changes and document both ways; the loop ends because setting the current index
 * again emits no signal.
 */
#include "WidgetToolBox.h"

#include "OndavisDoc.h"

QWidgetToolBox::QWidgetToolBox(QWidget *pclParent, COndavisDoc *pclDoc) : QTabWidget(nullptr), m_pclDoc(pclDoc)
{
  Q_UNUSED(pclParent);
  if (!m_pclDoc)
    return;
  connect(this, &QTabWidget::currentChanged, m_pclDoc, &COndavisDoc::Slot_ToolBox_Changed);
  connect(m_pclDoc, &COndavisDoc::Signal_ToolBox_Set, this, &QTabWidget::setCurrentIndex);
}
