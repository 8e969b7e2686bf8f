// The waterfall painter of the waterfall view: frequency labels below, whole
// seconds on the time scale, and a cross-hair with an information box.
#pragma once

#include "CDrawWaterFall.h"

#include <QColor>
#include <QFont>
#include <QString>

// A frequency as a two-line scale label: the value in GHz, MHz or kHz with
// only the digits it needs, a line break, the unit.
QString FormatFrequencyLabel(qint64 llHz);

class CZynWaterFall : public CDrawWaterFall
{
  Q_OBJECT

public:
  CZynWaterFall();

  qint64 llStartHz = 0;
  qint64 llStopHz = 0;
  qint32 iCrossX = DRAWXY_NONE; // bin
  qint32 iCrossY = DRAWXY_NONE; // ms on the time axis
  QString strInfo;
  QColor clInfoBox = QColor(0xBB, 0xDD, 0xFF);
  QColor clInfoText = QColor(Qt::black);
  QColor clCross = QColor(0x00, 0x00, 0xC9);
  QFont fInfo;
  qint32 iCrossWidth = 2;

  // The box of the last DrawMarkers, empty when none was drawn.
  QRect InfoBox() const { return m_rectInfo; }

protected:
  bool DrawMarkers() override;
  bool FormatXTickLabel(qint32 iValue, const StructDrawImageAxis *pAxis, const StructDrawXyAxisMap *pMap) override;
  bool FormatYTickLabel(qint32 iValue, const StructDrawImageAxis *pAxis, const StructDrawXyAxisMap *pMap) override;

private:
  QRect m_rectInfo;
};
