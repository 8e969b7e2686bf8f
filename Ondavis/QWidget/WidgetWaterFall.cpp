/*
 * Draws a waterfall of level over time and frequency into a QOpenGLWidget and lets mouse and keys
 * move a cross-hair over it. A new result marks the image stale; the next paint fetches the
 * document's image, fills the painter's settings, scales the image and draws it. The layout left
 * by that drawing is what later turns mouse positions into values. The cross-hair is held as a
 * frequency bin and a millisecond offset from the window's end, not as pixels, so its label can be
 * worked out again whenever the data changes. The colours kept here also recolour the document's
 * own image.
 */
#include "WidgetWaterFall.h"

#include "DrawImageColumns.h"
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "RecordTexts.h"
#include "ShownNumbers.h"
#include "ViewFrameImage.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace
{
// Entry 0 serves as the background and as palette entry 0, entries 5 to 10 are the gradient stops,
// and 11 is the cross-hair. Entries 1 to 4 colour axis parts and are replaced by the application's
// text colour in paintGL.
const QRgb WaterFallDefaults[WATERFALL_VIEW_COLOURS] = {
    0x202020, 0x000000, 0x000000, 0x000000, 0x000000, 0x444098,
    0x326A8B, 0xCECDF4, 0xFFE9A2, 0xFFDF78, 0xDA5E47, 0xECBB4B,
};

constexpr qint32 AXIS_Y_DEFAULT_MS = 60000;

// Rounds to the nearest pixel, halves away from zero: 2 pixels at factor 1.25 give 2.5 and so 3.
int Scaled(int iPixels, double dFactor)
{
  return int(std::lround(iPixels * dFactor));
}
} // namespace

CWidgetWaterFall::CWidgetWaterFall(QWidget *pParent, COndavisDoc *pDocument)
    : QOpenGLWidget(pParent), pDoc(pDocument), pResult(std::make_unique<StructMeasResult>()),
      pPainter(std::make_unique<CZynWaterFall>()), pLayout(std::make_unique<StructDrawImageLayout>()),
      pSettings(std::make_unique<StructDrawWaterFallSettings>())
{
  setUpdatesEnabled(true);
  // Without tracking, Qt sends move events only while a button is held, and the cross-hair would
  // not follow a hovering mouse.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // A frame writes only its changed rows into the framebuffer (paintGL).
  setUpdateBehavior(QOpenGLWidget::PartialUpdate);
  for (int i = 0; i < WATERFALL_VIEW_COLOURS; ++i)
  {
    // fromRgb ignores the alpha byte, so the table's values without alpha still give opaque
    // colours.
    aclDefault[i] = QColor::fromRgb(WaterFallDefaults[i]);
    aclColour[i] = aclDefault[i];
  }
  const float fSize = pDoc ? qMax(1.0f, pDoc->Settings().fFontSize) : 9.0f;
  fLabel.setPointSizeF(fSize);
  fLabelBold = fLabel;
  fLabelBold.setBold(true);
  BuildPalette();
  bPaletteDirty = false;
  pPainter->clCross = aclColour[11];
  // Set before the call is posted, so that SetColour calls arriving before the event loop runs it
  // do not post another.
  bDocPaletteQueued = true;
  QMetaObject::invokeMethod(this, &CWidgetWaterFall::Raw_Apply_DocPalette, Qt::QueuedConnection);
}

// Defined in this file because the unique_ptr members need the complete types to delete what they
// own.
CWidgetWaterFall::~CWidgetWaterFall() = default;

