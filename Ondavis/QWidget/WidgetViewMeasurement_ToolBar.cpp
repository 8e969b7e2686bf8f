// The measurement view's toolbars, icons, option dialogs, context menu and
// help text, and the texts and parsers of its sliders and fields.
#include "CDialogSeam.h"
#include "OndavisDocData.h"
#include "QDialog/DlgNumber.h"
#include "QDialog/DlgSettings.h"
#include "ShownNumbers.h"
#include "ShownSpinBox.h"
#include "ViewWindows.h"
#include "WidgetDevice.h"
#include "WidgetEditJob.h"
#include "WidgetSearch.h"
#include "WidgetSpectrum.h"
#include "WidgetViewMeasurement.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolBar>
#include <cmath>

namespace
{
// Narrowest and widest a toolbar slider gets, in average characters: room to
// move without taking the room of the buttons after it.
constexpr int SLIDER_MIN_CHARS = 6;
constexpr int SLIDER_MAX_CHARS = 12;
// The toolbar's icons are drawn this high (and no wider); their buttons are
// sized for them, not for the style's larger toolbar icons.
constexpr int ICON_HEIGHT = 20;

// Width of a line edit that shows its whole text: the text, the edit's inner
// margins and the style's frame.
int Raw_LineEditWidth(const QLineEdit *pclEdit)
{
  // QLineEdit::initStyleOption() is protected and can't be called from a free function, so the
  // option is filled in by hand. The style reads the frame width, the sunken state and the
  // rectangle from it when it works out how much it adds around the contents.
  QStyleOptionFrame clOption;
  clOption.initFrom(pclEdit);
  clOption.rect = pclEdit->contentsRect();
  clOption.lineWidth = pclEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &clOption, pclEdit);
  clOption.midLineWidth = 0;
  clOption.state |= QStyle::State_Sunken;
  clOption.features = QStyleOptionFrame::None;
  // Uses the edit's own font and text margins, and the text as displayed, input mask literals
  // included. The width therefore holds only for the text and font the edit has at the time of the
  // call; set the text first.
  const QFontMetrics clMetrics = pclEdit->fontMetrics();
  const QMargins clText = pclEdit->textMargins();
  // Two pixels each side inside the edit, one for the cursor, one character spare.
  const QSize clContents(clMetrics.horizontalAdvance(pclEdit->displayText()) + clMetrics.averageCharWidth() + 5 +
                             clText.left() + clText.right(),
                         clMetrics.height());
  // The style adds its frame around the contents. With a text 100 pixels wide, an average
  // character of 7 and no text margins, the contents are 100 + 7 + 5 = 112 pixels wide and the
  // result is that plus the frame.
  return pclEdit->style()->sizeFromContents(QStyle::CT_LineEdit, &clOption, clContents, pclEdit).width();
}
} // namespace

// ---- texts and parsers -----------------------------------------------------------

double CWidgetViewMeasurement::Raw_TimeSeconds(int lValue)
{
  // Tenths below a second, whole seconds above.
  return lValue > 60 ? (70 - lValue) / 10.0 : double(61 - lValue);
}

QString CWidgetViewMeasurement::Raw_TimeText(int lValue)
{
  return tr("%1 [s]").arg(Shown_Number(Raw_TimeSeconds(lValue), 'f', 1), 4);
}

// Text for the note in the time dialog. Position 0 must be caught first, because Raw_TimeText()
// would show it as 61.0 s, although it stands for no limit.
QString CWidgetViewMeasurement::Raw_TimeUsedText(int lValue)
{
  if (lValue == 0)
    return tr("Time used: %1 (unlimited)").arg(QChar(0x221E));
  // Trimming drops the padding in front of times below ten seconds, which would leave a double
  // space after the colon.
  return tr("Time used: %1").arg(Raw_TimeText(lValue).trimmed());
}

// Label beside the min/max hold slider. That slider starts at 0, so the label needs the infinity
// sign for the unlimited position; each other position reads as its time.
QString CWidgetViewMeasurement::Raw_HoldLabelText(int lValue)
{
  if (lValue == 0)
    return tr(" %1 [s]").arg(QChar(0x221E));
  return Raw_TimeText(lValue);
}

// Takes the average time as the settings hold it, not a slider position. It goes through the same
// View_AverageSlider() conversion that places the slider when the toolbar is filled, so label and
// slider agree. There is no unlimited case, since the average slider starts at 1.
QString CWidgetViewMeasurement::Raw_AvgLabelText(int lValue)
{
  return Raw_TimeText(View_AverageSlider(lValue));
}

// Turns a text such as "12.5 [s]" into a slider position: the unit is cut off, the rest is read as
// a number and Raw_TimeFromSeconds() converts it. If the number can't be read, the result is false
// and lValue keeps its old content, so callers must test the result before using it.
bool CWidgetViewMeasurement::Raw_TimeFromText(const QString &clstrText, int lCapTenths, int &lValue)
{
  QString clstrNumber = clstrText;
  clstrNumber.remove(QStringLiteral(" [s]"));
  double dSeconds = 0.0;
  if (!Shown_ReadNumber(clstrNumber, &dSeconds))
    return false;
  lValue = Raw_TimeFromSeconds(dSeconds, lCapTenths);
  return true;
}

// Inverse of Raw_TimeSeconds(), on the slider's coarse scale. lCapTenths limits the longest time
// and so the lowest position: 610 allows position 0, which is unlimited, while 600 stops at
// position 1, which is 60 s. A cap of 620 or more could give a negative position.
int CWidgetViewMeasurement::Raw_TimeFromSeconds(double dSeconds, int lCapTenths)
{
  // The bound of a billion keeps the value in the range std::llround() can return, however large
  // the input is. The cap is applied after rounding, in whole tenths, so the result also fits the
  // int below.
  const long long llTenths = qMin<long long>(std::llround(qBound(-1.0e9, dSeconds * 10.0, 1.0e9)), lCapTenths);
  const int c = int(llTenths);
  // From ten tenths on, the integer division drops the fraction: 12.7 s is c = 127, gives 61 - 12
  // = 49 and reads back as 12.0 s. Below one second tenths are kept: 0.5 s gives 70 - 5 = 65.
  // Zero, negative and tiny times end at 0.2 s, position 68.
  return c > 9 ? 61 - c / 10 : 70 - qMax(c, 2);
}

