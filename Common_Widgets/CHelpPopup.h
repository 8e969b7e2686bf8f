// A help text shown beside what it explains. It stays inside the panel that
// asked for it (the dock holding its owner), so it never covers another
// panel, and it goes on a click outside it, on Escape, or after a time that
// grows with its length.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>

class CHelpPopup : public QLabel
{
  Q_OBJECT
public:
  // Shows the text near clPos (global); an empty text closes the popup.
  static void Show(const QPoint &clPos, const QString &clstrText, QWidget *pclOwner);
  static void Hide();
  // The popup on screen, if any.
  static CHelpPopup *Current();
  // Where a popup of clSize goes for a wanted point: centred below it, moved
  // (not resized) into clBounds when it sticks out.
  static QRect Placement(const QPoint &clPos, const QSize &clSize, const QRect &clBounds);
  // How long a text stays: longer texts take longer to read.
  static int ShowTimeMs(const QString &clstrText);

protected:
  bool eventFilter(QObject *pclWatched, QEvent *pclEvent) override;

private:
  CHelpPopup();
  // The narrowest width from the usual one up at which the whole text fits
  // the panel's height, else the screen's; its size at the room's corner.
  QRect Raw_Fit(const QRect &clBounds, const QRect &clScreen);
  void Raw_SetSize(const QRect &clBounds, const QRect &clScreen);
  QTimer m_clTimer;
  QRect m_clRoom; // where it is placed: its panel, or the screen when it needs more
};
