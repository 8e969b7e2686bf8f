// The splitter of the "Measure Information" dock: the measurement view's
// window above the result tool view's window.
#pragma once

#include <QSplitter>

class QWidgetSplitterMeasure : public QSplitter
{
  Q_OBJECT
public:
  explicit QWidgetSplitterMeasure(QWidget *pclParent = nullptr) : QSplitter(pclParent) {}

  // A view was chosen for the lower pane: a pane closed (or nearly) gets a
  // usable share; one the operator sized stays as it is. Before the splitter
  // has a size this happens at its first layout.
  void Raw_OpenLowerPane();

protected:
  void resizeEvent(QResizeEvent *pclEvent) override;

private:
  bool m_bOpenPending = false;
};