// The number is padded to two characters, so the label holds as many characters for 3 dB as for 30
// dB and the toolbar shifts less while the slider moves.
QString CWidgetViewMeasurement::Raw_SnrText(int lSnr)
{
  return tr("%1 dB ").arg(lSnr, 2);
}

QString CWidgetViewMeasurement::Raw_BandwidthText(qint64 llBandwidth)
{
  // Negative as a 32-bit number reads as 1; above the field's range it shows
  // the field's maximum (a remainder would show 150 MHz as 50 MHz).
  const qint32 lValue = qint32(quint32(quint64(llBandwidth)));
  // The 32-bit value only decides whether 1 is shown; the number shown otherwise comes from the
  // full 64-bit value. For example 3,000,000,000 turns into -1,294,967,296 and shows as 1, and so
  // does 0.
  if (lValue < 1)
    return QDlgSettings::FormatBandwidth(1);
  return QDlgSettings::FormatBandwidth(int(qMin<qint64>(llBandwidth, QDlgSettings::MaxBandwidth)));
}

// Gives -1 when the text can't be parsed. A bandwidth of 0 is no failure here, so a caller that
// needs a usable value has to test for at least 1, as Raw_Dialog_Bandwidth() does.
qint32 CWidgetViewMeasurement::Raw_BandwidthFromText(const QString &clstrText)
{
  qint32 lBandwidth = 0;
  if (!QDlgSettings::Raw_ParseBandwidth(clstrText, lBandwidth))
    return -1;
  return lBandwidth;
}

// The text is rich text, put together from one translatable string per numbered point. Each source
// string is the key to its translation, so a changed wording shows untranslated until the
// translation files follow.
QString CWidgetViewMeasurement::Raw_HelpText()
{
  return tr("<u>Mouse usage for viewing spectrum:</u><br>") +
         tr("1) Use the <b>right mouse button</b> to open the pop-up menu.<br>") +
         tr("2) Hold down the <b>right mouse button</b> and <b>move</b> the mouse up/down to move the Y-axis.<br>") +
         tr("3) Use the <b>mouse wheel</b> to zoom in/out on the Y-axis range.<br>") +
         tr("4) Hold down the <b>left mouse button</b> and <b>move</b> the mouse to select an area in the X-axis "
            "direction. When the <b>RSS/Time</b> tool is selected, the measurement is limited to the selected "
            "range.<br>") +
         tr("5) Hold down the <b>left mouse button</b>, press the <b>Shift key</b>, and <b>move</b> the mouse to "
            "select an area in the Y-axis direction.<br>") +
         tr("6) Press the <b>Alt key</b> and <b>move</b> the mouse to set a line marker in the direction of the "
            "X-axis. Save with <i>Ctrl+Enter</i>, cycel color with <i>Ctl+Space</i> and cancel with <i>Esc</i> "
            "key.<br>") +
         tr("7) Press the <b>Ctrl key</b> and <b>move</b> the mouse to set a line marker in the direction of the "
            "Y-axis. Save with <i>Ctrl+Enter</i>, cycel color with <i>Ctl+Space</i> and cancel with <i>Esc</i> "
            "key.<br>") +
         tr("8) By <b>double-clicking</b> on an RSSI peak, you can turn the bandwidth, peak, and channel power "
            "measurements on or off.");
}

// ---- icons -------------------------------------------------------------------------

namespace
{
// One toolbar icon, ICON_HEIGHT pixels high, drawn once.
QIcon Raw_DrawIcon(int iWidth, const std::function<void(QPainter &)> &fnDraw)
{
  // A new QImage has undefined content. Without the transparent fill, the pixels the drawing
  // doesn't touch would show whatever was in memory.
  QImage clImage(iWidth, ICON_HEIGHT, QImage::Format_RGBA8888);
  clImage.fill(Qt::transparent);
  QPainter clPainter(&clImage);
  clPainter.setRenderHint(QPainter::Antialiasing);
  fnDraw(clPainter);
  // The painter is ended by hand because it would otherwise stay active on the image until the
  // function returns, while the image is already being converted to a pixmap.
  clPainter.end();
  return QIcon(QPixmap::fromImage(clImage));
}
} // namespace

// Fills the icon array once for the life of the widget; later calls return at once. The array's
// order is a contract with Raw_Fill_MeasureToolBar(), which picks icons by index: 0 freeze, 1
// resume, 2 clear, 3 min/max hold, 4 average, 5 peak. Coordinates are pixels in an image of the
// given width and ICON_HEIGHT, so a changed height needs changed drawings.
void CWidgetViewMeasurement::Raw_Build_Icons()
{
  if (m_bIconsBuilt)
    return;
  // These values hold only red, green and blue. QColor ignores the alpha part of a plain RGB
  // number, so the colours are opaque.
  const QColor clBlue(0x2C6FB7);
  const QColor clGreen(0x3C9A3C);
  const QColor clRed(0xC8372D);
  const QColor clGrey(0x5A5A5A);
  // Freeze: two bars of a pause sign.
  m_aclIcon[0] = Raw_DrawIcon(20,
                              [&](QPainter &p)
                              {
                                p.fillRect(QRectF(5, 3, 3.5, 14), clBlue);
                                p.fillRect(QRectF(11.5, 3, 3.5, 14), clBlue);
                              });
  // Resume: a play triangle.
  m_aclIcon[1] = Raw_DrawIcon(16,
                              [&](QPainter &p)
                              {
                                QPainterPath clPath;
                                clPath.moveTo(3, 3);
                                clPath.lineTo(14, 10);
                                clPath.lineTo(3, 17);
                                clPath.closeSubpath();
                                p.fillPath(clPath, clGreen);
                              });
  // Clear: a cross.
  m_aclIcon[2] = Raw_DrawIcon(18,
                              [&](QPainter &p)
                              {
                                p.setPen(QPen(clRed, 2.5, Qt::SolidLine, Qt::RoundCap));
                                p.drawLine(QPointF(4, 4), QPointF(14, 16));
                                p.drawLine(QPointF(14, 4), QPointF(4, 16));
                              });
  // Min/max hold: an upper and a lower trace.
  m_aclIcon[3] = Raw_DrawIcon(19,
                              [&](QPainter &p)
                              {
                                p.setPen(QPen(clRed, 1.6));
                                p.drawPolyline(QPolygonF({{1, 8}, {5, 6}, {8, 2}, {11, 6}, {15, 5}, {18, 7}}));
                                p.setPen(QPen(clBlue, 1.6));
                                p.drawPolyline(QPolygonF({{1, 17}, {5, 15}, {8, 12}, {11, 15}, {15, 14}, {18, 16}}));
                              });
  // Average: a smooth trace through a noisy one.
  m_aclIcon[4] =
      Raw_DrawIcon(20,
                   [&](QPainter &p)
                   {
                     p.setPen(QPen(clGrey, 1.0));
                     p.drawPolyline(QPolygonF(
                         {{1, 12}, {3, 8}, {5, 14}, {7, 7}, {9, 13}, {11, 6}, {13, 12}, {15, 8}, {17, 13}, {19, 9}}));
                     p.setPen(QPen(clGreen, 2.0));
                     p.drawLine(QPointF(1, 10.5), QPointF(19, 10.5));
                   });
  // Peak: a spectrum peak with its marker.
  m_aclIcon[5] =
      Raw_DrawIcon(19,
                   [&](QPainter &p)
                   {
                     p.setPen(QPen(clBlue, 1.6));
                     p.drawPolyline(QPolygonF({{1, 18}, {6, 16}, {8, 12}, {9.5, 6}, {11, 12}, {13, 16}, {18, 18}}));
                     QPainterPath clPath;
                     clPath.moveTo(7, 1);
                     clPath.lineTo(12, 1);
                     clPath.lineTo(9.5, 4.5);
                     clPath.closeSubpath();
                     p.fillPath(clPath, clRed);
                   });
  // Set last, as this flag also tells the toolbar fill whether it may use the icons or has to show
  // texts instead.
  m_bIconsBuilt = true;
}

