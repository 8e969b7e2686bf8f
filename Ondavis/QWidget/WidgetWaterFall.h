// The waterfall diagram of the result tool view: the document's waterfall
// image of the selected job (one row per 100 ms, newest at the top), a time
// scale in seconds, a frequency scale, a colour bar with the level range and
// a cross-hair that follows the mouse or the keys and reports time,
// frequency and level. Clicking or stepping selects that measurement in the
// document. Raw_Paint draws on any paint device.
#pragma once

#include "ViewData.h"
#include "ZynWaterFall.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMutex>
#include <QOpenGLWidget>
#include <memory>

class COndavisDoc;

constexpr int WATERFALL_VIEW_COLOURS = 12;

class CWidgetWaterFall : public QOpenGLWidget
{
  Q_OBJECT
  Q_PROPERTY(QColor col_Color1 READ Colour1 WRITE SetColour1)
  Q_PROPERTY(QColor col_Color2 READ Colour2 WRITE SetColour2)
  Q_PROPERTY(QColor col_Color3 READ Colour3 WRITE SetColour3)
  Q_PROPERTY(QColor col_Color4 READ Colour4 WRITE SetColour4)
  Q_PROPERTY(QColor col_Color5 READ Colour5 WRITE SetColour5)
  Q_PROPERTY(QColor col_Color6 READ Colour6 WRITE SetColour6)
  Q_PROPERTY(QColor col_Bk READ ColourBk WRITE SetColourBk)
  Q_PROPERTY(QColor col_MarkerLine READ ColourMarker WRITE SetColourMarker)

public:
  CWidgetWaterFall(QWidget *pParent, COndavisDoc *pDocument);
  ~CWidgetWaterFall() override;

  // Waterfall controls kept here for the result tool view.
  qint32 lTimeRange = 0;
  bool bFollow = true;
  qint32 lContrast = 0;
  qint32 lDynamic = 0;

  // A new result of the result tool view (null: only a repaint).
  void Raw_Set_Result(const StructMeasResult *pResult);
  // The content on any device; rect at 0,0 is the diagram's area.
  bool Raw_Paint(QPainter *pPainter, const QRect &rect);
  // Cross-hair at bin x and time y (ms on the time axis); x not set: nothing.
  void Raw_Set_Marker(qint32 x, qint32 y);

  // What tests and the result tool view look at.
  const CZynWaterFall &Painter() const { return *pPainter; }
  const StructDrawImageLayout &Layout() const { return *pLayout; }
  const StructMeasResult &Result() const { return *pResult; }
  const quint32 *Palette() const { return aulPalette; }
  quint64 PaletteBuilds() const { return m_ullPaletteBuilds; }
  quint64 ImageFetches() const { return m_ullImageFetches; }
  quint64 ImageScalings() const { return m_ullImageScalings; }
  qint32 LevelLow() const { return iLevelLow; }
  qint32 LevelHigh() const { return iLevelHigh; }

  QColor Colour1() const { return aclColour[5]; }
  QColor Colour2() const { return aclColour[6]; }
  QColor Colour3() const { return aclColour[7]; }
  QColor Colour4() const { return aclColour[8]; }
  QColor Colour5() const { return aclColour[9]; }
  QColor Colour6() const { return aclColour[10]; }
  QColor ColourBk() const { return aclColour[0]; }
  QColor ColourMarker() const { return aclColour[11]; }
  void SetColour1(const QColor &cl) { SetColour(5, cl); }
  void SetColour2(const QColor &cl) { SetColour(6, cl); }
  void SetColour3(const QColor &cl) { SetColour(7, cl); }
  void SetColour4(const QColor &cl) { SetColour(8, cl); }
  void SetColour5(const QColor &cl) { SetColour(9, cl); }
  void SetColour6(const QColor &cl) { SetColour(10, cl); }
  void SetColourBk(const QColor &cl) { SetColour(0, cl); }
  void SetColourMarker(const QColor &cl) { SetColour(11, cl); }

  // The 256 palette entries of a set of view colours.
  static void BuildPaletteTable(const QColor aclColours[WATERFALL_VIEW_COLOURS], quint32 aulTable[256]);

public slots:
  void ReDraw();
  void ShowMarker(uint ulAssignRecordNr, qlonglong tMarkerTime);

protected:
  void paintGL() override;
  void mouseMoveEvent(QMouseEvent *pEvent) override;
  void mousePressEvent(QMouseEvent *pEvent) override;
  void keyPressEvent(QKeyEvent *pEvent) override;
  bool event(QEvent *pEvent) override;

private:
  void SetColour(int iIndex, const QColor &clColour);
  void BuildPalette();
  // Queued after a colour change: the document's colour list and image
  // colour table, then its recompute. Never from a paint.
  void Raw_Apply_DocPalette();
  void Raw_Fetch_Image();
  void Raw_Fill_Settings(const QRect &rect, const QPaintDevice *pDevice);
  const QImage *Raw_Scaled_Image();
  void Raw_Remove_Marker();
  void Raw_Step(bool bNewer, Qt::KeyboardModifiers eModifiers);
  qint32 AxisYMin() const;

  COndavisDoc *pDoc;
  QColor aclColour[WATERFALL_VIEW_COLOURS];
  QColor aclDefault[WATERFALL_VIEW_COLOURS];
  QFont fLabel;
  QFont fLabelBold;
  std::unique_ptr<StructMeasResult> pResult;
  std::unique_ptr<CZynWaterFall> pPainter;
  std::unique_ptr<StructDrawImageLayout> pLayout;
  std::unique_ptr<StructDrawWaterFallSettings> pSettings;
  QImage imgWaterFall;
  quint8 ucMode = 0;
  quint32 ulSpanMs = 0;
  quint32 ulImageGeneration = 0xFFFFFFFFu;
  qint32 iRows = 0;
  qint32 iPoints = 0;
  qint32 iLevelLow = DRAWXY_NONE;
  qint32 iLevelHigh = DRAWXY_NONE;
  bool bDbm = false;
  quint32 aulPalette[256] = {};
  QMutex mtxData;
  bool bPaletteDirty = true;
  bool bHaveResult = false;
  bool bImageStale = true; // fetch the document's image at the next paint
  bool bDocPaletteQueued = false;
  QImage imgFrame;  // the frame as painted for the screen (paintGL)
  QImage imgUpload; // what the widget's texture holds, upside down
  quint32 uiUploadTexture = 0;
  // The image scaled to the plot, kept while generation and plot stay.
  QImage imgScaled;
  quint32 ulScaledGeneration = 0xFFFFFFFFu;
  QSize sizeScaledPlot;
  QSize sizeLastPaint;
  quint64 m_ullPaletteBuilds = 0;
  quint64 m_ullImageFetches = 0;
  quint64 m_ullImageScalings = 0;
};
