// A dock whose title bar shows a title longer than the bar with its middle
// left out, so that both ends read: the measurement dock's title begins with
// the state ("Frozen: ") and ends with the measurement's time, and a narrow
// window cut that time off. The whole title stays the window title and is
// the title bar's tooltip.
#pragma once

#include <QDockWidget>

class CDockWidgetFitted : public QDockWidget
{
  Q_OBJECT
public:
  explicit CDockWidgetFitted(const QString &clstrTitle, QWidget *pclParent = nullptr);

  // The title as the title bar shows it now.
  QString ShownTitle() const;
  // The title bar's text area, in the dock's coordinates.
  QRect TitleRect() const;

protected:
  void initStyleOption(QStyleOptionDockWidget *pstOption) const override;
  bool event(QEvent *pclEvent) override;
};
