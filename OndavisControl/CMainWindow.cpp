/*
 * Builds the control window, starts the recorder through a watcher and turns what the two watchers
 * report into a text report. Status file changes, restarts, failed launches and state changes each
 * update a member and end in Raw_RunStateChanged, which writes the whole report again from the
 * members. Menu choices go to the settings object and come back through Raw_ApplyGuiStyle, which
 * sets the check marks and applies the stored style. The constructor and Raw_SlotNewTranslation
 * use the same order: tray icon, menus, report view, style, window state. Closing, hiding and
 * quitting are governed by two flags, m_bCloseIsMinimize and m_bQuitConfirmed.
 */
#include "CMainWindow.h"

#include "CAppTranslation.h"
#include "CColorScheme.h"
#include "CModalSeam.h"
#include "CWindowCommands.h"
#include "QAsyncWatchExec.h"
#include "QDlgAlignmentCfg.h"
#include "QOndavisBasic.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <cmath>

namespace
{
const QString RecordQuitName = QStringLiteral("OndavisRecord_Quit");
const QString RingName = QStringLiteral("MemPool_Token_") + QStringLiteral("OndavisRecord");
// Raw_SetStyle tests for dark and light only; this value, like any other number, ends in the
// style's own standard palette.
constexpr int SchemeSystem = -1;
constexpr int SchemeLight = 0;
constexpr int SchemeDark = 1;
// Where the values of the report's lines start, in characters.
constexpr int MessageColumn = 22;

// The spelling must match the style factory's key exactly: "Fusion" is found, "fusion" is not.
bool StyleOffered(const QString &clstrStyle)
{
  return QStyleFactory::keys().contains(clstrStyle, Qt::CaseSensitive);
}
} // namespace

QString CMainWindow::Raw_SettingsFile()
{
  return QOndavisBasic::GetUserSettingsFile(QStringLiteral("Lorquist"), QStringLiteral("OndavisControl"));
}

CMainWindow::CMainWindow(QWidget *pclParent, bool bToken, CAppTranslation *pclTranslation, const QString &clstrRecorder)
    : QMainWindow(pclParent), m_bToken(bToken), m_pclTranslation(pclTranslation)
{
  // One settings object for the window and the start-up: "StartHidden" is
  // read by the entry through this window.
  m_pclSettings = new QSettings(Raw_SettingsFile(), QSettings::IniFormat);
  m_clstrLocationSettings =
      QDir::toNativeSeparators(QOndavisBasic::GetSettingsFile(QStringLiteral("ondavislocation.ini")));
  // Both watchers are made without a parent, so the destructor deletes them by hand.
  m_pclWatcher = new QAsyncWatchExec;
  m_pclStatusWatcher = new QCardevoRecordStatus;

  // A recorder left running from before ends now.
  Raw_SignalRecordQuit(nullptr, QString(), QString(), QStringList());

  // True lets a close go through to the stop question, false makes it hide the window. The check
  // mark of "Hide when close" therefore shows the opposite of this flag.
  m_bCloseIsMinimize = m_pclSettings->value(QStringLiteral("CloseIsMinimize"), true).toBool();
  m_bStartHidden = m_pclSettings->value(QStringLiteral("StartHidden"), false).toBool();

  // Covers an end of the application that does not pass through closeEvent, so the recorder is
  // stopped then too.
  connect(qApp, &QCoreApplication::aboutToQuit, this, &CMainWindow::Raw_SlotAboutToQuit);

  // The order matters: Raw_ApplyGuiStyle triggers a menu action by its index and writes into the
  // report view, so menus and view must exist before it runs.
  Raw_CreateTrayIcon();
  Raw_CreateMenus();
  Raw_CreateStatusView();
  Raw_ApplyGuiStyle();
  Raw_Menu_View_RestoreWindow();

  // An empty status file: the report shows no message of an earlier run.
  const QString clstrStatusFile = QCardevoRecordStatus::GetStatusFilePath();
  if (!clstrStatusFile.isEmpty())
  {
    // Done before the watcher starts the recorder, so nothing the new recorder writes can be lost
    // here.
    QFile::remove(clstrStatusFile);
    QFile clEmpty(clstrStatusFile);
    if (clEmpty.open(QIODevice::WriteOnly))
      clEmpty.close();
  }

  // The hook, program, ring name and token flag are all set before Start() is called below.
  m_pclWatcher->m_pfnStopHook = Raw_SignalRecordQuit;
  m_pclWatcher->m_clstrProgram = clstrRecorder.isEmpty()
                                     ? QCoreApplication::applicationDirPath() + QStringLiteral("/OndavisRecord")
                                     : clstrRecorder;
  m_pclWatcher->m_clstrRingName = RingName;
  m_pclWatcher->m_bToken = m_bToken;
  connect(m_pclWatcher, &QAsyncWatchExec::stateChanged, this, &CMainWindow::Raw_RunStateChanged);
  // The failure text takes the place of the last recorder message and stays in the report until
  // the status file changes again.
  connect(m_pclWatcher, &QAsyncWatchExec::Signal_LaunchFailed, this,
          [this](const QString &clstrText)
          {
            m_clstrLastMessage = clstrText;
            Raw_RunStateChanged(0);
          });
  connect(m_pclWatcher, &QAsyncWatchExec::Signal_ChildEnded, this,
          [this](const QDateTime &clTime, const QString &clstrCause)
          {
            // The last few are enough to see a crash loop.
            constexpr int KeptRestarts = 10;
            m_clstrlRestarts.append(
                QStringLiteral("%1  %2").arg(clTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), clstrCause));
            // With ten entries kept, the eleventh restart pushes out the oldest, so the list stays
            // in order with the newest last.
            while (m_clstrlRestarts.size() > KeptRestarts)
              m_clstrlRestarts.removeFirst();
            Raw_RunStateChanged(0);
          });
  m_pclWatcher->Start();

  if (!clstrStatusFile.isEmpty())
    m_pclStatusWatcher->SetStatusFile(clstrStatusFile);
  connect(m_pclStatusWatcher, &QCardevoRecordStatus::Signal_FileChanged, this, &CMainWindow::Raw_FileChanged);
}

