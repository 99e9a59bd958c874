#pragma once

#include "FormAst.h"
#include "FormSyntax.h"

#include <optional>
#include <string>
#include <string_view>

namespace form {

struct ParseResult {
    std::optional<Tree> tree;
    std::optional<ParseError> error; // set exactly when tree is not
};

// Parses a whole description: one root object and nothing after it. A
// leading byte order mark is skipped.
ParseResult ParseForm(std::string_view utf8Source);

} // namespace form