// ---- filling -----------------------------------------------------------------------

void CWidgetViewMeasurement::FillMainToolBar(QToolBar *pclToolBar, int lType)
{
  // Types 0 and 1 are two layouts of the measurement toolbar: 0 has the buttons to step through
  // recordings, 1 has freeze and clear. Types 2 and 3 are the toolbars with the job editor and the
  // search panel. Other types do nothing.
  if (!pclToolBar)
    return;
  Raw_Build_Icons();
  if (lType == 0 || lType == 1)
  {
    // The pointer must be stored before the fill, which takes the toolbar from the member and not
    // from a parameter.
    m_pclToolBar = pclToolBar;
    // Switching between types 0 and 1 rebuilds the toolbar; a repeated call with the same type
    // keeps the existing widgets and their values.
    if (lType != m_lToolBarType)
    {
      m_lToolBarType = lType;
      Raw_Fill_ToolBar(lType);
      Raw_Update_View();
    }
    // Runs on every call for types 0 and 1, also when nothing was rebuilt, so the caller gets a
    // toolbar whose items are all disabled. An item without an action of its own is skipped;
    // sliders and labels inside a box follow the box, whose action is the one disabled.
    for (int i = 0; i < MeasureItem_Count; ++i)
      if (QAction *pclAction = Raw_ItemAction(i))
        pclAction->setEnabled(false);
  }
  else if (lType == 2)
  {
    m_pclJobToolBar = pclToolBar;
    Raw_Fill_ToolBar(2);
  }
  else if (lType == 3)
  {
    m_pclSearchToolBar = pclToolBar;
    Raw_Fill_ToolBar(3);
  }
}

void CWidgetViewMeasurement::Raw_Fill_ToolBar(int lType)
{
  // The fills read the settings from the document and hand it to the panels, so it has to be set
  // before FillMainToolBar() is called. That method records the type first and doesn't fill again
  // for the same type.
  if (!m_pclDoc)
    return;
  // m_bUpdating is raised here and not in the two fill methods, because those return early when
  // their toolbar is missing and the flag must drop in that case too. It is set to false at the
  // end, not restored, so a fill must not run inside another section that relies on the flag.
  m_bUpdating = true;
  if (lType == 0 || lType == 1)
    Raw_Fill_MeasureToolBar(lType);
  else if (lType == 2 || lType == 3)
    Raw_Fill_PanelToolBar(lType);
  m_bUpdating = false;
}

void CWidgetViewMeasurement::Raw_Fill_PanelToolBar(int lType)
{
  QToolBar *pclBar = lType == 2 ? m_pclJobToolBar : m_pclSearchToolBar;
  if (!pclBar)
    return;
  // Types 2 and 3 are filled anew on each call, so the panel of an earlier call has to leave the
  // toolbar first.
  pclBar->clear();
  if (lType == 2)
  {
    // The editor takes the toolbar's orientation before it is first shown.
    auto *pclEditor = new QWidgetEditJob(m_pclDoc);
    pclEditor->setObjectName(QStringLiteral("EditJob"));
    // orientationChanged comes only on a change, so the present orientation is passed by a direct
    // call and later ones by the connection. The connection ends by itself when either side is
    // destroyed.
    pclEditor->Slot_Set_Orientation(pclBar->orientation());
    connect(pclBar, &QToolBar::orientationChanged, pclEditor, &QWidgetEditJob::Slot_Set_Orientation);
    // The toolbar takes ownership of the panel with addWidget(), which is why it is created
    // without a parent.
    pclBar->addWidget(pclEditor);
  }
  else
  {
    // The search panel likewise; its toolbar shows while the search runs.
    auto *pclSearch = new QWidgetSearch(m_pclDoc);
    pclSearch->setObjectName(QStringLiteral("Search"));
    pclSearch->Slot_Set_Orientation(pclBar->orientation());
    connect(pclBar, &QToolBar::orientationChanged, pclSearch, &QWidgetSearch::Slot_Set_Orientation);
    pclBar->addWidget(pclSearch);
  }
}

