#pragma once

// Where no display platform starts (no display, one that does not answer, a
// plugin missing or not loading, no screen), Qt ends the process with abort(),
// which leaves a core file behind many lines, or with no screen aborts only
// at the first window. Instead the program prints one line with the cause
// taken from Qt's own messages for each platform it tried, "PROGRAM: the
// display platform 'xcb' cannot start: could not connect to display :99",
// and exits with code 1; so it does on a platform that starts but could never
// show the window. Qt's messages from a start that succeeds are held
// while its application object is built and passed on unchanged after.
void HoldStartMessages(const char* program);
void PassOnStartMessages();