// Interpolates linearly between neighbouring stops and packs the result as 0xRRGGBB with a zero
// alpha byte. With the default colours, entry 20 lies 19 steps into the 39 between stops 1 and 40,
// so its red is 68 - 18 / 39 * 19 = 59.2, stored as 59.
void CWidgetWaterFall::BuildPaletteTable(const QColor aclColours[WATERFALL_VIEW_COLOURS], quint32 aulTable[256])
{
  const struct
  {
    // iColour picks the view colour and iIndex the palette entry where it applies. The last stop
    // is 256, one past the table, so entry 255 ends one step short of the final colour.
    int iColour;
    int iIndex;
  } astStop[] = {{0, 0}, {5, 1}, {6, 40}, {7, 90}, {8, 140}, {9, 180}, {10, 256}};
  for (std::size_t s = 0; s + 1 < std::size(astStop); ++s)
  {
    const QColor &clStart = aclColours[astStop[s].iColour];
    const QColor &clEnd = aclColours[astStop[s + 1].iColour];
    const int n = astStop[s + 1].iIndex - astStop[s].iIndex;
    if (n <= 0 || n > 256)
      continue;
    const auto Component = [n](int iStart, int iEnd, int j) {
      const float f = float(iStart) + float(iEnd - iStart) / float(n) * float(j);
      return quint32(std::round(qBound(0.0f, f, 255.0f)));
    };
    for (int j = 0; j < n; ++j)
    {
      const int iEntry = astStop[s].iIndex + j;
      if (iEntry > 255)
        break;
      aulTable[iEntry] = Component(clStart.red(), clEnd.red(), j) << 16 |
                         Component(clStart.green(), clEnd.green(), j) << 8 | Component(clStart.blue(), clEnd.blue(), j);
    }
  }
}

void CWidgetWaterFall::BuildPalette()
{
  BuildPaletteTable(aclColour, aulPalette);
  ++m_ullPaletteBuilds;
}

// iIndex must lie between 0 and WATERFALL_VIEW_COLOURS - 1. The widget's own palette is rebuilt
// later in paintGL, and the document's by the queued call, so a run of colour changes costs one
// rebuild of each.
void CWidgetWaterFall::SetColour(int iIndex, const QColor &clColour)
{
  if (aclColour[iIndex] == clColour)
    return;
  aclColour[iIndex] = clColour;
  bPaletteDirty = true;
  if (!bDocPaletteQueued)
  {
    bDocPaletteQueued = true;
    QMetaObject::invokeMethod(this, &CWidgetWaterFall::Raw_Apply_DocPalette, Qt::QueuedConnection);
  }
  update();
}

// Works from aclColour and not from aulPalette, since this can run before paintGL has rebuilt the
// latter.
void CWidgetWaterFall::Raw_Apply_DocPalette()
{
  // Cleared before the early return, so a later SetColour can queue a new attempt even when the
  // document has no data yet.
  bDocPaletteQueued = false;
  if (!pDoc || !pDoc->Data())
    return;
  quint32 aulTable[256] = {};
  BuildPaletteTable(aclColour, aulTable);
  bool bImage = false;
  {
    QMutexLocker clLock(&pDoc->m_clMutex);
    StructWaterFallData &stWaterFall = pDoc->Data()->stWaterFall;
    // Fills no more entries than the document's table has, and sets the alpha byte that
    // BuildPaletteTable leaves at zero.
    for (int i = 0; i < stWaterFall.clColorTable.size() && i < 256; ++i)
      stWaterFall.clColorTable[i] = 0xFF000000u | aulTable[i];
    if (stWaterFall.pclImage)
    {
      stWaterFall.pclImage->setColorTable(stWaterFall.clColorTable);
      bImage = true;
    }
  }
  // Called after the lock's scope has ended, so the view update does not run with the document's
  // mutex held by this method.
  if (bImage)
    pDoc->Raw_Update_Views(0, true, 0);
}

// Copies the result under mtxData, which Raw_Paint also holds while it reads it. The cursor starts
// at the oldest end of the new window. A null pNew keeps the old result and just repaints.
void CWidgetWaterFall::Raw_Set_Result(const StructMeasResult *pNew)
{
  {
    QMutexLocker clLock(&mtxData);
    if (pNew)
    {
      *pResult = *pNew;
      pResult->tCursor = pNew->tWindowStart;
      bHaveResult = true;
      bImageStale = true;
    }
  }
  update();
}

