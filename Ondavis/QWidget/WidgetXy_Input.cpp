// The level-over-time view under the operator's hands: marker, time and level
// selections, the level axis by buttons, wheel and drag, and stepping through
// stored measurements by click, selection and keys.
#include "OndavisDoc.h"
#include "SettingsData.h"
#include "WidgetXy.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

namespace
{
constexpr quint8 STEP_BACK = 0;
constexpr quint8 STEP_FORWARD = 1;
constexpr quint8 STEP_NEAREST = 2;
constexpr quint8 STEP_IN_VIEW = 1; // mode: limited to the shown data
constexpr qint64 STEP_CTRL_MS = 990;
constexpr qint64 STEP_ALT_MS = 4990;

struct StructButtonLook
{
  const char *pszText;
  Qt::GlobalColor eFill;
};
// Entry i dresses pclDraw->stButton[i], and a press there hands the same i to LevelRange_Button,
// so the order must agree in all three places. The texts are only marked for translation here;
// tr() looks them up when a button is shown.
const StructButtonLook BUTTON_LOOK[DRAWXY_BUTTON_COUNT] = {
    {QT_TRANSLATE_NOOP("CWidgetXy", "+"), Qt::green},    {QT_TRANSLATE_NOOP("CWidgetXy", "-"), Qt::red},
    {QT_TRANSLATE_NOOP("CWidgetXy", "-"), Qt::red},      {QT_TRANSLATE_NOOP("CWidgetXy", "+"), Qt::green},
    {QT_TRANSLATE_NOOP("CWidgetXy", "/\\"), Qt::yellow}, {QT_TRANSLATE_NOOP("CWidgetXy", "\\/"), Qt::yellow}};

// Leaves out the button's rect, so a difference in place alone never counts as a change of look.
bool SameButton(const StructDrawXyButton &a, const StructDrawXyButton &b)
{
  return a.bVisible == b.bVisible && a.clFill == b.clFill && a.ucAlpha == b.ucAlpha && a.fText == b.fText &&
         a.clText == b.clText && a.clstrText == b.clstrText && a.iFrameWidth == b.iFrameWidth;
}
} // namespace

// Without a document *ptTime stays untouched. Callers therefore preset it with the time they hold
// now and can take it back without checking the returned text.
QString CWidgetXy::Raw_NextMeasurement(const StructSqlMeasureItemNoBlob &stKey, qint64 llStep, quint8 ucDirection,
                                       quint8 ucMode, qint64 *ptTime)
{
  if (pclDoc == nullptr)
    return tr("No Instance");
  return pclDoc->Raw_Get_NextMeasurement(stKey, llStep, ucDirection, ucMode, ptTime);
}

// Takes its width from the axis title and its height from the plot. The result is empty while
// either is not laid out, and an empty rectangle contains no point, so hit tests simply fail then.
QRect CWidgetXy::Raw_LevelColumn() const
{
  const QRect &rectTitle = pstLayout->rectTitleY;
  const QRect &rectPlot = pstLayout->rectPlot;
  if (rectTitle.isEmpty() || rectPlot.isEmpty())
    return QRect();
  return QRect(QPoint(rectTitle.left(), rectPlot.top()), QPoint(rectTitle.right(), rectPlot.bottom()));
}

// The job's configuration wins over the widget's own limits. It holds whole dB, the widget
// hundredths, so -12050 falls back to -120: the division truncates toward zero.
StructLevelRange CWidgetXy::Raw_Get_LevelRange()
{
  StructLevelRange stRange{iLevelMin / 100, iLevelMax / 100};
  if (const StructPowerJobCfg *pst = pclDoc ? pclDoc->Raw_Get_PowerJobCfg(pstResult->stItem.AssignRecordNr) : nullptr)
    stRange = {pst->lLevelMin, pst->lLevelMax};
  return stRange;
}

