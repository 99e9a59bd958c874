#pragma once

// Qt on Wayland sizes a window by its client area and, where the compositor
// draws the frame, does not know how large that frame is: its Wayland
// plugin asks the compositor for nothing that would tell. The compositor
// tells it in the bounds it gives a new window that has not asked for a
// size (the largest client area that fits the screen inside its frame):
// the difference between the bounds of a window it frames and of one it
// does not is the frame. So two windows that are never shown ask it, on a
// connection of their own, while the program starts.

// Before the toolkit starts, where it may start on Wayland.
void StartAskingForTheServerFrame();
// Once it has started; the answer comes later, or at once where there is none.
void GoOnAskingForTheServerFrame();
// Its answer: desktop::ServerFrame().
