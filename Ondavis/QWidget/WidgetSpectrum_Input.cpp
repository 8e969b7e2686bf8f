// The spectrum view's mouse, wheel and keys: the marker, frequency and level
// selections, the six level buttons, shifting and zooming the level range,
// peak requests and the level-range dialog. GUI thread only; no handler takes
// the view's mutex.
#include "CDialogSeam.h"
#include "LevelAxisInput.h"
#include "OndavisDocData.h"
#include "QDialog/DlgRssiRange.h"
#include "SpectrumAction.h"
#include "WidgetSpectrum.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdlib>

namespace
{
// The colours (green, red, yellow) the buttons take from the colour table.
const int BUTTON_COLOUR[DRAWXY_BUTTON_COUNT] = {48, 49, 49, 48, 50, 50};

// Zero and negative numbers are valid bins and levels, so only the sentinel counts as unset.
bool IsSet(qint32 lValue)
{
  return lValue != DRAWXY_NONE;
}
} // namespace

// ---- level range ------------------------------------------------------------------

QRect CWidgetSpectrum::Raw_LevelColumn() const
{
  return LevelAxis_Column(*pLayout);
}

// Without loaded bins the job number is 0, whatever stMeasurement still holds.
quint32 CWidgetSpectrum::Raw_ShownJob() const
{
  return aulLoaded[0] > 0 ? stMeasurement.ulAssignRecordNr : 0;
}

// The view keeps its levels in hundredths, while the range helpers work in whole dB, hence the
// division by 100.
StructLevelRange CWidgetSpectrum::Raw_Get_LevelRange()
{
  return LevelAxis_Get_Range(pDoc, Raw_ShownJob(), {lLevelBottom / 100, lLevelTop / 100});
}

// The view's own levels change only after the range was stored. When storing fails, they stay as
// they were and no repaint is requested. A stored maximum of -20 dB becomes -2000 here.
void CWidgetSpectrum::Raw_Store_LevelRange(const StructLevelRange &stRange)
{
  if (!LevelAxis_Store_Range(pDoc, Raw_ShownJob(), stRange))
    return;
  lLevelTop = 100 * stRange.lMax;
  lLevelBottom = 100 * stRange.lMin;
  update();
}

// The result tells the caller whether a repaint is needed. An empty column rectangle contains no
// point, which is how the Leave handler reports that the mouse is gone.
bool CWidgetSpectrum::Raw_Update_LevelButtons(const QRect &rectColumn, const QPoint &clPos)
{
  QColor aclFill[DRAWXY_BUTTON_COUNT];
  for (int i = 0; i < DRAWXY_BUTTON_COUNT; ++i)
    aclFill[i] = aclColour[BUTTON_COLOUR[i]];
  return LevelAxis_Update_Buttons(pDraw->stButton, aclFill, rectColumn.contains(clPos));
}

bool CWidgetSpectrum::Raw_LevelButton_Press(QMouseEvent *pEvent)
{
  const QPoint clPos = pEvent->position().toPoint();
  // The buttons are searched only when the click lies in the level column; -1 stands for no hit in
  // both cases.
  const int iButton = Raw_LevelColumn().contains(clPos) ? LevelAxis_ButtonAt(pDraw->stButton, clPos) : -1;
  if (iButton < 0)
    return false;
  Raw_Store_LevelRange(LevelRange_Button(iButton, Raw_Get_LevelRange()));
  return true;
}

bool CWidgetSpectrum::Raw_Level_Drag(const QPoint &clPos)
{
  // The start position is passed by address because it has to outlast a single move event. It is
  // reset on release and on Leave, so the next drag starts afresh. A result of 0 dB leaves the
  // range alone.
  const qint32 lDb = LevelAxis_Drag_Db(*pDraw, pLayout, &lDragStartY, clPos);
  if (lDb == 0)
    return false;
  Raw_Store_LevelRange(LevelRange_Drag(lDb, Raw_Get_LevelRange()));
  return true;
}