// Buttons, wheel and right drag all end here. Without a configuration, or with unchanged limits,
// nothing is stored, saved or signalled.
void CWidgetXy::Raw_Store_LevelRange(const StructLevelRange &stRange)
{
  StructPowerJobCfg *pst = pclDoc ? pclDoc->Raw_Get_PowerJobCfg(pstResult->stItem.AssignRecordNr) : nullptr;
  if (pst == nullptr || (pst->lLevelMin == stRange.lMin && pst->lLevelMax == stRange.lMax))
    return;
  // Both limits before anyone hears of the change; every change is saved.
  pst->lLevelMax = stRange.lMax;
  pst->lLevelMin = stRange.lMin;
  iLevelMax = 100 * stRange.lMax;
  iLevelMin = 100 * stRange.lMin;
  pclDoc->Raw_Save_Settings(pclDoc->SettingsStore(), SettingsGroup_Diagram, SettingsSave_Deferred);
  emit pclDoc->Signal_ViewMeasurement_Update();
  emit pclDoc->Signal_ViewMeasurementResult_Update(false);
  update();
}

// Returns true only when a button's look changed, so moving about inside the column causes no
// repaint each time. An empty rectColumn hides all buttons, as the Leave event does.
bool CWidgetXy::Raw_Update_Buttons(const QRect &rectColumn, const QPoint &clPos)
{
  const bool bShow = rectColumn.contains(clPos);
  bool bChanged = false;
  for (int i = 0; i < DRAWXY_BUTTON_COUNT; ++i)
  {
    StructDrawXyButton stNew;
    if (bShow)
    {
      stNew.bVisible = true;
      stNew.clFill = QColor(BUTTON_LOOK[i].eFill);
      stNew.ucAlpha = 50;
      stNew.fText.setPointSize(12);
      stNew.fText.setBold(true);
      stNew.clText = QColor(Qt::black);
      stNew.clstrText = tr(BUTTON_LOOK[i].pszText);
      stNew.iFrameWidth = 0;
    }
    if (!SameButton(pclDraw->stButton[i], stNew))
    {
      // Replaces the whole struct, its rect included, not only the compared fields.
      pclDraw->stButton[i] = stNew;
      bChanged = true;
    }
  }
  return bChanged;
}

void CWidgetXy::Raw_Clear_Selections()
{
  pclDraw->iSelTimeStart = pclDraw->iSelTimeEnd = DRAWXY_NONE;
  pclDraw->tSelStart = pclDraw->tSelEnd = 0;
  pclDraw->iSelLevelLow = pclDraw->iSelLevelHigh = DRAWXY_NONE;
}

// Takes the ends in either order and keeps start <= end: 2000 and 500 become 500..2000. The same
// ends are also kept as absolute times, offset from Raw_Origin().
void CWidgetXy::Raw_Set_TimeSelection(qint32 iA, qint32 iB)
{
  pclDraw->iSelTimeStart = qMin(iA, iB);
  pclDraw->iSelTimeEnd = qMax(iA, iB);
  const qint64 tOrigin = Raw_Origin();
  pclDraw->tSelStart = tOrigin + pclDraw->iSelTimeStart;
  pclDraw->tSelEnd = tOrigin + pclDraw->iSelTimeEnd;
}

void CWidgetXy::mousePressEvent(QMouseEvent *pEvent)
{
  if (!(pEvent->buttons() & Qt::LeftButton))
    return;
  const QPoint clPos = pEvent->position().toPoint();
  bool bButton = false;
  if (Raw_LevelColumn().contains(clPos))
    for (int i = 0; i < DRAWXY_BUTTON_COUNT && !bButton; ++i)
    {
      const StructDrawXyButton &stButton = pclDraw->stButton[i];
      if (stButton.bVisible && stButton.rect.contains(clPos))
      {
        Raw_Store_LevelRange(LevelRange_Button(i, Raw_Get_LevelRange()));
        bButton = true;
      }
    }
  // Must be read before the clearing below, or a press that only removes a selection would not
  // repaint.
  const bool bHadSelection = pclDraw->iSelTimeStart != DRAWXY_NONE || pclDraw->iSelLevelLow != DRAWXY_NONE;
  Raw_Clear_Selections();
  qint32 aiValue[2];
  if (pstLayout->rectPlot.contains(clPos) && pclDraw->PointToValue(clPos, pstLayout, aiValue))
  {
    // The anchor is the fixed end of a selection that a following drag may open; the press itself
    // selects nothing.
    iAnchorTime = aiValue[0];
    iAnchorLevel = aiValue[1];
    if (Raw_AnyCurve())
    {
      // Works on a copy of the key: a click moves only tCursor, while the measurement shown in
      // stItem stays.
      StructSqlMeasureItemNoBlob stKey = pstResult->stItem;
      stKey.MeasureTime = Raw_Origin() + aiValue[0];
      qint64 tCursor = pstResult->tCursor;
      Raw_NextMeasurement(stKey, 0, STEP_NEAREST, STEP_IN_VIEW, &tCursor);
      pstResult->tCursor = tCursor;
    }
  }
  if (bButton || bHadSelection)
  {
    pEvent->accept();
    update();
  }
}

