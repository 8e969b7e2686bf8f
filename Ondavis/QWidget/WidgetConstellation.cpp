/*
 * Shows I/Q pairs as a polyline over two centred axes. Raw_Set_Data copies the points into a
 * buffer of fixed size and asks for a repaint; Raw_Paint then rebuilds the whole settings record
 * and hands it to CDrawXyAxsis. That record holds only pointers to the widget's fonts, colours and
 * points, so these must stay in place until Draw returns.
 */
#include "WidgetConstellation.h"

#include "CDrawXyAxsis.h"
#include "OndavisDoc.h"
#include "SettingsData.h"

#include <QPainter>

CWidgetConstellation::CWidgetConstellation(QWidget *parent, Qt::WindowFlags flags, COndavisDoc *doc)
    : QWidget(parent, flags), pclDoc(doc)
{
  pclDraw = new CDrawXyAxsis();
  pstLayout = new StructDrawXyLayout();
  pstSettings = new StructDrawXySettings();
  pPoints = new StructDrawXyPoint[ulPointsMax];
  // fromRgb ignores the alpha byte, so these colours are opaque although their top byte is zero.
  // Raw_Paint picks them by index: 0 for the strips and the Y labels, 1 for the X labels, 2 for
  // the area name, 3 and 4 for the ticks, 5 for the curve.
  static constexpr QRgb aulColour[6] = {0x000000, 0x000000, 0x000000, 0xA0A0A0, 0x000000, 0x83BC31};
  for (int i = 0; i < 6; ++i)
    clConst[i] = QColor::fromRgb(aulColour[i]);
  if (pclDoc)
    fNormal.setPointSizeF(qMax(1.0f, pclDoc->Settings().fFontSize));
  fBold = fNormal;
  fBold.setBold(true);
  setUpdatesEnabled(true);
  setMouseTracking(true);
}

// The document is only borrowed and is not deleted here.
CWidgetConstellation::~CWidgetConstellation()
{
  delete[] pPoints;
  delete pclDraw;
  delete pstLayout;
  delete pstSettings;
}

void CWidgetConstellation::Raw_ResetRanges()
{
  iRangeXMin = iRangeYMin = -CONSTELLATION_RANGE;
  iRangeXMax = iRangeYMax = CONSTELLATION_RANGE;
}

// The points are copied, so the record is not needed after the call. MEASUREMENT_CHANNELS must not
// exceed ulPointsMax, the size of pPoints, since the loop does not check it.
void CWidgetConstellation::Raw_Set_Data(const StructMonitorFileFormat *record)
{
  ulPointsShown = 0;
  if (record && record->eKind == MonitorFileFormat_Measurement &&
      record->stMeasurement.ucSubKind == MeasurementSubKind_Tetra)
  {
    const StructMeasurementChannelTable &stTable = record->stMeasurement.stChannelTable;
    ulPointsShown = quint32(MEASUREMENT_CHANNELS);
    // Both coordinates are limited by the X range: the diagram is square.
    for (quint32 k = 0; k < ulPointsShown; ++k)
    {
      // The 16 bits are read as signed before the limit applies: 0xFC18 is -1000, and 0xF000 is
      // -4096 and ends at -1000.
      pPoints[k].iX = qBound(iRangeXMin, qint32(qint16(stTable.ausChannelValues1[k])), iRangeXMax);
      pPoints[k].iY = qBound(iRangeXMin, qint32(qint16(stTable.ausChannelValues2[k])), iRangeXMax);
    }
  }
  else
    Raw_ResetRanges();
  update();
}

void CWidgetConstellation::ReDraw()
{
  update();
}

void CWidgetConstellation::paintEvent(QPaintEvent *pclEvent)
{
  if (!pclDraw)
  {
    QWidget::paintEvent(pclEvent);
    return;
  }
  Raw_Paint();
}

void CWidgetConstellation::Raw_Paint()
{
  QPainter clPainter(this);
  clPainter.setRenderHint(QPainter::Antialiasing);
  // Read at each paint, so a changed font size shows without a new widget; the bold font is
  // derived again to follow it.
  if (pclDoc)
    fNormal.setPointSizeF(qMax(1.0f, pclDoc->Settings().fFontSize));
  fBold = fNormal;
  fBold.setBold(true);
  if (ulPointsShown == 0)
    Raw_ResetRanges();

  StructDrawXySettings &s = *pstSettings;
  // Reset comes first because the record is reused from paint to paint; whatever is not filled in
  // below keeps its reset value.
  s.Reset();
  s.rectOuter = QRect(QPoint(0, 0), size());
  const auto fnAxis = [this](StructDrawXyAxis &stAxis, const QString &clstrTitle, qint32 iMin, qint32 iMax,
                             const QColor *pclLabel, qint32 iMinExtent)
  {
    stAxis.iType = 0;
    DrawXy_SetText(stAxis.wszTitle, clstrTitle);
    stAxis.iMin = iMin;
    stAxis.iMax = iMax;
    stAxis.pfTitle = &fNormal;
    stAxis.pclTitle = pclLabel;
    stAxis.pfLabel = &fNormal;
    stAxis.pclLabel = pclLabel;
    stAxis.pfMajorLabel = &fBold;
    stAxis.pclMajorLabel = pclLabel;
    stAxis.iLabelGap = 1;
    stAxis.pclStrip = &clConst[0];
    stAxis.iStripWidth = 2;
    stAxis.iMinExtent = iMinExtent;
    stAxis.iTickLength = 3;
    stAxis.iTickWidth = 1;
    stAxis.pclTick = &clConst[3];
    stAxis.iEndClearance = 0;
    stAxis.iMajorTickLength = 3;
    stAxis.iMajorTickWidth = 1;
    stAxis.pclMajorTick = &clConst[4];
    stAxis.ulPlacement = DRAWXY_PLACE_CENTRE | DRAWXY_PLACE_GRID;
  };
  fnAxis(s.stAxisX, tr("I"), iRangeXMin, iRangeXMax, &clConst[1], 0);
  fnAxis(s.stAxisY, tr("Q"), iRangeYMin, iRangeYMax, &clConst[0], 30);

  StructDrawXyArea &stArea = s.stArea[0];
  stArea.pfName = &fNormal;
  stArea.pclName = &clConst[2];
  stArea.iAxisType = 0;
  stArea.ulCount = ulPointsShown;
  stArea.pPoints = pPoints;
  stArea.ulFlags = DRAWXY_AREA_POLYLINE;
  stArea.pclLine = &clConst[5];
  stArea.iPenWidth = 2;
  // Without points there is no curve: the buffer may hold nothing defined.
  s.ucAreaCount = ulPointsShown != 0 ? 1 : 0;
  pclDraw->Draw(&clPainter, pstSettings, pstLayout);
}
