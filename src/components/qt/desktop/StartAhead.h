#pragma once

// Qt reads the font configuration only when it lays out its first text, and
// loads its X library only once it has chosen its platform, each on the one
// thread that also waits for the display to answer. Neither needs the
// toolkit or the display, so a second thread does both while the toolkit
// connects: the window paints about a tenth sooner. Start it before the
// toolkit starts and finish it once it has, before the program changes its
// environment again.
void StartAhead();
void FinishStartAhead();
