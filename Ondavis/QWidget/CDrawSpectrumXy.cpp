/*
 * Draws the spectrum's own parts of a plot on top of CDrawXyAxsis: frequency tick labels, level
 * bands, shaded curves, peak labels, read-out boxes, marker and lines. X values are bins, 0 at the
 * start frequency and the axis maximum at the stop frequency; levels are hundredths of a dB.
 * DrawBackground and DrawYScale paint the bands, while DrawMarkers first places the labels and
 * boxes and then paints them. The placing methods share m_clPlaced, the rectangles taken in the
 * current pass, so their order decides which text gets the room. Marker, selection and line
 * positions that are unset or off the axis are skipped.
 */
#include "CDrawSpectrumXy.h"

#include "RecordTexts.h"
#include "ShownNumbers.h"

#include <QFontMetrics>
#include <QList>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace
{
// ShadeCurve puts this colour back into clShading once it has taken the colour out, so a colour
// set there serves one curve.
const QColor SHADING_DEFAULT(0xFF9228);

bool IsSet(qint32 iValue)
{
  return iValue != DRAWXY_NONE;
}

// Hundredths of a dB of a shading value; false for a bin without a value.
bool ShadingLevel(float fValue, qint32 &iLevel)
{
  // FLT_MAX is finite and marks an empty bin, so it needs its own test beside the one for NaN and
  // infinity.
  if (fValue == FLT_MAX || !std::isfinite(fValue))
    return false;
  // The bounds keep the rounded result inside qint32, whose limit is about 2.147e9. A value of
  // -73.456 dB becomes -7346.
  const double dHundredths = qBound(-2.0e9, double(fValue) * 100.0, 2.0e9);
  iLevel = qint32(std::lround(dHundredths));
  return true;
}

// Left edge of a box of width iWidth centred on iX when it fits into the plot.
bool Centred(int iX, int iWidth, const QRect &rectPlot, int &iLeft)
{
  // iLeft is written even when the box does not fit; callers use it only after a true result.
  iLeft = iX - iWidth / 2;
  return iLeft >= rectPlot.left() && iX + iWidth / 2 < rectPlot.right();
}

// Centres the text on the peak, else pushes it against the nearer plot edge. In a plot from 100 to
// 500, a text 60 wide at 480 would end at 510, so it starts at 440 instead.
int CarrierLeft(int iX, int iWidth, const QRect &rectPlot)
{
  int iLeft;
  if (Centred(iX, iWidth, rectPlot, iLeft))
    return iLeft;
  if (rectPlot.right() - iX < iX - rectPlot.left())
    return rectPlot.right() - iWidth;
  return rectPlot.left();
}

// Unlike a peak label, a box that cannot be centred stays beside its marker: to the right if it
// fits there, else to the left. In a plot from 100 to 500, a box 60 wide starts at 110 for a
// marker at 110 and at 420 for one at 480.
int MarkerLeft(int iX, int iWidth, const QRect &rectPlot)
{
  int iLeft;
  if (Centred(iX, iWidth, rectPlot, iLeft))
    return iLeft;
  if (iX + iWidth < rectPlot.right())
    return iX;
  return qMax(iX - iWidth, rectPlot.left());
}

// A box moved (not resized) back into the plot, left edge first.
QRect InsidePlot(QRect rect, const QRect &rectPlot)
{
  if (rect.right() > rectPlot.right())
    rect.moveRight(rectPlot.right());
  // Tested last so that it wins: a box wider than the plot starts at the left edge and runs over
  // the right one.
  if (rect.left() < rectPlot.left())
    rect.moveLeft(rectPlot.left());
  return rect;
}
} // namespace

CDrawSpectrumXy::CDrawSpectrumXy()
{
  fLabel.setPointSize(9);
  // One colour for each bar pair; the loop derives a darker and a lighter shade from it. The last
  // two pairs share magenta.
  const Qt::GlobalColor aeBar[DRAWSPECTRUM_BAR_PAIRS] = {Qt::green, Qt::cyan, Qt::yellow, Qt::magenta, Qt::magenta};
  for (int i = 0; i < DRAWSPECTRUM_BAR_PAIRS; ++i)
  {
    aclBarPair[i][0] = QColor(aeBar[i]).darker(120);
    aclBarPair[i][1] = QColor(aeBar[i]).lighter(120);
  }
}

CDrawSpectrumXy::~CDrawSpectrumXy() = default;

