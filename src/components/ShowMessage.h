#pragma once

class QString;

// The plain message box: the text, one OK button, no icon, the
// application's title, centred on the screen. Assistive technology hears
// the status of the window it stands over, the main form, with it. OK,
// Enter, Escape and the close box all close it. Returns once it is closed;
// until then no other window of the program takes input.
void ShowMessage(const QString& text);
