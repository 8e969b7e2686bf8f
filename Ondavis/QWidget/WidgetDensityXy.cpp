/*
 * Paints a density result, the levels of many traces over one another, with a palette and a level
 * axis. Raw_Set_Result takes over the levels and the job's level range, and Raw_Paint fills a
 * settings record from them for the painter object. The painter may count beside the GUI thread,
 * so a paint can end before its image is ready; CountReady then triggers another. bDataChanged and
 * stDrawn remember whether the finished image still matches the data and the view's settings.
 */
#include "WidgetDensityXy.h"

#include "CColorScheme.h"

#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "SettingsData.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

namespace
{
constexpr quint8 RESULT_FLAG_DBM = 0x02; // payload flag: levels in dBm
} // namespace

CWidgetDensityXy::CWidgetDensityXy(QWidget *pParent, COndavisDoc *pDocument)
    : QWidget(pParent), pDoc(pDocument), pResult(std::make_unique<StructMeasResult>()),
      pPainter(std::make_unique<CDensityXyDraw>()), pLayout(std::make_unique<StructDrawImageLayout>()),
      pSettings(std::make_unique<StructDrawDensitySettings>())
{
  setUpdatesEnabled(true);
  setMouseTracking(true);
  for (QColor &cl : aclColour)
    cl = QColor(Qt::black);
  const float fSize = pDoc ? qMax(1.0f, pDoc->Settings().fFontSize) : 9.0f;
  fLabel.setPointSizeF(fSize);
  fLabelBold = fLabel;
  fLabelBold.setBold(true);
  Raw_Take_LevelRange(0);
  BuildPaletteTable(aulPalette);
  // A long count never holds up the GUI thread: the view shows the previous
  // image until the count ends and then paints again.
  pPainter->SetCountBeside(true);
  // Queued, so ReDraw runs from the widget's event loop and not inside the emitting call,
  // whichever thread that comes from.
  connect(pPainter.get(), &CDrawDensityXy::CountReady, this, &CWidgetDensityXy::ReDraw, Qt::QueuedConnection);
}

CWidgetDensityXy::~CWidgetDensityXy() = default;

// Interpolates each colour component linearly between neighbouring stops. Index 9 lies 8 of 16
// steps from stop 1 to stop 17: red and green become 76.5, rounded to 77, and blue 164.5, rounded
// to 165, which gives 0x4D4DA5.
void CWidgetDensityXy::BuildPaletteTable(quint32 aulTable[DRAWDENSITY_PALETTE])
{
  const struct
  {
    QRgb ulColour;
    int iIndex;
  } astStop[] = {{0x000077, 1}, {0x999AD2, 17}, {0xFFFF00, 35}, {0xFE0000, 45}, {0xFBFDFD, 100}};
  aulTable[0] = 0xFF000000u; // untouched pixels show the plot background
  for (std::size_t s = 0; s + 1 < std::size(astStop); ++s)
  {
    const QColor clStart = QColor::fromRgb(astStop[s].ulColour);
    const QColor clEnd = QColor::fromRgb(astStop[s + 1].ulColour);
    const int n = astStop[s + 1].iIndex - astStop[s].iIndex;
    const auto Component = [n](int iStart, int iEnd, int j) {
      const float f = float(iStart) + float(iEnd - iStart) / float(n) * float(j);
      return quint32(std::round(qBound(0.0f, f, 255.0f)));
    };
    // A segment leaves out its end stop, which the next segment writes as its j = 0. The second
    // condition keeps the index inside the table whatever its size.
    for (int j = 0; j < n && astStop[s].iIndex + j < DRAWDENSITY_PALETTE; ++j)
      aulTable[astStop[s].iIndex + j] = Component(clStart.red(), clEnd.red(), j) << 16 |
                                        Component(clStart.green(), clEnd.green(), j) << 8 |
                                        Component(clStart.blue(), clEnd.blue(), j);
  }
}

// Without a document or an entry the range in use stays as it is.
void CWidgetDensityXy::Raw_Take_LevelRange(quint32 ulJobNr)
{
  if (!pDoc)
    return;
  const StructPowerJobCfg *pEntry = pDoc->Raw_Get_PowerJobCfg(ulJobNr);
  if (pEntry)
  {
    iLevelMin = pEntry->lLevelMin;
    iLevelMax = pEntry->lLevelMax;
  }
}

