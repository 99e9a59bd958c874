#pragma once

// parseForm() is declared with the syntax tree in FormAst.h; this header
// only names the limits the parser enforces.
#include "FormAst.h"

namespace form {

// Objects and lists together; deeper input is refused rather than allowed
// to exhaust the stack. No real form comes close.
inline constexpr int maxNestingDepth = 64;

} // namespace form
