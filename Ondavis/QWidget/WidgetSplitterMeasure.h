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
  // The panes' shares of a splitter this one replaces (a new language
  // rebuilds the window): taken at once, or at the first layout that gives
  // this one a size, and again at each layout until it is first painted.
  void Raw_TakeShares(const QList<int> &clSizes);

protected:
  void resizeEvent(QResizeEvent *pclEvent) override;
  void paintEvent(QPaintEvent *pclEvent) override;

private:
  bool Raw_ApplyShares();

  bool m_bOpenPending = false;
  QList<int> m_clPendingShares;
};
