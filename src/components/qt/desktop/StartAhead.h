#pragma once

// Qt reads the font configuration only when it lays out its first text, and
// loads its X library only once it has chosen its platform, each on the one
// thread that also waits for the display to answer. Neither needs the
// toolkit or the display, so a second thread does both while the toolkit
// connects: the window paints about a tenth sooner. Start it before the
// toolkit starts; once it has, wait for the configuration to be read before
// the program changes its environment again. The thread then lists the
// system's fonts into the toolkit's font database, which the window's first
// text would otherwise wait for on the program's own thread, while the
// program builds its window; finish it before the toolkit ends.
void StartAhead();
void FinishStartAhead();
void FinishListingFonts();