// The status watcher is disconnected first so that it cannot call into a window being taken down.
// The recorder watcher is stopped while still connected; a state change can still be drawn then,
// because the report view is a child widget that lives until the base class destructor. The tray
// menu, tray icon and settings have no parent and must be deleted here.
CMainWindow::~CMainWindow()
{
  disconnect(m_pclStatusWatcher, nullptr, this, nullptr);
  delete m_pclStatusWatcher;
  m_pclWatcher->Stop();
  m_pclWatcher->SaveToken();
  delete m_pclWatcher;
  delete m_pclTrayMenu;
  delete m_pclTrayIcon;
  delete m_pclSettings;
}

QSize CMainWindow::Raw_ContentSize() const
{
  // Before the view exists there is nothing to measure, so the present size is the answer.
  if (!m_pclStatusView)
    return size();
  // The report's widest line and its lines, plus the frame, menu and status bar.
  // Lines wrap at the view's width, so the widest line is measured unwrapped;
  // the height is that of the text as the view wraps it now.
  const QSizeF clText = m_pclStatusView->document()->size();
  // Room for a scroll bar is always included, so one that appears does not cover text measured to
  // fit.
  const int iFrame =
      2 * m_pclStatusView->frameWidth() + m_pclStatusView->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const QFontMetrics clMetrics(m_pclStatusView->font());
  // At least 64 characters wide, so a short report does not give a narrow window.
  int iWidest = clMetrics.horizontalAdvance(QString(64, QLatin1Char('x')));
  for (const QString &clstrLine : m_pclStatusView->toPlainText().split(QLatin1Char('\n')))
    iWidest = qMax(iWidest, clMetrics.horizontalAdvance(clstrLine));
  // The document margin counts on both sides; rounding it up and adding one pixel keeps the widest
  // line from wrapping through a fraction.
  iWidest += 2 * int(std::ceil(m_pclStatusView->document()->documentMargin())) + 1;
  // A very long message may not claim the whole screen: on one 1920 pixels wide the text gets at
  // most 1440, and the rest of the line wraps.
  if (screen())
    iWidest = qMin(iWidest, screen()->availableGeometry().width() * 3 / 4);
  const int iWidth = iWidest + iFrame;
  // At least 14 lines, plus 4 spare. With a line spacing of 20, a text 400 high gives 20 + 4 = 24
  // lines or 480 pixels, and a text 100 high gives 14 + 4 = 18 lines or 360 pixels, before frame
  // and bars are added.
  const int iLines = qMax(int(clText.height()) / qMax(1, clMetrics.lineSpacing()), 14) + 4;
  int iHeight = iLines * clMetrics.lineSpacing() + iFrame;
  if (menuBar())
    iHeight += menuBar()->sizeHint().height();
  if (statusBar())
    iHeight += statusBar()->sizeHint().height();
  return QSize(iWidth, iHeight);
}

void CMainWindow::Raw_ShowAtStart()
{
  // With a stored geometry the size is left as the constructor restored it.
  if (!m_pclSettings->contains(QStringLiteral("geometry")))
    resize(Raw_ContentSize());
  if (m_bStartHidden)
    Raw_HideWindow();
  else
    show();
}

void CMainWindow::Raw_HideWindow()
{
  if (QSystemTrayIcon::isSystemTrayAvailable())
    hide();
  else
    showMinimized();
}

// ---------------------------------------------------------------------------
// Tray, menus, report view