// Splits the number and its unit onto two lines and works in integers, so no digit suffers from
// floating point. 1234500000 gives "1.2345" over "GHz", 9050 gives "9.05" over "kHz", and 0 gives
// "0" over "kHz", with the decimal point taken from Shown_DecimalPoint.
QString CDrawSpectrumXy::FrequencyLabelText(quint64 ullFrequency)
{
  const quint64 ullGiga = ullFrequency / 1000000000ull;
  const quint64 ullMega = (ullFrequency / 1000000ull) % 1000;
  const quint64 ullRest = ullFrequency % 1000000ull;
  const quint64 ullKiloRest = ullFrequency % 1000;
  // Leading zeros matter behind the decimal point: 1050000 Hz leaves a rest of 50000, which must
  // read "05" and not "5".
  const auto Digits = [](quint64 ullValue, int iWidth)
  { return QStringLiteral("%1").arg(ullValue, iWidth, 10, QLatin1Char('0')); };
  const QString clstrPoint = Shown_DecimalPoint();
  QString clstrText;
  if (ullGiga != 0)
  {
    clstrText = QString::number(ullGiga);
    // Trailing zeros left out, as below 1 GHz: a label shows no digit its
    // rounding did not keep.
    QString clstrFraction = Digits(ullMega, 3) + Digits(ullRest, 6);
    while (clstrFraction.endsWith(QLatin1Char('0')))
      clstrFraction.chop(1);
    if (!clstrFraction.isEmpty())
      clstrText += clstrPoint + clstrFraction;
    clstrText += QStringLiteral("\nGHz");
  }
  else if (ullMega != 0)
  {
    clstrText = QString::number(ullMega);
    if (ullRest != 0)
    {
      // Tested from the coarsest step down, so the first match gives the shortest exact fraction:
      // a rest of 300000 prints "3", and 345670 falls through to the five digits "34567".
      if (ullRest % 100000 == 0)
        clstrText += clstrPoint + Digits(ullRest / 100000, 1);
      else if (ullRest % 10000 == 0)
        clstrText += clstrPoint + Digits(ullRest / 10000, 2);
      else if (ullRest % 1000 == 0)
        clstrText += clstrPoint + Digits(ullRest / 1000, 3);
      else if (ullRest % 100 == 0)
        clstrText += clstrPoint + Digits(ullRest / 100, 4);
      else if (ullRest % 10 != 0)
        clstrText += clstrPoint + Digits(ullRest, 6);
      else
        clstrText += clstrPoint + Digits(ullRest / 10, 5);
    }
    clstrText += QStringLiteral("\nMHz");
  }
  else
  {
    clstrText = QString::number(ullFrequency / 1000);
    if (ullKiloRest != 0)
    {
      if (ullKiloRest % 100 == 0)
        clstrText += clstrPoint + QString::number(ullKiloRest / 100);
      else if (ullKiloRest % 10 != 0)
        clstrText += clstrPoint + Digits(ullKiloRest, 3);
      else
        clstrText += clstrPoint + Digits(ullKiloRest / 10, 2);
    }
    clstrText += QStringLiteral("\nkHz");
  }
  return clstrText;
}

