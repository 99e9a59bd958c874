#pragma once

#include <string>

// The plain message box: the text, one OK button, no icon, the
// application's title, centred on the screen. Assistive technology hears
// the status of the window it stands over, the main form, with it. OK,
// Enter, Escape and the close box all close it. Returns once it is closed;
// until then no window of the program behind it takes input.
void ShowMessage(const std::string& text);