void CWidgetSpectrum::Raw_Dialog_LevelRange()
{
  // Must come before the dialog is filled, since the fields below are computed from lLevelTop and
  // lLevelBottom.
  Raw_Take_LevelRange();
  QDlgRssiRange clDialog;
  clDialog.lLevelMax = LEVEL_RANGE_TOP;
  clDialog.lLevelMin = LEVEL_RANGE_BOTTOM;
  clDialog.lRangeMin = LEVEL_RANGE_SPAN;
  clDialog.bUnitDbm = Raw_UnitDbm();
  // With a top of -2000 and a bottom of -12000 the dialog opens with reference level -20 and range
  // 100.
  clDialog.lReferenceLevel = lLevelTop / 100;
  clDialog.lRange = std::abs(lLevelTop - lLevelBottom) / 100;
  if (CDialogSeam::Exec(clDialog) != QDialog::Accepted)
    return;
  // Fetched now: another view may have taken the front entry meanwhile.
  Raw_Store_LevelRange(LevelRange_Reference(clDialog.lReferenceLevel, clDialog.lRange));
}

// ---- selections -------------------------------------------------------------------

void CWidgetSpectrum::Raw_Store_Selection()
{
  // Key 0 means there is nothing to file the selection under, so it lives only in pDraw.
  if (ullSelectionKey == 0)
    return;
  // An entry already in the cache is changed in place; a new one is allocated only for a key the
  // cache does not hold.
  if (StructSpectrumSelection *pstCached = pSelectionCache->object(ullSelectionKey))
  {
    pstCached->lStartBin = pDraw->iSelBinStart;
    pstCached->lEndBin = pDraw->iSelBinEnd;
    return;
  }
  auto *pstNew = new StructSpectrumSelection;
  pstNew->lStartBin = pDraw->iSelBinStart;
  pstNew->lEndBin = pDraw->iSelBinEnd;
  pSelectionCache->insert(ullSelectionKey, pstNew);
}

// Takes the two bins in either order, so a drag to the left gives the same selection as one to the
// right. The cache is updated before the signal goes out, so receivers find both in step.
void CWidgetSpectrum::Raw_Set_SelectedBins(qint32 lFirst, qint32 lSecond)
{
  pDraw->iSelBinStart = qMin(lFirst, lSecond);
  pDraw->iSelBinEnd = qMax(lFirst, lSecond);
  const quint64 ullStart = Raw_BinToFrequency(pDraw->iSelBinStart);
  const quint64 ullEnd = Raw_BinToFrequency(pDraw->iSelBinEnd);
  // The centre is the start plus half the width: 100 to 300 gives a width of 200 and a centre of
  // 200.
  pDraw->ullSelBandwidth = ullEnd - ullStart;
  pDraw->ullSelCenter = ullStart + pDraw->ullSelBandwidth / 2;
  Raw_Store_Selection();
  emit Signal_SelectRangeNew(pDraw->ullSelCenter, pDraw->ullSelBandwidth);
}

void CWidgetSpectrum::Raw_Clear_Selected()
{
  pDraw->iSelBinStart = pDraw->iSelBinEnd = DRAWXY_NONE;
  pDraw->iSelLevelLow = pDraw->iSelLevelHigh = DRAWXY_NONE;
  lMarkerBin = DRAWXY_NONE;
  pDraw->iMarker = DRAWXY_NONE;
  pDraw->ullSelCenter = 0;
  pDraw->ullSelBandwidth = 0;
  // Also ends a line edit, which removes a newly added line and keeps an existing one. This writes
  // the working copy back, so the caller must have called Raw_Line_Sync first, as keyPressEvent
  // does.
  Raw_Line_EditEnd(true);
  // Empties the whole cache, so selections stored under other keys are lost too, not just the
  // current one.
  pSelectionCache->clear();
  emit Signal_SelectRangeNew(0, 0);
  update();
}