// Chooses the frequency a tick shows: the exact centre for the one tick standing for it, else the
// tick's own frequency rounded as coarsely as its neighbours allow. With bMeasure set, iValue is
// ignored and the result is the frequency with the longest text, for sizing.
CDrawSpectrumXy::StructTickLabel CDrawSpectrumXy::TickLabel(quint64 ullStart, quint64 ullStop, qint32 iValue,
                                                            qint32 iMin, qint32 iMax, qint32 iStep, bool bMeasure)
{
  StructTickLabel stTick;
  stTick.ullFrequency = ullStart;
  // Keeps the division by iMax below valid; an axis without bins shows the start frequency.
  if (iMax <= 0)
    return stTick;
  // A stop below the start counts as a span of 0, as the unsigned difference would wrap to a huge
  // value.
  const quint64 ullSpan = ullStop > ullStart ? ullStop - ullStart : 0;
  const quint64 ullCentre = ullStart + ullSpan / 2;
  const double dBin = double(ullSpan) / double(iMax);
  const auto TickFrequency = [&](qint64 llBin)
  { return ullStart + quint64(std::llround(qMax(0.0, dBin * double(llBin)))); };

  // A label is rounded to a tenth of the decade of the distance to the
  // nearest other label, so that neighbouring labels differ and each names
  // its tick within half its last digit. The text shows whole kHz below
  // 1 MHz and whole MHz below 1 GHz, so the unit stays within those digits
  // ("110 kHz" must not stand for 109 kHz).
  const auto Unit = [](quint64 ullHz, double dGapHz)
  {
    const quint64 ullMaxUnit = ullHz < 1000000ull ? 1000ull : ullHz < 1000000000ull ? 1000000ull : 1000000000ull;
    quint64 ullUnit = 1;
    // Ends at the largest power of ten not above a tenth of the gap, or at the cap. A gap of 1 MHz
    // gives 100 kHz, one of 999999 Hz gives 10 kHz, and gaps below 100 Hz keep single hertz.
    while (double(ullUnit) * 100.0 <= dGapHz && ullUnit < ullMaxUnit)
      ullUnit *= 10;
    return ullUnit;
  };
  const auto Rounded = [](quint64 ullHz, quint64 ullUnit)
  {
    const quint64 ullRemainder = ullHz % ullUnit;
    // Halves round up: 109500 with a unit of 1000 becomes 110000.
    return ullHz - ullRemainder + (2 * ullRemainder >= ullUnit ? ullUnit : 0);
  };

  if (bMeasure)
  {
    // The widest label: the exact centre (the one label that keeps all its
    // digits) or the stop as a tenth of the axis apart from its neighbour
    // rounds it.
    const quint64 ullStopRounded = Rounded(ullStop, Unit(ullStop, double(ullSpan) / 10.0));
    stTick.ullFrequency =
        FrequencyLabelText(ullCentre).size() > FrequencyLabelText(ullStopRounded).size() ? ullCentre : ullStopRounded;
    return stTick;
  }

  quint64 ullFrequency;
  // Without a step the neighbour is assumed a tenth of the axis away, and at least one bin.
  qint64 llGap = iStep > 0 ? iStep : qMax<qint64>(1, iMax / 10);
  if (iValue == 0)
    ullFrequency = ullStart;
  else if (iValue == iMax)
  {
    // Its neighbour is the last tick of the steps, which may stand nearer.
    if (iStep > 0 && iMax % iStep != 0)
      llGap = iMax % iStep;
    ullFrequency = ullStop;
  }
  else
    ullFrequency = TickFrequency(iValue);
  const bool bEnd = iValue == 0 || iValue == iMax;
  if (!bEnd)
  {
    // A tick near either end has that end's label as its nearest neighbour: tick 1000 on an axis
    // ending at 1050 uses a gap of 50.
    llGap = qMin<qint64>(llGap, qint64(iMax) - iValue);
    llGap = qMin<qint64>(llGap, qint64(iValue) - iMin);
  }
  const double dGap = dBin * double(qMax<qint64>(llGap, 1));
  // Only one tick is the centre, the one nearest to it, and only when its
  // own frequency lies within half the last digit of the centre's text and
  // within half the rounding unit: then the label shows the centre exactly.
  const quint64 ullUnit = Unit(ullFrequency, dGap);
  // Doubled so that an odd iMax needs no half bins; the limit of 20 below therefore means ten
  // bins, and comparing with iStep means half a step.
  const qint64 llDistance = std::abs(2 * qint64(iValue) - iMax);
  const quint64 ullOff = ullFrequency > ullCentre ? ullFrequency - ullCentre : ullCentre - ullFrequency;
  const quint64 ullTextUnit = ullCentre >= 1000000000ull ? 1000000000ull
                              : ullCentre >= 1000000ull  ? 1000000ull
                                                         : 1000ull;
  quint64 ullCentrePlace = 1;
  // Finds the value of the last digit the centre's text shows: a centre of 98500000 Hz reads 98.5
  // MHz, so the place is 100000.
  while (ullCentrePlace < ullTextUnit && ullCentre % (ullCentrePlace * 10) == 0)
    ullCentrePlace *= 10;
  const bool bCentre = !bEnd && llDistance <= 20 && (iStep <= 0 || llDistance < iStep) && 2 * ullOff <= ullUnit &&
                       2 * ullOff <= ullCentrePlace;
  stTick.bCentre = bCentre;
  // The two axis ends pass through the same rounding but carry neither flag.
  stTick.bRounded = !bCentre && !bEnd;
  stTick.ullFrequency = bCentre ? ullCentre : Rounded(ullFrequency, ullUnit);
  return stTick;
}

// Fills m_clstrLabel and its style for one tick. False means the axis is missing or of a type not
// handled here; true with an empty label means the tick stays without text.
bool CDrawSpectrumXy::FormatXTickLabel(qint32 iValue, const StructDrawXyAxis *pAxis, const StructDrawXyAxisMap *pMap)
{
  ClearLabel();
  if (pAxis == nullptr)
    return false;
  if (pAxis->iMax == 0)
  {
    SetLabelStyle(*pAxis, false);
    return true;
  }
  if (pAxis->iType != 0)
    return false;

  // The test for a positive step also guards the remainder below against a division by zero.
  const bool bStepped = pMap != nullptr && pMap->iStep > 0 && pMap->iMajor > 0;
  bool bMajor = iValue == pAxis->iMin || iValue == pAxis->iMax;
  if (bStepped && !bMajor && iValue % pMap->iStep != 0)
  {
    SetLabelStyle(*pAxis, false);
    return true;
  }

  // A call for the axis maximum without a map is taken as the request to measure the widest label.
  const StructTickLabel stTick = TickLabel(ullStartFrequency, ullStopFrequency, iValue, pAxis->iMin, pAxis->iMax,
                                           bStepped ? pMap->iStep : 0, iValue == pAxis->iMax && pMap == nullptr);
  // The centre counts as a major tick even though it lies between the ends.
  if (stTick.bCentre)
    bMajor = true;
  if (stTick.bRounded)
    m_ulLabelFlags |= DRAWXY_LABEL_DOUBLE;
  const quint64 ullFrequency = stTick.ullFrequency;
  m_clstrLabel = FrequencyLabelText(ullFrequency);
  SetLabelStyle(*pAxis, bMajor);
  return true;
}

