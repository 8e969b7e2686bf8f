/*
 * Shows one help bubble at a time. Show() closes the old popup, picks the rectangle to stay in,
 * lets the new popup size itself to its text, then places it and starts its timer. The popup
 * watches the events of the whole application to close itself, and closing deletes it. A shared
 * guarded pointer remembers the current one.
 */
#include "CHelpPopup.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTextDocument>

namespace
{
constexpr int POPUP_MAX_WIDTH = 420;
constexpr int POPUP_WIDTH_STEP = 40;
constexpr int SHOW_BASE_MS = 8000;
constexpr int SHOW_PER_CHARACTER_MS = 60;
constexpr int SHOW_LONGEST_MS = 40000;

// A QPointer turns null when the popup deletes itself, so no caller gets a dangling pointer.
QPointer<CHelpPopup> &Popup()
{
  static QPointer<CHelpPopup> pclPopup;
  return pclPopup;
}

// The global rectangle the popup stays in: the owner's dock, else its window,
// else the screen under the point.
QRect Bounds(const QPoint &clPos, const QWidget *pclOwner)
{
  const QWidget *pclPanel = nullptr;
  // Stops at the nearest dock or window going up from the owner, the owner itself included.
  for (const QWidget *pclUp = pclOwner; pclUp && !pclPanel; pclUp = pclUp->parentWidget())
    if (qobject_cast<const QDockWidget *>(pclUp) || pclUp->isWindow())
      pclPanel = pclUp;
  if (pclPanel)
    return QRect(pclPanel->mapToGlobal(QPoint(0, 0)), pclPanel->size());
  const QScreen *pclScreen = QGuiApplication::screenAt(clPos);
  if (!pclScreen)
    pclScreen = QGuiApplication::primaryScreen();
  return pclScreen ? pclScreen->availableGeometry() : QRect(clPos, QSize(POPUP_MAX_WIDTH, POPUP_MAX_WIDTH));
}
} // namespace

CHelpPopup::CHelpPopup() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setObjectName(QStringLiteral("HelpPopup"));
  setTextFormat(Qt::RichText);
  setWordWrap(true);
  setMargin(8);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setForegroundRole(QPalette::ToolTipText);
  setBackgroundRole(QPalette::ToolTipBase);
  setAutoFillBackground(true);
  m_clTimer.setSingleShot(true);
  connect(&m_clTimer, &QTimer::timeout, this, &QWidget::close);
  // The application's filter, not the owner's, so that keys and clicks on other widgets reach
  // eventFilter() too.
  qApp->installEventFilter(this);
}

// Right is corrected before left and bottom before top, so a popup larger than the bounds keeps
// its top left corner visible. With x = 100, a width of 200 and bounds from 50, the left edge
// moves from 0 to 50.
QRect CHelpPopup::Placement(const QPoint &clPos, const QSize &clSize, const QRect &clBounds)
{
  QRect clRect(QPoint(clPos.x() - clSize.width() / 2, clPos.y() + 8), clSize);
  if (clRect.right() > clBounds.right())
    clRect.moveRight(clBounds.right());
  if (clRect.left() < clBounds.left())
    clRect.moveLeft(clBounds.left());
  if (clRect.bottom() > clBounds.bottom())
    clRect.moveBottom(clBounds.bottom());
  if (clRect.top() < clBounds.top())
    clRect.moveTop(clBounds.top());
  return clRect;
}

// Counts the characters shown, not the markup: 100 characters give 8000 + 6000 = 14000 ms, and
// from 534 on the limit of 40000 holds.
int CHelpPopup::ShowTimeMs(const QString &clstrText)
{
  QTextDocument clDocument;
  clDocument.setHtml(clstrText);
  const qsizetype iCharacters = clDocument.toPlainText().size();
  return int(qMin<qint64>(SHOW_BASE_MS + qint64(iCharacters) * SHOW_PER_CHARACTER_MS, SHOW_LONGEST_MS));
}

