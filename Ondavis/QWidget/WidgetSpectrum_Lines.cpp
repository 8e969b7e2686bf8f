// The spectrum view's auxiliary-line editor and its command slot. The view
// edits a working copy of the document's line set and writes it back whole;
// only line 0 can be edited, the commands rotate the set to bring another
// line to the front. Flags of a line: bit 0 being edited, bit 1 the line
// existed before this edit.
#include "OndavisDocData.h"
#include "SpectrumAction.h"
#include "WidgetSpectrum.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdlib>

namespace
{
constexpr quint8 LINE_EDITED = 0x01;
constexpr quint8 LINE_EXISTING = 0x02;
// Three states are in use: 0 for a line at rest, 0x01 for a new line being edited and 0x03 for an
// existing line being edited.
constexpr quint8 LINE_STATE = LINE_EDITED | LINE_EXISTING;

void ResetLine(StructSpectrumAuxLine &stLine)
{
  stLine.ucColorIndex = 0;
  stLine.ucKind = 1;
  stLine.ucFlags = 0;
  stLine.ullPosition = 0;
}

// Such a line has not been confirmed yet, so ending or leaving its edit removes it.
bool IsNewEdited(const StructSpectrumAuxLine &stLine)
{
  return (stLine.ucFlags & LINE_STATE) == LINE_EDITED;
}
} // namespace

// To be called at the start of a handler, before the line set is read or changed. Without a
// document the view carries on with its own copy.
void CWidgetSpectrum::Raw_Line_Sync()
{
  if (pDoc)
    stLineSet = pDoc->Settings().stLineSet;
  // The count is used to index astLine, so a larger one from the settings is cut to the size of
  // the set.
  stLineSet.ucLineCount = qMin<quint8>(stLineSet.ucLineCount, SPECTRUM_AUX_LINES);
}

void CWidgetSpectrum::Raw_Line_WriteBack()
{
  if (pDoc)
    pDoc->Settings().stLineSet = stLineSet;
}

bool CWidgetSpectrum::Raw_Line_Editing() const
{
  return stLineSet.ucLineCount > 0 && (stLineSet.astLine[0].ucFlags & LINE_EDITED);
}

// Closes the gap by moving later lines forward and resets the freed slot. Removing index 0 of
// three lines moves 1 to 0 and 2 to 1, clears slot 2 and leaves a count of 2. The caller has to
// write the set back.
void CWidgetSpectrum::Raw_Line_Remove(int iIndex)
{
  const int iCount = stLineSet.ucLineCount;
  if (iIndex < 0 || iIndex >= iCount)
    return;
  for (int i = iIndex; i + 1 < iCount; ++i)
    stLineSet.astLine[i] = stLineSet.astLine[i + 1];
  ResetLine(stLineSet.astLine[iCount - 1]);
  stLineSet.ucLineCount = quint8(iCount - 1);
}

// Puts a new line at the front, in the middle of its axis. Refuses while another line is being
// edited or the set is full; the caller writes the set back.
bool CWidgetSpectrum::Raw_Line_Add(bool bVertical)
{
  const int iCount = stLineSet.ucLineCount;
  if (Raw_Line_Editing() || iCount >= SPECTRUM_AUX_LINES)
    return false;
  // Runs from the back so that no line is overwritten before it has been copied.
  for (int i = iCount; i > 0; --i)
    stLineSet.astLine[i] = stLineSet.astLine[i - 1];
  stLineSet.ucLineCount = quint8(iCount + 1);
  StructSpectrumAuxLine &stLine = stLineSet.astLine[0];
  stLine.ucColorIndex = 0;
  stLine.ucKind = bVertical ? 1 : 0;
  stLine.ucFlags = LINE_EDITED;
  const StructDrawXyAxis &stX = pSettings->stAxisX;
  const StructDrawXyAxis &stY = pSettings->stAxisY;
  if (bVertical)
    stLine.ullPosition = Raw_BinToFrequency(stX.iMin + std::abs(stX.iMax - stX.iMin) / 2);
  else
    stLine.ullPosition = quint64(qint64(stY.iMin) + std::abs(qint64(stY.iMax) - stY.iMin) / 2);
  return true;
}

