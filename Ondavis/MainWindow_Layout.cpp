// The window's first-start layout, used while no geometry has been saved.
#include "MainWindow.h"
#include "OndavisDoc.h"

#include <QDockWidget>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QToolBar>

namespace
{
// Share of the screen's available area the window takes.
constexpr int SCREEN_SHARE_PERCENT = 92;
// Bounds of the tool box's share of the window width.
constexpr int TOOLBOX_MIN_PERCENT = 24;
constexpr int TOOLBOX_MAX_PERCENT = 36;
// Other styles' buttons are up to this much wider.
constexpr int STYLE_SPARE_PERCENT = 10;

// bShownOnly: the buttons it shows now, else every one it can show.
int Raw_FullToolBarWidth(const QToolBar *pclBar, bool bShownOnly = false)
{
  const QStyle *pclStyle = pclBar->style();
  const int iSpacing = pclStyle->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, pclBar);
  int iWidth = pclStyle->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, pclBar) +
               2 * (pclStyle->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, pclBar) +
                    pclStyle->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, pclBar));
  for (QAction *pclAction : pclBar->actions())
    if (const QWidget *pclWidget = pclBar->widgetForAction(pclAction))
      if (!bShownOnly || pclAction->isVisible())
        iWidth += pclWidget->sizeHint().width() + iSpacing;
  return iWidth;
}
} // namespace

QRect CMainWindow::DefaultGeometry(const QRect &clAvailable)
{
  QRect clRect(0, 0, clAvailable.width() * SCREEN_SHARE_PERCENT / 100,
               clAvailable.height() * SCREEN_SHARE_PERCENT / 100);
  clRect.moveCenter(clAvailable.center());
  return clRect;
}

void CMainWindow::Raw_DefaultLayout()
{
  QSettings *pclSettings = m_pclDoc ? m_pclDoc->SettingsStore() : nullptr;
  if (pclSettings && pclSettings->contains(QStringLiteral("geometry")))
    return;
  if (const QScreen *pclScreen = screen())
    setGeometry(DefaultGeometry(pclScreen->availableGeometry()));
  m_bDefaultDockWidths = true;
}

int CMainWindow::Raw_ToolBoxWanted(bool bShownOnly) const
{
  // The widest toolbar of the tool box's panels, each on a row of its own,
  // with every button it can show (the buttons change with the selected
  // row), or with those it shows now.
  int iWanted = bShownOnly ? 0 : m_apclDock[0]->widget()->sizeHint().width();
  // What lies around a toolbar in the dock: frames, the tab widget, the
  // page's margins.
  int iAround = 0;
  const QList<QToolBar *> clBars = m_apclDock[0]->findChildren<QToolBar *>();
  for (const QToolBar *pclBar : clBars)
    if (pclBar->isVisible())
      iAround = qMax(iAround, m_apclDock[0]->width() - pclBar->width());
  for (const QToolBar *pclBar : clBars)
    iWanted = qMax(iWanted, Raw_FullToolBarWidth(pclBar, bShownOnly) + (bShownOnly ? iAround : 0));
  // Other styles draw the same buttons a little wider.
  if (!bShownOnly)
    iWanted += iWanted * STYLE_SPARE_PERCENT / 100;
  const int iWidth = width();
  return qBound(iWidth * TOOLBOX_MIN_PERCENT / 100, iWanted, iWidth * TOOLBOX_MAX_PERCENT / 100);
}

void CMainWindow::Raw_DefaultDockWidths()
{
  m_bDefaultDockWidths = false;
  if (!m_apclDock[0] || !m_apclDock[1] || !m_apclDock[0]->widget())
    return;
  const int iToolBox = Raw_ToolBoxWanted(false);
  resizeDocks({m_apclDock[0], m_apclDock[1]}, {iToolBox, width() - iToolBox}, Qt::Horizontal);
}

void CMainWindow::Raw_WidenToolBox()
{
  if (!m_apclDock[0] || !m_apclDock[1] || !m_apclDock[0]->widget() || m_apclDock[0]->isHidden() ||
      m_apclDock[0]->isFloating())
    return;
  // Only a tool box that hides buttons it shows now: one wide enough for
  // them keeps the width the operator gave it.
  const int iShown = Raw_ToolBoxWanted(true);
  if (m_apclDock[0]->width() >= iShown)
    return;
  // The docks at the sizes the toolbars shown now allow.
  if (QLayout *pclLayout = layout())
    pclLayout->activate();
  const int iNow = m_apclDock[0]->width();
  if (iNow >= iShown)
    return;
  const int iToolBox = qMax(iShown, Raw_ToolBoxWanted(false));
  const int iOther = m_apclDock[1]->width() - (iToolBox - iNow);
  resizeDocks({m_apclDock[0], m_apclDock[1]}, {iToolBox, qMax(iOther, 0)}, Qt::Horizontal);
}

QMenu *CMainWindow::createPopupMenu()
{
  auto *pclMenu = new QMenu(this);
  for (int i = 0; i < 2; ++i)
  {
    QDockWidget *pclDock = m_apclDock[i];
    if (!pclDock)
      continue;
    QAction *pclAction = pclMenu->addAction(m_astDock[i].clstrTitleTranslated);
    pclAction->setCheckable(true);
    pclAction->setChecked(!pclDock->isHidden());
    connect(pclAction, &QAction::triggered, pclDock, &QWidget::setVisible);
    connect(pclDock, &QDockWidget::visibilityChanged, pclAction,
            [pclAction, pclDock](bool) { pclAction->setChecked(!pclDock->isHidden()); });
  }
  return pclMenu;
}
