#pragma once

#include <functional>

// Qt reads the font configuration only when it lays out its first text, and
// loads its X library only once it has chosen its platform, each on the one
// thread that also waits for the display to answer. Neither needs the
// toolkit or the display, so a second thread does both while the toolkit
// connects: the window paints about a tenth sooner. Start it before the
// toolkit starts and finish it once it has, before the program changes its
// environment again.
void StartAhead();
void FinishStartAhead();
// Once finished, the thread does one last thing that needs the toolkit
// started (nothing, if last is empty) and ends; EndAhead, before the toolkit
// ends, waits for it. (Kept waiting for more, the thread would keep what its
// heap cache holds from the font configuration out of the toolkit's reach.)
void ThenEndAhead(std::function<void()> last);
void EndAhead();