void CMainWindow::Raw_CreateTrayIcon()
{
  // A change of language calls this again to get translated texts. The icon does not own its
  // context menu, so both are deleted here.
  if (m_pclTrayIcon)
  {
    disconnect(m_pclTrayIcon, nullptr, this, nullptr);
    delete m_pclTrayIcon;
    delete m_pclTrayMenu;
  }
  m_pclTrayMenu = new QMenu;
  m_apclTrayActions[0] = m_pclTrayMenu->addAction(tr("Mi&nimize"), this, &CMainWindow::Raw_HideWindow);
  m_apclTrayActions[1] = m_pclTrayMenu->addAction(tr("Ma&ximize"), this, &QWidget::showMaximized);
  m_apclTrayActions[2] = m_pclTrayMenu->addAction(tr("&Restore"), this, &QWidget::showNormal);
  m_pclTrayMenu->addSeparator();
  m_apclTrayActions[3] = m_pclTrayMenu->addAction(tr("&Quit"), this, &CMainWindow::Raw_Menu_File_QuitApp);
  m_pclTrayIcon = new QSystemTrayIcon(QApplication::windowIcon());
  m_pclTrayIcon->setContextMenu(m_pclTrayMenu);
  connect(m_pclTrayIcon, &QSystemTrayIcon::activated, this, &CMainWindow::Raw_TrayIconActivated);
  // Without a system tray the icon object still exists but is not shown.
  if (QSystemTrayIcon::isSystemTrayAvailable())
    m_pclTrayIcon->show();
}

// Makes an action owned by the window, not by the menu, and appends it to m_clActions. Callers
// rely on the append: right after the call the new action's index is the list's size minus one.
// The texts arrive untranslated, marked with QT_TR_NOOP, and are translated here, so building the
// menus again picks up a new language.
QAction *CMainWindow::Raw_AddAction(QMenu *pclMenu, const char *pszText, const char *pszTip,
                                    void (CMainWindow::*pfnSlot)(), const QKeySequence &clShortcut, bool bCheckable)
{
  auto *pclAction = new QAction(tr(pszText), this);
  const QString clstrTip = tr(pszTip);
  if (!clstrTip.isEmpty())
    pclAction->setStatusTip(clstrTip);
  if (!clShortcut.isEmpty())
    pclAction->setShortcut(clShortcut);
  pclAction->setCheckable(bCheckable);
  connect(pclAction, &QAction::triggered, this, pfnSlot);
  pclMenu->addAction(pclAction);
  m_clActions.append(pclAction);
  return pclAction;
}

