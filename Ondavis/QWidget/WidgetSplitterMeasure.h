// The splitter of the "Measure Information" dock: the measurement view's
// window above the result tool view's window.
#pragma once

#include <QSplitter>

class QWidgetSplitterMeasure : public QSplitter
{
  Q_OBJECT
public:
  explicit QWidgetSplitterMeasure(QWidget *pclParent = nullptr) : QSplitter(pclParent) {}
};
