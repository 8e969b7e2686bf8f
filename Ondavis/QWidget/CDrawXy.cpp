/*
 * Turns millisecond offsets into clock-time tick labels and paints the overlay on top of the
 * plotted curves. TimeTick, TimeRangeText and LevelRangeText are static and depend only on their
 * arguments, so their texts can be had without a paint. The tick overrides leave their result in
 * the inherited label members, while DrawMarkers reads the public members and calls a draw helper
 * for each item whose values lie on the axes. The helpers use the inherited painter, settings and
 * plot rectangle unchecked, so these must be set before DrawMarkers runs.
 */
#include "CDrawXy.h"

#include "ShownNumbers.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QTimeZone>
#include <cstdlib>

namespace
{
QString Shortest(double dValue)
{
  // Asks for the fewest digits that still identify the double, so a level of -80.5 carries no
  // padding zeros or binary rounding tail.
  return Shown_Number(dValue, 'g', QLocale::FloatingPointShortest);
}

// A time to the nearest 100 ms (a remainder of 50 ms or more rounds up).
qint64 Tenths(qint64 tTime)
{
  // The C++ remainder takes the sign of the time, so times before the epoch are brought into 0 to
  // 99 first. For -30 it is -30, then 70, and the result is -30 - 70 + 100 = 0; 1250 leaves 50 and
  // becomes 1300.
  qint64 llRemainder = tTime % 100;
  if (llRemainder < 0)
    llRemainder += 100;
  return tTime - llRemainder + (llRemainder >= 50 ? 100 : 0);
}

QString TimeOfDay(qint64 tTime)
{
  return QDateTime::fromMSecsSinceEpoch(tTime, QTimeZone::utc()).toString(QStringLiteral("hh:mm:ss:zzz"));
}

// A duration as minutes, seconds and milliseconds, with hours and days in
// front when it is that long; the second text names the fields.
void DurationText(qint64 llMs, QString &clstrValue, QString &clstrFields)
{
  // The sign is dropped, so a reversed range shows the same length as a forward one.
  llMs = std::llabs(llMs);
  // Each field is cut from the full count: 90061500 ms gives 1 day, 25 % 24 = 1 hour, 1 minute, 1
  // second and 500 ms, shown as "1 d 01:01:01:500".
  const qint64 llDays = llMs / 86400000;
  const qint64 llHours = llMs / 3600000 % 24;
  const qint64 llMinutes = llMs / 60000 % 60;
  const qint64 llSeconds = llMs / 1000 % 60;
  const qint64 llMillis = llMs % 1000;
  clstrValue = QString::asprintf("%02lld:%02lld:%03lld", llMinutes, llSeconds, llMillis);
  clstrFields = QStringLiteral("mm:ss:ms");
  // Tested on the whole duration and not on llHours, which is 0 again at exactly one day. The
  // hours must go in front before the days do, as both steps prepend.
  if (llMs >= 3600000)
  {
    clstrValue = QString::asprintf("%02lld:", llHours) + clstrValue;
    clstrFields = QStringLiteral("hh:") + clstrFields;
  }
  if (llDays > 0)
  {
    clstrValue = QString::asprintf("%lld d ", llDays) + clstrValue;
    clstrFields = QStringLiteral("d ") + clstrFields;
  }
}

// Left edge of the marker box of width iWidth at pixel iX: centred, right of
// the line, left of it, else at the plot's left edge.
int MarkerBoxLeft(int iX, int iWidth, const QRect &rectPlot)
{
  // The order of the tests is the order of preference. The last fallback also covers a box wider
  // than the plot, which then keeps the start of its text visible.
  if (iX - iWidth / 2 >= rectPlot.left() && iX + iWidth / 2 < rectPlot.right())
    return iX - iWidth / 2;
  if (iX + iWidth < rectPlot.right())
    return iX;
  if (iX - iWidth >= rectPlot.left())
    return iX - iWidth;
  return rectPlot.left();
}
} // namespace

CDrawXy::CDrawXy()
{
  fLabel.setPointSize(9);
}

CDrawXy::~CDrawXy() = default;