void CWidgetViewMeasurement::Raw_Fill_MeasureToolBar(int lType)
{
  QToolBar *pclBar = m_pclToolBar;
  if (!pclBar)
    return;
  // A copy of the settings, so the whole toolbar is built from one state even if a setting changes
  // during the fill.
  const StructSettingsData s = m_pclDoc->Settings();
  // The items of an earlier fill go for good (a cleared toolbar keeps its
  // actions as children), and with the widget actions their widgets.
  const QList<QAction *> clOld = pclBar->actions();
  // clear() empties the toolbar's action list, so the list to delete from was taken just before.
  // Only actions whose parent is this toolbar are deleted; one added from elsewhere still belongs
  // to its owner.
  pclBar->clear();
  for (QAction *pclOld : clOld)
    if (pclOld->parent() == pclBar)
      delete pclOld;
  // Every item fits a 1280 pixel screen beside the tool box, in German too:
  // a button sized for a 24 pixel icon would waste 4 pixels around each.
  pclBar->setIconSize(QSize(ICON_HEIGHT, ICON_HEIGHT));

  // Each object is named by kind and item number: item 7 has the action "Action_7" and the widget
  // "Widget_7". A number must be used once per toolbar, or a search by name finds the wrong
  // object.
  const auto fnName = [](QObject *pclObject, const char *pszKind, int iItem)
  { pclObject->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(pszKind)).arg(iItem)); };
  const auto fnAction = [&](int iItem, const QString &clstrText, const QString &clstrTip, bool bCheckable)
  {
    QAction *pclAction = pclBar->addAction(clstrText);
    fnName(pclAction, "Action", iItem);
    pclAction->setData(iItem);
    // Without a tip of its own, the action keeps the tool tip Qt derives from its text, which an
    // empty string shouldn't replace.
    if (!clstrTip.isEmpty())
      pclAction->setToolTip(clstrTip);
    pclAction->setCheckable(bCheckable);
    // The toolbar creates the button for an action itself, so it can be named only after the
    // action was added.
    if (QWidget *pclButton = pclBar->widgetForAction(pclAction))
      fnName(pclButton, "Widget", iItem);
    return pclAction;
  };
  // For a ready-made widget the toolbar makes a wrapping action and takes ownership of the widget.
  // Show, hide or enable the item through this action, since the toolbar's layout follows the
  // action and not the widget.
  const auto fnWidget = [&](int iItem, QWidget *pclWidget)
  {
    fnName(pclWidget, "Widget", iItem);
    QAction *pclAction = pclBar->addWidget(pclWidget);
    fnName(pclAction, "Action", iItem);
    pclAction->setData(iItem);
    return pclAction;
  };
  const auto fnSlider = [&](int iItem, int iMin, int iMax, int iValue, const QString &clstrTip)
  {
    auto *pclSlider = new QSlider(pclBar->orientation());
    fnName(pclSlider, "Widget", iItem);
    // The range comes before the value, so the value is clamped to the slider's own limits and not
    // to Qt's default of 0 to 99. The caller connects valueChanged later, so the starting value
    // calls no slot.
    pclSlider->setRange(iMin, iMax);
    pclSlider->setValue(iValue);
    pclSlider->setTickPosition(QSlider::TicksBelow);
    pclSlider->setToolTip(clstrTip);
    // A narrow dock squeezes the toolbar's widgets; a slider keeps room to move.
    pclSlider->setMinimumWidth(pclSlider->fontMetrics().averageCharWidth() * SLIDER_MIN_CHARS);
    pclSlider->setMaximumWidth(pclSlider->fontMetrics().averageCharWidth() * SLIDER_MAX_CHARS);
    connect(pclBar, &QToolBar::orientationChanged, pclSlider, &QSlider::setOrientation);
    return pclSlider;
  };
  const auto fnLabel = [&](int iItem)
  {
    auto *pclLabel = new QLabel();
    fnName(pclLabel, "Widget", iItem);
    return pclLabel;
  };
  // Puts several widgets into the toolbar as one item. The layout makes the box their parent, so
  // they live and die with it, and disabling the box's action disables them together. The children
  // carry widget names but have no action.
  const auto fnBox = [&](int iItem, std::initializer_list<QWidget *> clChildren)
  {
    auto *pclBox = new QWidget();
    auto *pclLayout = new QHBoxLayout(pclBox);
    pclLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *pclChild : clChildren)
      pclLayout->addWidget(pclChild);
    fnWidget(iItem, pclBox);
  };
  const auto fnMenuEntry = [this](QMenu *pclMenu, const QString &clstrText, const QString &clstrTip,
                                  void (CWidgetViewMeasurement::*pfnSlot)())
  {
    // This form of addAction() also connects the entry's triggered signal to the slot of this
    // widget.
    QAction *pclAction = pclMenu->addAction(clstrText, this, pfnSlot);
    if (!clstrTip.isEmpty())
      pclAction->setStatusTip(clstrTip);
  };

  if (lType == 1)
  {
    // The action has no text: its icon, or a replacement text, is set in the finishing steps. The
    // tool tip given here is replaced there too.
    QAction *pclFreeze = fnAction(MeasureItem_Freeze, QString(), tr("Freeze/Resume"), true);
    connect(pclFreeze, &QAction::triggered, this, &CWidgetViewMeasurement::Raw_ViewJob_Freeze);
    QAction *pclClear = fnAction(MeasureItem_Clear, QString(), tr("Clear 60s cache"), false);
    connect(pclClear, &QAction::triggered, this, &CWidgetViewMeasurement::Raw_ViewJob_Clear);
  }
  else
  {
    connect(fnAction(MeasureItem_Previous, tr("<"), tr("Find previous"), false), &QAction::triggered, this,
            &CWidgetViewMeasurement::Raw_Step_Measure_Last);
    connect(fnAction(MeasureItem_Next, tr(">"), tr("Find next"), false), &QAction::triggered, this,
            &CWidgetViewMeasurement::Raw_Step_Measure_Next);
    // The second argument tells translators which "Last" is meant. The same English word names the
    // jump to the final measurement in the other menu, and other languages may need two different
    // words.
    auto *pclLast = new QPushButton(tr("Last", "skip back button"));
    // The menu is a child of its button and goes with it when the toolbar is filled again;
    // setMenu() alone doesn't take ownership.
    auto *pclLastMenu = new QMenu(pclLast);
    fnMenuEntry(pclLastMenu, tr("10 seconds"), tr("Skip back 10 seconds."),
                &CWidgetViewMeasurement::Raw_Step_Measure_Last_10s);
    fnMenuEntry(pclLastMenu, tr("30 seconds"), tr("Skip back 30 seconds."),
                &CWidgetViewMeasurement::Raw_Step_Measure_Last_30s);
    fnMenuEntry(pclLastMenu, tr("60 seconds"), tr("Skip back 60 seconds."),
                &CWidgetViewMeasurement::Raw_Step_Measure_Last_60s);
    fnMenuEntry(pclLastMenu, tr(" 5 minutes"), tr("Skip back  5 minutes."),
                &CWidgetViewMeasurement::Raw_Step_Measure_Last_5m);
    fnMenuEntry(pclLastMenu, tr("10 minutes"), tr("Skip back 10 minutes."),
                &CWidgetViewMeasurement::Raw_Step_Measure_Last_10m);
    fnMenuEntry(pclLastMenu, tr("30 minutes"), tr("Skip back 30 minutes."),
                &CWidgetViewMeasurement::Raw_Step_Measure_Last_30m);
    fnMenuEntry(pclLastMenu, tr("First"), tr("Jump to the first measurement."),
                &CWidgetViewMeasurement::Raw_Step_Measure_Start);
    pclLast->setMenu(pclLastMenu);
    fnWidget(MeasureItem_Last, pclLast);
    auto *pclNext = new QPushButton(tr("Next"));
    auto *pclNextMenu = new QMenu(pclNext);
    fnMenuEntry(pclNextMenu, tr("10 seconds"), tr("Skip forward 10 seconds."),
                &CWidgetViewMeasurement::Raw_Step_Measure_Next_10s);
    fnMenuEntry(pclNextMenu, tr("30 seconds"), tr("Skip forward 30 seconds."),
                &CWidgetViewMeasurement::Raw_Step_Measure_Next_30s);
    fnMenuEntry(pclNextMenu, tr("60 seconds"), tr("Skip forward 60 seconds."),
                &CWidgetViewMeasurement::Raw_Step_Measure_Next_60s);
    fnMenuEntry(pclNextMenu, tr(" 5 minutes"), tr("Skip forward  5 minutes."),
                &CWidgetViewMeasurement::Raw_Step_Measure_Next_5m);
    fnMenuEntry(pclNextMenu, tr("10 minutes"), tr("Skip forward 10 minutes."),
                &CWidgetViewMeasurement::Raw_Step_Measure_Next_10m);
    fnMenuEntry(pclNextMenu, tr("30 minutes"), tr("Skip forward 30 minutes."),
                &CWidgetViewMeasurement::Raw_Step_Measure_Next_30m);
    fnMenuEntry(pclNextMenu, tr("Last"), tr("Jump to the last measurement."),
                &CWidgetViewMeasurement::Raw_Step_Measure_End);
    pclNext->setMenu(pclNextMenu);
    fnWidget(MeasureItem_NextMenu, pclNext);
  }
  pclBar->addSeparator();

  // The index is set before the caller connects currentIndexChanged, so filling the box doesn't
  // report a selection.
  const auto fnCombo = [&](int iItem, const QStringList &clItems, const QString &clstrTip, int iIndex)
  {
    auto *pclCombo = new QComboBox();
    pclCombo->addItems(clItems);
    pclCombo->setToolTip(clstrTip);
    pclCombo->setCurrentIndex(iIndex);
    pclCombo->setEditable(false);
    pclCombo->setMaxVisibleItems(10);
    fnWidget(iItem, pclCombo);
    return pclCombo;
  };
  // The settings hold the index itself: 0 is filled, 1 is lines. The context menu tests the same
  // numbers, so a new order here has to be made there as well.
  QComboBox *pclStyle =
      fnCombo(MeasureItem_Style, {tr("Filled"), tr("Lines")}, tr("Spectrum View Type"), s.lSpectrumStyle);
  connect(pclStyle, &QComboBox::currentIndexChanged, this, &CWidgetViewMeasurement::Raw_ViewJob_Style);
  // Again the index is the stored value: 0 none, 1 waterfall, 2 RSSI over time, as the context
  // menu also expects.
  QComboBox *pclTool = fnCombo(MeasureItem_Tool, {tr("None"), tr("Waterfall"), tr("RSSI/Time")},
                               tr("Lower display selection"), s.lActiveTool);
  connect(pclTool, &QComboBox::currentIndexChanged, this, &CWidgetViewMeasurement::Raw_ViewJob_Tool);
  pclBar->addSeparator();

  QAction *pclHold = fnAction(MeasureItem_Hold, QString(), tr("Show Min/Max Hold"), true);
  // The slots of the checkable buttons hang on triggered, which setChecked() doesn't emit, unlike
  // toggled. Restoring the stored state therefore doesn't count as a click.
  pclHold->setChecked(s.bMinMaxHold != 0);
  connect(pclHold, &QAction::triggered, this, &CWidgetViewMeasurement::Raw_ViewJob_ShowMinMaxHold);
  // Position 0 is unlimited, 1 is 60 s and 68 is 0.2 s, the shortest time Raw_TimeFromSeconds()
  // gives. The average slider below starts at 1, as an average has no unlimited setting.
  QSlider *pclHoldSlider =
      fnSlider(MeasureItem_HoldSlider, 0, 68, s.lMinMaxHoldTime, tr("Show Min/Max Hold over this time"));
  QLabel *pclHoldLabel = fnLabel(MeasureItem_HoldLabel);
  fnBox(MeasureItem_HoldBox, {pclHoldSlider, pclHoldLabel});
  connect(pclHoldSlider, &QSlider::valueChanged, this, &CWidgetViewMeasurement::Raw_ViewJob_MinMaxHold);
  pclBar->addSeparator();

  QAction *pclAvg = fnAction(MeasureItem_Avg, QString(), tr("Show Average"), true);
  pclAvg->setChecked(s.bAvgMinMax != 0);
  connect(pclAvg, &QAction::triggered, this, &CWidgetViewMeasurement::Raw_ViewJob_ShowAvg);
  QSlider *pclAvgSlider =
      fnSlider(MeasureItem_AvgSlider, 1, 68, View_AverageSlider(s.lAvgTime), tr("Show average over this time"));
  QLabel *pclAvgLabel = fnLabel(MeasureItem_AvgLabel);
  fnBox(MeasureItem_AvgBox, {pclAvgSlider, pclAvgLabel});
  connect(pclAvgSlider, &QSlider::valueChanged, this, &CWidgetViewMeasurement::Raw_ViewJob_Avg);
  pclBar->addSeparator();

  QAction *pclPeak = fnAction(MeasureItem_Peak, QString(), tr("Find peaks"), true);
  pclPeak->setChecked(s.lPeakFinder != 0);
  connect(pclPeak, &QAction::triggered, this, &CWidgetViewMeasurement::Raw_ViewJob_Peak);
  // The limits 3 and 30 stand both in the range and in qBound(), and have to be changed together.
  QSlider *pclSnr =
      fnSlider(MeasureItem_SnrSlider, 3, 30, qBound(3, s.lPeakMinSnr, 30), tr("Minimum SNR to mark as peak"));
  pclSnr->setTickInterval(3);
  auto *pclBandwidth = new QLineEdit();
  fnName(pclBandwidth, "Widget", MeasureItem_Bandwidth);
  // An unescaped H in an input mask stands for a hexadecimal digit, so each one is escaped to
  // appear as a letter. A 9 asks for a digit. Raw_Dialog_Bandwidth() takes the mask from this
  // field, so it is defined only here.
  pclBandwidth->setInputMask(QStringLiteral("99 M\\Hz 999 k\\Hz 999 \\Hz"));
  Shown_TakeDecimalMarkInGroups(pclBandwidth);
  pclBandwidth->setAlignment(Qt::AlignCenter);
  pclBandwidth->setToolTip(tr("Minimum Bandwidth to mark as peak"));
  // The text is set after the mask, so that it is laid into the mask's places, and before
  // textChanged is connected, so that the stored value isn't reported as an edit. The width is
  // measured after both, because it depends on the text shown.
  pclBandwidth->setText(Raw_BandwidthText(s.lPeakMinBw));
  pclBandwidth->setMinimumWidth(Raw_LineEditWidth(pclBandwidth));
  pclBandwidth->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  QLabel *pclSnrLabel = fnLabel(MeasureItem_SnrLabel);
  fnBox(MeasureItem_PeakBox, {pclSnr, pclSnrLabel, pclBandwidth});
  connect(pclSnr, &QSlider::valueChanged, this, &CWidgetViewMeasurement::Raw_ViewJob_Peak_Snr);
  connect(pclBandwidth, &QLineEdit::textChanged, this, &CWidgetViewMeasurement::Raw_ViewJob_Peak_BanwWidth);

  auto *pclHelp = new QPushButton(tr("?"));
  pclHelp->setToolTip(tr("Show help"));
  const QFontMetrics clMetrics = pclHelp->fontMetrics();
  const QMargins clMargins = pclHelp->contentsMargins();
  // Caps the width at two line heights plus the text and margins, as many styles give a push
  // button a minimum width far wider than one character.
  pclHelp->setMaximumWidth(2 * clMetrics.height() + clMetrics.horizontalAdvance(pclHelp->text()) + clMargins.left() +
                           clMargins.right());
  connect(pclHelp, &QPushButton::clicked, this, &CWidgetViewMeasurement::Slot_Raw_Show_Help);
  fnWidget(MeasureItem_Help, pclHelp);

  // Finishing steps: labels, help colour, icons, the spectrum style.
  pclHoldLabel->setText(Raw_HoldLabelText(s.lMinMaxHoldTime));
  // The label gets the stored time and not the slider's position, because Raw_AvgLabelText() does
  // the conversion itself; passing the position would convert twice.
  pclAvgLabel->setText(Raw_AvgLabelText(s.lAvgTime));
  // Read back from the slider, so a stored SNR outside 3 to 30 shows the limited value: 40 reads
  // as 30 dB.
  pclSnrLabel->setText(Raw_SnrText(pclSnr->value()));
  Slot_Raw_UpdateColor();
  // QT_TR_NOOP only marks the texts for the translation tools; the translation happens at tr()
  // below, in the language in use at that moment.
  static const char *const apszIconText[] = {QT_TR_NOOP("Freeze"), QT_TR_NOOP("Clear"), QT_TR_NOOP("Min/Max"),
                                             QT_TR_NOOP("Average"), QT_TR_NOOP("Peak")};
  const int aiIconItem[] = {MeasureItem_Freeze, MeasureItem_Clear, MeasureItem_Hold, MeasureItem_Avg, MeasureItem_Peak};
  // The three arrays run in parallel, one entry per button. Icon 1, resume, is left out, since a
  // newly filled toolbar starts with the freeze icon. In type 0 the freeze and clear buttons don't
  // exist and the loop skips them.
  const int aiIcon[] = {0, 2, 3, 4, 5};
  for (int i = 0; i < 5; ++i)
  {
    QAction *pclAction = Raw_ItemAction(aiIconItem[i]);
    if (!pclAction)
      continue;
    if (m_bIconsBuilt)
    {
      pclAction->setIcon(m_aclIcon[aiIcon[i]]);
      pclAction->setIconText(QString());
    }
    else
    {
      pclAction->setIcon(QIcon());
      pclAction->setIconText(tr(apszIconText[i]));
    }
  }
  if (QAction *pclFreeze = Raw_ItemAction(MeasureItem_Freeze))
    pclFreeze->setToolTip(tr("Freeze"));
  // The style box got its index before its signal was connected, so the stored style is announced
  // here. m_bUpdating is still true at this point.
  emit Signal_XYView_SetType(s.lSpectrumStyle);
}

