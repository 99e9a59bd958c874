#pragma once

#include "FormAst.h"

#include <cstddef>
#include <string>

// What the reader's lexer and its parser share: the limits and the error.
namespace form {

// What the reader takes at most, so that hostile input is refused with a
// message instead of exhausting the stack or the memory. No real form comes
// close to any of them.
// Objects and lists together.
inline constexpr int MaxNestingDepth = 64;
// The whole description, in bytes, a byte order mark included.
inline constexpr std::size_t MaxSourceBytes = 1024 * 1024;
// One string value, pieces joined, in bytes of UTF-8.
inline constexpr std::size_t MaxStringBytes = 64 * 1024;

struct ParseError {
    Position position;
    std::string message;
};

} // namespace form
