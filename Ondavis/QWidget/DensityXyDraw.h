// The density painter of the density view: the frequency scale runs from 0 to
// 100 per cent of the span and is labelled in Hz.
#pragma once

#include "CDrawDensityXy.h"

class CDensityXyDraw : public CDrawDensityXy
{
  Q_OBJECT

public:
  qint64 llStartHz = 0;
  qint64 llStopHz = 0;

protected:
  bool FormatXTickLabel(qint32 iValue, const StructDrawImageAxis *pAxis, const StructDrawXyAxisMap *pMap) override;
};