bool CDrawSpectrumXy::FormatYTickLabel(qint32 iValue, const StructDrawXyAxis *pAxis, const StructDrawXyAxisMap *pMap)
{
  return FormatLevelTickLabel(iValue, pAxis, pMap);
}

bool CDrawSpectrumXy::InX(qint32 iValue) const
{
  return IsSet(iValue) && iValue >= m_pSettings->stAxisX.iMin && iValue <= m_pSettings->stAxisX.iMax;
}

bool CDrawSpectrumXy::InY(qint32 iValue) const
{
  return IsSet(iValue) && iValue >= m_pSettings->stAxisY.iMin && iValue <= m_pSettings->stAxisY.iMax;
}

// Takes levels, not pixels. Pixel rows grow downwards, so the upper level gives the rectangle's
// top; normalized() covers a scale that runs the other way.
void CDrawSpectrumXy::FillLevels(int iLeft, int iRight, qint32 iBottom, qint32 iTop, const QColor &clColour)
{
  // Lets a caller leave out a band by not setting its colour, as DrawBackground does with the
  // outer two.
  if (!clColour.isValid())
    return;
  const QRect rectBand = QRect(QPoint(iLeft, YToPixel(iTop)), QPoint(iRight, YToPixel(iBottom))).normalized();
  m_pPainter->fillRect(rectBand, clColour);
}

// Paints the bands from the lowest up, in level units. iLevel1 and iLevel3 must be set, which both
// callers check; without iLevel2 the first band is left out, and without iLevel4 nothing above
// iLevel3 is painted. With levels at -100, -80, -60 and -40 dB, clBand2 fills -80 to -60 and
// clAbove starts at -40.
void CDrawSpectrumXy::DrawLevelBands(int iLeft, int iRight, const StructBandColours &stColours)
{
  const qint32 iYMin = m_pSettings->stAxisY.iMin;
  const qint32 iYMax = m_pSettings->stAxisY.iMax;
  if (iYMin < iLevel1)
    FillLevels(iLeft, iRight, iYMin, iLevel1, stColours.clBelow);
  if (IsSet(iLevel2))
  {
    const qint32 iTop = qMin(iLevel2, iYMax);
    if (iYMin < iTop && iLevel1 < iYMax)
      FillLevels(iLeft, iRight, iLevel1, iTop, stColours.clBand1);
  }
  {
    const qint32 iBottom = qMax(iLevel1, iLevel2);
    const qint32 iTop = qMin(iLevel3, iYMax);
    if (iYMin < iTop && iBottom < iYMax)
      FillLevels(iLeft, iRight, iBottom, iTop, stColours.clBand2);
  }
  if (IsSet(iLevel4))
  {
    // Starting at the highest of the lower levels keeps this band from covering the ones before it
    // when the levels are out of order.
    const qint32 iBottom = qMax(qMax(iLevel1, iLevel2), iLevel3);
    const qint32 iTop = qMin(iLevel4, iYMax);
    if (iYMin < iTop && iBottom < iYMax)
      FillLevels(iLeft, iRight, iBottom, iTop, stColours.clBand3);
    if (iTop < iYMax)
      FillLevels(iLeft, iRight, iTop, iYMax, stColours.clAbove);
  }
}

bool CDrawSpectrumXy::DrawBackground(bool bPass)
{
  // Bit 0x02 asks for bands in the plot, bit 0x01 for bands beside the scale in DrawYScale. They
  // go in before the base class draws, so its output lies on top.
  if (!bPass && IsSet(iLevel1) && IsSet(iLevel3) && (ucLevelBands & 0x02))
  {
    StructBandColours stColours;
    stColours.clBand1 = clLevelBand1;
    stColours.clBand2 = clLevelBand2;
    stColours.clBand3 = clLevelBand3;
    DrawLevelBands(m_rectPlot.left(), m_rectPlot.right(), stColours);
  }
  if (pShading != nullptr && pShading->iType == 1)
  {
    m_pPainter->setClipRect(m_rectPlot);
    // The upper curve is filled up to the top of the level axis, the lower one down to the row
    // after the scale's origin, so the area between the two curves stays free.
    if (pShading->ulUpperCount != 0 && pShading->pfUpper != nullptr)
      ShadeCurve(pShading->pfUpper, int(qMin(pShading->ulUpperCount, DRAWXY_SHADING_CAPACITY)),
                 YToPixel(m_pSettings->stAxisY.iMax));
    if (pShading->ulLowerCount != 0 && pShading->pfLower != nullptr)
      ShadeCurve(pShading->pfLower, int(qMin(pShading->ulLowerCount, DRAWXY_SHADING_CAPACITY)), m_stScaleY.iOrigin + 1);
    // The base class call below must not inherit the clip to the plot.
    m_pPainter->setClipping(false);
  }
  return CDrawXyAxsis::DrawBackground(bPass);
}

