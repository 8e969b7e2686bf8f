/*
 * Gives a diagram view the look and hit test of its level buttons, access to the limits kept in
 * the document, and pointer movement turned into dB. Nothing is kept here between calls: the
 * caller owns the button array and the drag anchor and passes them in again. A new range takes
 * effect once it is stored in the job's entry, where the next read finds it.
 */
#include "LevelAxisInput.h"

#include "OndavisDoc.h"
#include "SettingsData.h"

#include <QCoreApplication>

namespace
{
// Indexed by the button numbers of LevelRange_Button, hence plus, minus, minus, plus: 0 raises the
// top and 3 raises the bottom. The texts are only marked here and translated on each showing
// update, so they can follow a language change.
const char *const BUTTON_TEXT[DRAWXY_BUTTON_COUNT] = {
    QT_TRANSLATE_NOOP("LevelAxis", "+"), QT_TRANSLATE_NOOP("LevelAxis", "-"),   QT_TRANSLATE_NOOP("LevelAxis", "-"),
    QT_TRANSLATE_NOOP("LevelAxis", "+"), QT_TRANSLATE_NOOP("LevelAxis", "/\\"), QT_TRANSLATE_NOOP("LevelAxis", "\\/")};

// Compares the look only. The rect is left out, so a button that has been placed still counts as
// unchanged.
bool SameButton(const StructDrawXyButton &a, const StructDrawXyButton &b)
{
  return a.bVisible == b.bVisible && a.clFill == b.clFill && a.ucAlpha == b.ucAlpha && a.fText == b.fText &&
         a.clText == b.clText && a.clstrText == b.clstrText && a.iFrameWidth == b.iFrameWidth;
}
} // namespace

QRect LevelAxis_Column(const StructDrawXyLayout &stLayout)
{
  const QRect &rectTitle = stLayout.rectTitleY;
  const QRect &rectPlot = stLayout.rectPlot;
  if (rectTitle.isEmpty() || rectPlot.isEmpty())
    return QRect();
  // right() and bottom() are the last column and row inside a QRect, which is what the two-corner
  // constructor expects.
  return QRect(QPoint(rectTitle.left(), rectPlot.top()), QPoint(rectTitle.right(), rectPlot.bottom()));
}

bool LevelAxis_Update_Buttons(StructDrawXyButton *pstButtons, const QColor *pclFill, bool bShow)
{
  bool bChanged = false;
  for (int i = 0; i < DRAWXY_BUTTON_COUNT; ++i)
  {
    StructDrawXyButton stNew;
    if (bShow)
    {
      stNew.bVisible = true;
      stNew.clFill = pclFill[i];
      stNew.ucAlpha = 50;
      stNew.fText.setPointSize(12);
      stNew.fText.setBold(true);
      stNew.clText = QColor(Qt::black);
      stNew.clstrText = QCoreApplication::translate("LevelAxis", BUTTON_TEXT[i]);
      stNew.iFrameWidth = 0;
    }
    if (!SameButton(pstButtons[i], stNew))
    {
      pstButtons[i] = stNew;
      bChanged = true;
    }
  }
  return bChanged;
}

int LevelAxis_ButtonAt(const StructDrawXyButton *pstButtons, const QPoint &clPos)
{
  for (int i = 0; i < DRAWXY_BUTTON_COUNT; ++i)
    if (pstButtons[i].bVisible && pstButtons[i].rect.contains(clPos))
      return i;
  return -1;
}

StructLevelRange LevelAxis_Get_Range(COndavisDoc *pDoc, quint32 ulJobNr, StructLevelRange stFallback)
{
  if (const StructPowerJobCfg *pstJob = pDoc ? pDoc->Raw_Get_PowerJobCfg(ulJobNr) : nullptr)
    return {pstJob->lLevelMin, pstJob->lLevelMax};
  return stFallback;
}

bool LevelAxis_Store_Range(COndavisDoc *pDoc, quint32 ulJobNr, const StructLevelRange &stRange)
{
  StructPowerJobCfg *pstJob = pDoc ? pDoc->Raw_Get_PowerJobCfg(ulJobNr) : nullptr;
  if (pstJob == nullptr || (pstJob->lLevelMin == stRange.lMin && pstJob->lLevelMax == stRange.lMax))
    return false;
  // Both limits before anyone hears of the change; every change is saved.
  pstJob->lLevelMax = stRange.lMax;
  pstJob->lLevelMin = stRange.lMin;
  pDoc->Raw_Save_Settings(pDoc->SettingsStore(), SettingsGroup_Diagram, SettingsSave_Deferred);
  emit pDoc->Signal_ViewMeasurement_Update();
  emit pDoc->Signal_ViewMeasurementResult_Update(false);
  return true;
}

qint32 LevelAxis_Drag_Db(CDrawXyAxsis &clDraw, const StructDrawXyLayout *pLayout, qint32 *plAnchorY,
                         const QPoint &clPos)
{
  if (*plAnchorY == DRAWXY_NONE)
  {
    *plAnchorY = clPos.y();
    return 0;
  }
  qint32 alNow[2];
  qint32 alAnchor[2];
  // Both rows are read at the pointer's present x, so sideways movement adds nothing to the step.
  if (!clDraw.PointToValue(clPos, pLayout, alNow) ||
      !clDraw.PointToValue(QPoint(clPos.x(), *plAnchorY), pLayout, alAnchor))
  {
    *plAnchorY = DRAWXY_NONE;
    return 0;
  }
  // Small moves add up against the same reference row.
  const qint32 lDb = (alNow[1] - alAnchor[1]) / 100;
  // The values are hundredths of a dB and the division truncates towards zero: a difference of 80
  // returns 0 and keeps the anchor, 120 returns 1 and moves it.
  if (lDb != 0)
    *plAnchorY = clPos.y();
  return lDb;
}