// There is no way back to an earlier position: an existing line keeps the place it was moved to,
// and only a new one is removed. Returns false when nothing was being edited.
bool CWidgetSpectrum::Raw_Line_EditEnd(bool bWriteBack)
{
  if (!Raw_Line_Editing())
    return false;
  StructSpectrumAuxLine &stLine = stLineSet.astLine[0];
  if (stLine.ucFlags & LINE_EXISTING)
    stLine.ucFlags &= quint8(~LINE_STATE); // stays where it was moved to
  else
    Raw_Line_Remove(0);
  if (bWriteBack)
    Raw_Line_WriteBack();
  return true;
}

bool CWidgetSpectrum::Raw_Mouse_PlaceLine(QMouseEvent *pEvent, bool bVertical)
{
  qint32 alValue[2];
  if (!pDraw->PointToValue(pEvent->position().toPoint(), pLayout, alValue))
    return false;
  // A running edit is continued; otherwise a new line is added, and a full set ends the attempt
  // here.
  if (!Raw_Line_Editing() && !Raw_Line_Add(bVertical))
    return false;
  StructSpectrumAuxLine &stLine = stLineSet.astLine[0];
  // The kind follows the modifier on each call, so changing from Ctrl to Alt during an edit turns
  // a horizontal line into a vertical one.
  stLine.ucKind = bVertical ? 1 : 0;
  stLine.ullPosition = bVertical ? Raw_BinToFrequency(alValue[0]) : quint64(qint64(alValue[1]));
  // Moves only shift the line. A left press confirms it; a right press ends the edit, which drops
  // a new line.
  if (pEvent->type() == QEvent::MouseButtonPress)
  {
    if (pEvent->button() == Qt::LeftButton)
      stLine.ucFlags &= quint8(~LINE_STATE);
    else if (pEvent->button() == Qt::RightButton)
      Raw_Line_EditEnd(false);
  }
  pDraw->iMarker = DRAWXY_NONE;
  Raw_Line_WriteBack();
  pEvent->accept();
  return true;
}

bool CWidgetSpectrum::Raw_Wheel_LineColour(QWheelEvent *pEvent)
{
  if (stLineSet.ucLineCount == 0)
    return false;
  quint8 &ucColour = stLineSet.astLine[0].ucColorIndex;
  // Adding the colour count less one steps back by one without going negative, so index 0 wraps to
  // the last colour.
  const int iStep = pEvent->angleDelta().y() > 0 ? 1 : SPECTRUM_LINE_COLORS - 1;
  ucColour = quint8((ucColour % SPECTRUM_LINE_COLORS + iStep) % SPECTRUM_LINE_COLORS);
  Raw_Line_WriteBack();
  return true;
}