// Cuts the values into runs of bins and hands each to ShadeRun. iFirst is -1 while no run is open,
// and iLast is the last bin of the open one.
void CDrawSpectrumXy::ShadeCurve(const float *pfValues, int iCount, int iBase)
{
  QColor clColour = clShading;
  clColour.setAlpha(PercentAlpha(ucShadingAlpha));
  clShading = SHADING_DEFAULT;

  int iFirst = -1;
  int iLast = -1;
  int i = 0;
  while (i < iCount)
  {
    qint32 iLevel;
    if (ShadingLevel(pfValues[i], iLevel))
    {
      if (iFirst < 0)
        iFirst = i;
      iLast = i;
      ++i;
      continue;
    }
    if (iFirst < 0)
    {
      ++i;
      continue;
    }
    // Fewer than five missing bins are bridged; five or more split the curve.
    bool bGap = true;
    // With bins 10 to 13 empty and 14 filled the run goes on; with 10 to 14 empty it ends at 9.
    // Near the end of the values the window is shorter, so empty bins up to the last one close the
    // run as well.
    for (int j = i; j <= qMin(i + 4, iCount - 1); ++j)
      bGap = bGap && !ShadingLevel(pfValues[j], iLevel);
    if (bGap)
    {
      ShadeRun(pfValues, iFirst, iLast, iBase, clColour);
      iFirst = -1;
      ++i;
    }
    else
    {
      iLast = qMin(i + 5, iCount - 1);
      i += 7;
    }
  }
  if (iFirst >= 0)
    ShadeRun(pfValues, iFirst, iLast, iBase, clColour);
}

// Between the run's curve and the base row, as column spans: a run of
// thousands of bins would be a path the raster engine fills slowly.
void CDrawSpectrumXy::ShadeRun(const float *pfValues, int iFirst, int iLast, int iBase, const QColor &clColour)
{
  qint32 iLevel = 0;
  // The point list is a member reused for each run, which spares an allocation. Bins without a
  // value add no point, so the curve crosses a bridged gap in a straight line.
  m_clShadePoints.resize(0);
  for (int i = iFirst; i <= iLast; ++i)
    if (ShadingLevel(pfValues[i], iLevel))
      m_clShadePoints.append(QPoint(XToPixel(i), YToPixel(iLevel)));
  if (m_clShadePoints.isEmpty())
    return;
  const QPoint clLast = m_clShadePoints.last();
  // The extra point one column on gives a run of a single bin a line of two points and the last
  // bin a width.
  if (m_rectPlot.contains(clLast))
    m_clShadePoints.append(QPoint(clLast.x() + 1, clLast.y()));
  m_clShadeCurve.Reset(m_rectPlot.left(), m_rectPlot.right());
  m_clShadeCurve.AddPolyline(m_clShadePoints.constData(), int(m_clShadePoints.size()));
  m_clShadeFill.SetFillTo(m_clShadeCurve, iBase);
  m_clShadeFill.Clip(m_rectPlot);
  // The hint is put back after the fill because later drawing uses the same painter.
  const bool bAntialiased = m_pPainter->testRenderHint(QPainter::Antialiasing);
  m_pPainter->setRenderHint(QPainter::Antialiasing, false);
  m_clShadeFill.Fill(m_pPainter, QBrush(clColour));
  m_pPainter->setRenderHint(QPainter::Antialiasing, bAntialiased);
}

bool CDrawSpectrumXy::DrawYScale()
{
  if (!IsSet(iLevel1) || !IsSet(iLevel3) || !(ucLevelBands & 0x01))
    return CDrawXyAxsis::DrawYScale();
  const QColor *pclStrip = m_pSettings->stAxisY.pclStrip;
  const int iValue = pclStrip ? pclStrip->value() : 0;
  // A dark strip, or none at all, makes the bands up to eight times brighter; a factor of 100
  // leaves a colour as it is.
  const int iLighter = iValue < 127 ? 800 : 100;
  StructBandColours stColours;
  stColours.clBelow = clLevelOuter.lighter(iLighter);
  stColours.clBand1 = clLevelBand1.lighter(iLighter);
  stColours.clBand2 = clLevelBand2.lighter(iLighter);
  stColours.clBand3 = clLevelBand3.lighter(iValue < 127 ? 600 : 100);
  stColours.clAbove = stColours.clBelow;
  DrawLevelBands(m_rectTitleY.left(), m_rectTitleY.right(), stColours);
  // Labels go over the bands, which are therefore painted first.
  if (!DrawYLabels(false))
    return false;
  if (pclStrip)
    m_pPainter->fillRect(m_rectStripY, *pclStrip);
  return true;
}

void CDrawSpectrumXy::DrawTextBox(const QRect &rect, const QString &clstrText, const QColor &clText)
{
  m_pPainter->fillRect(rect, clLabelBack);
  m_pPainter->setBrush(Qt::NoBrush);
  m_pPainter->setFont(fLabel);
  m_pPainter->setPen(clText);
  m_pPainter->drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic, clstrText);
  m_pPainter->setPen(QPen(clLabelText, 1));
  // A pen one pixel wide draws a rectangle one pixel larger than its size, so the outline is
  // shrunk to stay inside the filled box.
  m_pPainter->drawRect(rect.adjusted(0, 0, -1, -1));
}