void CWidgetSpectrum::Raw_Mouse_SelectRange(QMouseEvent *pEvent)
{
  pEvent->accept();
  qint32 alValue[2];
  if (!pDraw->PointToValue(pEvent->position().toPoint(), pLayout, alValue))
    return;
  // Other modifier bits, such as the keypad bit, are masked out so that they do not spoil the
  // exact comparisons below. Shift together with another of the four keys selects nothing.
  const Qt::KeyboardModifiers eModifiers =
      pEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (eModifiers == Qt::ShiftModifier)
  {
    bSelecting = true;
    // The press normally sets the anchor. If it is unset, the first point of the drag becomes the
    // anchor, and later moves keep it.
    if (!IsSet(lAnchorLevel))
      lAnchorLevel = alValue[1];
    pDraw->iSelLevelLow = qMin(alValue[1], lAnchorLevel);
    pDraw->iSelLevelHigh = qMax(alValue[1], lAnchorLevel);
    // The bin is remembered as the starting point for the arrow keys, while the drawn marker is
    // hidden during the selection.
    lMarkerBin = alValue[0];
    pDraw->iMarker = DRAWXY_NONE;
    pDraw->iSelBinStart = pDraw->iSelBinEnd = DRAWXY_NONE;
    update();
  }
  else if (eModifiers == Qt::NoModifier)
  {
    bSelecting = true;
    if (!IsSet(lAnchorBin))
      lAnchorBin = alValue[0];
    lMarkerBin = alValue[0];
    pDraw->iMarker = DRAWXY_NONE;
    // Level and frequency selections exclude each other, so starting one clears the other.
    pDraw->iSelLevelLow = pDraw->iSelLevelHigh = DRAWXY_NONE;
    Raw_Set_SelectedBins(alValue[0], lAnchorBin);
    update();
  }
}

// ---- mouse ------------------------------------------------------------------------

void CWidgetSpectrum::mousePressEvent(QMouseEvent *pEvent)
{
  // Refreshes the working copy first. Lines are written back as a whole set, so working on an old
  // copy would undo changes made to the document since.
  Raw_Line_Sync();
  const QPoint clPos = pEvent->position().toPoint();
  // Read before the selection is cleared below, so that removing an old selection still leads to a
  // repaint.
  const bool bBins = IsSet(pDraw->iSelBinStart) || IsSet(pDraw->iSelBinEnd);
  bool bChanged = Raw_LevelButton_Press(pEvent) || bBins || IsSet(pDraw->iSelLevelLow);
  const bool bInPlot = pLayout->rectPlot.contains(clPos);
  if (bInPlot)
  {
    // The call stands left of the || so that it runs even when bChanged is already true. Alt is
    // tested first and wins over Ctrl.
    if (pEvent->modifiers() & Qt::AltModifier)
      bChanged = Raw_Mouse_PlaceLine(pEvent, true) || bChanged;
    else if (pEvent->modifiers() & Qt::ControlModifier)
      bChanged = Raw_Mouse_PlaceLine(pEvent, false) || bChanged;
  }
  // Has to run before the bins are reset, as it depends on their old values. The cached entry is
  // blanked but stays in the cache.
  if (IsSet(pDraw->iSelBinStart) && IsSet(pDraw->iSelBinEnd))
  {
    if (StructSpectrumSelection *pstCached = pSelectionCache->object(ullSelectionKey))
    {
      *pstCached = StructSpectrumSelection();
      emit List_Event_ClearSelection();
    }
    emit Signal_SelectRangeNew(0, 0);
  }
  pDraw->iSelBinStart = pDraw->iSelBinEnd = DRAWXY_NONE;
  pDraw->iSelLevelLow = pDraw->iSelLevelHigh = DRAWXY_NONE;

  qint32 alValue[2];
  // A press only sets the anchors; the selection itself grows in Raw_Mouse_SelectRange as the
  // mouse moves.
  if (ulMode == 0 && bInPlot && pDraw->PointToValue(clPos, pLayout, alValue))
  {
    lAnchorBin = alValue[0];
    lAnchorLevel = alValue[1];
    for (quint32 i = 0; i < ulCarrierCount; ++i)
    {
      qint32 lFirst = 0;
      qint32 lLast = 0;
      // A click inside a carrier's bins only causes a repaint and accepts the event; no selection
      // is made here.
      if (Raw_Get_BinRange(stCarrier[i], lFirst, lLast) && alValue[0] >= lFirst && alValue[0] <= lLast)
        bChanged = true;
    }
  }
  if (bChanged)
  {
    pEvent->accept();
    update();
  }
}