// ---- option dialogs -----------------------------------------------------------------

QString CWidgetViewMeasurement::Raw_TextDialog(const QString &clstrTitle, const QString &clstrLabel,
                                               const QString &clstrMask, const QString &clstrText)
{
  // Asks for one masked text, starting from clstrText. An empty result means cancelled, a group of
  // the text in error, or no line edit found; the caller can't tell these apart and should leave
  // its value as it is.
  QInputDialog clDialog(this);
  clDialog.setInputMode(QInputDialog::TextInput);
  clDialog.setWindowTitle(clstrTitle);
  clDialog.setLabelText(clstrLabel);
  // The mask lives on the dialog's own line edit.
  QLineEdit *pclEdit = clDialog.findChild<QLineEdit *>();
  if (!pclEdit)
    return QString();
  // The mask goes in before the text, so the text is laid into the mask's places as in the toolbar
  // field.
  pclEdit->setInputMask(clstrMask);
  Shown_TakeDecimalMarkInGroups(pclEdit);
  pclEdit->setText(clstrText);
  if (CDialogSeam::Exec(clDialog) != QDialog::Accepted || Shown_GroupsInError(pclEdit))
    return QString();
  return pclEdit->text();
}

void CWidgetViewMeasurement::Raw_Dialog_Snr()
{
  // The toolbar slider supplies the limits and the current value, so the dialog can't drift from
  // it. Without the slider there is nothing to set.
  auto *pclSlider = Raw_Item<QAbstractSlider>(MeasureItem_SnrSlider);
  if (!pclSlider)
    return;
  QDlgNumber clDialog(this, tr("Peak Finder: SNR"), tr("Set SNR in dB:"), pclSlider->minimum(), pclSlider->maximum(),
                      pclSlider->value());
  // The new value goes to the slider, whose valueChanged signal then runs the same slot as a move
  // by hand. A field in error changes nothing, even after Ok.
  if (CDialogSeam::Exec(clDialog) == QDialog::Accepted && !Shown_NumberInError(clDialog.Field()))
    pclSlider->setValue(int(clDialog.Value()));
}