// Moves a box in one direction past each placed rectangle it meets until it is free, and returns a
// null rectangle once it leaves the plot. A box covering rows 10 to 29 that meets another on the
// same rows moves to row 30. The loop ends because each move goes further the same way. The plot's
// limits are tested only after a move, so a box that hits nothing is returned unchanged.
QRect CDrawSpectrumXy::FreeSlot(QRect rect, bool bUpward) const
{
  for (;;)
  {
    const auto itHit = std::find_if(m_clPlaced.cbegin(), m_clPlaced.cend(),
                                    [&](const QRect &rectOther) { return rectOther.intersects(rect); });
    if (itHit == m_clPlaced.cend())
      return rect;
    if (bUpward)
      rect.moveBottom(itHit->top() - 1);
    else
      rect.moveTop(itHit->bottom() + 1);
    if (rect.top() < m_rectPlot.top() || rect.bottom() > m_rectPlot.bottom())
      return QRect();
  }
}

// Gives a read-out its final place and records it in m_clPlaced for those placed later. A null
// result means the box is not drawn. The three box members have to be reset before a pass, or
// boxes of the previous one would block it.
QRect CDrawSpectrumXy::PlaceReadOut(const QRect &rectWanted)
{
  QRect rect = FreeSlot(rectWanted, false);
  if (rect.isNull())
  {
    // No free room in the plot: the read-out the user asked for wins over
    // the peak labels it would cover, never over another read-out.
    for (const QRect &rectReadOut : {rectMarkerBox, rectRangeBox, rectLevelRangeBox})
      if (rectReadOut.intersects(rectWanted))
        return QRect();
    rect = rectWanted;
    for (int i = 0; i < qMin<int>(ucCarrierCount, DRAWSPECTRUM_CARRIER_CAPACITY); ++i)
      if (stCarrier[i].rect.intersects(rect))
        stCarrier[i].rect = QRect();
  }
  m_clPlaced.append(rect);
  return rect;
}

void CDrawSpectrumXy::PlaceRangeLabel()
{
  rectRangeBox = QRect();
  if (!InX(iSelBinStart) || !InX(iSelBinEnd))
    return;
  const int iX1 = qMin(XToPixel(iSelBinStart), XToPixel(iSelBinEnd));
  const int iX2 = qMax(XToPixel(iSelBinStart), XToPixel(iSelBinEnd));
  m_clstrRange =
      tr("%1\nBandwidth: %2")
          .arg(Record_Text_Frequency(ullSelCenter, true, false), Record_Text_Frequency(ullSelBandwidth, true, false));
  const QSize sizeText = TextSize(fLabel, m_clstrRange);
  const int iTop = m_rectPlot.top() + 4;
  const int iBottom = iTop + sizeText.height() + 4;
  QRect rectBox;
  // A range wide enough for the text gets a box inset by 7 pixels on both sides; a narrower one
  // gets a box of the text's width plus 14 around its middle. For a text 100 wide the change comes
  // at 129 pixels.
  if (sizeText.width() + 14 < iX2 - iX1 - 14)
    rectBox = QRect(QPoint(iX1 + 7, iTop), QPoint(iX2 - 7, iBottom));
  else
  {
    const int iWidth = sizeText.width() + 14;
    const int iLeft = iX1 + (iX2 - iX1) / 2 - iWidth / 2;
    rectBox = QRect(QPoint(iLeft, iTop), QPoint(iLeft + iWidth, iBottom));
  }
  rectRangeBox = PlaceReadOut(InsidePlot(rectBox, m_rectPlot));
}

void CDrawSpectrumXy::PlaceLevelRangeLabel()
{
  rectLevelRangeBox = QRect();
  if (!InY(iSelLevelLow) || !InY(iSelLevelHigh))
    return;
  const int iY = YToPixel(iSelLevelHigh);
  // Converted to double before subtracting, so distant levels cannot overflow. -8000 and -6000
  // give 20.00 dB.
  const double dWidth = iSelLevelLow < iSelLevelHigh ? (double(iSelLevelHigh) - iSelLevelLow) / 100.0 : 0.0;
  m_clstrLevelRange = tr("%1 to %2 %4 = %3 dB")
                          .arg(Shown_Number(iSelLevelLow / 100.0, 'f', 2), Shown_Number(iSelLevelHigh / 100.0, 'f', 2),
                               Shown_Number(dWidth, 'f', 2), bUnitDbm ? tr("dBm") : tr("dB"));
  const QSize sizeText = TextSize(fLabel, m_clstrLevelRange);
  QRect rectBox(0, 0, sizeText.width() + 8, sizeText.height() + 8);
  rectBox.moveTop(m_rectPlot.top() + 4);
  rectBox.moveLeft(m_rectPlot.center().x() - rectBox.width() / 2);
  // Out of the way of the selected level's row: from the top down, else
  // from the bottom up.
  const auto Covers = [iY](const QRect &rect) { return !rect.isNull() && iY >= rect.top() && iY <= rect.bottom(); };
  QRect rectFree = FreeSlot(rectBox, false);
  if (rectFree.isNull() || Covers(rectFree))
  {
    rectBox.moveBottom(m_rectPlot.bottom() - 4);
    const QRect rectLow = FreeSlot(rectBox, true);
    // When the search from below fails too, a slot covering the row is still better than none;
    // with no slot at all, the box at the bottom goes to PlaceReadOut, which may drop peak labels
    // for it.
    if (!rectLow.isNull() || rectFree.isNull())
      rectFree = rectLow.isNull() ? rectBox : rectLow;
  }
  rectLevelRangeBox = PlaceReadOut(rectFree);
}

