// Waits a picture of a window needs, as conditions instead of settle times:
// the queued layout handled, the window painted on the display (a grab of
// the screen reads what the display holds), a tool tip shown and painted.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTest>
#include <QWidget>

namespace WidgetPaintWait
{
// Lays out and handles what is queued (no wait): a picture taken with
// QWidget::grab() or a geometry check then sees the window as it stands.
inline void Settle()
{
  for (int i = 0; i < 10; ++i)
  {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
  }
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
  Settle();
  CPaintCounter clCounter(pclWindow);
  pclWindow->update();
  const bool bPainted = QTest::qWaitFor([&]() { return clCounter.Paints() > 0; }, iWaitMs);
  Settle();
  return bPainted;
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
