#pragma once

#include <QString>

// Whether the desktop's icon themes can hold an icon, answered from what the
// themes themselves provide (their icon-theme.cache files and the Inherits
// lines of their index.theme) instead of the toolkit's full search, which
// for a name no theme holds reads every theme index and walks its folders:
// where no icon theme has the close glyph, a fifth of a plain window's start.
namespace IconThemeCache {

// False only when it is certain that the toolkit's theme lookup of this name
// finds nothing: every folder of the current theme, its parents and the
// fallback themes has an up-to-date cache without the name (nor any shorter
// name the lookup falls back to by dropping a dash-separated part), and no
// fallback folder holds such a file. True whenever anything is unclear.
bool MayHold(const QString& iconName);

} // namespace IconThemeCache