// Placed after the range boxes, so it moves down below them, or is dropped when only their room is
// left. DrawMarker paints the line in either case.
void CDrawSpectrumXy::PlaceMarker()
{
  rectMarkerBox = QRect();
  if (!InX(iMarker))
    return;
  const int iX = XToPixel(iMarker);
  const QSize sizeText = TextSize(fLabel, clstrMarker);
  const int iWidth = sizeText.width() + 18;
  const int iLeft = MarkerLeft(iX, iWidth, m_rectPlot);
  const QRect rectBox(QPoint(iLeft, m_rectPlot.top()),
                      QPoint(iLeft + iWidth, m_rectPlot.top() + sizeText.height() + 1));
  rectMarkerBox = PlaceReadOut(rectBox);
}

void CDrawSpectrumXy::PlaceCarrierLabels()
{
  const int iCount = qMin<int>(ucCarrierCount, DRAWSPECTRUM_CARRIER_CAPACITY);
  // Runs parallel to stCarrier: each entry holds the full or shortened text that was chosen for
  // the label of the same index.
  m_clCarrierText.resize(iCount);
  // Strongest peaks first: they keep the top row and their full text.
  QList<int> clOrder;
  for (int i = 0; i < iCount; ++i)
    clOrder.append(i);
  // Peaks without a value sort last, and the stable sort keeps equal ones in index order, so
  // labels do not swap places between passes.
  const auto Priority = [this](int i) { return IsSet(stCarrier[i].iPeak) ? qint64(stCarrier[i].iPeak) : INT64_MIN; };
  std::stable_sort(clOrder.begin(), clOrder.end(), [&](int a, int b) { return Priority(a) > Priority(b); });

  // Labels stack below each other in the plot's upper half; one that still
  // meets a placed label shows only its first line, else it is left out.
  const int iLowest = m_rectPlot.top() + m_rectPlot.height() / 2;
  for (const int i : std::as_const(clOrder))
  {
    StructDrawXyCarrierLabel &stLabel = stCarrier[i];
    stLabel.rect = QRect();
    const int iX = XToPixel(stLabel.iBin);
    const QString clstrShort = stLabel.clstrText.section(QLatin1Char('\n'), 0, 0);
    for (const QString &clstrText : {stLabel.clstrText, clstrShort})
    {
      const QSize sizeText = TextSize(fLabel, clstrText);
      const int iLeft = CarrierLeft(iX, sizeText.width(), m_rectPlot);
      const QRect rectBox = FreeSlot(QRect(QPoint(iLeft, m_rectPlot.top()),
                                           QPoint(iLeft + sizeText.width(), m_rectPlot.top() + sizeText.height())),
                                     false);
      // The top row is accepted whatever the label's height, lower rows only within the upper
      // half. In a plot from row 0 with height 400, texts 40 high over one peak end at rows 40,
      // 81, 122 and 163; a fifth would end at 204 and tries its first line alone.
      if (!rectBox.isNull() && (rectBox.top() == m_rectPlot.top() || rectBox.bottom() <= iLowest))
      {
        stLabel.rect = rectBox;
        m_clCarrierText[i] = clstrText;
        m_clPlaced.append(rectBox);
        break;
      }
      // A label of one line has no shorter form, so a second try would give the same result.
      if (clstrShort == stLabel.clstrText)
        break;
    }
  }
}

void CDrawSpectrumXy::DrawCarrierLabels()
{
  m_pPainter->setBrush(Qt::NoBrush);
  m_pPainter->setFont(fLabel);
  m_pPainter->setPen(ucCarrierPen == 0 ? clCarrierDark : clCarrierLight);
  for (int i = 0; i < qMin<int>(ucCarrierCount, DRAWSPECTRUM_CARRIER_CAPACITY); ++i)
    if (!stCarrier[i].rect.isNull())
      m_pPainter->drawText(stCarrier[i].rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic,
                           m_clCarrierText[i]);
}

void CDrawSpectrumXy::DrawMarker()
{
  if (!InX(iMarker))
    return;
  const int iX = XToPixel(iMarker);
  m_pPainter->fillRect(QRect(iX - iMarkerWidth / 2, m_rectPlot.top(), iMarkerWidth, m_rectPlot.height()), clMarkerLine);
  if (!rectMarkerBox.isNull())
    DrawTextBox(rectMarkerBox, clstrMarker, clLabelText);
}

