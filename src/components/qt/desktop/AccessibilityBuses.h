#pragma once

#include <functional>

// Qt's accessibility bridge is made at the first change a control reports,
// while the window is being built, and connects there to two buses, each a
// round trip or three on the one thread that builds the window: the session
// bus, and the accessibility bus whose address the X display names (set by
// the desktop's accessibility launcher, so on every desktop that runs it).
// Qt keeps one connection per bus by name and takes an existing one, so the
// start-ahead thread makes both, the same connections by the same rules,
// while the window is built: some 1.2 ms sooner to the first paint on a
// desktop. Once the toolkit has started and the session bus is settled:
// what to run on that thread (empty where Qt will connect to neither).
std::function<void()> ConnectionsToTheAccessibilityBuses();
