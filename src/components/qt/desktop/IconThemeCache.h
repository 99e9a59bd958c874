#pragma once

#include <QString>

#include <optional>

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

// The PNG file the toolkit's theme lookup draws this icon from at `size`
// pixels on a screen of scale 1, where every way the toolkit has picked a
// file picks this one: the current theme lies in one folder with an
// up-to-date cache, holds the name itself as PNG files alone, each in a
// folder of a fixed size at scale 1, and one of them, no smaller than asked,
// is nearer the size than all the others. Nothing otherwise.
std::optional<QString> PngFor(const QString& iconName, int size);

} // namespace IconThemeCache
