#pragma once

// Qt's accessibility bridge and desktop integration talk to the D-Bus session
// bus. Where none is known, libdbus would launch one for the X display, which
// outlives the program and writes under HOME. These keep the program to a bus
// that exists: the one named in DBUS_SESSION_BUS_ADDRESS, the user's bus at
// $XDG_RUNTIME_DIR/bus, or one launched earlier for the X display by another
// program; with none of them, the program goes without.

// Call before the toolkit starts.
void UseOnlyAnExistingSessionBus();
// Call once the toolkit has started and before anything uses the bus: looks
// for a bus announced on the X display, where no other was found.
void UseTheDisplaysSessionBus();
