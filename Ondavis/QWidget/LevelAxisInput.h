// The level axis under the operator's hands, shared by the diagram views: the
// level column, its six buttons, the job's stored level range and the
// right-button drag. The views keep their own state; these work on it.
#pragma once

#include "CDrawXyAxsis.h"
#include "LevelRangeSteps.h"

#include <QColor>
#include <QPoint>
#include <QRect>

class COndavisDoc;

// The level column: the Y title columns over the plot's rows; empty before
// the first layout.
QRect LevelAxis_Column(const StructDrawXyLayout &stLayout);
// Shows the six level buttons (filled with aclFill, by button) or hides them;
// true when one changed.
bool LevelAxis_Update_Buttons(StructDrawXyButton *pstButtons, const QColor *pclFill, bool bShow);
// The visible level button under the point; -1 when none.
int LevelAxis_ButtonAt(const StructDrawXyButton *pstButtons, const QPoint &clPos);
// The job's stored level range, stFallback when the document has no entry.
StructLevelRange LevelAxis_Get_Range(COndavisDoc *pDoc, quint32 ulJobNr, StructLevelRange stFallback);
// Stores the range in the job's entry, marks "Diagram" for the deferred save
// and tells the document's views. False (nothing done) without an entry or
// when the entry holds the range already.
bool LevelAxis_Store_Range(COndavisDoc *pDoc, quint32 ulJobNr, const StructLevelRange &stRange);
// A right-button drag step: the whole dB moved from the row *plAnchorY (which
// follows a step that moved) to the point; 0 when nothing moved. The first
// call only takes the anchor; a point off the scale drops it.
qint32 LevelAxis_Drag_Db(CDrawXyAxsis &clDraw, const StructDrawXyLayout *pLayout, qint32 *plAnchorY,
                         const QPoint &clPos);
