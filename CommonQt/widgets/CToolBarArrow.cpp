/*
 * Replaces the icon of toolbar overflow buttons with a drawn double chevron. An event filter on
 * the application recognises the buttons by object name when they are polished or shown, and
 * Raw_SetArrow gives them an icon backed by CArrowEngine. A dynamic property on the button records
 * which arrow it has, and one on the toolbar records that its orientation signal is connected.
 */
#include "CToolBarArrow.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace
{
// Qt's name for the overflow button of every toolbar.
const QLatin1String OverflowName("qt_toolbar_ext_button");
// Used with two meanings: on a button the orientation plus one, on a toolbar a plain true.
const char ArrowProperty[] = "ondavis_overflow_arrow";

class CArrowEngine : public QIconEngine
{
public:
  explicit CArrowEngine(Qt::Orientation eOrientation) : m_eOrientation(eOrientation) {}

  void paint(QPainter *pclPainter, const QRect &clRect, QIcon::Mode eMode, QIcon::State) override
  {
    // Looked up here and not stored in the engine, so a repaint after a palette change already
    // uses the new colour.
    const QPalette clPalette = QApplication::palette();
    const QColor clColour =
        clPalette.color(eMode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
    // Two chevrons, as wide strokes as the small button allows.
    const qreal dSide = qMin(clRect.width(), clRect.height());
    // A side of 16 gives a stroke of about 2.3; below 10.5 the minimum of 1.5 applies.
    const qreal dStroke = qMax<qreal>(1.5, dSide / 7.0);
    // QRect::center() names a whole pixel, and the added half moves to that pixel's middle: a side
    // of 15 at 0 has centre 7 and gives a box from 0 to 15.
    const QRectF clBox(QPointF(clRect.center()) - QPointF(dSide, dSide) / 2.0 + QPointF(0.5, 0.5),
                       QSizeF(dSide, dSide));
    // Room for the square caps and mitred tips, which reach beyond the path by less than one
    // stroke.
    const QRectF clInner = clBox.adjusted(dStroke, dStroke, -dStroke, -dStroke);
    QPainterPath clPath;
    for (int i = 0; i < 2; ++i)
    {
      // The second chevron starts where the first one's tip ends, half the inner width further on,
      // so both together fill the inner box.
      const qreal dShift = i * clInner.width() / 2.0;
      if (m_eOrientation == Qt::Horizontal)
      {
        const qreal dLeft = clInner.left() + dShift;
        clPath.moveTo(dLeft, clInner.top());
        clPath.lineTo(dLeft + clInner.width() / 2.0, clInner.center().y());
        clPath.lineTo(dLeft, clInner.bottom());
      }
      else
      {
        const qreal dTop = clInner.top() + dShift;
        clPath.moveTo(clInner.left(), dTop);
        clPath.lineTo(clInner.center().x(), dTop + clInner.height() / 2.0);
        clPath.lineTo(clInner.right(), dTop);
      }
    }
    // The painter belongs to the caller, so its pen, brush and hints are put back afterwards.
    pclPainter->save();
    pclPainter->setRenderHint(QPainter::Antialiasing);
    pclPainter->setPen(QPen(clColour, dStroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    pclPainter->setBrush(Qt::NoBrush);
    pclPainter->drawPath(clPath);
    pclPainter->restore();
  }

  QPixmap pixmap(const QSize &clSize, QIcon::Mode eMode, QIcon::State eState) override
  {
    QPixmap clPixmap(clSize);
    // A new QPixmap has undefined content; without the fill, rubbish would show around the
    // strokes.
    clPixmap.fill(Qt::transparent);
    QPainter clPainter(&clPixmap);
    paint(&clPainter, QRect(QPoint(0, 0), clSize), eMode, eState);
    return clPixmap;
  }

  QIconEngine *clone() const override { return new CArrowEngine(m_eOrientation); }

private:
  Qt::Orientation m_eOrientation;
};

void Raw_SetArrow(QToolButton *pclButton)
{
  const auto *pclBar = qobject_cast<const QToolBar *>(pclButton->parentWidget());
  const Qt::Orientation eOrientation = pclBar ? pclBar->orientation() : Qt::Horizontal;
  // An unset property reads as 0, which no orientation plus one equals, so the first call sets the
  // icon. Later show events with the same orientation end here.
  if (pclButton->property(ArrowProperty).toInt() == int(eOrientation) + 1)
    return;
  pclButton->setProperty(ArrowProperty, int(eOrientation) + 1);
  pclButton->setIcon(ToolBarArrow::Icon(eOrientation));
}

class CArrowWatcher : public QObject
{
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *pclWatched, QEvent *pclEvent) override
  {
    if ((pclEvent->type() == QEvent::Polish || pclEvent->type() == QEvent::Show) &&
        pclWatched->objectName() == OverflowName)
    {
      if (auto *pclButton = qobject_cast<QToolButton *>(pclWatched))
      {
        Raw_SetArrow(pclButton);
        // A toolbar moved to a side sets Qt's arrow again: ours follows it.
        if (auto *pclBar = qobject_cast<QToolBar *>(pclButton->parentWidget());
            pclBar && !pclBar->property(ArrowProperty).toBool())
        {
          // Show events repeat; the flag keeps a toolbar from gathering one connection per event.
          pclBar->setProperty(ArrowProperty, true);
          QPointer<QToolButton> pclGuard(pclButton);
          connect(
              pclBar, &QToolBar::orientationChanged, pclButton,
              [pclGuard]()
              {
                if (!pclGuard)
                  return;
                // Qt may have put its own icon back while the recorded orientation still matches,
                // as after two quick changes; clearing the record forces ours to be set again. The
                // queued connection lets Qt's direct handling of the change finish first.
                pclGuard->setProperty(ArrowProperty, QVariant());
                Raw_SetArrow(pclGuard);
              },
              Qt::QueuedConnection);
        }
      }
    }
    return QObject::eventFilter(pclWatched, pclEvent);
  }
};
} // namespace

namespace ToolBarArrow
{
void Install()
{
  QCoreApplication *pclApplication = QCoreApplication::instance();
  const QString clstrName = QStringLiteral("OverflowArrowWatcher");
  // The named child of the application marks an earlier installation. Without an application
  // object nothing is installed, so call this after creating it.
  if (!pclApplication || pclApplication->findChild<QObject *>(clstrName, Qt::FindDirectChildrenOnly))
    return;
  auto *pclWatcher = new CArrowWatcher(pclApplication);
  pclWatcher->setObjectName(clstrName);
  pclApplication->installEventFilter(pclWatcher);
}

QIcon Icon(Qt::Orientation eOrientation)
{
  // QIcon takes ownership of the engine.
  return QIcon(new CArrowEngine(eOrientation));
}
} // namespace ToolBarArrow
