#pragma once

// Qt's accessibility bridge and desktop integration talk to the D-Bus session
// bus. Where none is known, libdbus would launch one for the X display, which
// outlives the program and writes under HOME. This keeps it to a bus that
// exists: the one named in DBUS_SESSION_BUS_ADDRESS, or the user's bus at
// $XDG_RUNTIME_DIR/bus; with neither, the program goes without. Call it
// before the toolkit starts.
void UseOnlyAnExistingSessionBus();