void CMainWindow::Raw_CreateMenus()
{
  // The bar is emptied before the actions and menus behind it are deleted. The actions belong to
  // the window and would outlive their menus, so they are deleted separately.
  menuBar()->clear();
  qDeleteAll(m_clActions);
  m_clActions.clear();
  qDeleteAll(m_clMenus); // the language submenu goes with its menu
  m_clMenus.clear();
  // The old indices point into the list just cleared. An entry that is not created again must stay
  // at -1, which the code setting check marks takes as "not in the menu".
  m_iCloseToHideIndex = m_iStartHiddenIndex = -1;
  std::fill(std::begin(m_aiStyleIndex), std::end(m_aiStyleIndex), -1);

  QMenu *pclFile = menuBar()->addMenu(tr("File"));
  QMenu *pclAlign = menuBar()->addMenu(tr("Alignment"));
  QMenu *pclView = menuBar()->addMenu(tr("View"));
  m_clMenus = {pclFile, pclAlign, pclView};

  Raw_AddAction(pclFile, QT_TR_NOOP("Open record file folder"), QT_TR_NOOP("Open drawer with record files"),
                &CMainWindow::Raw_Menu_File_OpenDrawer_Record, QKeySequence(Qt::CTRL | Qt::Key_R));
  Raw_AddAction(pclFile, QT_TR_NOOP("Create record file folder link on Desktop"),
                QT_TR_NOOP("Create symblic link on desktop to record files drawer"),
                &CMainWindow::Raw_Menu_File_CreateDrawerLink);
  Raw_AddAction(pclFile, QT_TR_NOOP("Open settings folder..."), QT_TR_NOOP("Open drawer with settings"),
                &CMainWindow::Raw_Menu_File_OpenDrawer_Settings, QKeySequence(Qt::CTRL | Qt::Key_D));
  pclFile->addSeparator();
  Raw_AddAction(pclFile, QT_TR_NOOP("Hide"), QT_TR_NOOP("Hide"), &CMainWindow::Raw_Menu_File_Hide,
                QKeySequence(Qt::CTRL | Qt::Key_H));
  Raw_AddAction(pclFile, QT_TR_NOOP("Quit"), QT_TR_NOOP("Quit"), &CMainWindow::Raw_Menu_File_QuitApp,
                QKeySequence(Qt::CTRL | Qt::Key_Q));

  Raw_AddAction(pclAlign, QT_TR_NOOP("Show..."), QT_TR_NOOP("Show alignement table for SDRs"),
                &CMainWindow::Raw_Menu_Align_Show, QKeySequence(Qt::CTRL | Qt::Key_S));

  Raw_AddAction(pclView, QT_TR_NOOP("Save Windows"), QT_TR_NOOP("Save size and state of windows"),
                &CMainWindow::Raw_Menu_View_SaveWindow);
  Raw_AddAction(pclView, QT_TR_NOOP("Restore Windows"), QT_TR_NOOP("Restore size and state of windows"),
                &CMainWindow::Raw_Menu_View_RestoreWindow);
  pclView->addSeparator();
  Raw_AddAction(pclView, QT_TR_NOOP("Hide when close"), QT_TR_NOOP("Close button minimized into tray"),
                &CMainWindow::Raw_Menu_View_Close2Hide, QKeySequence(), true);
  // Eight actions come before this one (five under File, one under Alignment, two for saving and
  // restoring), so the index is 8 and the next entry gets 9. Language entries are not in
  // m_clActions and do not shift what follows.
  m_iCloseToHideIndex = int(m_clActions.size()) - 1;
  Raw_AddAction(pclView, QT_TR_NOOP("Start with hidden GUI"), QT_TR_NOOP("Start minimized into tray"),
                &CMainWindow::Raw_Menu_View_Start2Hide, QKeySequence(), true);
  m_iStartHiddenIndex = int(m_clActions.size()) - 1;
  pclView->addSeparator();
  if (m_pclTranslation && m_pclTranslation->GetLanguageList() > 0)
  {
    QMenu *pclLanguage = pclView->addMenu(tr("Language"));
    m_pclTranslation->CreateLanguageMenu(pclLanguage);
    // Queued, because the slot deletes the menus, including the language menu, and must not do so
    // while the signal is still being sent. Unique, because this line runs again at each rebuild
    // and would otherwise add one more call per language change.
    connect(m_pclTranslation, &CAppTranslation::SignalNewTranslation, this, &CMainWindow::Raw_SlotNewTranslation,
            Qt::ConnectionType(Qt::UniqueConnection | Qt::QueuedConnection));
    pclView->addSeparator();
  }
  // F1: Ctrl+H is "Hide" already.
  Raw_AddAction(pclView, QT_TR_NOOP("Open User Guide"), QT_TR_NOOP("Open User Guide"),
                &CMainWindow::Raw_Menu_View_OpenReadMe, QKeySequence(Qt::Key_F1));
  pclView->addSeparator();

  // Only styles this Qt installation offers get an entry. With neither of the two, the default
  // entry is left out as well and all five indices stay at -1.
  const bool bFusion = StyleOffered(QStringLiteral("Fusion"));
  const bool bWindows11 = StyleOffered(QStringLiteral("windows11"));
  if (bFusion || bWindows11)
  {
    pclView->addSeparator();
    Raw_AddAction(pclView, QT_TR_NOOP("View in default style"), QT_TR_NOOP("Default windows style for GUI"),
                  &CMainWindow::Raw_Menu_View_WindowStyle, QKeySequence(), true);
    m_aiStyleIndex[GuiStyle_Default] = int(m_clActions.size()) - 1;
    if (bFusion)
    {
      Raw_AddAction(pclView, QT_TR_NOOP("View in light Fusion style"), QT_TR_NOOP("Light Fusion style for GUI"),
                    &CMainWindow::Raw_Menu_View_LightFusionStyle, QKeySequence(), true);
      m_aiStyleIndex[GuiStyle_LightFusion] = int(m_clActions.size()) - 1;
      Raw_AddAction(pclView, QT_TR_NOOP("View in dark Fusion style"), QT_TR_NOOP("Dark Fusion style for GUI"),
                    &CMainWindow::Raw_Menu_View_DarkFusionStyle, QKeySequence(), true);
      m_aiStyleIndex[GuiStyle_DarkFusion] = int(m_clActions.size()) - 1;
    }
    if (bWindows11)
    {
      Raw_AddAction(pclView, QT_TR_NOOP("View in light Windows 11 style"), QT_TR_NOOP("Light Windows 11 style for GUI"),
                    &CMainWindow::Raw_Menu_View_LightWindows11Style, QKeySequence(), true);
      m_aiStyleIndex[GuiStyle_LightWindows11] = int(m_clActions.size()) - 1;
      Raw_AddAction(pclView, QT_TR_NOOP("View in dark Windows 11 style"), QT_TR_NOOP("Dark Windows 11 style for GUI"),
                    &CMainWindow::Raw_Menu_View_DarkWindows11Style, QKeySequence(), true);
      m_aiStyleIndex[GuiStyle_DarkWindows11] = int(m_clActions.size()) - 1;
    }
    pclView->addSeparator();
  }
  Raw_AddAction(pclView, QT_TR_NOOP("About Qt..."), QT_TR_NOOP("About Qt..."), &CMainWindow::Raw_Menu_View_AboutQt);
  auto *pclAbout = new QAction(tr("About %1...").arg(QGuiApplication::applicationDisplayName()), this);
  pclAbout->setStatusTip(tr("About..."));
  connect(pclAbout, &QAction::triggered, this, &CMainWindow::Raw_Menu_View_AboutPrg);
  pclView->addAction(pclAbout);
  m_clActions.append(pclAbout);
}

