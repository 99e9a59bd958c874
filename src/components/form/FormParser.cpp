#include "FormParser.h"

#include "FormLexer.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace form {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i])
            return false;
    }
    return true;
}

bool isKeyword(const Token& token, std::string_view lowerCaseKeyword)
{
    return token.kind == TokenKind::Identifier && equalsIgnoringCase(token.spelling, lowerCaseKeyword);
}

// 'object' and 'end' are reserved everywhere, so a forgotten value or name
// is reported where it is missing, not several lines later.
bool isName(const Token& token)
{
    return token.kind == TokenKind::Identifier && !isKeyword(token, "object") && !isKeyword(token, "end");
}

bool startsValue(const Token& token)
{
    switch (token.kind) {
    case TokenKind::Integer:
    case TokenKind::String:
    case TokenKind::LeftBracket:
    case TokenKind::LeftParen:
    case TokenKind::Plus:
    case TokenKind::Minus: return true;
    case TokenKind::Identifier: return isName(token);
    default: return false;
    }
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

class Parser {
public:
    explicit Parser(std::string_view source)
        : lexer_(source)
    {
    }

    ParseResult run(std::size_t size)
    {
        ParseResult result;
        if (size > maxSourceBytes) {
            result.error = ParseError{{1, 1}, "the description is longer than " + std::to_string(maxSourceBytes) + " bytes"};
            return result;
        }
        Object root;
        if (parseForm(root))
            result.root = std::move(root);
        else
            result.error = std::move(error_);
        return result;
    }

private:
    // Every parse step returns false once error_ is set; nothing is retried.
    [[nodiscard]] bool fail(Position position, std::string message)
    {
        error_ = ParseError{position, std::move(message)};
        return false;
    }

    [[nodiscard]] bool expected(std::string_view what)
    {
        return fail(current_.position, "expected " + std::string(what) + ", found " + describe(current_));
    }

    [[nodiscard]] bool advance()
    {
        auto next = lexer_.next();
        if (auto* error = std::get_if<ParseError>(&next)) {
            error_ = std::move(*error);
            return false;
        }
        current_ = std::get<Token>(std::move(next));
        return true;
    }

    [[nodiscard]] bool parseForm(Object& root)
    {
        if (!advance())
            return false;
        if (!isKeyword(current_, "object"))
            return expected("'object'");
        if (!parseObject(root, 1))
            return false;
        if (current_.kind != TokenKind::End)
            return fail(current_.position, "text after the end of the form");
        return true;
    }

    [[nodiscard]] bool parseObject(Object& object, int depth)
    {
        if (depth > maxNestingDepth)
            return fail(current_.position, tooDeep());
        object.position = current_.position;
        if (!advance())
            return false;
        if (!isName(current_))
            return expected("an object name after 'object'");
        object.name = std::string(current_.spelling);
        object.namePosition = current_.position;
        if (!advance())
            return false;
        if (current_.kind != TokenKind::Colon)
            return expected("':' after " + quoted(object.name));
        if (!advance())
            return false;
        if (!isName(current_))
            return expected("a class name after ':'");
        object.className = std::string(current_.spelling);
        object.classPosition = current_.position;
        if (!advance())
            return false;

        while (isName(current_)) {
            if (!parseProperty(object.properties.emplace_back(), depth))
                return false;
        }
        while (isKeyword(current_, "object")) {
            if (!parseObject(object.children.emplace_back(), depth + 1))
                return false;
        }
        if (isKeyword(current_, "end"))
            return advance();

        if (current_.kind == TokenKind::End)
            return expected("'end' to close object " + quoted(object.name));
        if (isName(current_))
            return fail(current_.position,
                "property " + quoted(current_.spelling) + " must come before the child objects of "
                    + quoted(object.name));
        if (object.children.empty())
            return expected("a property, 'object' or 'end' in object " + quoted(object.name));
        return expected("'object' or 'end' in object " + quoted(object.name));
    }

    [[nodiscard]] bool parseProperty(Property& property, int depth)
    {
        property.position = current_.position;
        property.path.emplace_back(current_.spelling);
        std::string dotted(current_.spelling);
        if (!advance())
            return false;
        while (current_.kind == TokenKind::Dot) {
            if (!advance())
                return false;
            if (!isName(current_))
                return expected("a name after '.'");
            property.path.emplace_back(current_.spelling);
            dotted += '.';
            dotted += current_.spelling;
            if (!advance())
                return false;
        }
        if (current_.kind != TokenKind::Equals)
            return expected("'=' after " + quoted(dotted));
        if (!advance())
            return false;
        if (!startsValue(current_))
            return expected("a value after '='");
        return parseValue(property.value, depth);
    }

    // The caller has checked that the current token starts a value.
    [[nodiscard]] bool parseValue(Value& value, int depth)
    {
        value.position = current_.position;
        switch (current_.kind) {
        case TokenKind::Plus:
        case TokenKind::Minus:
        case TokenKind::Integer: return parseSignedInteger(value);
        case TokenKind::String: return parseString(value);
        case TokenKind::LeftBracket: return parseSet(value);
        case TokenKind::LeftParen: return parseList(value, depth);
        default:
            value.kind = ValueKind::Identifier;
            value.text = std::string(current_.spelling);
            return advance();
        }
    }

    [[nodiscard]] bool parseSignedInteger(Value& value)
    {
        bool negative = false;
        if (current_.kind == TokenKind::Plus || current_.kind == TokenKind::Minus) {
            negative = current_.kind == TokenKind::Minus;
            const std::string sign(current_.spelling);
            if (!advance())
                return false;
            if (current_.kind != TokenKind::Integer)
                return expected("an integer after " + quoted(sign));
        }
        constexpr auto maxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        const std::uint64_t magnitude = current_.magnitude;
        value.kind = ValueKind::Integer;
        if (negative) {
            // The lexer caps the magnitude at 2^63, which is exactly INT64_MIN.
            value.integer = magnitude > maxPositive ? std::numeric_limits<std::int64_t>::min()
                                                    : -static_cast<std::int64_t>(magnitude);
        } else {
            if (magnitude > maxPositive)
                return fail(current_.position, "integer out of range");
            value.integer = static_cast<std::int64_t>(magnitude);
        }
        return advance();
    }

    [[nodiscard]] bool parseString(Value& value)
    {
        value.kind = ValueKind::String;
        value.text = std::move(current_.text);
        if (!advance())
            return false;
        while (current_.kind == TokenKind::Plus) {
            if (!advance())
                return false;
            if (current_.kind != TokenKind::String)
                return expected("a string after '+'");
            value.text += current_.text;
            if (value.text.size() > maxStringBytes)
                return fail(current_.position, tooLong());
            if (!advance())
                return false;
        }
        return true;
    }

    [[nodiscard]] bool parseSet(Value& value)
    {
        value.kind = ValueKind::Set;
        if (!advance())
            return false;
        if (current_.kind == TokenKind::RightBracket)
            return advance();
        for (;;) {
            if (!isName(current_))
                return expected("an identifier in a set");
            Value& item = value.items.emplace_back();
            item.kind = ValueKind::Identifier;
            item.position = current_.position;
            item.text = std::string(current_.spelling);
            if (!advance())
                return false;
            if (current_.kind == TokenKind::RightBracket)
                return advance();
            if (current_.kind != TokenKind::Comma)
                return expected("',' or ']' in a set");
            if (!advance())
                return false;
        }
    }

    [[nodiscard]] bool parseList(Value& value, int depth)
    {
        if (depth + 1 > maxNestingDepth)
            return fail(current_.position, tooDeep());
        value.kind = ValueKind::List;
        if (!advance())
            return false;
        while (current_.kind != TokenKind::RightParen) {
            if (!startsValue(current_))
                return expected("a value or ')' in a list");
            if (!parseValue(value.items.emplace_back(), depth + 1))
                return false;
        }
        return advance();
    }

    static std::string tooLong() { return "string longer than " + std::to_string(maxStringBytes) + " bytes"; }

    static std::string tooDeep() { return "nested more than " + std::to_string(maxNestingDepth) + " levels deep"; }

    Lexer lexer_;
    Token current_;
    std::optional<ParseError> error_;
};

} // namespace

ParseResult parseForm(std::string_view utf8Source) { return Parser(utf8Source).run(utf8Source.size()); }

} // namespace form