void CWidgetViewMeasurement::Raw_Dialog_Bandwidth()
{
  auto *pclField = Raw_Item<QLineEdit>(MeasureItem_Bandwidth);
  // A field without mask or text has nothing the dialog could start from, so no dialog opens.
  if (!pclField || pclField->inputMask().isEmpty() || pclField->text().isEmpty())
    return;
  const QString clstrText = Raw_TextDialog(tr("Peak Finder: Minimum Bandwidth"), tr("Set minimum bandwidth:"),
                                           pclField->inputMask(), pclField->text());
  // A cancelled dialog returns an empty text; the test for at least 1 keeps that and a bandwidth
  // of 0 away from the field. A valid text goes into the field and takes effect through its
  // textChanged signal.
  if (Raw_BandwidthFromText(clstrText) >= 1)
    pclField->setText(clstrText);
}

void CWidgetViewMeasurement::Raw_Dialog_Time(int iSlider, int lCapTenths, const QString &clstrTitle,
                                             const QString &clstrLabel)
{
  // iSlider names the slider to set and lCapTenths the longest time it may take. The cap must suit
  // the slider's minimum: one that starts at 1 needs a cap below 610, or the note would promise
  // unlimited while the slider stops at 60 s.
  auto *pclSlider = Raw_Item<QAbstractSlider>(iSlider);
  if (!pclSlider)
    return;
  // Unlimited (0) reads as the longest time, 61.0 [s].
  QDlgNumber clDialog(this, clstrTitle, clstrLabel, 0.0, 99.9, 1, Raw_TimeSeconds(pclSlider->value()),
                      QStringLiteral(" [s]"));
  // The slider has a scale of its own: the dialog shows the time on it that
  // the number typed becomes, before Ok.
  clDialog.Set_Note([lCapTenths](double dSeconds)
                    { return Raw_TimeUsedText(Raw_TimeFromSeconds(dSeconds, lCapTenths)); });
  if (CDialogSeam::Exec(clDialog) == QDialog::Accepted && !Shown_NumberInError(clDialog.Field()))
    pclSlider->setValue(Raw_TimeFromSeconds(clDialog.Value(), lCapTenths));
}