// Compares the whole text, dots included, and searches m_clActions only, so language and tray
// entries are not found.
QAction *CMainWindow::Raw_FindAction(const QString &clstrText) const
{
  for (QAction *pclAction : m_clActions)
    if (pclAction->text() == clstrText)
      return pclAction;
  return nullptr;
}

void CMainWindow::Raw_CreateStatusView()
{
  // The new view starts empty; both callers go on to Raw_ApplyGuiStyle, which fills it.
  delete m_pclStatusView;
  m_pclStatusView = new QTextEdit(this);
  m_pclStatusView->setReadOnly(true);
  // Report lines are laid out in columns; only a line longer than the view
  // (a recorder's message) wraps, under its own column.
  m_pclStatusView->setLineWrapMode(QTextEdit::WidgetWidth);
  QFont clFont(QFontDatabase::families().contains(QStringLiteral("Consolas")) ? QStringLiteral("Consolas")
                                                                              : QStringLiteral("monospace"));
  clFont.setFixedPitch(true);
  clFont.setStyleHint(QFont::Monospace);
  m_pclStatusView->setFont(clFont);
  setCentralWidget(m_pclStatusView);
}

// The state passed in is ignored: the watcher is asked directly, so any caller may pass 0 to have
// the report redrawn.
void CMainWindow::Raw_RunStateChanged(int)
{
  if (!m_pclStatusView)
    return;
  // Read again at each redraw, since a change of style also changes the palette. Exactly black
  // text is taken as a light scheme and gets dark green; any other text colour gets bright green.
  m_clTextColour = QApplication::palette().color(QPalette::Text);
  m_clStoppedColour = Qt::red;
  m_clRunningColour = m_clTextColour == QColor(Qt::black) ? QColor(Qt::darkGreen) : QColor(Qt::green);
  const bool bRunning = m_pclWatcher && m_pclWatcher->IsChildRunning();

  m_pclStatusView->clear();
  QTextCursor clCursor(m_pclStatusView->document());
  QTextCharFormat clPlain;
  clPlain.setForeground(m_clTextColour);
  QTextCharFormat clLabel = clPlain;
  clLabel.setFontWeight(QFont::Bold);
  QTextCharFormat clHeading = clLabel;
  clHeading.setFontUnderline(true);

  clCursor.insertText(tr("Program information"), clHeading);
  clCursor.insertText(QStringLiteral("\n\n"), clPlain);
  QString clstrStart = m_bStartHidden ? tr("Hide GUI into tray") : tr("With open GUI");
  if (m_bToken)
    clstrStart += tr(", Token buffer enabled.");
  clCursor.insertText(tr("Start"), clLabel);
  clCursor.insertText(tr("               : %1\n").arg(clstrStart), clPlain);
  clCursor.insertText(QStringLiteral("\n"), clPlain);
  clCursor.insertText(tr("OndavisRecord"), clHeading);
  clCursor.insertText(QStringLiteral("\n\n"), clPlain);
  // Label and padding together fill MessageColumn: 14 + 8 = 22 characters here, 12 + 10 = 22 for
  // "Last message". A translation has to keep that sum for the values to line up.
  clCursor.insertText(tr("Program status"), clLabel);
  clCursor.insertText(tr("      : "), clPlain);
  QTextCharFormat clState = clLabel;
  clState.setForeground(bRunning ? m_clRunningColour : m_clStoppedColour);
  clCursor.insertText(bRunning ? tr("Running") : tr("Stopped"), clState);
  clCursor.insertText(QStringLiteral("\n"), clPlain);
  if (!m_clstrLastMessage.isEmpty())
  {
    QString clstrMessage = m_clstrLastMessage;
    clstrMessage.replace(QLatin1Char('\n'), QStringLiteral("\n") + QString(MessageColumn, QLatin1Char(' ')));
    // A hanging indent: what a long line wraps onto starts in the message's
    // column, the first line of each block at the left edge.
    const qreal dColumn = MessageColumn * QFontMetricsF(m_pclStatusView->font()).horizontalAdvance(QLatin1Char('x'));
    QTextBlockFormat clHanging;
    clHanging.setLeftMargin(dColumn);
    clHanging.setTextIndent(-dColumn);
    const int iFirst = clCursor.blockNumber();
    clCursor.insertText(tr("Last message"), clLabel);
    // Plain text: a message is the recorder's, never markup.
    clCursor.insertText(tr("        : %1\n").arg(clstrMessage), clPlain);
    // The text just inserted ends in a line break, so the cursor stands in the empty block after
    // the message. A message of two lines starting in block 7 fills blocks 7 and 8 and leaves the
    // cursor in 9; selecting from 7 to the block before the cursor indents the message and leaves
    // the restarts below unindented.
    QTextCursor clMessage(m_pclStatusView->document()->findBlockByNumber(iFirst));
    clMessage.setPosition(clCursor.block().previous().position(), QTextCursor::KeepAnchor);
    clMessage.mergeBlockFormat(clHanging);
  }
  if (!m_clstrlRestarts.isEmpty())
  {
    clCursor.insertText(QStringLiteral("\n"), clPlain);
    clCursor.insertText(tr("Restarts"), clLabel);
    clCursor.insertText(QStringLiteral("\n"), clPlain);
    for (const QString &clstrRestart : std::as_const(m_clstrlRestarts))
      clCursor.insertText(QStringLiteral("  %1\n").arg(clstrRestart), clPlain);
  }
  Raw_GrowForReport();
}