// Returns one of three results: no tick, a bare tick without text, or a tick with text. The two
// axis ends count as major and get a text even when they are off the step grid.
CDrawXy::StructTimeTick CDrawXy::TimeTick(qint64 tOrigin, bool bUtc, qint32 iValue, const StructDrawXyAxis &stAxis,
                                          const StructDrawXyAxisMap *pMap)
{
  StructTimeTick stTick;
  if (stAxis.iType != 0)
    return stTick;
  const bool bEnd = iValue == stAxis.iMin || iValue == stAxis.iMax;
  // Both steps must be above zero because they are used as divisors below. Without them an inner
  // tick stays minor.
  const bool bStepped = pMap != nullptr && pMap->iStep > 0 && pMap->iMajor > 0;
  bool bMajor = bEnd;
  if (bStepped && !bEnd)
  {
    // An inner value off the step grid still gets its tick line, but the text stays empty and the
    // style minor.
    if (iValue % pMap->iStep != 0)
    {
      stTick.bTick = true;
      return stTick;
    }
    bMajor = iValue % pMap->iMajor == 0;
  }

  // Widened before adding, as the origin is a 64-bit time; the division then drops the
  // milliseconds.
  const qint64 llSeconds = (tOrigin + qint64(iValue)) / 1000;
  const QDateTime clTime =
      bUtc ? QDateTime::fromSecsSinceEpoch(llSeconds, QTimeZone::utc()) : QDateTime::fromSecsSinceEpoch(llSeconds);
  // A time outside the range of QDateTime would give no usable hour or minute, so the tick is left
  // out.
  if (!clTime.isValid())
    return stTick;
  const QTime clClock = clTime.time();
  const int iHour = clClock.hour();
  const int iMinute = clClock.minute();
  const int iSecond = clClock.second();

  if (!bMajor)
  {
    if (pMap == nullptr)
      stTick.clstrText = QString::asprintf("%2.2d:%2.2d", iMinute, iSecond);
    else if (pMap->iMajor > 60)
      // A full minute reads as a time of day, not as a lone number among the times.
      stTick.clstrText = iSecond == 0 ? QString::asprintf("%d:%2.2d", iHour, iMinute) : QString();
    else
      stTick.clstrText = iSecond == 0 ? QString::asprintf("%d:%2.2d", iHour, iMinute) : QString::number(iSecond);
  }
  else
  {
    // At 12:05:00 the text is "12:05". At 12:05:30 an axis end reads "12:05:30", while an inner
    // major tick reads just "30" when the major step is 60 or less.
    if (llSeconds % 60 == 0)
      stTick.clstrText = QString::asprintf("%d:%2.2d", iHour, iMinute);
    else if (bEnd || (pMap != nullptr && pMap->iMajor > 60))
      stTick.clstrText = QString::asprintf("%d:%2.2d:%2.2d", iHour, iMinute, iSecond);
    else
      stTick.clstrText = QString::asprintf("%2.2d", iSecond);
    if (pMap != nullptr && pMap->iStep > 0 && pMap->iStep == pMap->iMajor && pMap->iStep == 60 && !bEnd)
      bMajor = iValue % 300 == 0;
  }
  stTick.bTick = true;
  stTick.bMajor = bMajor;
  return stTick;
}

QString CDrawXy::TimeRangeText(qint64 tStart, qint64 tEnd)
{
  // The duration is taken from the rounded ends so that the three shown values agree: 1040 to 2060
  // ms becomes 1000 to 2100 and shows 1100 ms, not 1020.
  const qint64 a = Tenths(tStart);
  const qint64 b = Tenths(tEnd);
  QString clstrDuration;
  QString clstrFields;
  DurationText(b - a, clstrDuration, clstrFields);
  return tr("%1 to %2\n%3 [%4]").arg(TimeOfDay(a), TimeOfDay(b), clstrDuration, clstrFields);
}

QString CDrawXy::LevelRangeText(qint32 iLow, qint32 iHigh, bool bDbm)
{
  // Subtracted as doubles because the difference of two qint32 values can overflow. Equal or
  // reversed limits give a width of 0.
  const double dWidth = iLow < iHigh ? (double(iHigh) - double(iLow)) / 100.0 : 0.0;
  // The unit is the fourth argument but stands before the width in the text. The width is a
  // difference of two levels and therefore reads dB even when the levels are in dBm.
  return tr("%1 to %2 %4 = %3 dB")
      .arg(Shortest(iLow / 100.0), Shortest(iHigh / 100.0), Shortest(dWidth), bDbm ? tr("dBm") : tr("dB"));
}

bool CDrawXy::FormatXTickLabel(qint32 iValue, const StructDrawXyAxis *pAxis, const StructDrawXyAxisMap *pMap)
{
  // Cleared before any early return, so that a rejected tick does not keep the text of the one
  // before.
  ClearLabel();
  if (pAxis == nullptr)
    return false;
  const StructTimeTick stTick = TimeTick(tOrigin, bUtc, iValue, *pAxis, pMap);
  if (!stTick.bTick)
    return false;
  // May be empty; the method still returns true, because the tick itself is wanted.
  m_clstrLabel = stTick.clstrText;
  SetLabelStyle(*pAxis, stTick.bMajor);
  m_ulLabelFlags = 0;
  return true;
}

bool CDrawXy::FormatYTickLabel(qint32 iValue, const StructDrawXyAxis *pAxis, const StructDrawXyAxisMap *pMap)
{
  return FormatLevelTickLabel(iValue, pAxis, pMap);
}

bool CDrawXy::InX(qint32 iValue) const
{
  // The unset marker is tested on its own, so it counts as off the axis whatever the limits are.
  // Both limits are inclusive.
  return iValue != DRAWXY_NONE && iValue >= m_pSettings->stAxisX.iMin && iValue <= m_pSettings->stAxisX.iMax;
}

