// Qt's toolbar overflow button shows a fixed dark arrow, next to invisible on
// a dark palette. Once installed, every overflow button draws its arrow in
// the application palette's button text colour, read at each paint, so it
// follows a later change of style or palette.
#pragma once

#include <QIcon>

namespace ToolBarArrow
{
// Watches the application for overflow buttons; later calls do nothing.
void Install();
// The arrow as the buttons show it (horizontal toolbars point right, vertical
// ones down).
QIcon Icon(Qt::Orientation eOrientation);
} // namespace ToolBarArrow
