#pragma once

// Qt's GTK platform theme loads GTK into the program, and GTK registers its
// own accessibility bridge beside Qt's: assistive technology then lists the
// program twice, once with no window. Call before the toolkit starts; a value
// the user gave is kept.
void KeepGtkOffTheAccessibilityBus();