// Mode 1 marks the level with an arrow at each side, mode 2 with a line across the plot; other
// modes draw nothing.
void CDrawSpectrumXy::DrawLevelLine()
{
  if (ucLevelLineMode == 0 || !InY(iLevelLine))
    return;
  const int iY = YToPixel(iLevelLine);
  if (ucLevelLineMode == 1)
  {
    m_pPainter->setPen(Qt::NoPen);
    m_pPainter->setBrush(clLevelLine);
    const auto Arrow = [&](int iBase, int iTip)
    {
      const QPoint aclPoints[3] = {QPoint(iBase, iY - 5), QPoint(iBase, iY + 5), QPoint(iTip, iY)};
      m_pPainter->drawPolygon(aclPoints, 3);
    };
    if (m_rectLabelY.width() >= 15)
    {
      // The label area lies outside the plot, so the clip has to be lifted for this arrow. Where
      // that area is narrower than the arrow's 15 pixels, the arrow moves into the plot at bin 0.
      m_pPainter->setClipping(false);
      Arrow(m_rectLabelY.right() - 15, m_rectLabelY.right());
    }
    else
    {
      m_pPainter->setClipRect(m_rectPlot);
      const int iX0 = XToPixel(0);
      Arrow(iX0, iX0 + 15);
    }
    // Puts the plot clip back, which the first branch above has lifted, before the arrow at the
    // right is drawn.
    m_pPainter->setClipRect(m_rectPlot);
    Arrow(m_rectStripX.right(), m_rectStripX.right() - 15);
    m_pPainter->setBrush(Qt::NoBrush);
  }
  else if (ucLevelLineMode == 2)
  {
    const int iWidth = qMax(iLevelLineWidth, 1);
    m_pPainter->fillRect(QRect(m_rectPlot.left(), iY - iWidth / 2, m_rectPlot.width(), iWidth), clLevelLine);
  }
}

void CDrawSpectrumXy::DrawLines()
{
  const int iCount = qMin<int>(ucLineCount, DRAWSPECTRUM_LINE_CAPACITY);
  if (iCount == 0)
    return;
  m_pPainter->setClipRect(m_rectPlot);
  for (int i = 0; i < iCount; ++i)
  {
    const StructDrawXyLine &stDrawLine = stLine[i];
    const bool bVertical = stDrawLine.ucAxis != 0;
    // A line's position is a bin when it is vertical and a level when it is horizontal, so each
    // kind is tested against its own axis.
    if (bVertical ? !InX(stDrawLine.iPosition) : !InY(stDrawLine.iPosition))
      continue;
    const int iWidth = qMax(stDrawLine.iWidth, 1);
    const int iPixel = bVertical ? XToPixel(stDrawLine.iPosition) : YToPixel(stDrawLine.iPosition);
    const int iStart = iPixel - iWidth / 2;
    const QRect rectLine = bVertical ? QRect(iStart, m_rectPlot.top(), iWidth, m_rectPlot.height())
                                     : QRect(m_rectPlot.left(), iStart, m_rectPlot.width(), iWidth);
    if (stDrawLine.ucFlags & DRAWXY_LINE_GLOW)
    {
      QColor clGlow = stDrawLine.clColour;
      clGlow.setAlpha(40);
      const int iGrow = 10 * iWidth;
      m_pPainter->fillRect(bVertical ? rectLine.adjusted(-iGrow, 0, iGrow, 0) : rectLine.adjusted(0, -iGrow, 0, iGrow),
                           clGlow);
    }
    QColor clColour = stDrawLine.clColour;
    // ucAlpha is a percentage: 50 gives an alpha of 127, and 0 is raised to 1, which gives 2. From
    // 100 on the colour keeps its own alpha.
    if (stDrawLine.ucAlpha < 100)
      clColour.setAlpha(int(double(qMax<int>(stDrawLine.ucAlpha, 1)) / 100.0 * 255.0));
    m_pPainter->fillRect(rectLine, clColour);
  }
}

// Places everything before painting anything, because PlaceReadOut may still take away a peak
// label that was already placed.
bool CDrawSpectrumXy::DrawMarkers()
{
  m_pPainter->setClipRect(m_rectPlot);
  // Peak labels first, as they stand still; the read-outs, which follow the
  // mouse, take the free room next, so no label covers another.
  m_clPlaced.clear();
  rectMarkerBox = rectRangeBox = rectLevelRangeBox = QRect();
  PlaceCarrierLabels();
  PlaceRangeLabel();
  PlaceLevelRangeLabel();
  PlaceMarker();
  if (!rectRangeBox.isNull())
    DrawTextBox(rectRangeBox, m_clstrRange, clRangeText);
  if (!rectLevelRangeBox.isNull())
    DrawTextBox(rectLevelRangeBox, m_clstrLevelRange, clRangeText);
  DrawCarrierLabels();
  DrawMarker();
  DrawLevelLine();
  DrawButtons(stButton, DRAWXY_BUTTON_COUNT);
  DrawLines();
  m_pPainter->setClipping(false);
  return true;
}
