// Qt centres a dialog on its parent by the size it has at the moment it is
// shown; a dialog that builds or grows its contents after that (in its show
// event, in a longer language) then hangs over the screen's edge. Once
// installed, every dialog of the program is placed again each time its
// size changes while it stands where it was placed: centred on its parent
// window (for one without, the window that was active when it was shown,
// else the screen) and wholly on that screen as far as its size allows. A
// dialog the operator moved or resized stays where the operator put it.
#pragma once

class QWidget;

namespace DialogPlacement
{
// Watches the application's dialogs; later calls do nothing.
void Install();
// Centres the window pclWindow as above, at its present size.
void Place(QWidget *pclWindow);
} // namespace DialogPlacement
