// The I/Q points of a channel-table measurement (sub-kind 7) as an X/Y
// diagram: I across, Q up, both -1000 … 1000 with the axes through the
// centre. A plain widget painting with a CDrawXyAxsis; no input handling.
#pragma once

#include "DrawXyRecords.h"
#include "MonitorRecords.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class CDrawXyAxsis;
class COndavisDoc;

constexpr quint32 CONSTELLATION_POINTS_MAX = 4080;
constexpr qint32 CONSTELLATION_RANGE = 1000;

class CWidgetConstellation : public QWidget
{
  Q_OBJECT
public:
  CWidgetConstellation(QWidget *parent, Qt::WindowFlags flags, COndavisDoc *doc);
  ~CWidgetConstellation() override;
  CWidgetConstellation(const CWidgetConstellation &) = delete;
  CWidgetConstellation &operator=(const CWidgetConstellation &) = delete;

  // Takes the 255 points of a sub-kind-7 record, each coordinate limited to
  // the X range; any other record clears the shown points.
  void Raw_Set_Data(const StructMonitorFileFormat *record);

  quint32 PointsShown() const { return ulPointsShown; }
  const StructDrawXyPoint *Points() const { return pPoints; }
  const StructDrawXyLayout *Layout() const { return pstLayout; }

public slots:
  void ReDraw();

protected:
  void paintEvent(QPaintEvent *pclEvent) override;
  void Raw_Paint();
  void Raw_ResetRanges();

  COndavisDoc *pclDoc;
  QColor clConst[6];
  QFont fNormal;
  QFont fBold;
  CDrawXyAxsis *pclDraw = nullptr;
  StructDrawXyLayout *pstLayout = nullptr;
  StructDrawXySettings *pstSettings = nullptr;
  StructDrawXyPoint *pPoints = nullptr;
  quint32 ulPointsMax = CONSTELLATION_POINTS_MAX;
  quint32 ulPointsShown = 0;
  qint32 iRangeXMin = -CONSTELLATION_RANGE;
  qint32 iRangeXMax = CONSTELLATION_RANGE;
  qint32 iRangeYMin = -CONSTELLATION_RANGE;
  qint32 iRangeYMax = CONSTELLATION_RANGE;
};
