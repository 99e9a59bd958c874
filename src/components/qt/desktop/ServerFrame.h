#pragma once

// Qt on Wayland sizes a window by its client area and, where the compositor
// draws the frame, does not know how large that frame is: no protocol says
// it outright, and Qt 6.4 binds xdg-shell at version 2, below the bounds of
// version 4. The compositor gives those bounds to a new window that has not
// asked for a size: the largest client area that fits on the screen inside
// its frame. The bounds of a window it frames fall short of those of one it
// does not by the frame. So two windows that are never shown ask it, on a
// connection of their own, while the program starts.

// Before the toolkit starts, where it may start on Wayland.
void StartAskingForTheServerFrame();
// Once it has started; the answer comes later, or at once where there is none.
void GoOnAskingForTheServerFrame();
// Its answer: desktop::ServerFrame().