bool CDrawXy::InY(qint32 iValue) const
{
  return iValue != DRAWXY_NONE && iValue >= m_pSettings->stAxisY.iMin && iValue <= m_pSettings->stAxisY.iMax;
}

void CDrawXy::DrawBox(const QRect &rect, const QString &clstrText)
{
  m_pPainter->fillRect(rect, clLabelBack);
  // Without this the closing drawRect would fill the box with the current brush and cover the
  // text.
  m_pPainter->setBrush(Qt::NoBrush);
  m_pPainter->setFont(fLabel);
  m_pPainter->setPen(clLabelText);
  m_pPainter->drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, clstrText);
  m_pPainter->setPen(QPen(clLabelText, 1));
  // A rectangle outlined with a 1 pixel pen reaches one pixel further right and down than its
  // size, so it is shrunk to stay on the filled area.
  m_pPainter->drawRect(rect.adjusted(0, 0, -1, -1));
}

void CDrawXy::DrawMarker()
{
  const int iX = XToPixel(iMarker);
  const int iLeft = iX - iMarkerWidth / 2;
  // QRect includes both corner points, hence the -1: a width of 2 at pixel 100 fills columns 99
  // and 100.
  m_pPainter->fillRect(QRect(QPoint(iLeft, m_rectPlot.top()), QPoint(iLeft + iMarkerWidth - 1, m_rectPlot.bottom())),
                       clMarkerLine);
  const QSize sizeText = TextSize(fLabel, clstrMarker);
  const int iWidth = sizeText.width() + 20;
  const int iHeight = sizeText.height() + 1;
  const int iBoxLeft = MarkerBoxLeft(iX, iWidth, m_rectPlot);
  DrawBox(QRect(QPoint(iBoxLeft, m_rectPlot.top()), QPoint(iBoxLeft + iWidth, m_rectPlot.top() + iHeight)),
          clstrMarker);
}

void CDrawXy::DrawTimeRange()
{
  const int iX1 = XToPixel(iSelTimeStart);
  const int iX2 = XToPixel(iSelTimeEnd);
  const int iDx = iX2 - iX1;
  const QString clstrText = TimeRangeText(tSelStart, tSelEnd);
  const QSize sizeText = TextSize(fLabel, clstrText);
  const int iTop = m_rectPlot.top() + 4;
  const int iBottom = iTop + sizeText.height() + 4;
  QRect rectBox;
  // The box spans the selection, 15 pixels in from each side, only if the text keeps room to
  // spare. With a text 100 wide, a selection of 200 gets this box; one of 100 gets a box of 130
  // centred on it, starting 15 pixels left of iX1.
  if (iDx - 30 > sizeText.width() + 30)
    rectBox = QRect(QPoint(iX1 + 15, iTop), QPoint(iX2 - 15, iBottom));
  else
  {
    const int iWidth = sizeText.width() + 30;
    const int iLeft = iX1 + iDx / 2 - iWidth / 2;
    rectBox = QRect(QPoint(iLeft, iTop), QPoint(iLeft + iWidth, iBottom));
  }
  // A selection near the border could push the centred box out of the plot, where the clip would
  // cut its text.
  if (rectBox.left() < m_rectPlot.left())
    rectBox.moveLeft(m_rectPlot.left());
  else if (rectBox.right() > m_rectPlot.right())
    rectBox.moveRight(m_rectPlot.right());
  DrawBox(rectBox, clstrText);
}

void CDrawXy::DrawLevelRange()
{
  const int iY = YToPixel(iSelLevelHigh);
  const QString clstrText = LevelRangeText(iSelLevelLow, iSelLevelHigh, bUnitDbm);
  const QSize sizeText = TextSize(fLabel, clstrText);
  QRect rectBox(0, 0, sizeText.width() + 8, sizeText.height() + 8);
  rectBox.moveTop(m_rectPlot.top() + 4);
  rectBox.moveLeft(m_rectPlot.center().x() - rectBox.width() / 2);
  // Out of the way of the selected top level's row.
  if (iY >= rectBox.top() && iY <= rectBox.bottom())
    rectBox.moveBottom(m_rectPlot.bottom() - 4);
  DrawBox(rectBox, clstrText);
}

bool CDrawXy::DrawMarkers()
{
  // Confines all overlay parts to the plot. Later parts cover earlier ones, so the marker lies
  // over the range boxes and the buttons over everything; the clip is removed at the end so that
  // it does not cut later drawing.
  m_pPainter->setClipRect(m_rectPlot);
  if (InX(iSelTimeStart) && InX(iSelTimeEnd))
    DrawTimeRange();
  if (InY(iSelLevelLow) && InY(iSelLevelHigh))
    DrawLevelRange();
  if (InX(iMarker))
    DrawMarker();
  DrawButtons(stButton, DRAWXY_BUTTON_COUNT);
  m_pPainter->setClipping(false);
  return true;
}