void CMainWindow::Raw_GrowForReport()
{
  // A report that no longer fits (a long message, many lines, restarts)
  // makes the window wider and taller, up to the screen; a window is never
  // made smaller.
  if (!isVisible() || isMaximized() || isFullScreen() || !screen())
    return;
  // The size limit is for the client area, so the window's borders are taken off: with 1920
  // available and borders of 16 in total, the limit is 1904. For a window already larger than that
  // the result is below its present size, and the comparison that follows leaves it unchanged.
  const QRect rectRoom = screen()->availableGeometry();
  const int iWidth =
      qMin(qMax(width(), Raw_ContentSize().width()), rectRoom.width() - (frameGeometry().width() - width()));
  if (iWidth > width())
  {
    // The text wraps again at the new width before its height is asked.
    resize(iWidth, height());
    m_pclStatusView->document()->setTextWidth(m_pclStatusView->viewport()->width());
  }
  const int iHeight =
      qMin(qMax(height(), Raw_ContentSize().height()), rectRoom.height() - (frameGeometry().height() - height()));
  if (iHeight > height())
    resize(width(), iHeight);
}

// Replaces the previous message, also the text of a failed launch. If the message ends up empty,
// the report leaves that section out.
void CMainWindow::Raw_FileChanged(const StructCardevoRecordStatus &stStatus)
{
  m_clstrLastMessage = stStatus.Message;
  QCardevoRecordStatus::SplitMessageTags(m_clstrLastMessage, RecordStatusTagTable);
  Raw_RunStateChanged(0);
}

// The window state is saved before the parts are replaced and restored once they are all in place.
// Raw_ApplyGuiStyle must follow the new menus and view, as it sets the marks and fills the report.
void CMainWindow::Raw_SlotNewTranslation()
{
  Raw_Menu_View_SaveWindow();
  Raw_CreateTrayIcon();
  Raw_CreateMenus();
  Raw_CreateStatusView();
  Raw_ApplyGuiStyle();
  Raw_Menu_View_RestoreWindow();
}

// ---------------------------------------------------------------------------
// File menu

void CMainWindow::Raw_Warning(const QString &clstrText)
{
  CModalSeam::Current().Message(QMessageBox::Warning, this, tr("Error"), clstrText, QMessageBox::Ok);
}

QString CMainWindow::Raw_CheckedRecordPath()
{
  const QString clstrPath = QOndavisBasic::GetRecordPath();
  if (clstrPath.isEmpty())
  {
    Raw_Warning(tr("No 'record path' in configuration file found!"));
    return QString();
  }
  // A viewer can upload this setting: only a folder is ever opened.
  if (!QFileInfo(clstrPath).isDir())
  {
    Raw_Warning(tr("'record path' does not exists\n<%1>").arg(clstrPath));
    return QString();
  }
  // Made absolute, so that the desktop link does not depend on the program's working folder.
  return QFileInfo(clstrPath).absoluteFilePath();
}

void CMainWindow::Raw_Menu_File_OpenDrawer_Record()
{
  const QString clstrPath = Raw_CheckedRecordPath();
  if (!clstrPath.isEmpty())
    CModalSeam::Current().OpenUrl(QUrl::fromLocalFile(clstrPath + QLatin1Char('/')));
}

void CMainWindow::Raw_Menu_File_CreateDrawerLink()
{
  const QString clstrPath = Raw_CheckedRecordPath();
  if (clstrPath.isEmpty())
    return;
  const QString clstrName = QDir(clstrPath).dirName();
  const QString clstrDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  const QString clstrLink = clstrDesktop + QLatin1Char('/') + clstrName;
  // A root folder such as "/" has no name of its own; the link path would then be the desktop
  // folder itself.
  const bool bNameOk = !clstrName.isEmpty() && clstrName != QStringLiteral(".") && clstrName != QStringLiteral("..");
  // The tests run left to right, so the link is tried only with a usable name and an existing
  // desktop folder. QFile::link does not overwrite: if the name is already taken, the warning
  // appears and the folder is not opened.
  if (!bNameOk || clstrDesktop.isEmpty() || !QDir().mkpath(clstrDesktop) || !QFile::link(clstrPath, clstrLink))
  {
    Raw_Warning(tr("Failed to create link on desktop!\n%1").arg(clstrLink));
    return;
  }
  CModalSeam::Current().OpenUrl(QUrl::fromLocalFile(clstrPath + QLatin1Char('/')));
}

