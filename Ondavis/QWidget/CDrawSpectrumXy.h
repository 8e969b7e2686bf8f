// Painter of the spectrum diagram: an X/Y painter whose X axis carries FFT
// bins between a start and a stop frequency and whose Y axis carries levels in
// hundredths of a dB. It adds frequency and level labels, level bands, two
// shaded level curves and the overlay (selected ranges, carrier labels,
// marker, level line, level-axis buttons, straight lines). The view writes the
// public members between paints.
#pragma once

#include "CDrawXyAxsis.h"

constexpr int DRAWSPECTRUM_CARRIER_CAPACITY = 64;
constexpr int DRAWSPECTRUM_LINE_CAPACITY = 16;
constexpr int DRAWSPECTRUM_BAR_PAIRS = 5;

class CDrawSpectrumXy : public CDrawXyAxsis
{
  Q_OBJECT

public:
  CDrawSpectrumXy();
  ~CDrawSpectrumXy() override;

  // A frequency as a two-line scale label: "389.5\nMHz", "2.412\nGHz", "750\nkHz".
  static QString FrequencyLabelText(quint64 ullFrequency);
  // What a frequency axis's tick at iValue (bins iMin ... iMax over ullStart
  // ... ullStop, ticks every iStep bins, 0 without steps) names: its
  // frequency rounded to a tenth of the distance to its neighbouring label,
  // or the exact centre for the one tick at it. bMeasure: the layout's call
  // for the widest label. One rule for every view with a frequency axis.
  struct StructTickLabel
  {
    quint64 ullFrequency = 0;
    bool bCentre = false;
    bool bRounded = false; // an interior tick named by a rounded frequency
  };
  static StructTickLabel TickLabel(quint64 ullStart, quint64 ullStop, qint32 iValue, qint32 iMin, qint32 iMax,
                                   qint32 iStep, bool bMeasure);

  quint8 ucCarrierPen = 0;               // 0 clCarrierDark, 1 clCarrierLight
  quint64 ullStartFrequency = 390000000; // bin 0
  quint64 ullStopFrequency = 400000000;  // X iMax
  qint32 iMarker = DRAWXY_NONE;
  QString clstrMarker;
  QColor clLabelBack = QColor(0xBBDDFF);
  QColor clLabelText = QColor(Qt::black);
  QColor clCarrierDark = QColor(Qt::black);
  QColor clCarrierLight = QColor(Qt::white);
  QFont fLabel;
  QColor clMarkerLine = QColor(0x0000C9);
  qint32 iMarkerWidth = 1;
  qint32 iSelBinStart = DRAWXY_NONE;
  qint32 iSelBinEnd = DRAWXY_NONE;
  QColor clBand = QColor(0x3AC2E9); // the view's selection band
  QColor clBand2 = QColor(0x3AC2E9);
  QColor aclBarPair[DRAWSPECTRUM_BAR_PAIRS][2]; // top, bottom colours of the view's bar traces
  quint64 ullSelCenter = 0;
  quint64 ullSelBandwidth = 0;
  QColor clBandText = QColor(Qt::black);
  QColor clRangeText = QColor(Qt::black);
  bool bUnitDbm = false;
  qint32 iSelLevelLow = DRAWXY_NONE;
  qint32 iSelLevelHigh = DRAWXY_NONE;
  qint32 iLevelLineWidth = 1;
  qint32 iLevelLine = DRAWXY_NONE;
  QColor clLevelLine = QColor(0x8B0000);
  quint8 ucLevelBands = 1;    // bit 0 Y label column, bit 1 across the plot
  quint8 ucLevelLineMode = 1; // 0 none, 1 two arrows, 2 a line
  qint32 iLevel1 = DRAWXY_NONE;
  qint32 iLevel2 = DRAWXY_NONE;
  qint32 iLevel3 = DRAWXY_NONE;
  qint32 iLevel4 = DRAWXY_NONE;
  QColor clLevelBand1 = QColor(0x303206);
  QColor clLevelBand2 = QColor(0x0E3108);
  QColor clLevelBand3 = QColor(0x432D08);
  QColor clLevelOuter = QColor(0x2F0404);
  QColor clShading = QColor(0xFF9228);
  quint8 ucShadingAlpha = 20;
  StructDrawXyCarrierLabel stCarrier[DRAWSPECTRUM_CARRIER_CAPACITY];
  quint8 ucCarrierCount = 0;
  StructDrawXyButton stButton[DRAWXY_BUTTON_COUNT];
  StructDrawXyLine stLine[DRAWSPECTRUM_LINE_CAPACITY];
  quint8 ucLineCount = 0;
  const StructDrawXyShading *pShading = nullptr;
  // Where the last paint put the read-outs (null: not drawn); with the peak
  // labels' rectangles they never overlap.
  QRect rectMarkerBox;
  QRect rectRangeBox;
  QRect rectLevelRangeBox;

protected:
  bool DrawBackground(bool bPass) override;
  bool DrawYScale() override;
  bool DrawMarkers() override;
  bool FormatXTickLabel(qint32 iValue, const StructDrawXyAxis *pAxis, const StructDrawXyAxisMap *pMap) override;
  bool FormatYTickLabel(qint32 iValue, const StructDrawXyAxis *pAxis, const StructDrawXyAxisMap *pMap) override;

private:
  struct StructBandColours
  {
    QColor clBelow; // invalid: not drawn
    QColor clBand1;
    QColor clBand2;
    QColor clBand3;
    QColor clAbove;
  };
  void DrawLevelBands(int iLeft, int iRight, const StructBandColours &stColours);
  void FillLevels(int iLeft, int iRight, qint32 iBottom, qint32 iTop, const QColor &clColour);
  void ShadeCurve(const float *pfValues, int iCount, int iBase);
  void ShadeRun(const float *pfValues, int iFirst, int iLast, int iBase, const QColor &clColour);
  QRect FreeSlot(QRect rect, bool bUpward) const;
  QRect PlaceReadOut(const QRect &rectWanted);
  void PlaceRangeLabel();
  void PlaceLevelRangeLabel();
  void PlaceMarker();
  void PlaceCarrierLabels();
  void DrawCarrierLabels();
  void DrawMarker();
  void DrawLevelLine();
  void DrawLines();
  void DrawTextBox(const QRect &rect, const QString &clstrText, const QColor &clText);
  bool InX(qint32 iValue) const;
  bool InY(qint32 iValue) const;

  QList<QRect> m_clPlaced; // labels placed in this paint
  QList<QString> m_clCarrierText;
  QString m_clstrRange;
  QString m_clstrLevelRange;
  QVector<QPoint> m_clShadePoints; // reused between paints
  CDrawXyColumns m_clShadeCurve;
  CDrawXyColumns m_clShadeFill;
};
