// Painter of the level-over-time diagram: an X/Y painter whose X axis carries
// milliseconds from a time origin and whose Y axis carries levels in
// hundredths of a dB. It labels the X ticks with times of day and draws an
// overlay: the marker line with its text box, the selected time and level
// ranges and the six level buttons. The view writes the public members
// between paints.
#pragma once

#include "CDrawXyAxsis.h"

class CDrawXy : public CDrawXyAxsis
{
  Q_OBJECT

public:
  CDrawXy();
  ~CDrawXy() override;

  // One X tick: whether it is drawn, its text (may be empty) and whether it
  // takes the major style.
  struct StructTimeTick
  {
    bool bTick = false;
    bool bMajor = false;
    QString clstrText;
  };
  // The tick at value (ms from tOrigin) with the axis's ends and the chosen
  // step and major step of pMap (null: no mapping yet).
  static StructTimeTick TimeTick(qint64 tOrigin, bool bUtc, qint32 iValue, const StructDrawXyAxis &stAxis,
                                 const StructDrawXyAxisMap *pMap);
  // "hh:mm:ss:zzz to hh:mm:ss:zzz\nmm:ss:zzz [mm:ss:ms]" of a time range in ms
  // since the epoch, both ends rounded to 100 ms; a duration of an hour or
  // more shows its hours (and days).
  static QString TimeRangeText(qint64 tStart, qint64 tEnd);
  // "-100 to -80 dBm = 20 dB" of a level range in hundredths of a dB.
  static QString LevelRangeText(qint32 iLow, qint32 iHigh, bool bDbm);

  bool bUtc = true;
  qint64 tOrigin = 0; // ms since the epoch of X value 0
  qint32 iMarker = DRAWXY_NONE;
  QString clstrMarker;
  QColor clLabelBack = QColor(0xBBDDFF);
  QColor clLabelText = QColor(Qt::black);
  QFont fLabel;
  QColor clMarkerLine = QColor(0x0000C9);
  qint32 iMarkerWidth = 2;
  qint32 iSelTimeStart = DRAWXY_NONE;
  qint32 iSelTimeEnd = DRAWXY_NONE;
  qint64 tSelStart = 0;
  qint64 tSelEnd = 0;
  QColor clBand = QColor(0x3AC2E9);
  QColor clBand2 = QColor(0x3AC2E9);
  QColor clBandText = QColor(Qt::black);
  bool bUnitDbm = true;
  qint32 iSelLevelLow = DRAWXY_NONE;
  qint32 iSelLevelHigh = DRAWXY_NONE;
  StructDrawXyButton stButton[DRAWXY_BUTTON_COUNT];

protected:
  bool DrawMarkers() override;
  bool FormatXTickLabel(qint32 iValue, const StructDrawXyAxis *pAxis, const StructDrawXyAxisMap *pMap) override;
  bool FormatYTickLabel(qint32 iValue, const StructDrawXyAxis *pAxis, const StructDrawXyAxisMap *pMap) override;

private:
  void DrawMarker();
  void DrawTimeRange();
  void DrawLevelRange();
  void DrawBox(const QRect &rect, const QString &clstrText);
  bool InX(qint32 iValue) const;
  bool InY(qint32 iValue) const;
};
