// Markers queued behind the work a check is about. A check that something
// did NOT happen first waits for its marker: it then sees that work done,
// instead of passing because the event was still on its way.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimerEvent>
#include <memory>

namespace QueuedMarker
{
// Everything this thread had queued when called has run: events posted
// before (the marker is an event of the lowest priority, posted events go in
// order) and zero timers started before (timers of one interval fire in the
// order they were started). False when the markers did not come within
// iWaitMs.
inline bool PassQueued(int iWaitMs)
{
  class CMarker : public QObject
  {
  public:
    bool bPosted = false;
    bool bTimer = false;

  protected:
    bool event(QEvent *pclEvent) override
    {
      if (pclEvent->type() == QEvent::User)
      {
        bPosted = true;
        return true;
      }
      if (pclEvent->type() == QEvent::Timer)
      {
        killTimer(static_cast<QTimerEvent *>(pclEvent)->timerId());
        bTimer = true;
        return true;
      }
      return QObject::event(pclEvent);
    }
  } clMarker;
  clMarker.startTimer(0, Qt::PreciseTimer);
  QCoreApplication::postEvent(&clMarker, new QEvent(QEvent::User), Qt::LowEventPriority);
  return QTest::qWaitFor([&]() { return clMarker.bPosted && clMarker.bTimer; }, iWaitMs);
}

// Follows a queued hand-over from object to object: a marker queued to the
// first object runs after what was queued to it before, and only then queues
// the next marker to the second object, behind what the first one's work
// queued there, and so on. False when the last marker did not run within
// iWaitMs (or an object is gone).
inline bool AfterQueuedTo(const QList<QObject *> &clChain, int iWaitMs)
{
  struct StructHop
  {
    QList<QPointer<QObject>> clChain;
    int iNext = 0;
    bool bDone = false;
    void Queue(const std::shared_ptr<StructHop> &pSelf)
    {
      if (iNext == clChain.size())
      {
        bDone = true;
        return;
      }
      QObject *pclTo = clChain.at(iNext++);
      if (pclTo)
        QMetaObject::invokeMethod(pclTo, [pSelf]() { pSelf->Queue(pSelf); }, Qt::QueuedConnection);
    }
  };
  auto pHop = std::make_shared<StructHop>();
  for (QObject *pclObject : clChain)
    pHop->clChain.append(pclObject);
  pHop->Queue(pHop);
  return QTest::qWaitFor([&]() { return pHop->bDone; }, iWaitMs);
}
} // namespace QueuedMarker