// Modifiers are compared exactly: Shift alone selects levels, none selects time, and any other
// combination leaves the selections alone.
void CWidgetXy::Raw_Drag_Select(QMouseEvent *pEvent)
{
  pEvent->accept();
  qint32 aiValue[2];
  if (!pclDraw->PointToValue(pEvent->position().toPoint(), pstLayout, aiValue))
    return;
  const Qt::KeyboardModifiers eModifiers = pEvent->modifiers();
  if (eModifiers == Qt::ShiftModifier)
  {
    bSelecting = true;
    if (iAnchorLevel == DRAWXY_NONE)
      iAnchorLevel = aiValue[1];
    pclDraw->iSelLevelLow = qMin(aiValue[1], iAnchorLevel);
    pclDraw->iSelLevelHigh = qMax(aiValue[1], iAnchorLevel);
    iCursor = aiValue[0];
    pclDraw->iMarker = DRAWXY_NONE;
    pclDraw->iSelTimeStart = pclDraw->iSelTimeEnd = DRAWXY_NONE;
    pclDraw->tSelStart = pclDraw->tSelEnd = 0;
    update();
  }
  else if (eModifiers == Qt::NoModifier)
  {
    bSelecting = true;
    // Reached without an anchor when the press set none, or after Raw_Finish_Select dropped it;
    // the selection then begins at this point.
    if (iAnchorTime == DRAWXY_NONE)
      iAnchorTime = aiValue[0];
    Raw_Set_TimeSelection(aiValue[0], iAnchorTime);
    iCursor = aiValue[0];
    pclDraw->iMarker = DRAWXY_NONE;
    // start() on a running QTimer begins its interval anew, so a steady drag keeps putting the
    // timeout off.
    pclTimerSelect->start();
    update();
  }
}

// Turns vertical movement into whole dB steps. The first move only notes its position, and a
// failed conversion forgets it, so the next move starts over.
bool CWidgetXy::Raw_Level_Drag(const QPoint &clPos)
{
  if (iDragLastY == DRAWXY_NONE)
  {
    iDragLastY = clPos.y();
    return false;
  }
  qint32 aiNow[2];
  qint32 aiLast[2];
  // Both positions are converted with the axis as it is now, because each stored step shifts the
  // axis under the mouse. Sharing x leaves only the height to differ.
  if (!pclDraw->PointToValue(clPos, pstLayout, aiNow) ||
      !pclDraw->PointToValue(QPoint(clPos.x(), iDragLastY), pstLayout, aiLast))
  {
    iDragLastY = DRAWXY_NONE;
    return false;
  }
  // Hundredths to whole dB: a difference of 60 gives 0 and keeps iDragLastY, so slow movement adds
  // up; at 130 it gives 1 and the position moves on.
  const qint32 iDb = (aiNow[1] - aiLast[1]) / 100;
  if (iDb == 0)
    return false;
  Raw_Store_LevelRange(LevelRange_Drag(iDb, Raw_Get_LevelRange()));
  iDragLastY = clPos.y();
  return true;
}

void CWidgetXy::mouseMoveEvent(QMouseEvent *pEvent)
{
  const QPoint clPos = pEvent->position().toPoint();
  // Saved first, since the branches below overwrite iCursor and the repaint test at the end needs
  // the earlier value.
  const qint32 iCursorBefore = iCursor;
  bool bChanged = Raw_Update_Buttons(Raw_LevelColumn(), clPos);
  if (pstLayout->rectPlot.contains(clPos))
  {
    // The left button wins when both are held. In the right-button case the drag is called ahead
    // of the || so that a changed button look cannot skip it.
    const Qt::MouseButtons eButtons = pEvent->buttons();
    if (eButtons & Qt::LeftButton)
      Raw_Drag_Select(pEvent);
    else if (eButtons & Qt::RightButton)
      bChanged = Raw_Level_Drag(clPos) || bChanged;
    else
    {
      qint32 aiValue[2];
      if (pclDraw->PointToValue(clPos, pstLayout, aiValue))
        Raw_Set_Marker(aiValue[0]);
      else
        iCursor = pclDraw->iMarker = DRAWXY_NONE;
    }
  }
  else
    iCursor = pclDraw->iMarker = DRAWXY_NONE;
  if (bChanged || pclDraw->iMarker != iCursorBefore)
    update();
}

