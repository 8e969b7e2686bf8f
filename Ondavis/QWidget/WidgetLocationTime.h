// The stored-measurement panel of the tool box: the measurement tree of the
// open database with find, collapse and replay commands.
//
// For now a small panel: the tree over the document's measurement model and
// its toolbar.
#pragma once

#include <QWidget>

class COndavisDoc;
class QToolBar;
class QTreeView;

class CWidgetLocationTime : public QWidget
{
  Q_OBJECT
public:
  CWidgetLocationTime(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc);
  ~CWidgetLocationTime() override;

  // Type 0: find, collapse and replay.
  void CreateToolBar(QToolBar *pclToolBar, int lType);

private:
  COndavisDoc *m_pclDoc = nullptr;
  QTreeView *m_pclTree = nullptr;
};