void CMainWindow::Raw_Menu_File_OpenDrawer_Settings()
{
  const QString clstrFolder = QFileInfo(QDir::fromNativeSeparators(m_clstrLocationSettings)).absolutePath();
  if (m_clstrLocationSettings.isEmpty() || !QFileInfo(clstrFolder).isDir())
  {
    Raw_Warning(tr("Drawer does not exists!\n%1").arg(clstrFolder));
    return;
  }
  CModalSeam::Current().OpenUrl(QUrl::fromLocalFile(clstrFolder + QLatin1Char('/')));
}

void CMainWindow::Raw_Menu_File_Hide()
{
  Raw_HideWindow();
}

// Any answer other than Yes means the program goes on.
bool CMainWindow::Raw_AskStopRecord()
{
  return CModalSeam::Current().Message(QMessageBox::Question, this, tr("Close indication"),
                                       tr("Do you want also to stop the running record?"),
                                       QMessageBox::Yes | QMessageBox::Abort) == QMessageBox::Yes;
}

void CMainWindow::Raw_Menu_File_QuitApp()
{
  if (!Raw_AskStopRecord())
    return;
  // Both flags prepare for a close event caused by quit(): the first keeps closeEvent from hiding
  // the window and refusing the close, the second keeps it from asking again. Neither is written
  // to the settings, so the user's choice for the close button is kept.
  m_bCloseIsMinimize = true;
  m_bQuitConfirmed = true;
  QCoreApplication::quit();
}

// Either hides the window and refuses the close, or asks once and lets it go. The confirmed answer
// is remembered, so a further close event does not repeat the question.
void CMainWindow::closeEvent(QCloseEvent *pclEvent)
{
  if (!m_bCloseIsMinimize)
  {
    Raw_HideWindow();
    pclEvent->ignore();
    return;
  }
  if (m_bQuitConfirmed || Raw_AskStopRecord())
  {
    m_bQuitConfirmed = true;
    Raw_Menu_View_SaveWindow();
    pclEvent->accept();
    return;
  }
  pclEvent->ignore();
}

// The destructor calls Stop() again, so the watcher has to accept being stopped twice.
void CMainWindow::Raw_SlotAboutToQuit()
{
  m_pclWatcher->Stop();
  Raw_Menu_View_SaveWindow();
  m_bCloseIsMinimize = true;
}

// ---------------------------------------------------------------------------
// Alignment and View menus

void CMainWindow::Raw_Menu_Align_Show()
{
  // exec() returns only after the dialog is closed, so it can be deleted right away; the entries
  // must be loaded before it.
  auto *pclDialog = new QDlgAlignmentCfg;
  QDlgAlignmentCfg::Raw_LoadFolder(pclDialog->Entries(), QString(), QStringLiteral("OndavisDriver_*.ad"));
  pclDialog->exec();
  delete pclDialog;
}

void CMainWindow::Raw_Menu_View_SaveWindow()
{
  WindowCommands::SaveWindow(*this, m_pclSettings);
}

void CMainWindow::Raw_Menu_View_RestoreWindow()
{
  WindowCommands::RestoreWindow(*this, m_pclSettings);
}

void CMainWindow::Raw_Menu_View_Close2Hide()
{
  // Going from true to false turns hiding on, and Raw_ApplyGuiStyle then checks the menu entry.
  m_bCloseIsMinimize = !m_bCloseIsMinimize;
  m_pclSettings->setValue(QStringLiteral("CloseIsMinimize"), m_bCloseIsMinimize);
  Raw_ApplyGuiStyle();
}

void CMainWindow::Raw_Menu_View_Start2Hide()
{
  m_bStartHidden = !m_bStartHidden;
  m_pclSettings->setValue(QStringLiteral("StartHidden"), m_bStartHidden);
  Raw_ApplyGuiStyle();
}

void CMainWindow::Raw_Menu_View_AboutQt()
{
  // Qt's own title, "About Qt", in Qt's own translation.
  QMessageBox::aboutQt(this);
}

void CMainWindow::Raw_Menu_View_AboutPrg()
{
  WindowCommands::ShowAbout(this);
}

void CMainWindow::Raw_Menu_View_OpenReadMe()
{
  // No translation object or a negative language gives an empty name; otherwise the number is
  // turned into a locale name, for example German into "de_DE".
  const int iLanguage = m_pclTranslation ? m_pclTranslation->CurrentLanguage() : -1;
  WindowCommands::OpenUserGuide(this, iLanguage < 0 ? QString() : QLocale(QLocale::Language(iLanguage)).name());
}