// Brings up the measurement nearest the moving end of the time selection, provided a curve reaches
// that far.
void CWidgetXy::Timer_Select()
{
  if (pclDraw->iSelTimeStart == DRAWXY_NONE || pclDraw->iSelTimeEnd == DRAWXY_NONE)
    return;
  // The moving end is the one that is not the anchor: with the anchor at 500, a selection
  // 500..2000 gives 2000 and 200..500 gives 200.
  const qint32 iEnd = pclDraw->iSelTimeStart == iAnchorTime ? pclDraw->iSelTimeEnd : pclDraw->iSelTimeStart;
  const int iAreas = qMin<int>(pstSettings->ucAreaCount, XY_VIEW_CURVES);
  for (int i = 0; i < iAreas; ++i)
  {
    if (pPoints[i] == nullptr || ulPoints[i] == 0)
      continue;
    // Compares only the first and last point, which relies on points ascending in iX. The first
    // curve covering iEnd leads to one lookup and ends the loop.
    if (pPoints[i][0].iX > iEnd || pPoints[i][ulPoints[i] - 1].iX < iEnd)
      continue;
    StructSqlMeasureItemNoBlob stKey = pstResult->stItem;
    stKey.MeasureTime = Raw_Origin() + iEnd;
    qint64 tShown = pstResult->stItem.MeasureTime;
    Raw_NextMeasurement(stKey, 0, STEP_NEAREST, STEP_IN_VIEW, &tShown);
    pstResult->stItem.MeasureTime = tShown;
    return;
  }
}

void CWidgetXy::Raw_Finish_Select()
{
  pclTimerSelect->stop();
  // Looks up the final end at once instead of waiting for the stopped timer. This has to come
  // before the anchors are reset, as Timer_Select tells the moving end by iAnchorTime.
  Timer_Select();
  bSelecting = false;
  iAnchorTime = DRAWXY_NONE;
  iAnchorLevel = DRAWXY_NONE;
}

void CWidgetXy::mouseReleaseEvent(QMouseEvent *pEvent)
{
  Q_UNUSED(pEvent);
  if (bSelecting)
    Raw_Finish_Select();
  // Read before the reset below. One right-button move inside the plot is enough to set it, even
  // if the level axis did not shift.
  bRightDragged = iDragLastY != DRAWXY_NONE;
  iDragLastY = DRAWXY_NONE;
}

// On false the outputs are left as they were. A selection 500..2000 gives Raw_Origin() + 500 and a
// length of 1500; the difference is taken in 64 bits so it cannot overflow.
bool CWidgetXy::Raw_Get_SelectedTime(qint64 &tStart, qint64 &tLength) const
{
  if (pclDraw->iSelTimeStart == DRAWXY_NONE || pclDraw->iSelTimeEnd == DRAWXY_NONE || !Raw_HasResult())
    return false;
  tStart = Raw_Origin() + qMin(pclDraw->iSelTimeStart, pclDraw->iSelTimeEnd);
  tLength = qAbs(qint64(pclDraw->iSelTimeEnd) - qint64(pclDraw->iSelTimeStart));
  return true;
}

void CWidgetXy::wheelEvent(QWheelEvent *pEvent)
{
  const QPoint clPos = pEvent->position().toPoint();
  const bool bUp = pEvent->angleDelta().y() > 0;
  if (Raw_LevelColumn().contains(clPos))
    Raw_Store_LevelRange(LevelRange_WheelColumn(bUp, Raw_Get_LevelRange()));
  else if (pstLayout->rectPlot.contains(clPos))
    Raw_Store_LevelRange(LevelRange_WheelZoom(bUp, Raw_Get_LevelRange()));
  else
  {
    QOpenGLWidget::wheelEvent(pEvent);
    return;
  }
  pEvent->accept();
}

