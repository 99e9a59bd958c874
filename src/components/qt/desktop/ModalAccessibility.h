#pragma once

#include <functional>

class QWidget;

// While a modal box is up, Qt keeps the mouse and the keyboard from the
// windows it blocks, but assistive technology acts on their controls
// directly. Once this is installed, a window `blocked` says is held back
// (the layer's modal level decides it) takes no action either
// from assistive technology (press, toggle, focus, a new value or text) until
// the box has closed; reading it is unaffected. A change a tool asks for runs
// after the tool has its answer, in the order asked, and is dropped if its
// window is blocked by then. Install it once the application object exists,
// after every other factory: it wraps the interfaces that Qt and the
// factories installed before it provide.
void BlockAssistiveInputBehindModalBoxes(std::function<bool(const QWidget* window)> blocked);

