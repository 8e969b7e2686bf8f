#include "CDialogPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace
{
// Where the watcher last placed a dialog: while it still stands there, a
// change of its size by the program places it again.
const char *const PlacedProperty = "ondavisDialogPlacedAt";

class CPlacementWatcher : public QObject
{
public:
  explicit CPlacementWatcher(QObject *pclParent) : QObject(pclParent) {}

  bool eventFilter(QObject *pclWatched, QEvent *pclEvent) override
  {
    auto *pclDialog = qobject_cast<QDialog *>(pclWatched);
    if (pclDialog == nullptr || !pclDialog->isWindow() || pclEvent->spontaneous())
      return QObject::eventFilter(pclWatched, pclEvent);
    if (pclEvent->type() == QEvent::Show)
    {
      // The dialog's own show event (Qt's placement, contents built there)
      // runs after this filter: place it once they are done.
      pclDialog->setProperty(PlacedProperty, QVariant());
      QPointer<QDialog> pclGuard(pclDialog);
      QTimer::singleShot(0, pclDialog,
                         [pclGuard]()
                         {
                           if (pclGuard && pclGuard->isVisible())
                             Raw_Place(pclGuard);
                         });
    }
    else if (pclEvent->type() == QEvent::Resize && pclDialog->isVisible())
    {
      const QVariant clPlaced = pclDialog->property(PlacedProperty);
      if (clPlaced.isValid() && clPlaced.toPoint() == pclDialog->pos())
        Raw_Place(pclDialog);
    }
    return QObject::eventFilter(pclWatched, pclEvent);
  }

  static void Raw_Place(QDialog *pclDialog)
  {
    DialogPlacement::Place(pclDialog);
    pclDialog->setProperty(PlacedProperty, pclDialog->pos());
  }
};
} // namespace

namespace DialogPlacement
{
void Install()
{
  QCoreApplication *pclApplication = QCoreApplication::instance();
  const QString clstrName = QStringLiteral("DialogPlacementWatcher");
  if (!pclApplication || pclApplication->findChild<QObject *>(clstrName, Qt::FindDirectChildrenOnly))
    return;
  auto *pclWatcher = new CPlacementWatcher(pclApplication);
  pclWatcher->setObjectName(clstrName);
  pclApplication->installEventFilter(pclWatcher);
}

void Place(QWidget *pclWindow)
{
  if (pclWindow == nullptr || !pclWindow->isWindow())
    return;
  const QWidget *pclAround = pclWindow->parentWidget() ? pclWindow->parentWidget()->window() : nullptr;
  if (pclAround == nullptr)
    pclAround = QApplication::activeWindow();
  if (pclAround == pclWindow || (pclAround != nullptr && !pclAround->isVisible()))
    pclAround = nullptr;
  QScreen *pclScreen = pclAround != nullptr ? pclAround->screen() : pclWindow->screen();
  if (pclScreen == nullptr)
    return;
  const QRect clDesk = pclScreen->availableGeometry();
  const QRect clAround = pclAround != nullptr ? pclAround->frameGeometry() : clDesk;
  QRect clWanted(QPoint(0, 0), pclWindow->frameGeometry().size());
  clWanted.moveCenter(clAround.center());
  // Wholly on the screen; a window larger than it keeps its top left corner on it.
  clWanted.moveLeft(qBound(clDesk.left(), clWanted.left(), qMax(clDesk.left(), clDesk.right() + 1 - clWanted.width())));
  clWanted.moveTop(qBound(clDesk.top(), clWanted.top(), qMax(clDesk.top(), clDesk.bottom() + 1 - clWanted.height())));
  if (pclWindow->pos() != clWanted.topLeft())
    pclWindow->move(clWanted.topLeft());
}
} // namespace DialogPlacement