// Runs from Raw_Paint with mtxData held. The stale flag is cleared first, so a failed fetch is not
// repeated on each repaint but waits for the next result.
void CWidgetWaterFall::Raw_Fetch_Image()
{
  bImageStale = false;
  if (!pDoc || !bHaveResult)
    return;
  quint8 ucDbm = 0;
  ++m_ullImageFetches;
  if (!pDoc->Raw_Get_WaterFallImage(&imgWaterFall, nullptr, &ucMode, &ulSpanMs, &iRows, &iPoints, &iLevelLow,
                                    &iLevelHigh, &ulImageGeneration, &ucDbm))
    ucMode = 0;
  bDbm = ucDbm != 0;
}

void CWidgetWaterFall::ReDraw() { update(); }

// Oldest value of the time axis, in milliseconds before the window's end. Mode 1 cuts the span to
// whole seconds, so 61500 ms gives -61000.
qint32 CWidgetWaterFall::AxisYMin() const
{
  return ucMode == 1 ? -qint32((ulSpanMs / 1000) * 1000) : -AXIS_Y_DEFAULT_MS;
}

// Refills the settings from scratch for one paint. They hold pointers to this widget's colours and
// fonts, not copies, so those members must outlive the drawing. Raw_Fetch_Image has to come first,
// because rows, points and levels are taken from it.
void CWidgetWaterFall::Raw_Fill_Settings(const QRect &rect, const QPaintDevice *pDevice)
{
  const double dFx = pDevice ? qMax(1.0, pDevice->logicalDpiX() / 96.0) : 1.0;
  const double dFy = pDevice ? qMax(1.0, pDevice->logicalDpiY() / 96.0) : 1.0;
  StructDrawWaterFallSettings &s = *pSettings;
  s.Reset();
  s.rectOuter = QRect(QPoint(0, 0), rect.size());
  // The level texts need both ends of the range; with either one missing, the bar is drawn without
  // them.
  const bool bLevels = iLevelLow != DRAWXY_NONE && iLevelHigh != DRAWXY_NONE;
  s.ulFlags = DRAWIMAGE_FLAG_FRAMED | DRAWIMAGE_FLAG_SCALE_Y | DRAWIMAGE_FLAG_SCALE_X |
              (DRAWIMAGE_BAR_BELOW << DRAWIMAGE_BAR_SHIFT) | (bLevels ? DRAWIMAGE_FLAG_BAR_TEXTS : 0u);
  s.iBackgroundMode = 3;
  s.pclBackground = &aclColour[0];
  std::copy(std::begin(aulPalette), std::end(aulPalette), s.aulPalette);

  StructDrawImageAxis &stY = s.stAxisY;
  stY.iType = 1;
  stY.iMin = AxisYMin();
  stY.iMax = 0;
  const qint32 aiStep[] = {1000, 2000, 3000, 4000, 5000, 10000, 20000, 30000};
  for (int i = 0; i < 8; ++i)
    stY.aiStep[i] = aiStep[i];
  stY.aiMajor[0] = 10000;
  stY.aiMajor[1] = 20000;
  stY.aiMajor[2] = 30000;
  stY.iRows = iRows;
  stY.ucFitRows = 1;
  // Rows per second of data, at least 1: 600 rows over 60000 ms give 10. Spans below one second
  // are handled apart because the divisor would be 0.
  stY.iRowsPerUnit = ulSpanMs < 1000 ? 1 : qMax(1, iRows / qint32(ulSpanMs / 1000));
  stY.iUnitValue = 1000;
  DrawXy_SetText(stY.wszTitle, QStringLiteral("[s]"));

  StructDrawImageAxis &stX = s.stAxisX;
  stX.iType = 0;
  stX.iMin = 0;
  stX.iMax = iPoints - 1;
  if (iPoints > 10)
  {
    // About ten steps across the width, with major ones twice as far apart: 1000 points give 100
    // and 200.
    stX.aiStep[0] = iPoints / 10;
    stX.aiMajor[0] = iPoints / 5;
  }
  else if (iPoints >= 2)
  {
    stX.aiStep[0] = 1;
    stX.aiMajor[0] = iPoints;
  }

  for (StructDrawImageAxis *pAxis : {&stY, &stX})
  {
    // The thickness of the upright time axis is measured horizontally, hence the horizontal DPI
    // factor for it and the vertical one for the frequency axis.
    const double f = pAxis == &stY ? dFx : dFy;
    pAxis->pfTitle = &fLabel;
    pAxis->pfLabel = &fLabel;
    pAxis->pfMajorLabel = &fLabelBold;
    pAxis->pclTitle = &aclColour[3];
    pAxis->pclLabel = &aclColour[3];
    pAxis->pclMajorLabel = &aclColour[4];
    pAxis->pclMajorTick = &aclColour[4];
    pAxis->pclStrip = &aclColour[1];
    pAxis->pclTick = &aclColour[1];
    pAxis->iLabelGap = Scaled(1, f);
    pAxis->iStripWidth = Scaled(2, f);
    pAxis->iMinExtent = Scaled(30, f);
    pAxis->iTickLength = pAxis->iMajorTickLength = Scaled(3, f);
    pAxis->iTickWidth = pAxis->iMajorTickWidth = Scaled(1, f);
    pAxis->ulPlacement = 0;
  }

  pPainter->llStartHz = qint64(pResult->ullFreqFirst);
  pPainter->llStopHz = qint64(pResult->ullFreqLast);
  if (bLevels)
  {
    const QString clstrUnit = bDbm ? QStringLiteral("[dBm]") : QStringLiteral("[dB]");
    DrawXy_SetText(s.wszBarLow, QStringLiteral("%1 %2").arg(iLevelLow).arg(clstrUnit));
    DrawXy_SetText(s.wszBarHigh, QStringLiteral("%1 %2").arg(iLevelHigh).arg(clstrUnit));
    const QDateTime clTime = QDateTime::fromMSecsSinceEpoch(pResult->stItem.MeasureTime, QTimeZone::utc());
    DrawXy_SetText(s.wszBarTime, Shown_Time(clTime, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz t")).left(79));
  }
}

// The document's image scaled to the plot as the painter would show it (the
// first plot-height rows, reduced to the plot's width), kept while the
// generation and the plot stay: a cross-hair move draws it 1:1.
const QImage *CWidgetWaterFall::Raw_Scaled_Image()
{
  if (ucMode == 0 || imgWaterFall.isNull())
    return nullptr;
  const QSize sizePlot = pLayout->rectPlot.size();
  // The plot rectangle comes from the previous Draw, so it counts only if the widget has kept its
  // size since. On the first paint, after a resize, or with fewer rows than plot lines, the
  // unscaled image is handed to the painter instead.
  const bool bUsable = sizeLastPaint == pSettings->rectOuter.size() && !sizePlot.isEmpty() &&
                       imgWaterFall.height() >= sizePlot.height() && iRows == imgWaterFall.height();
  if (!bUsable)
    return &imgWaterFall;
  if (ulScaledGeneration != ulImageGeneration || sizeScaledPlot != sizePlot || imgScaled.isNull())
  {
    // Wraps the first rows of imgWaterFall without copying them, so that image must stay unchanged
    // while imgRows is in use.
    const QImage imgRows(imgWaterFall.constBits(), imgWaterFall.width(), sizePlot.height(),
                         imgWaterFall.bytesPerLine(), imgWaterFall.format());
    // Columns reduced as the painter would (the strongest bin per column):
    // a narrow carrier stays visible.
    imgScaled = DrawImage_ReduceColumns(imgRows, sizePlot.width(), aulPalette, DRAWWATERFALL_PALETTE);
    if (imgScaled.size() != sizePlot)
      imgScaled = imgScaled.scaled(sizePlot, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    ulScaledGeneration = ulImageGeneration;
    sizeScaledPlot = sizePlot;
    ++m_ullImageScalings;
  }
  return &imgScaled;
}

// The order matters: the fetch supplies the numbers for the settings, the settings supply the
// outer size that Raw_Scaled_Image compares, and Draw then fills the layout used by the mouse
// handlers.
bool CWidgetWaterFall::Raw_Paint(QPainter *pOn, const QRect &rect)
{
  if (!pOn)
    return false;
  QMutexLocker clLock(&mtxData);
  pOn->setRenderHint(QPainter::Antialiasing, true);
  pOn->fillRect(rect, palette().color(backgroundRole()));
  const float fSize = pDoc ? qMax(1.0f, pDoc->Settings().fFontSize) : 9.0f;
  fLabel.setPointSizeF(fSize);
  fLabelBold.setPointSizeF(fSize);
  if (bImageStale)
    Raw_Fetch_Image();
  Raw_Fill_Settings(rect, pOn->device());
  pSettings->pImage = Raw_Scaled_Image();
  // The offset is relative to the window's end, so a new result puts another time under the same
  // cross-hair; its label is worked out again here.
  if (pPainter->iCrossX != DRAWXY_NONE)
    Raw_Set_Marker(pPainter->iCrossX, pPainter->iCrossY);
  pOn->save();
  pOn->translate(rect.topLeft());
  const bool bOk = pPainter->Draw(pOn, pSettings.get(), pLayout.get());
  pOn->restore();
  sizeLastPaint = rect.size();
  return bOk;
}

void CWidgetWaterFall::paintGL()
{
  const QColor clText = QApplication::palette().color(QPalette::Text);
  // Taken anew for each frame to follow a change of the application's palette. None of these four
  // is a gradient stop, so the palette table need not be rebuilt.
  for (int i = 1; i <= 4; ++i)
    aclColour[i] = clText;
  if (bPaletteDirty)
  {
    BuildPalette();
    pPainter->clCross = aclColour[11];
    bPaletteDirty = false;
  }
  // The frame is painted by the raster engine into one image and its
  // changed rows go into the widget's texture (see ViewFrameImage.h).
  {
    QPainter clPainter(&ViewFrame_Image(imgFrame, this));
    QStyleOption clOption;
    clOption.initFrom(this);
    clPainter.fillRect(rect(), palette().color(backgroundRole()));
    style()->drawPrimitive(QStyle::PE_Widget, &clOption, &clPainter, this);
    Raw_Paint(&clPainter, QRect(QPoint(0, 0), size()));
  }
  // If the upload reports failure, the finished image is painted onto the widget in the ordinary
  // way.
  if (!ViewFrame_Upload(imgFrame, imgUpload, uiUploadTexture))
  {
    QPainter clScreen(this);
    clScreen.drawImage(QPoint(0, 0), imgFrame);
  }
}

// Stores the position and builds the label, but leaves update() to the callers: Raw_Paint calls
// this too, and would otherwise request a new paint from within a paint.
void CWidgetWaterFall::Raw_Set_Marker(qint32 x, qint32 y)
{
  if (x == DRAWXY_NONE)
    return;
  pPainter->iCrossX = x;
  pPainter->iCrossY = y;
  const qint32 iMaxY = 0;
  const qint32 iMaxX = iPoints - 1;
  // Without a row the oldest time on the axis is used. With y = -2500 the time is 2.5 seconds
  // before the window's end.
  qint64 t = pResult->tWindowEnd + (y == DRAWXY_NONE ? AxisYMin() : y) - iMaxY;
  quint64 f = pResult->ullFreqFirst;
  // One point or none: every bin is the start frequency.
  if (ucMode != 0 && iMaxX > 0 && pResult->ullFreqLast > pResult->ullFreqFirst)
    f += quint64(std::llround(double(x) * double(pResult->ullFreqLast - pResult->ullFreqFirst) / double(iMaxX)));
  bool bLevelDbm = bDbm;
  // Only a row that holds a measurement has a time: above or below the
  // data the label shows the frequency alone.
  qint64 tRow = std::numeric_limits<qint64>::min();
  const float fLevel = pDoc ? pDoc->Raw_Get_RssiTimeWindow(t, f, bLevelDbm, &tRow) : MONITOR_LEVEL_MISSING;
  pPainter->strInfo = QStringLiteral(" ") + Record_Text_Frequency(f, true, true);
  if (tRow != std::numeric_limits<qint64>::min())
    pPainter->strInfo = QStringLiteral(" %1: %2").arg(
        Shown_Time(QDateTime::fromMSecsSinceEpoch(tRow, QTimeZone::utc()), QStringLiteral("hh:mm:ss.zzz")),
        Record_Text_Frequency(f, true, true));
  if (fLevel != MONITOR_LEVEL_MISSING)
    pPainter->strInfo +=
        tr(", Level: %1 %2 ").arg(Shown_Number(double(fLevel), 'f', 2)).arg(bLevelDbm ? tr("dBm") : tr("dB"));
  pPainter->clInfoText = QColor(Qt::black);
  pPainter->clInfoBox = QColor(0xBB, 0xDD, 0xFF);
}

// Both coordinates are tested because the left and right keys can set a bin while the row is still
// DRAWXY_NONE.
void CWidgetWaterFall::Raw_Remove_Marker()
{
  if (pPainter->iCrossX == DRAWXY_NONE && pPainter->iCrossY == DRAWXY_NONE)
    return;
  pPainter->iCrossX = DRAWXY_NONE;
  pPainter->iCrossY = DRAWXY_NONE;
  pPainter->strInfo.clear();
  update();
}

void CWidgetWaterFall::mouseMoveEvent(QMouseEvent *pEvent)
{
  if (sizeLastPaint.isEmpty())
    return;
  qint32 aiValue[2] = {};
  if (CDrawImageScales::PointToValue(pEvent->position().toPoint(), *pLayout, aiValue))
  {
    Raw_Set_Marker(aiValue[0], aiValue[1]);
    update();
  }
  else
    Raw_Remove_Marker();
}

// Moves the cursor to the measurement looked up for the chosen time. A click that cannot be placed
// on the plot, or comes without a document or result, goes to the base class.
void CWidgetWaterFall::mousePressEvent(QMouseEvent *pEvent)
{
  qint32 aiValue[2] = {};
  if (sizeLastPaint.isEmpty() || pEvent->button() != Qt::LeftButton || !pDoc || !bHaveResult ||
      !CDrawImageScales::PointToValue(pEvent->position().toPoint(), *pLayout, aiValue))
    return QOpenGLWidget::mousePressEvent(pEvent);
  // The row of a visible cross-hair wins over the clicked one, so the lookup uses the time that
  // the label refers to.
  const qint32 y = pPainter->iCrossY != DRAWXY_NONE ? pPainter->iCrossY : aiValue[1];
  qint64 t = pResult->tWindowEnd + y;
  pResult->tCursor = t;
  quint64 f = pResult->ullFreqFirst;
  bool bLevelDbm = bDbm;
  pDoc->Raw_Get_RssiTimeWindow(t, f, bLevelDbm);
  StructSqlMeasureItemNoBlob stKey = pResult->stItem;
  stKey.MeasureTime = t;
  pDoc->Raw_Get_NextMeasurement(stKey, 0, 2, 1, &pResult->tCursor);
}

// Steps the cursor to a newer or older measurement and puts the cross-hair there. Control is
// tested before Alt, so with both held the offset is 990 ms, not 4990.
void CWidgetWaterFall::Raw_Step(bool bNewer, Qt::KeyboardModifiers eModifiers)
{
  if (!pDoc || !bHaveResult)
    return;
  qint64 llStep = 0;
  if (eModifiers & Qt::ControlModifier)
    llStep = 990;
  else if (eModifiers & Qt::AltModifier)
    llStep = 4990;
  if (bNewer)
    pResult->tCursor = qMin(pResult->tCursor, pResult->tWindowEnd);
  else
  {
    pResult->tCursor = qMax(pResult->tCursor, pResult->tWindowStart);
    llStep = -llStep;
  }
  StructSqlMeasureItemNoBlob stKey = pResult->stItem;
  stKey.MeasureTime = pResult->tCursor;
  pDoc->Raw_Get_NextMeasurement(stKey, llStep, bNewer ? 1 : 0, 1, &pResult->tCursor);
  const qint64 llY = pResult->tCursor - pResult->tWindowEnd;
  // Clamped in 64 bits before narrowing, so a measurement found outside the window puts the
  // cross-hair on the axis edge.
  const qint32 iY = qint32(qBound(qint64(AxisYMin()), llY, qint64(0)));
  const qint32 iX = pPainter->iCrossX != DRAWXY_NONE ? pPainter->iCrossX : qMax(0, iPoints - 1) / 2;
  Raw_Set_Marker(iX, iY);
  update();
}

void CWidgetWaterFall::keyPressEvent(QKeyEvent *pEvent)
{
  if (sizeLastPaint.isEmpty())
    return QOpenGLWidget::keyPressEvent(pEvent);
  const Qt::KeyboardModifiers eModifiers = pEvent->modifiers();
  switch (pEvent->key())
  {
  case Qt::Key_Down:
  case Qt::Key_2:
  case Qt::Key_Up:
  case Qt::Key_8:
    Raw_Step(pEvent->key() == Qt::Key_Up || pEvent->key() == Qt::Key_8, eModifiers);
    pEvent->accept();
    return;
  case Qt::Key_Left:
  case Qt::Key_4:
  case Qt::Key_Right:
  case Qt::Key_6:
  {
    const qint32 iMax = qMax(0, iPoints - 1);
    qint32 s = 1;
    if (eModifiers & Qt::ControlModifier)
      s = iMax / 100;
    else if (eModifiers & Qt::AltModifier)
      s = iMax / 20;
    // Integer division can yield 0: with 50 points, Control gives 49 / 100 = 0, which would leave
    // the cross-hair stuck. With 1001 points the steps are 1, 10 and 50.
    s = qMax(1, s);
    // Without a cross-hair the first key press places it in the middle bin and does not step.
    qint32 x = iMax / 2;
    if (pPainter->iCrossX != DRAWXY_NONE)
    {
      const bool bLeft = pEvent->key() == Qt::Key_Left || pEvent->key() == Qt::Key_4;
      x = qBound(0, pPainter->iCrossX + (bLeft ? -s : s), iMax);
    }
    Raw_Set_Marker(x, pPainter->iCrossY);
    update();
    pEvent->accept();
    break;
  }
  case Qt::Key_Escape:
    Raw_Remove_Marker();
    update();
    pEvent->accept();
    break;
  default:
    break;
  }
  QOpenGLWidget::keyPressEvent(pEvent);
}

bool CWidgetWaterFall::event(QEvent *pEvent)
{
  // No move events arrive once the pointer has left, so the cross-hair would otherwise stay
  // behind.
  if (pEvent->type() == QEvent::Leave)
    Raw_Remove_Marker();
  return QOpenGLWidget::event(pEvent);
}

// Shows a time chosen elsewhere, provided it belongs to the same record number. The window
// includes its start but not its end, so the row offset is below 0. The current bin is kept if it
// still fits the data, else the middle one is taken.
void CWidgetWaterFall::ShowMarker(uint ulAssignRecordNr, qlonglong tMarkerTime)
{
  if (!bHaveResult || ulAssignRecordNr != pResult->stItem.AssignRecordNr)
    return;
  if (tMarkerTime < pResult->tWindowStart || tMarkerTime >= pResult->tWindowEnd)
  {
    Raw_Remove_Marker();
    return;
  }
  const qint32 iMax = qMax(0, iPoints - 1);
  const qint32 iX = pPainter->iCrossX != DRAWXY_NONE && pPainter->iCrossX >= 0 && pPainter->iCrossX <= iMax
                        ? pPainter->iCrossX
                        : iMax / 2;
  const qint32 iY = qint32(tMarkerTime - pResult->tWindowEnd);
  // An unchanged position needs neither a new level lookup nor a repaint.
  if (iX == pPainter->iCrossX && iY == pPainter->iCrossY)
    return;
  Raw_Set_Marker(iX, iY);
  update();
}
