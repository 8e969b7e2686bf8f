// The spectrum view's event overlay: the limits of a monitoring event as
// coloured bars with legend entries, in the in-range colours when the
// measurement met them.
#include "WidgetSpectrum.h"

namespace
{
// Event codes arrive as character codes, so '2' is compared as the number 50, not as 2.
constexpr qint32 EVENT_CODE_MASK = '2';
constexpr qint32 EVENT_CODE_THRESHOLD = '3';

// Event limits are stored in whole dB; the diagram counts hundredths.
qint32 Raw_Hundredths(qint32 lDb)
{
  // The clamp works on 64-bit values before the multiplication, so the product still fits qint32:
  // 20000000 dB gives 2000000000, below the limit of 2147483647. An ordinary limit of -95 dB
  // becomes -9500.
  return qint32(qBound<qint64>(qint64(-20000000), qint64(lDb), qint64(20000000)) * 100);
}
} // namespace

// Fills the bar and trace arrays from index 0 and stores the two counts at the end. The last
// member of a bar is the index of the trace that gives its colours and legend text, so bars and
// traces must be numbered together.
void CWidgetSpectrum::SetData_SetEvent(StructEventTriggeredData stEventData)
{
  const StructMonitorEventCfg &stCfg = stEventData.stEventCfg;
  const char cType = char(stCfg.EventCfgType);
  // An unknown type also removes the overlay of the previous event instead of leaving it on
  // screen.
  if (cType < '0' || cType > '3')
  {
    SetData_CleanEvent();
    return;
  }
  const bool bInRange = stEventData.lFlags & 0x01;
  // A level relative to the noise; without a noise level relative to 0 dB.
  const qint32 lNoise = lNoiseLevel == DRAWXY_NONE ? 0 : lNoiseLevel;
  // The length search stops at the array size, so a name that fills the array without a
  // terminating zero is not read past its end.
  const QString clstrName = QString::fromUtf8(stCfg.szName, qsizetype(qstrnlen(stCfg.szName, sizeof(stCfg.szName))));

  const auto NameTrace = [&](quint32 ulIndex, const QString &clstrText, int iNameColour, int iBar, int iBar2)
  {
    StructDrawXyTrace &stTrace = pstEventTrace[ulIndex];
    // Starting from a fresh trace drops settings left by an earlier event, such as the minimum
    // width of 5 that type '2' sets.
    stTrace = StructDrawXyTrace();
    DrawXy_SetText(stTrace.wszName, clstrText);
    stTrace.pfName = &afFont[0];
    stTrace.pclName = &aclColour[iNameColour];
    stTrace.iMinBarWidth = 1;
    stTrace.ucAlpha = 40;
    stTrace.pclBar = &aclColour[iBar];
    stTrace.pclBar2 = &aclColour[iBar2];
  };
  // A frequency of 0 means an open side and falls back to the start or stop frequency of the view.
  const auto Left = [&](quint64 ullF1) { return Raw_FrequencyToBin(ullF1 ? ullF1 : ullStartFrequency); };
  const auto Right = [&](quint64 ullF2) { return Raw_FrequencyToBin(ullF2 ? ullF2 : ullStopFrequency); };

  quint32 ulBars = 0;
  quint32 ulTraces = 0;
  if (cType == '0' || cType == '1')
  {
    const StructEventCfgLevel &st = stCfg.stLevel;
    StructDrawXyBar stBar{Left(st.ullFreqStart), Right(st.ullFreqStop), Raw_Hundredths(st.lLowerLimit),
                          Raw_Hundredths(st.lUpperLimit), 0};
    if (cType == '1' && stBar.iX1 == stBar.iX0)
      ++stBar.iX1; // a single frequency still gets a bar
    pstEventBar[ulBars++] = stBar;
    NameTrace(ulTraces++, clstrName, 7, bInRange ? 30 : 26, bInRange ? 31 : 27);
  }
  else if (cType == '2')
  {
    const StructEventCfgSnr &st = stCfg.stSnr;
    // The violation bits count only when the event is out of range and carries the mask code;
    // otherwise they are 0 and the three bars take trace 1.
    const quint8 ucViolation = !bInRange && stEventData.lEventCode == EVENT_CODE_MASK ? stEventData.ucViolation : 0;
    const quint64 ullHalf = quint64(qMax(0, st.lChannelBandwidth)) / 2;
    // Subtracting at most the centre itself keeps the unsigned result from wrapping: centre 100
    // with half width 150 gives 0.
    const qint32 lLow = Raw_FrequencyToBin(st.ullChannelCentre - qMin(st.ullChannelCentre, ullHalf));
    const qint32 lHigh = Raw_FrequencyToBin(st.ullChannelCentre + ullHalf);
    const qint32 lBottom = lNoise + Raw_Hundredths(st.lLowerLimit);
    const qint32 lTop = lNoise + Raw_Hundredths(st.lUpperLimit);
    // Bit 0x01 stands for the channel, 0x02 for the left side and 0x04 for the right. With 0x05
    // the channel and right bars use trace 0, the left bar trace 1.
    const auto Trace = [&](quint8 ucBit) -> quint8 { return !bInRange && (ucViolation & ucBit) ? 0 : 1; };
    // The side limit hangs below the channel's lower limit. With noise at -10000, a lower limit of
    // 10 dB and a left distance of 20 dB, lBottom is -9000 and the side bar ends at -11000.
    pstEventBar[ulBars++] = {Raw_FrequencyToBin(st.ullOpen1), lLow, DRAWXY_NONE,
                             lBottom - Raw_Hundredths(st.lLeftDistance), Trace(0x02)};
    pstEventBar[ulBars++] = {lLow, lHigh, lBottom, lTop, Trace(0x01)};
    pstEventBar[ulBars++] = {lHigh, Raw_FrequencyToBin(st.ullOpen2), DRAWXY_NONE,
                             lBottom - Raw_Hundredths(st.lRightDistance), Trace(0x04)};
    // The order matters: Trace returns 0 for violated and 1 for met, so the violation colours must
    // come first.
    NameTrace(ulTraces++, clstrName, 7, 26, 27);
    NameTrace(ulTraces++, tr("In range"), 7, 30, 31);
    // Must follow NameTrace, which sets the width to 1.
    pstEventTrace[1].iMinBarWidth = 5;
  }
  else if (bInRange)
  {
    const StructEventCfgLevel &st = stCfg.stLevel;
    pstEventBar[ulBars++] = {Left(st.ullFreqStart), Right(st.ullFreqStop), lNoise,
                             lNoise + Raw_Hundredths(st.lLowerLimit), 0};
    NameTrace(ulTraces++, clstrName, 41, 30, 31);
  }
  else
  {
    const StructEventCfgLevel &st = stCfg.stLevel;
    const bool bResults = stEventData.lEventCode == EVENT_CODE_THRESHOLD;
    for (quint32 e = 0; e < 2; ++e)
    {
      // Only a second result that matches in centre, bandwidth and level is skipped; one differing
      // value is enough to draw both.
      if (e == 1 && stEventData.aullCentre[1] == stEventData.aullCentre[0] &&
          stEventData.alBandwidth[1] == stEventData.alBandwidth[0] && stEventData.asLevel[1] == stEventData.asLevel[0])
        break; // the second result is the first one again
      const quint64 ullCentre = bResults ? stEventData.aullCentre[e] : 0;
      const quint64 ullWidth = bResults ? quint64(qMax(0, stEventData.alBandwidth[e])) : 0;
      // The width is added to the clamped lower edge, so a bar cut off at 0 keeps its full width:
      // centre 100 and width 300 give 0 to 300, while centre 1000 and width 200 give 900 to 1100.
      const quint64 ullLow = ullCentre - qMin(ullCentre, ullWidth / 2);
      pstEventBar[ulBars++] = {Raw_FrequencyToBin(ullLow), Raw_FrequencyToBin(ullLow + ullWidth),
                               lNoise + Raw_Hundredths(st.lLowerLimit), lLevelTop, quint8(e)};
      NameTrace(ulTraces++, clstrName, 41, 26 + int(e), 27 + int(e));
    }
    // Two traces share the event name, so the legend texts are replaced to tell them apart.
    if (ulTraces == 2)
    {
      DrawXy_SetText(pstEventTrace[0].wszName, tr("%s:Max RSSI peak").replace(QStringLiteral("%s"), clstrName));
      DrawXy_SetText(pstEventTrace[1].wszName, tr("%s:Max bandwidth peak").replace(QStringLiteral("%s"), clstrName));
    }
  }
  ulEventBarCount = ulBars;
  ulEventTraceCount = ulTraces;
  update();
}

void CWidgetSpectrum::SetData_CleanEvent()
{
  // Testing the bars is enough, because SetData_SetEvent stores at least one bar whenever it
  // stores a trace.
  if (ulEventBarCount == 0)
    return;
  ulEventBarCount = 0;
  ulEventTraceCount = 0;
  update();
}