// ---- context menu ---------------------------------------------------------------------

void CWidgetViewMeasurement::contextMenuEvent(QContextMenuEvent *pclEvent)
{
  // popup() returns while the menu is still open, so the menu can't be deleted at the end of this
  // method. It is kept in the member and removed at the next call. The pointer is cleared at once
  // because the method may return before a new menu exists.
  delete m_pclContextMenu;
  m_pclContextMenu = nullptr;
  // No menu without a shown record. Dragging with the right button moves the Y axis, and the menu
  // must not open when such a drag ends.
  if (m_stShownItem.AssignRecordNr == 0 || m_pclSpectrum->IsRightDragged())
    return;
  m_bUpdating = true;
  auto *pclMenu = new QMenu(this);
  m_pclContextMenu = pclMenu;
  // fnEntry adds to whatever menu pclSub points to. It starts at the top level and fnSubmenu moves
  // it on, so the order of the calls below decides which submenu an entry lands in, and a
  // top-level entry has to come before the first fnSubmenu.
  QMenu *pclSub = pclMenu;
  const auto fnEntry = [&](const QString &clstrText, const QString &clstrTip, const QKeySequence &clKey,
                           void (CWidgetViewMeasurement::*pfnSlot)())
  {
    QAction *pclAction = pclSub->addAction(clstrText, this, pfnSlot);
    if (!clstrTip.isEmpty())
      pclAction->setStatusTip(clstrTip);
    if (!clKey.isEmpty())
      pclAction->setShortcut(clKey);
    return pclAction;
  };
  const auto fnChecked = [](QAction *pclAction, bool bChecked)
  {
    // Called after the entry was connected. That is harmless because setChecked() doesn't emit
    // triggered, the signal the slot hangs on.
    pclAction->setCheckable(true);
    pclAction->setChecked(bChecked);
  };
  const auto fnSubmenu = [&](const QString &clstrTitle)
  {
    // The separator goes into the top-level menu, in front of the new submenu. Separators inside a
    // submenu are added through pclSub.
    pclMenu->addSeparator();
    pclSub = pclMenu->addMenu(clstrTitle);
  };
  const auto fnIndex = [this](int iItem)
  {
    const auto *pclCombo = Raw_Item<QComboBox>(iItem);
    // Without the toolbar's box the first choice, index 0, counts as selected.
    return pclCombo ? pclCombo->currentIndex() : 0;
  };

  fnEntry(tr("Freeze/Resume"), tr("Freeze or resume the realtime view."), QKeySequence(tr("Ctrl+T")),
          &CWidgetViewMeasurement::Raw_Popup_Freeze);
  fnEntry(tr("Clear cache"), tr("Clears the 60-second cache of the real-time view."), QKeySequence(tr("Ctrl+D")),
          &CWidgetViewMeasurement::Raw_ViewJob_Clear);
  fnEntry(tr("Export to CSV file..."), tr("Export spectrum data to CSV file"), QKeySequence(),
          &CWidgetViewMeasurement::Raw_Popup_Csv_Export);
  fnEntry(tr("Search..."), tr("Finds measurements, prepare events."), QKeySequence(tr("Ctrl+F")),
          &CWidgetViewMeasurement::Raw_Popup_Search);

  fnSubmenu(tr("Lower Display Selection"));
  // The check marks come from the toolbar's widgets and not from the settings, so the menu shows
  // what the toolbar shows. They are read anew each time because the menu is rebuilt for each
  // opening.
  const int iTool = fnIndex(MeasureItem_Tool);
  fnChecked(fnEntry(tr("Shows no additional view"), tr("Does not show any additional view."),
                    QKeySequence(tr("Ctrl+1")), &CWidgetViewMeasurement::Raw_Popup_Tool_None),
            iTool == 0);
  fnChecked(fnEntry(tr("Shows WaterFall"), tr("Shows the waterfall diagram."), QKeySequence(tr("Ctrl+2")),
                    &CWidgetViewMeasurement::Raw_Popup_Tool_WaterFall),
            iTool == 1);
  fnChecked(fnEntry(tr("Shows RSSI over Time"), tr("Shows RSSI over time."), QKeySequence(tr("Ctrl+3")),
                    &CWidgetViewMeasurement::Raw_Popup_Tool_RssiTime),
            iTool == 2);

  fnSubmenu(tr("Spectrum Peak Finder"));
  // This mark, like those for min/max hold and average below, is the state of the matching toolbar
  // button.
  fnChecked(fnEntry(tr("Peak Finder"), tr("Enables/Disables peak finder."), QKeySequence(tr("Ctrl+P")),
                    &CWidgetViewMeasurement::Raw_Popup_PeakFinder),
            Raw_ItemChecked(MeasureItem_Peak));
  fnEntry(tr("Peak Finder min SNR..."), tr("Sets needed SNR for a peak finder."), QKeySequence(),
          &CWidgetViewMeasurement::Raw_Popup_PeakFinder_SNR);
  fnEntry(tr("Peak Finder min Bandwidth..."), tr("Sets needed Bandwidth for a peak finder."), QKeySequence(),
          &CWidgetViewMeasurement::Raw_Popup_PeakFinder_BW);

  fnSubmenu(tr("Spectrum Min/Max hold"));
  fnChecked(fnEntry(tr("Min/Max hold"), tr("Enables/Disables min/max hold view."), QKeySequence(tr("Ctrl+M")),
                    &CWidgetViewMeasurement::Raw_Popup_Spectrum_MinMaxHold_Togle),
            Raw_ItemChecked(MeasureItem_Hold));
  fnEntry(tr("Min/Max used Time..."), tr("Sets the time for Min/Max hold."), QKeySequence(),
          &CWidgetViewMeasurement::Raw_Popup_Spectrum_MinMaxHold_Time);

  fnSubmenu(tr("Spectrum Average"));
  fnChecked(fnEntry(tr("Average spectrum"), QString(), QKeySequence(tr("Ctrl+A")),
                    &CWidgetViewMeasurement::Raw_Popup_Spectrum_Average_Togle),
            Raw_ItemChecked(MeasureItem_Avg));
  fnEntry(tr("Average spectrum used Time..."), tr("Sets the time for Average Spectrum."), QKeySequence(),
          &CWidgetViewMeasurement::Raw_Popup_Spectrum_Average_Time);

  fnSubmenu(tr("Spectrum Auxiliary Lines"));
  fnEntry(tr("Add vertical line"), tr("Adds a user-defined line to the spectrum view."), QKeySequence(tr("Alt+L")),
          &CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Add_V);
  fnEntry(tr("Add horizontal line"), tr("Adds a user-defined line to the spectrum view."), QKeySequence(tr("Ctrl+L")),
          &CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Add_H);
  pclSub->addSeparator();
  fnEntry(tr("Edit next line"), tr("Sets the next line in edit mode."), QKeySequence(tr("Ctrl+Tab")),
          &CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Edit_Next);
  fnEntry(tr("Edit previous line"), tr("Sets the previous line in edit mode."), QKeySequence(tr("Ctrl+Backtab")),
          &CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Edit_Last);
  pclSub->addSeparator();
  fnEntry(tr("Cancels the editing mode"), tr("Cancels the editing mode, the new line is discarded."),
          QKeySequence(tr("Ctrl+Esc")), &CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Edit_Cancel);
  fnEntry(tr("Save and exits the editing mode"), tr("Ends the editing mode, the new line is set."),
          QKeySequence(tr("Ctrl+Return")), &CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Edit_Ok);
  pclSub->addSeparator();
  fnEntry(tr("Moves line up"), tr("Moves the current line upwards in edit mode."), QKeySequence(tr("Ctrl+Up")),
          &CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Move_Up);
  fnEntry(tr("Moves line down"), tr("Moves the current line downwards in edit mode."), QKeySequence(tr("Ctrl+Down")),
          &CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Move_Down);
  fnEntry(tr("Moves line left"), tr("Moves the current line left in edit mode."), QKeySequence(tr("Ctrl+Left")),
          &CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Move_Left);
  fnEntry(tr("Moves line right"), tr("Moves the current line right in edit mode."), QKeySequence(tr("Ctrl+Right")),
          &CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Move_Right);
  pclSub->addSeparator();
  fnEntry(tr("Change to the next color"), tr("Changes the color of the current line in edit mode."),
          QKeySequence(tr("Ctrl+Space")), &CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Color_Next);
  // An empty key sequence means the entry gets no shortcut; only the step to the next colour has a
  // key.
  fnEntry(tr("Change to the previous color"), tr("Changes the color of the current line in edit mode."), QKeySequence(),
          &CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Color_Last);
  pclSub->addSeparator();
  fnEntry(tr("Delete line"), tr("Deletes the current line in edit mode."), QKeySequence(tr("Ctrl+Backspace")),
          &CWidgetViewMeasurement::Raw_Popup_Spectrum_Line_Delete);

  fnSubmenu(tr("Spectrum View Type"));
  // The menu lists the line style first and the toolbar box lists it second, so the comparisons
  // run 1, then 0.
  const int iStyle = fnIndex(MeasureItem_Style);
  fnChecked(fnEntry(tr("Shows Spectrum as line"), tr("Shows measurements as line."), QKeySequence(),
                    &CWidgetViewMeasurement::Raw_Popup_Spectrum_Line),
            iStyle == 1);
  fnChecked(fnEntry(tr("Shows Spectrum filled"), tr("Shows measurements as filled areas."), QKeySequence(),
                    &CWidgetViewMeasurement::Raw_Popup_Spectrum_Filled),
            iStyle == 0);
  // The flag drops before the menu opens, so that it is no longer raised when the user picks an
  // entry.
  m_bUpdating = false;
  pclMenu->popup(pclEvent->globalPos());
}
