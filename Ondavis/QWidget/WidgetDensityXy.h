// The density diagram of the result tool view: how often the spectra of the
// selected job passed through each level and frequency. It keeps its own copy
// of the result's levels; the painter's counted image is reused until new
// data or other display settings arrive.
#pragma once

#include "DensityXyDraw.h"
#include "ViewData.h"

#include <QColor>
#include <QFont>
#include <QWidget>
#include <memory>
#include <vector>

class COndavisDoc;

constexpr int DENSITY_VIEW_COLOURS = 5;

class CWidgetDensityXy : public QWidget
{
  Q_OBJECT

public:
  CWidgetDensityXy(QWidget *pParent, COndavisDoc *pDocument);
  ~CWidgetDensityXy() override;

  // Display settings kept for the result tool view; ucSize is the pen width.
  qint32 lTimeRange = 0;
  bool bFollow = true;
  quint8 ucSize = 1;
  qint8 cDynamicLow = -128;
  qint8 cDynamicHigh = -50;

  // clShared, when it holds the result's levels, is kept shared instead of
  // copied (an hour's traces are some hundred MB).
  void Raw_Set_Result(const StructMeasResult *pResult, const QByteArray &clShared = QByteArray());
  // The content on any device; rect at 0,0 is the diagram's area.
  bool Raw_Paint(QPainter *pPainter, const QRect &rect);

  const CDensityXyDraw &Painter() const { return *pPainter; }
  // Waits up to iMs milliseconds for a count running beside the paint; the
  // next paint then shows its image. True when no count runs.
  bool WaitCounted(int iMs) { return pPainter->WaitCount(iMs); }
  const StructDrawImageLayout &Layout() const { return *pLayout; }
  const StructDrawDensitySettings &Settings() const { return *pSettings; }
  const quint32 *Palette() const { return aulPalette; }
  qint32 LevelMin() const { return iLevelMin; }
  qint32 LevelMax() const { return iLevelMax; }
  // The level axis drawn: from its bottom lSpan dB up (1 … 250), until the
  // next result takes the job's axis again.
  void SetLevelSpan(qint32 lSpan);
  // The colour in use (0 plot, 1 strips and ticks, 3 labels, 4 emphasised), as the last paint took it.
  QColor Colour(int i) const { return i >= 0 && i < DENSITY_VIEW_COLOURS ? aclColour[i] : QColor(); }

  // The 100-entry colour scale of the view.
  static void BuildPaletteTable(quint32 aulTable[DRAWDENSITY_PALETTE]);

public slots:
  void ReDraw();
  void ShowMarker(uint ulAssignRecordNr, qlonglong tMarkerTime);

protected:
  void paintEvent(QPaintEvent *pEvent) override;

private:
  void Raw_Take_LevelRange(quint32 ulJobNr);

  COndavisDoc *pDoc;
  QColor aclColour[DENSITY_VIEW_COLOURS];
  QFont fLabel;
  QFont fLabelBold;
  std::unique_ptr<StructMeasResult> pResult;
  QByteArray clLevels; // the result's levels, own or shared
  std::unique_ptr<CDensityXyDraw> pPainter;
  std::unique_ptr<StructDrawImageLayout> pLayout;
  std::unique_ptr<StructDrawDensitySettings> pSettings;
  qint32 iLevelMin = -128;
  qint32 iLevelMax = -50;
  quint32 aulPalette[DRAWDENSITY_PALETTE] = {};
  bool bDataChanged = true;
  struct StructDrawn
  {
    qint32 lTimeRange = 0;
    quint8 ucSize = 0;
    qint8 cDynamicLow = 0;
    qint8 cDynamicHigh = 0;
    qint32 iLevelMin = 0;
    qint32 iLevelMax = 0;
  } stDrawn;
};