void CWidgetSpectrum::mouseMoveEvent(QMouseEvent *pEvent)
{
  Raw_Line_Sync();
  const QPoint clPos = pEvent->position().toPoint();
  const qint32 lMarkerBefore = lMarkerBin;
  bool bChanged = Raw_Update_LevelButtons(Raw_LevelColumn(), clPos);
  if (pLayout->rectPlot.contains(clPos))
  {
    const Qt::MouseButtons eButtons = pEvent->buttons();
    if (pEvent->modifiers() & Qt::AltModifier)
      bChanged = Raw_Mouse_PlaceLine(pEvent, true) || bChanged;
    else if (pEvent->modifiers() & Qt::ControlModifier)
      bChanged = Raw_Mouse_PlaceLine(pEvent, false) || bChanged;
    else if (eButtons & Qt::LeftButton)
      Raw_Mouse_SelectRange(pEvent);
    else if (eButtons & Qt::RightButton)
      bChanged = Raw_Level_Drag(clPos) || bChanged;
    else if (eButtons == Qt::NoButton)
    {
      qint32 alValue[2];
      if (pDraw->PointToValue(clPos, pLayout, alValue))
      {
        lMarkerBin = alValue[0];
        pDraw->iMarker = alValue[0];
        Raw_Update_MarkerText(pDraw->iMarker, pDraw->clstrMarker, pDraw->clLabelBack);
        pEvent->accept();
        bChanged = true;
      }
      else
        lMarkerBin = pDraw->iMarker = DRAWXY_NONE;
    }
  }
  else
  {
    lMarkerBin = pDraw->iMarker = DRAWXY_NONE;
    // Leaving the plot ends a line edit as well: a new line vanishes, an existing one stays at its
    // last position.
    bChanged = Raw_Line_EditEnd(true) || bChanged;
  }
  // The comparison catches a marker that was hidden along the way without bChanged being set.
  if (bChanged || pDraw->iMarker != lMarkerBefore)
    update();
}

void CWidgetSpectrum::mouseReleaseEvent(QMouseEvent *pEvent)
{
  Q_UNUSED(pEvent);
  // Must be read before lDragStartY is reset below; a set start position means that a level drag
  // was under way.
  bRightDragged = IsSet(lDragStartY);
  if (bSelecting)
  {
    bSelecting = false;
    // The next selection needs a new anchor; one left over would stretch it from the old starting
    // point.
    lAnchorBin = lAnchorLevel = DRAWXY_NONE;
  }
  if (!IsSet(pDraw->iSelBinStart))
    emit List_Event_ClearSelection();
  lDragStartY = DRAWXY_NONE;
}

void CWidgetSpectrum::mouseDoubleClickEvent(QMouseEvent *pEvent)
{
  // Not the base class: it would press the level button a second time.
  const QPoint clPos = pEvent->position().toPoint();
  if (Raw_LevelColumn().contains(clPos))
  {
    // A double click on a visible button does nothing more, as its first press already changed the
    // range. Elsewhere in the column it opens the dialog.
    for (const StructDrawXyButton &stButton : pDraw->stButton)
      if (stButton.bVisible && stButton.rect.contains(clPos))
        return;
    Raw_Dialog_LevelRange();
    return;
  }
  qint32 alValue[2];
  if (aulLoaded[0] > 0 && pDraw->PointToValue(clPos, pLayout, alValue))
  {
    emit Signal_AddRemove_Peak(Raw_BinToFrequency(alValue[0]));
    pEvent->accept();
  }
}

