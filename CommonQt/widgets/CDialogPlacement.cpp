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
// The window a dialog without a parent was opened from: the one active when
// it was shown (none when no window was). Taken then, because once the window
// manager has activated the dialog itself the active window no longer says
// where it belongs.
const char *const OwnerProperty = "ondavisDialogOwner";

// The window pclWindow belongs to; none for the screen.
QWidget *Owner(const QWidget *pclWindow)
{
  if (pclWindow->parentWidget() != nullptr)
    return pclWindow->parentWidget()->window();
  const QVariant clOwner = pclWindow->property(OwnerProperty);
  if (clOwner.isValid())
    return clOwner.value<QPointer<QWidget>>().data();
  return QApplication::activeWindow();
}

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
      QWidget *pclActive = QApplication::activeWindow();
      pclDialog->setProperty(OwnerProperty,
                             QVariant::fromValue(QPointer<QWidget>(pclActive != pclDialog ? pclActive : nullptr)));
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
  const QWidget *pclAround = Owner(pclWindow);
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
