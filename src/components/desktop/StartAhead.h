#pragma once

// Work that needs neither the toolkit nor the display, done on a second
// thread while the toolkit connects to the display. Start it before the
// toolkit starts and finish it once it has, before the program changes its
// environment again.
void StartAhead();
void FinishStartAhead();
