#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The syntax tree of a text form description. Plain C++: the reader that
// turns it into live components is the only part that knows Qt.
namespace form {

// 1-based; columns count Unicode code points, so they match what an editor shows.
struct Position {
    int line = 0;
    int column = 0;
};

enum class ValueKind {
    Integer, // 42, -16, $FF
    String, // 'text', 'it''s', 'a'#1055'b', 'long ' + 'text'
    Identifier, // clBlue, True, RadioGroup1Click
    Set, // [fsBold, fsItalic]; items are identifiers
    List, // ('1' '2' '3'); items are values
};

struct Value {
    ValueKind kind = ValueKind::Integer;
    Position position;
    std::int64_t integer = 0;
    std::string text; // String: the decoded UTF-8 text; Identifier: its spelling
    std::vector<Value> items;
};

struct Property {
    std::vector<std::string> path; // Font.Height -> {"Font", "Height"}
    Position position; // of the first name of the path
    Value value;
};

struct Object {
    std::string name;
    std::string className;
    Position position; // of the keyword 'object'
    Position namePosition;
    Position classPosition;
    std::vector<Property> properties;
    std::vector<Object> children;
};

struct ParseError {
    Position position;
    std::string message;
};

struct ParseResult {
    std::optional<Object> root;
    std::optional<ParseError> error; // set exactly when root is not
};

// Parses a whole description: one root object and nothing after it.
ParseResult parseForm(std::string_view utf8Source);

} // namespace form
