#pragma once

// Where no display platform starts (no display, one that does not answer, a
// platform that does not load), Qt ends the process with abort(), which
// leaves a core file and many lines; instead the program prints one line
// naming the cause, "PROGRAM: cannot connect to the X display ':99'", and
// exits with code 1. Qt's messages are held while its application object is
// built and passed on unchanged once it is.
void HoldStartMessages(const char* program);
void PassOnStartMessages();
