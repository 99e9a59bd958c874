#pragma once

struct TMessage;

namespace win32 {

// The system's box: modal to the window it stands over, which takes no
// input until it is answered; OK only, no icon. Returns once it is closed.
void ShowMessageBox(const TMessage& message);

} // namespace win32
