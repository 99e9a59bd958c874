#pragma once

#include <memory>

class QApplication;

// Builds Qt's application object. Where no display platform starts (no
// display, one that does not answer, a platform that does not load), Qt would
// end the process with abort(); instead this prints one line naming the cause,
// "PROGRAM: cannot connect to the X display ':99'", and exits with code 1.
// Qt's own messages from a start that succeeds pass on unchanged.
std::unique_ptr<QApplication> StartToolkit(int& argc, char** argv);
