// The tab widget of the "Tool Box" dock: the recordings page and the stored
// measurements page. It keeps the document's active page and the visible tab
// in step in both directions.
#pragma once

#include <QTabWidget>

class COndavisDoc;

class QWidgetToolBox : public QTabWidget
{
  Q_OBJECT
public:
  // pclParent is not used: the dock adopts the tab widget. Without a document
  // it is a plain tab widget.
  QWidgetToolBox(QWidget *pclParent, COndavisDoc *pclDoc);

private:
  COndavisDoc *m_pclDoc = nullptr;
};