// Afterwards pcLevels in *pResult points into clLevels and not into the caller's memory, so the
// two must be replaced together. A null pointer, another kind of result or a failed allocation
// leaves a result without traces.
void CWidgetDensityXy::Raw_Set_Result(const StructMeasResult *pNew, const QByteArray &clShared)
{
  bool bTaken = false;
  if (pNew && pNew->lKind == MeasResult_Density)
  {
    const StructMeasResultDensity &stDensity = pNew->uPayload.stDensity;
    // Widened before multiplying, so the product is not cut to 32 bits where size_t is larger.
    const std::size_t ulCount = std::size_t(stDensity.ulPoints) * stDensity.ulTraces;
    try
    {
      if (!stDensity.pcLevels)
        clLevels.clear();
      else if (reinterpret_cast<const qint8 *>(clShared.constData()) == stDensity.pcLevels &&
               std::size_t(clShared.size()) >= ulCount)
        clLevels = clShared;
      else
        clLevels = QByteArray(reinterpret_cast<const char *>(stDensity.pcLevels), qsizetype(ulCount));
      *pResult = *pNew;
      // constData() of an empty array is not null, so the pointer set next cannot show that levels
      // are absent; the zero trace count tells Raw_Paint.
      if (!stDensity.pcLevels)
        pResult->uPayload.stDensity.ulTraces = 0;
      pResult->uPayload.stDensity.pcLevels = reinterpret_cast<const qint8 *>(clLevels.constData());
      Raw_Take_LevelRange(pNew->stItem.AssignRecordNr);
      bTaken = true;
    }
    catch (const std::bad_alloc &)
    {
      bTaken = false;
    }
  }
  if (!bTaken)
  {
    // Nothing to show: no traces, the default level axis.
    const StructMeasResult stKeep = pNew ? *pNew : StructMeasResult();
    *pResult = stKeep;
    pResult->lKind = pNew ? pNew->lKind : MeasResult_None;
    pResult->uPayload.stDensity.ulTraces = 0;
    pResult->uPayload.stDensity.ulPoints = 0;
    pResult->uPayload.stDensity.pcLevels = nullptr;
    clLevels = QByteArray();
    Raw_Take_LevelRange(0);
  }
  bDataChanged = true;
  update();
}

// The lower end stays and the upper one moves: with a minimum of -100, a span of 300 is cut to 250
// and the maximum becomes 150. Raw_Paint notices the new maximum through stDrawn, so bDataChanged
// need not be set. The next result may replace the span with its job's range.
void CWidgetDensityXy::SetLevelSpan(qint32 lSpan)
{
  iLevelMax = iLevelMin + qBound(1, lSpan, 250);
  update();
}

void CWidgetDensityXy::ReDraw() { update(); }

void CWidgetDensityXy::ShowMarker(uint, qlonglong) {}