// Alt outranks Ctrl when both are held; without either the step is 0 and the direction alone
// decides.
void CWidgetXy::Raw_Step(QKeyEvent *pEvent, bool bForward)
{
  const Qt::KeyboardModifiers eModifiers = pEvent->modifiers();
  qint64 llStep = 0;
  if (eModifiers & Qt::AltModifier)
    llStep = STEP_ALT_MS;
  else if (eModifiers & Qt::ControlModifier)
    llStep = STEP_CTRL_MS;
  // A reference, so the limiting below stays in the shared result even if the lookup finds
  // nothing.
  qint64 &tCursor = pstResult->tCursor;
  if (bForward)
    tCursor = qMin(tCursor, Raw_TimeEnd());
  else
  {
    tCursor = qMax(tCursor, Raw_TimeStart() + 1);
    llStep = -llStep;
  }
  StructSqlMeasureItemNoBlob stKey = pstResult->stItem;
  stKey.MeasureTime = tCursor;
  qint64 tNew = tCursor;
  Raw_NextMeasurement(stKey, llStep, bForward ? STEP_FORWARD : STEP_BACK, STEP_IN_VIEW, &tNew);
  tCursor = tNew;

  const qint32 iXMax = Raw_XMax();
  // Raw_TimeEnd() lies at iXMax: with iXMax 10000, a cursor 2500 ms before the end lands at 7500.
  // Bounding in 64 bits comes before the narrowing to qint32.
  iCursor = qint32(qBound(qint64(0), tCursor - Raw_TimeEnd() + iXMax, qint64(iXMax)));
  pclDraw->iMarker = iCursor;
  if (eModifiers & Qt::ShiftModifier)
  {
    if (iAnchorTime == DRAWXY_NONE)
      iAnchorTime = iCursor;
    // iCursor keeps the position while the marker is hidden, so the selection's moving end stands
    // in for it.
    Raw_Set_TimeSelection(iCursor, iAnchorTime);
    pclDraw->iMarker = DRAWXY_NONE;
  }
  Raw_Set_Marker(pclDraw->iMarker);
  pEvent->accept();
  update();
}

void CWidgetXy::keyPressEvent(QKeyEvent *pEvent)
{
  switch (pEvent->key())
  {
  case Qt::Key_Left:
  case Qt::Key_4:
    Raw_Step(pEvent, false);
    return;
  case Qt::Key_Right:
  case Qt::Key_6:
    Raw_Step(pEvent, true);
    return;
  case Qt::Key_Escape:
    Raw_Clear_Selections();
    iCursor = DRAWXY_NONE;
    Raw_Set_Marker(DRAWXY_NONE);
    pEvent->accept();
    update();
    return;
  case Qt::Key_Shift:
    // A held key repeats its press event; without this test the anchor would follow the cursor and
    // the selection would collapse.
    if (!bSelecting)
    {
      bSelecting = true;
      // With no cursor the selection is anchored at the left edge, 0.
      iAnchorTime = iCursor == DRAWXY_NONE ? 0 : qBound(0, iCursor, Raw_XMax());
    }
    break;
  default:
    break;
  }
  QOpenGLWidget::keyPressEvent(pEvent);
}

void CWidgetXy::keyReleaseEvent(QKeyEvent *pEvent)
{
  // Also ends a Shift drag still in progress; further movement with the left button held sets a
  // new anchor.
  if (pEvent->key() == Qt::Key_Shift && bSelecting)
    Raw_Finish_Select();
  QOpenGLWidget::keyReleaseEvent(pEvent);
}

bool CWidgetXy::event(QEvent *pEvent)
{
  if (pEvent->type() == QEvent::Leave)
  {
    bool bChanged = Raw_Update_Buttons(QRect(), QPoint());
    if (pclDraw->iMarker != DRAWXY_NONE)
    {
      iCursor = DRAWXY_NONE;
      Raw_Set_Marker(DRAWXY_NONE);
      bChanged = true;
    }
    // A right drag that comes back must not measure from where it left, which would make the axis
    // jump.
    iDragLastY = DRAWXY_NONE;
    if (bChanged)
      update();
  }
  return QOpenGLWidget::event(pEvent);
}