void CHelpPopup::Show(const QPoint &clPos, const QString &clstrText, QWidget *pclOwner)
{
  Hide();
  if (clstrText.isEmpty())
    return;
  auto *pclPopup = new CHelpPopup();
  Popup() = pclPopup;
  pclPopup->setText(clstrText);
  const QRect clBounds = Bounds(clPos, pclOwner);
  // A text longer than the panel is tall (a translation runs longer) takes
  // more width, then the screen: never a line cut off at the bottom.
  const QScreen *pclScreen = QGuiApplication::screenAt(clBounds.center());
  if (!pclScreen)
    pclScreen = QGuiApplication::primaryScreen();
  const QRect clScreen = pclScreen ? pclScreen->availableGeometry() : clBounds;
  // The size and m_clRoom must be set before Placement() uses them.
  pclPopup->Raw_SetSize(clBounds, clScreen);
  pclPopup->setGeometry(Placement(clPos, pclPopup->size(), pclPopup->m_clRoom));
  pclPopup->m_clTimer.start(ShowTimeMs(clstrText));
  pclPopup->show();
}

QRect CHelpPopup::Raw_Fit(const QRect &clBounds, const QRect &clScreen)
{
  for (const QRect &clRoom : {clBounds, clScreen.united(clBounds)})
  {
    const int iWidest = qMax(1, clRoom.width());
    // The last step is cut to the full width: a room 500 wide tries 420, 460 and 500.
    for (int iWidth = qMin(POPUP_MAX_WIDTH, iWidest);; iWidth = qMin(iWidest, iWidth + POPUP_WIDTH_STEP))
    {
      const int iHeight = heightForWidth(iWidth);
      if (iHeight <= clRoom.height())
        return QRect(clRoom.topLeft(), QSize(iWidth, iHeight));
      if (iWidth >= iWidest)
        break;
    }
  }
  // Taller than the screen at its full width: as much as it shows.
  const int iWidth = qMax(1, clScreen.width());
  return QRect(clScreen.topLeft(), QSize(iWidth, heightForWidth(iWidth)));
}

void CHelpPopup::Raw_SetSize(const QRect &clBounds, const QRect &clScreen)
{
  // Its own size when the whole text shows inside the panel.
  setMaximumWidth(qMin(POPUP_MAX_WIDTH, clBounds.width()));
  adjustSize();
  // adjustSize() limits a window to part of the screen, so its height may be less than the text
  // needs at that width.
  if (height() >= heightForWidth(width()) && height() <= clBounds.height())
  {
    m_clRoom = clBounds;
    return;
  }
  const QRect clFit = Raw_Fit(clBounds, clScreen);
  // Raised first, because the old maximum would hold resize() back.
  setMaximumWidth(clFit.width());
  resize(clFit.size());
  m_clRoom =
      clFit.height() <= clBounds.height() && clFit.width() <= clBounds.width() ? clBounds : clScreen.united(clBounds);
}

void CHelpPopup::Hide()
{
  if (CHelpPopup *pclPopup = Popup())
    pclPopup->close();
  // close() only schedules the deletion, so the pointer is cleared here for Current() to be null
  // at once.
  Popup() = nullptr;
}

CHelpPopup *CHelpPopup::Current()
{
  return Popup();
}

bool CHelpPopup::eventFilter(QObject *pclWatched, QEvent *pclEvent)
{
  switch (pclEvent->type())
  {
  case QEvent::KeyPress:
    if (static_cast<QKeyEvent *>(pclEvent)->key() == Qt::Key_Escape)
    {
      close();
      // Consumed, so the same Escape does not also close a dialog underneath.
      return true;
    }
    break;
  case QEvent::MouseButtonPress:
  {
    // A click anywhere ends the help; a click outside it still does its work.
    const QPoint clAt = static_cast<QMouseEvent *>(pclEvent)->globalPosition().toPoint();
    if (pclWatched == this || !geometry().contains(clAt))
      close();
    break;
  }
  default:
    break;
  }
  return QLabel::eventFilter(pclWatched, pclEvent);
}