bool CWidgetDensityXy::Raw_Paint(QPainter *pOn, const QRect &rect)
{
  if (!pOn)
    return false;
  pOn->setRenderHint(QPainter::Antialiasing, true);
  if (pDoc)
  {
    for (int i = 0; i < DENSITY_VIEW_COLOURS; ++i)
      aclColour[i] = QColor::fromRgb(pDoc->Settings().aulDensityColor[i]);
    // Scales and labels stand on the widget's own background, which follows
    // the light or dark style: a chosen colour that would vanish there gives way.
    const QColor clBand = palette().color(QPalette::Window);
    // Only the colours drawn on the widget's background are adapted: 1 for strips and ticks, 3 for
    // titles and labels, 4 for the major ones. Colour 0 fills the plot and stays as chosen.
    for (int i : {1, 3, 4})
      aclColour[i] = CColorScheme::ReadableOn(clBand, aclColour[i]);
    const float fSize = qMax(1.0f, pDoc->Settings().fFontSize);
    fLabel.setPointSizeF(fSize);
    fLabelBold.setPointSizeF(fSize);
  }
  StructDrawDensitySettings &s = *pSettings;
  s.Reset();
  s.rectOuter = QRect(QPoint(0, 0), rect.size());
  // Tells the painter that neither data nor view settings changed since the last settled image. A
  // new setting that alters the image must be added both here and where stDrawn is written.
  const bool bSame = !bDataChanged && stDrawn.lTimeRange == lTimeRange && stDrawn.ucSize == ucSize &&
                     stDrawn.cDynamicLow == cDynamicLow && stDrawn.cDynamicHigh == cDynamicHigh &&
                     stDrawn.iLevelMin == iLevelMin && stDrawn.iLevelMax == iLevelMax;
  s.ulFlags = DRAWIMAGE_FLAG_FRAMED | DRAWIMAGE_FLAG_SCALE_Y | DRAWIMAGE_FLAG_SCALE_X |
              (DRAWIMAGE_BAR_BELOW << DRAWIMAGE_BAR_SHIFT) | (bSame ? DRAWIMAGE_FLAG_UNCHANGED : 0u);
  s.iBackgroundMode = 3;
  s.pclBackground = &aclColour[0];
  std::copy(std::begin(aulPalette), std::end(aulPalette), s.aulPalette);

  StructDrawImageAxis &stY = s.stAxisY;
  stY.iMin = iLevelMin;
  stY.iMax = iLevelMax;
  const qint32 aiStepY[] = {5, 10, 20, 30, 40, 50};
  for (int i = 0; i < 6; ++i)
    stY.aiStep[i] = aiStepY[i];
  stY.aiMajor[0] = 30;
  stY.aiMajor[1] = 40;
  stY.aiMajor[2] = 50;
  // The levels' own unit: absolute levels are dBm.
  const bool bDbm = (pResult->uPayload.stHead.ucFlags & RESULT_FLAG_DBM) != 0;
  DrawXy_SetText(stY.wszTitle, bDbm ? QStringLiteral("[dBm]") : QStringLiteral("[dB]"));
  StructDrawImageAxis &stX = s.stAxisX;
  stX.iMin = 0;
  stX.iMax = 100;
  stX.aiStep[0] = 50;
  stX.aiStep[1] = 20;
  stX.aiStep[2] = 10;
  stX.aiMajor[0] = 50;
  for (StructDrawImageAxis *pAxis : {&stY, &stX})
  {
    pAxis->iType = 0;
    pAxis->pfTitle = pAxis->pfLabel = &fLabel;
    pAxis->pfMajorLabel = &fLabelBold;
    pAxis->pclTitle = pAxis->pclLabel = &aclColour[3];
    pAxis->pclMajorLabel = pAxis->pclMajorTick = &aclColour[4];
    pAxis->pclStrip = pAxis->pclTick = &aclColour[1];
    pAxis->iLabelGap = 1;
    pAxis->iStripWidth = 2;
    pAxis->iMinExtent = 30;
    pAxis->iTickLength = pAxis->iMajorTickLength = 3;
    pAxis->iTickWidth = pAxis->iMajorTickWidth = 1;
    pAxis->ulPlacement = 0;
  }
  const StructMeasResultDensity &stDensity = pResult->uPayload.stDensity;
  // If one of these fails, s keeps the values from Reset for the data, and the axes are still
  // handed to Draw.
  if (pResult->lKind == MeasResult_Density && stDensity.ulTraces > 0 && stDensity.pcLevels)
  {
    s.ulPoints = stDensity.ulPoints;
    s.ulTraces = stDensity.ulTraces;
    s.pcLevels = stDensity.pcLevels;
    s.iLevelBase = stDensity.lLevelBase;
    // The array goes along with the raw pointer: its reference keeps the bytes alive if
    // Raw_Set_Result replaces clLevels while they are still in use.
    s.clLevelsOwner = clLevels;
  }
  s.ucPenWidth = quint8(qBound(1, int(ucSize), 20));
  pPainter->llStartHz = qint64(pResult->ullFreqFirst);
  pPainter->llStopHz = qint64(pResult->ullFreqLast);
  // rectOuter starts at the origin, so the shift to rect's corner is done by the painter and
  // undone after Draw. The antialiasing hint was set before save() and stays on for the caller.
  pOn->save();
  pOn->translate(rect.topLeft());
  const bool bOk = pPainter->Draw(pOn, &s, pLayout.get());
  pOn->restore();
  // Settled only once the image shows this data, not while its count runs.
  if (bOk && !pPainter->Counting())
  {
    bDataChanged = false;
    // Filled by position: the order must match the fields of stDrawn.
    stDrawn = {lTimeRange, ucSize, cDynamicLow, cDynamicHigh, iLevelMin, iLevelMax};
  }
  return bOk;
}

void CWidgetDensityXy::paintEvent(QPaintEvent *pEvent)
{
  if (!pPainter)
    return QWidget::paintEvent(pEvent);
  QPainter clPainter(this);
  Raw_Paint(&clPainter, QRect(QPoint(0, 0), size()));
}
