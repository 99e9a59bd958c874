#include "GtkAccessibility.h"

#include <cstdlib>

void KeepGtkOffTheAccessibilityBus()
{
    // GTK reads it when its first display opens; Qt's own bridge ignores it.
    ::setenv("NO_AT_BRIDGE", "1", 0);
}