void CWidgetSpectrum::Slot_Spectrum_Action(int lAction)
{
  Raw_Line_Sync();
  const int iCount = stLineSet.ucLineCount;
  // Refers to slot 0, not to a particular line: after the set has been rotated it stands for the
  // new front line.
  StructSpectrumAuxLine &stFront = stLineSet.astLine[0];
  const bool bEditing = Raw_Line_Editing();
  const StructDrawXyAxis &stX = pSettings->stAxisX;
  const StructDrawXyAxis &stY = pSettings->stAxisY;
  // Set by the cases that changed the line set; the write-back and repaint then happen once at the
  // end.
  bool bTail = false;
  switch (lAction)
  {
  case SpectrumAction_Line_Add_V:
  case SpectrumAction_Line_Add_H:
    // Checked before the current edit is ended, so a refused add leaves that edit running.
    if (iCount >= SPECTRUM_AUX_LINES)
      break;
    // Needed before the add, because Raw_Line_Add refuses while a line is being edited.
    if (bEditing)
      stFront.ucFlags &= quint8(~LINE_STATE); // the edited line stays where it is
    bTail = Raw_Line_Add(lAction == SpectrumAction_Line_Add_V);
    break;
  case SpectrumAction_Line_Edit_Next:
    if (iCount == 0)
      break;
    if (iCount == 1)
    {
      if ((stFront.ucFlags & LINE_STATE) == 0)
        stFront.ucFlags |= LINE_STATE;
    }
    else
    {
      // A copy, because the slot is overwritten by the shift or the reset below.
      const StructSpectrumAuxLine stLast = stLineSet.astLine[iCount - 1];
      if (IsNewEdited(stFront))
      {
        // The new line is dropped; the last line takes its place.
        ResetLine(stLineSet.astLine[iCount - 1]);
        stLineSet.ucLineCount = quint8(iCount - 1);
        stFront = stLast;
      }
      else
      {
        // Lines A, B, C become C, A, B, and C is then edited. In the branch above, a new line N
        // before A and B gives B, A.
        stFront.ucFlags &= quint8(~LINE_STATE);
        for (int i = iCount - 1; i > 0; --i)
          stLineSet.astLine[i] = stLineSet.astLine[i - 1];
        stFront = stLast;
      }
      // Both bits mark the line as existing, so ending this edit keeps it.
      stFront.ucFlags |= LINE_STATE;
    }
    pDraw->iMarker = DRAWXY_NONE;
    bTail = true;
    break;
  case SpectrumAction_Line_Edit_Last:
  {
    if (iCount == 0)
      break;
    StructSpectrumAuxLine stFirst = stFront;
    if (IsNewEdited(stFirst))
      Raw_Line_Remove(0);
    else
    {
      // Rotates the other way: A, B, C become B, C, A. A single existing line stays in place and
      // is marked for editing again.
      for (int i = 0; i + 1 < iCount; ++i)
        stLineSet.astLine[i] = stLineSet.astLine[i + 1];
      stFirst.ucFlags &= quint8(~LINE_STATE);
      stLineSet.astLine[iCount - 1] = stFirst;
    }
    // The set can be empty here if its only line was a new one that was just removed.
    if (stLineSet.ucLineCount > 0 && (stFront.ucFlags & LINE_STATE) == 0)
      stFront.ucFlags |= LINE_STATE;
    pDraw->iMarker = DRAWXY_NONE;
    bTail = true;
    break;
  }
  case SpectrumAction_Line_Edit_Cancel:
    // Raw_Line_EditEnd writes back itself, so only the repaint is left to do.
    if (Raw_Line_EditEnd(true))
      update();
    break;
  case SpectrumAction_Line_Edit_Ok:
    if (bEditing)
    {
      stFront.ucFlags &= quint8(~LINE_STATE);
      bTail = true;
    }
    break;
  case SpectrumAction_Line_Move_Up:
  case SpectrumAction_Line_Move_Down:
    if (bEditing && stFront.ucKind == 0)
    {
      // A step is 1/250 of the level axis but at least 1: a span of 10000 gives 40.
      const qint64 llStep = qMax<qint64>(1, std::abs(qint64(stY.iMax) - stY.iMin) / 250);
      qint64 llValue = qint64(stFront.ullPosition) + (lAction == SpectrumAction_Line_Move_Up ? llStep : -llStep);
      llValue = qBound(qint64(qMin(stY.iMin, stY.iMax)), llValue, qint64(qMax(stY.iMin, stY.iMax)));
      stFront.ullPosition = quint64(llValue);
      bTail = true;
    }
    break;
  case SpectrumAction_Line_Move_Left:
  case SpectrumAction_Line_Move_Right:
    // The check on the loaded bins keeps the division below from hitting zero.
    if (aulLoaded[0] > 0 && bEditing && stFront.ucKind != 0)
    {
      const qint32 lSpan = std::abs(stX.iMax - stX.iMin);
      const qint32 lStep = qMax(1, lSpan / qint32(aulLoaded[0]));
      // The move is made in bins and converted back, so the new position is the frequency of a bin
      // within the axis.
      qint32 lBin = Raw_FrequencyToBin(stFront.ullPosition);
      lBin += lAction == SpectrumAction_Line_Move_Left ? -lStep : lStep;
      lBin = qBound(qMin(stX.iMin, stX.iMax), lBin, qMax(stX.iMin, stX.iMax));
      stFront.ullPosition = Raw_BinToFrequency(lBin);
      bTail = true;
    }
    break;
  case SpectrumAction_Line_Color_Next:
  case SpectrumAction_Line_Color_Last:
    if (bEditing)
    {
      const int iStep = lAction == SpectrumAction_Line_Color_Next ? 1 : SPECTRUM_LINE_COLORS - 1;
      stFront.ucColorIndex = quint8((stFront.ucColorIndex % SPECTRUM_LINE_COLORS + iStep) % SPECTRUM_LINE_COLORS);
      bTail = true;
    }
    break;
  case SpectrumAction_Line_Delete:
    if (bEditing)
    {
      stFront.ucFlags = LINE_EDITED; // counts as new, so the end removes it
      Raw_Line_EditEnd(false);
      bTail = true;
    }
    break;
  // Changes no line, so bTail stays false and the line set is not written back.
  case SpectrumAction_Rssi:
    Raw_Dialog_LevelRange();
    break;
  default:
    break;
  }
  if (bTail)
  {
    Raw_Line_WriteBack();
    update();
  }
}
