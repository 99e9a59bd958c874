#pragma once

// parseForm() is declared with the syntax tree in FormAst.h; this header
// only names the limits the parser enforces.
#include "FormAst.h"

#include <cstddef>

namespace form {

// What the reader takes at most, so that hostile input is refused with a
// message instead of exhausting the stack or the memory. No real form comes
// close to any of them.
// Objects and lists together.
inline constexpr int maxNestingDepth = 64;
// The whole description, in bytes.
inline constexpr std::size_t maxSourceBytes = 1024 * 1024;
// One string value, pieces joined, in bytes of UTF-8.
inline constexpr std::size_t maxStringBytes = 64 * 1024;

} // namespace form