// The style is set before the palette because the standard palette is asked of the new style. The
// number is stored before Raw_UpdateStyleChecks, which reads it back, and the report is redrawn
// last, since its colours come from the new palette. A style that is not offered changes nothing,
// not even the stored number.
void CMainWindow::Raw_SetStyle(int iGuiStyle, const QString &clstrStyle, int iScheme)
{
  if (!StyleOffered(clstrStyle))
    return;
  QApplication::setStyle(clstrStyle);
  if (iScheme == SchemeDark)
    QApplication::setPalette(CColorScheme::DarkPalette());
  else if (iScheme == SchemeLight)
    QApplication::setPalette(CColorScheme::LightPalette());
  else
    QApplication::setPalette(QApplication::style()->standardPalette());
  m_pclSettings->setValue(QStringLiteral("GuiStyle"), iGuiStyle);
  Raw_UpdateStyleChecks();
  Raw_RunStateChanged(0);
}

void CMainWindow::Raw_Menu_View_WindowStyle()
{
  // The first key is the fallback when neither named style exists; with no styles at all it is an
  // empty string, which Raw_SetStyle turns away.
  QString clstrStyle = QStyleFactory::keys().value(0);
  if (StyleOffered(QStringLiteral("windows11")))
    clstrStyle = QStringLiteral("windows11");
  else if (StyleOffered(QStringLiteral("Fusion")))
    clstrStyle = QStringLiteral("Fusion");
  Raw_SetStyle(GuiStyle_Default, clstrStyle, SchemeSystem);
}

void CMainWindow::Raw_Menu_View_LightFusionStyle()
{
  Raw_SetStyle(GuiStyle_LightFusion, QStringLiteral("Fusion"), SchemeLight);
}

void CMainWindow::Raw_Menu_View_DarkFusionStyle()
{
  Raw_SetStyle(GuiStyle_DarkFusion, QStringLiteral("Fusion"), SchemeDark);
}

void CMainWindow::Raw_Menu_View_LightWindows11Style()
{
  Raw_SetStyle(GuiStyle_LightWindows11, QStringLiteral("windows11"), SchemeLight);
}

void CMainWindow::Raw_Menu_View_DarkWindows11Style()
{
  Raw_SetStyle(GuiStyle_DarkWindows11, QStringLiteral("windows11"), SchemeDark);
}

// The style entries are not in an action group, so exclusivity is made here. It also sets the mark
// again when the user clicks the current style, which Qt has just unchecked.
void CMainWindow::Raw_UpdateStyleChecks()
{
  const int iStored = m_pclSettings->value(QStringLiteral("GuiStyle")).toInt();
  for (int i = 0; i < 5; ++i)
    if (m_aiStyleIndex[i] >= 0)
      m_clActions[m_aiStyleIndex[i]]->setChecked(i == iStored);
}

void CMainWindow::Raw_ApplyGuiStyle()
{
  // setChecked does not emit triggered, so setting the marks does not call the toggling slots
  // again.
  if (m_iCloseToHideIndex >= 0)
    m_clActions[m_iCloseToHideIndex]->setChecked(!m_bCloseIsMinimize);
  if (m_iStartHiddenIndex >= 0)
    m_clActions[m_iStartHiddenIndex]->setChecked(m_bStartHidden);
  // A missing value or "abc" gives 0, -3 gives 0 and 7 gives 4, so the number is a valid index
  // into m_aiStyleIndex.
  bool bNumber = false;
  int iStyle = m_pclSettings->value(QStringLiteral("GuiStyle")).toInt(&bNumber);
  // Not a number or below 0: the default style; above 4: the last.
  if (!bNumber || iStyle < 0)
    iStyle = GuiStyle_Default;
  iStyle = std::min(iStyle, int(GuiStyle_DarkWindows11));
  // Triggering the entry runs the same path as a click, through Raw_SetStyle, and redraws the
  // report at its end. If the stored style is not offered, the current style and the stored number
  // stay as they are and only the report is redrawn.
  if (m_aiStyleIndex[iStyle] >= 0)
    m_clActions[m_aiStyleIndex[iStyle]]->trigger();
  else
    Raw_RunStateChanged(0);
}

void CMainWindow::Raw_TrayIconActivated(QSystemTrayIcon::ActivationReason eReason)
{
  switch (eReason)
  {
  case QSystemTrayIcon::Trigger:
  case QSystemTrayIcon::DoubleClick:
    // A click toggles: a window on screen is hidden, a minimised one returns to normal size, and a
    // hidden one is shown as it was, maximised if it was so before. The middle click brings it to
    // normal size instead and does not hide it.
    if (isVisible() && !isMinimized())
    {
      Raw_HideWindow();
      return;
    }
    if (isMinimized())
      showNormal();
    else
      show();
    activateWindow();
    break;
  case QSystemTrayIcon::MiddleClick:
    showNormal();
    activateWindow();
    break;
  default:
    break;
  }
}
