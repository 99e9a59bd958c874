#pragma once

// While a modal box is up, Qt keeps the mouse and the keyboard from the
// windows it blocks, but assistive technology acts on their controls
// directly. Once this is installed, a blocked window takes no action either
// from assistive technology (press, toggle, focus, a new value or text) until
// the box has closed; reading it is unaffected. A change a tool asks for runs
// after the tool has its answer, in the order asked, and is dropped if its
// window is blocked by then. Install it once the application object exists,
// after every other factory: it wraps the interfaces that Qt and the
// factories installed before it provide.
void BlockAssistiveInputBehindModalBoxes();

