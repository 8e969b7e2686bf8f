// A dock whose title bar shows a title longer than the bar with whole words
// of its middle left out, so that both ends read: the measurement dock's
// title begins with the state ("Frozen: ") and ends with the measurement's
// time, and a narrow window cut that time off. A part the owner names (the
// resolution) stays whole too; no word is cut. The whole title stays the
// window title and is the title bar's tooltip.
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
  // A part of the title that is never left out while the bar can show it
  // with both ends (empty: none).
  void SetKeptPart(const QString &clstrPart);
  // The title fitted into iWidth pixels of clMetrics: whole words from its
  // middle replaced by an ellipsis, the first word, the last parenthesis and
  // clstrKept left whole; a title that cannot keep them loses its middle.
  static QString FitTitle(const QString &clstrTitle, const QString &clstrKept, const QFontMetrics &clMetrics,
                          int iWidth);

protected:
  void initStyleOption(QStyleOptionDockWidget *pstOption) const override;
  bool event(QEvent *pclEvent) override;

private:
  QString m_clstrKept;
};
