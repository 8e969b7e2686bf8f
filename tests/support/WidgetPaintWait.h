// Waits a picture of a window needs, as conditions instead of settle times:
// the queued layout handled, the window painted on the display (a grab of
// the screen reads what the display holds), a tool tip shown and painted, a
// window active.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <utility>

namespace WidgetPaintWait
{
// Where every widget of a window stands and whether it is shown.
inline QList<QRect> Places(const QWidget *pclWindow)
{
  QList<QRect> clPlaces{pclWindow->geometry()};
  for (const QWidget *pclChild : pclWindow->findChildren<QWidget *>())
    clPlaces.append(pclChild->isVisible() ? QRect(pclChild->mapTo(pclWindow, QPoint(0, 0)), pclChild->size())
                                          : QRect());
  return clPlaces;
}

// Handles queued layouts and events until the window of pclWidget stands
// still: a pass over what is queued moves, resizes, shows or hides none of
// its widgets. A picture or a geometry check then sees the window as its
// layout wants it. False when it still changed after iWaitMs.
inline bool Settle(const QWidget *pclWidget, int iWaitMs = 30000)
{
  const QWidget *pclWindow = pclWidget->window();
  QList<QRect> clBefore;
  return QTest::qWaitFor(
      [&]()
      {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QList<QRect> clNow = Places(pclWindow);
        const bool bStill = clNow == clBefore;
        clBefore = std::move(clNow);
        return bStill;
      },
      iWaitMs);
}

// Makes the window of pclWidget the active window, as an operator's click (or
// the window manager, once a window over it closed) does. Asked again until it
// is: without a window manager the X server drops a focus request whose time
// is older than its last focus change (a focused window that closed), and
// each request brings the program a newer time. False when it was not active
// after iWaitMs.
inline bool Activate(QWidget *pclWidget, int iWaitMs = 30000)
{
  QWidget *pclWindow = pclWidget->window();
  return QTest::qWaitFor(
      [&]()
      {
        if (pclWindow->isActiveWindow())
          return true;
        pclWindow->activateWindow();
        return false;
      },
      iWaitMs);
}

// Counts the paints of any widget of one window.
class CPaintCounter : public QObject
{
public:
  explicit CPaintCounter(QWidget *pclWindow) : m_pclWindow(pclWindow) { qApp->installEventFilter(this); }
  ~CPaintCounter() override { qApp->removeEventFilter(this); }
  int Paints() const { return m_iPaints; }

protected:
  bool eventFilter(QObject *pclObject, QEvent *pclEvent) override
  {
    if (pclEvent->type() == QEvent::Paint && pclObject->isWidgetType() &&
        static_cast<QWidget *>(pclObject)->window() == m_pclWindow)
      ++m_iPaints;
    return false;
  }

private:
  QWidget *m_pclWindow;
  int m_iPaints = 0;
};

// The window of pclWidget laid out, then painted again as it stands and its
// picture handed to the display (Qt hands it over in the same turn as the
// paint), so a grab of the screen shows it. False when no paint came within
// iWaitMs or the window is not shown.
inline bool WaitPainted(QWidget *pclWidget, int iWaitMs)
{
  QWidget *pclWindow = pclWidget->window();
  if (!pclWindow->isVisible() || !QTest::qWaitForWindowExposed(pclWindow, iWaitMs))
    return false;
  if (!Settle(pclWindow, iWaitMs))
    return false;
  CPaintCounter clCounter(pclWindow);
  pclWindow->update();
  const bool bPainted = QTest::qWaitFor([&]() { return clCounter.Paints() > 0; }, iWaitMs);
  return Settle(pclWindow, iWaitMs) && bPainted;
}

// The tool tip shown now, null while none is.
inline QWidget *ShownToolTip()
{
  for (QWidget *pclWidget : QApplication::topLevelWidgets())
    if (pclWidget->inherits("QTipLabel") && pclWidget->isVisible())
      return pclWidget;
  return nullptr;
}
} // namespace WidgetPaintWait
