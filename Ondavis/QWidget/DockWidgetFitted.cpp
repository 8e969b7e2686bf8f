/*
 * Shortens a dock's title to the width of its title bar. The work hangs on initStyleOption, which
 * QDockWidget calls when painting: it swaps the full title for the one FitTitle returns.
 * ShownTitle goes through the same override, so event can compare the painted text with
 * windowTitle and offer the tooltip only when something was left out. The window title itself is
 * not changed.
 */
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
  // Uses the base class's option, as the text area is needed here and not the fitted title.
  QStyleOptionDockWidget stOption;
  QDockWidget::initStyleOption(&stOption);
  return style()->subElementRect(QStyle::SE_DockWidgetTitleBarText, &stOption, this);
}

void CDockWidgetFitted::initStyleOption(QStyleOptionDockWidget *pstOption) const
{
  QDockWidget::initStyleOption(pstOption);
  const QRect clText = style()->subElementRect(QStyle::SE_DockWidgetTitleBarText, pstOption, this);
  // With no room for text there is nothing to fit, and the title stays as the base class set it.
  if (clText.width() <= 0)
    return;
  // The metrics the dock's own paint uses for its title.
  const QFontMetrics clMetrics = font() == QApplication::font("QDockWidget")
                                     ? QFontMetrics(QApplication::font("QDockWidgetTitle"))
                                     : pstOption->fontMetrics;
  pstOption->title = FitTitle(pstOption->title, m_clstrKept, clMetrics, clText.width());
}

void CDockWidgetFitted::SetKeptPart(const QString &clstrPart)
{
  if (m_clstrKept == clstrPart)
    return;
  m_clstrKept = clstrPart;
  // The fitted title is worked out during painting, so a new kept part shows only after a repaint.
  update();
}

QString CDockWidgetFitted::FitTitle(const QString &clstrTitle, const QString &clstrKept, const QFontMetrics &clMetrics,
                                    int iWidth)
{
  if (clMetrics.horizontalAdvance(clstrTitle) <= iWidth)
    return clstrTitle;
  // Words with the blanks before them; a run of them may go.
  QList<qsizetype> clStarts;
  for (qsizetype i = 0; i < clstrTitle.size(); ++i)
    if (clstrTitle.at(i) != QLatin1Char(' ') && (i == 0 || clstrTitle.at(i - 1) == QLatin1Char(' ')))
      clStarts.append(i);
  const qsizetype iWords = clStarts.size();
  // A word ends where the next one starts, so its range includes the blanks after it; the last one
  // ends with the title.
  const auto fnEnd = [&](qsizetype iWord) { return iWord + 1 < iWords ? clStarts.at(iWord + 1) : clstrTitle.size(); };
  // Kept: the first word, everything from the last parenthesis, the named part.
  const qsizetype iTail = clstrTitle.lastIndexOf(QLatin1Char('('));
  // A named part that is missing from the title gives -1 and protects nothing.
  const qsizetype iKept = clstrKept.isEmpty() ? -1 : clstrTitle.indexOf(clstrKept);
  const auto fnKept = [&](qsizetype iWord)
  {
    const qsizetype iFrom = clStarts.at(iWord);
    const qsizetype iTo = fnEnd(iWord);
    // A word is kept if it overlaps the protected text at all, so a named part of several words,
    // or one starting inside a word, keeps each word it touches.
    return iWord == 0 || (iTail >= 0 && iTo > iTail) || (iKept >= 0 && iFrom < iKept + clstrKept.size() && iTo > iKept);
  };
  const QString clstrGap = QStringLiteral(" \u2026 ");
  // The shortest run of free words whose place an ellipsis takes, nearest
  // the middle among equals.
  QString clstrBest;
  qsizetype iBestLength = -1;
  qsizetype iBestDistance = 0;
  // Starts at 1 because the first word is always kept. If "Frozen: A B (12:00)" is too wide, A and
  // B are free; B is nearer the middle, so "Frozen: A … (12:00)" wins if it fits.
  for (qsizetype iFirst = 1; iFirst < iWords; ++iFirst)
  {
    for (qsizetype iLast = iFirst; iLast < iWords && !fnKept(iLast); ++iLast)
    {
      if (fnKept(iFirst))
        break;
      const QString clstrTry =
          clstrTitle.left(clStarts.at(iFirst)).trimmed() + clstrGap + clstrTitle.mid(fnEnd(iLast)).trimmed();
      // Still too wide, so the run grows by the next word until it fits or meets a kept one.
      if (clMetrics.horizontalAdvance(clstrTry) > iWidth)
        continue;
      const qsizetype iLength = iLast - iFirst + 1;
      // Compares doubled positions to avoid halves. With six words, leaving out word 3 gives |6 -
      // 6| = 0 and word 2 gives |4 - 6| = 2, so word 3 wins.
      const qsizetype iDistance = qAbs((iFirst + iLast) - iWords);
      if (iBestLength < 0 || iLength < iBestLength || (iLength == iBestLength && iDistance < iBestDistance))
      {
        clstrBest = clstrTry;
        iBestLength = iLength;
        iBestDistance = iDistance;
      }
      break; // a longer run from here fits too, but is no better
    }
  }
  if (iBestLength > 0)
    return clstrBest;
  // No run of free words was enough, so characters are cut from the middle, kept parts included.
  return clMetrics.elidedText(clstrTitle, Qt::ElideMiddle, iWidth);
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
      // A tip that repeats a fully visible title would add nothing, so one still showing is
      // hidden.
      if (ShownTitle() != windowTitle())
        QToolTip::showText(pclHelp->globalPos(), windowTitle(), this, TitleRect());
      else
        QToolTip::hideText();
      return true;
    }
  }
  return QDockWidget::event(pclEvent);
}