void CWidgetSpectrum::wheelEvent(QWheelEvent *pEvent)
{
  Raw_Line_Sync();
  const bool bUp = pEvent->angleDelta().y() > 0; // a horizontal-only step counts as down
  // The column is tested before the plot and has its own step function, so the wheel changes the
  // range differently there than in the plot.
  if (Raw_LevelColumn().contains(mapFromGlobal(pEvent->globalPosition().toPoint())))
  {
    Raw_Store_LevelRange(LevelRange_WheelColumn(bUp, Raw_Get_LevelRange()));
    pEvent->accept();
    update();
    return;
  }
  if (!pLayout->rectPlot.contains(pEvent->position().toPoint()))
  {
    QOpenGLWidget::wheelEvent(pEvent);
    return;
  }
  // With Alt or Ctrl the wheel is meant for the line colour. If there is no line, the event is
  // still accepted and the level range does not change.
  if (pEvent->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
  {
    if (Raw_Wheel_LineColour(pEvent))
      update();
  }
  else
  {
    Raw_Store_LevelRange(LevelRange_WheelZoom(bUp, Raw_Get_LevelRange()));
    update();
  }
  pEvent->accept();
}

bool CWidgetSpectrum::event(QEvent *pEvent)
{
  if (pEvent->type() == QEvent::Leave)
  {
    Raw_Line_Sync();
    bool bChanged = false;
    if (IsSet(pDraw->iMarker))
    {
      lMarkerBin = pDraw->iMarker = DRAWXY_NONE;
      bChanged = true;
    }
    bChanged = Raw_Update_LevelButtons(QRect(), QPoint()) || bChanged;
    bChanged = Raw_Line_EditEnd(true) || bChanged;
    // Ends a level drag, so that coming back with the button held starts from a new position.
    lDragStartY = DRAWXY_NONE;
    if (bChanged)
      update();
  }
  return QOpenGLWidget::event(pEvent);
}

// ---- keys -------------------------------------------------------------------------

void CWidgetSpectrum::Raw_Marker_Step(QKeyEvent *pEvent)
{
  const StructDrawXyAxis &stX = pSettings->stAxisX;
  const qint32 lSpan = std::abs(stX.iMax - stX.iMin);
  const Qt::KeyboardModifiers eModifiers = pEvent->modifiers();
  // Needs at least one loaded bin, or this divides by zero; keyPressEvent checks that. With a span
  // of 10000 and 500 loaded bins a plain step is 20, with Ctrl 100 and with Alt 500.
  qint32 lStep = lSpan / qint32(aulLoaded[0]);
  if (eModifiers & Qt::AltModifier)
    lStep = lSpan / 20;
  else if (eModifiers & Qt::ControlModifier)
    lStep = lSpan / 100;
  // A span smaller than the divisor gives 0, and the marker would then stand still.
  lStep = qMax(lStep, 1);
  // Without a marker the first key press only places it in the middle; stepping starts with the
  // next one.
  if (!IsSet(lMarkerBin))
    lMarkerBin = stX.iMin + lSpan / 2;
  else
    lMarkerBin += pEvent->key() == Qt::Key_Left ? -lStep : lStep;
  lMarkerBin = qBound(qMin(stX.iMin, stX.iMax), lMarkerBin, qMax(stX.iMin, stX.iMax));
  pDraw->iMarker = lMarkerBin;
  if (eModifiers & Qt::ShiftModifier)
  {
    // The anchor stays put while the marker moves, so repeated steps widen or narrow the
    // selection.
    if (!IsSet(lAnchorBin))
      lAnchorBin = lMarkerBin;
    pDraw->iMarker = DRAWXY_NONE;
    Raw_Set_SelectedBins(lMarkerBin, lAnchorBin);
  }
  if (IsSet(pDraw->iMarker))
    Raw_Update_MarkerText(pDraw->iMarker, pDraw->clstrMarker, pDraw->clLabelBack);
  update();
  pEvent->accept();
}

void CWidgetSpectrum::keyPressEvent(QKeyEvent *pEvent)
{
  Raw_Line_Sync();
  const Qt::KeyboardModifiers eModifiers = pEvent->modifiers();
  const bool bCtrl = eModifiers & Qt::ControlModifier;
  const bool bAlt = eModifiers & Qt::AltModifier;
  const bool bEditing = Raw_Line_Editing();
  const bool bRoom = stLineSet.ucLineCount < SPECTRUM_AUX_LINES;
  const bool bBins = aulLoaded[0] > 0;
  const bool bHorizontal = bEditing && stLineSet.astLine[0].ucKind == 0;
  const bool bVertical = bEditing && stLineSet.astLine[0].ucKind != 0;
  int iCommand = -1;
  switch (pEvent->key())
  {
  case Qt::Key_Space:
  case Qt::Key_3:
    if (bCtrl && bEditing)
      iCommand = SpectrumAction_Line_Color_Next;
    break;
  case Qt::Key_1:
    // Ctrl is tested first, so Ctrl+Alt+1 adds a horizontal line. With the set full the key issues
    // no command.
    if (bCtrl && bRoom)
      iCommand = SpectrumAction_Line_Add_H;
    else if (bAlt && bRoom)
      iCommand = SpectrumAction_Line_Add_V;
    break;
  case Qt::Key_Escape:
    Raw_Clear_Selected();
    pEvent->accept();
    break;
  case Qt::Key_Tab:
    if (bCtrl && stLineSet.ucLineCount > 0)
      iCommand = SpectrumAction_Line_Edit_Next;
    break;
  case Qt::Key_Backtab:
    if (bCtrl)
      iCommand = SpectrumAction_Line_Edit_Last;
    break;
  case Qt::Key_Backspace:
    if (bCtrl && bEditing)
      iCommand = SpectrumAction_Line_Delete;
    break;
  case Qt::Key_Return:
    if (bCtrl && bEditing)
      iCommand = SpectrumAction_Line_Edit_Ok;
    break;
  case Qt::Key_Up:
    if (bCtrl && bHorizontal)
      iCommand = SpectrumAction_Line_Move_Up;
    break;
  case Qt::Key_Down:
    if (bCtrl && bHorizontal)
      iCommand = SpectrumAction_Line_Move_Down;
    break;
  case Qt::Key_Left:
  case Qt::Key_Right:
    // Also protects Raw_Marker_Step, which divides by the number of loaded bins.
    if (!bBins)
      break;
    // Ctrl with an arrow moves the line while a vertical one is being edited; otherwise it selects
    // the larger marker step.
    if (bCtrl && bVertical)
      iCommand = pEvent->key() == Qt::Key_Left ? SpectrumAction_Line_Move_Left : SpectrumAction_Line_Move_Right;
    else
      Raw_Marker_Step(pEvent);
    break;
  case Qt::Key_Shift:
    // Key repeat sends further Shift presses; the check keeps them from moving the anchor. The
    // anchor is the marker bin bounded to the axis, or the axis minimum if there is no marker.
    if (!bSelecting)
    {
      const StructDrawXyAxis &stX = pSettings->stAxisX;
      bSelecting = true;
      lAnchorBin =
          IsSet(lMarkerBin) ? qBound(qMin(stX.iMin, stX.iMax), lMarkerBin, qMax(stX.iMin, stX.iMax)) : stX.iMin;
    }
    break;
  default:
    break;
  }
  if (iCommand >= 0)
  {
    Slot_Spectrum_Action(iCommand);
    pEvent->accept();
  }
  // Key presses travel on to the parent as well.
  QOpenGLWidget::keyPressEvent(pEvent);
}

void CWidgetSpectrum::keyReleaseEvent(QKeyEvent *pEvent)
{
  // Releasing Shift ends the selecting, not the selection: the chosen bins stay, and only the
  // anchors are dropped.
  if (pEvent->key() == Qt::Key_Shift && bSelecting)
  {
    bSelecting = false;
    lAnchorBin = lAnchorLevel = DRAWXY_NONE;
    return;
  }
  QOpenGLWidget::keyReleaseEvent(pEvent);
}
