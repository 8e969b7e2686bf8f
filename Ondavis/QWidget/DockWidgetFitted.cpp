#include "DockWidgetFitted.h"

#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionDockWidget>
#include <QToolTip>

CDockWidgetFitted::CDockWidgetFitted(const QString &clstrTitle, QWidget *pclParent)
    : QDockWidget(clstrTitle, pclParent)
{
}

QRect CDockWidgetFitted::TitleRect() const
{
  QStyleOptionDockWidget stOption;
  QDockWidget::initStyleOption(&stOption);
  return style()->subElementRect(QStyle::SE_DockWidgetTitleBarText, &stOption, this);
}

void CDockWidgetFitted::initStyleOption(QStyleOptionDockWidget *pstOption) const
{
  QDockWidget::initStyleOption(pstOption);
  const QRect clText = style()->subElementRect(QStyle::SE_DockWidgetTitleBarText, pstOption, this);
  if (clText.width() <= 0)
    return;
  // The metrics the dock's own paint uses for its title.
  const QFontMetrics clMetrics = font() == QApplication::font("QDockWidget")
                                     ? QFontMetrics(QApplication::font("QDockWidgetTitle"))
                                     : pstOption->fontMetrics;
  pstOption->title = clMetrics.elidedText(pstOption->title, Qt::ElideMiddle, clText.width());
}

QString CDockWidgetFitted::ShownTitle() const
{
  QStyleOptionDockWidget stOption;
  initStyleOption(&stOption);
  return stOption.title;
}

bool CDockWidgetFitted::event(QEvent *pclEvent)
{
  // Only the title bar's own tip: the views inside have theirs.
  if (pclEvent->type() == QEvent::ToolTip)
  {
    auto *pclHelp = static_cast<QHelpEvent *>(pclEvent);
    if (TitleRect().contains(pclHelp->pos()))
    {
      if (ShownTitle() != windowTitle())
        QToolTip::showText(pclHelp->globalPos(), windowTitle(), this, TitleRect());
      else
        QToolTip::hideText();
      return true;
    }
  }
  return QDockWidget::event(pclEvent);
}
