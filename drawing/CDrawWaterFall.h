// The waterfall diagram: an image whose rows are successive spectra (newest
// at the top), a time scale on the left, a frequency scale below, a colour
// bar with the level range and an overlay hook. The view fills the settings
// on every paint; the layout written back serves its mouse hit tests.
#pragma once

#include "CDrawImageScales.h"

class CDrawWaterFall : public CDrawImageScales
{
  Q_OBJECT

public:
  CDrawWaterFall();

  // One paint; false at the first failing step (what was drawn stays).
  bool Draw(QPainter *pPainter, const StructDrawWaterFallSettings *pSettings, StructDrawImageLayout *pLayout);

protected:
  const StructDrawWaterFallSettings *m_pSettings = nullptr;

private:
  bool FitRows();
  void DrawImage();
  void RemapRemainder();

  int m_iCropRows = 0; // 0: no crop
  int m_iRemainder = 0;
  int m_iUnits = 0;
  QImage m_imgCrop;
};
