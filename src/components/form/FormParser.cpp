/*
 * Parses the text of a form description into a Tree by recursive descent with one token of
 * lookahead. Parser keeps that token in current_; each parse step starts on its first token and,
 * on success, leaves current_ on the first token after it. Nodes sit in the tree's deques and are
 * linked by index into chains, while their names and strings go into one shared text buffer. The
 * first error, from the lexer or the parser, is put in error_, and false is passed up until run
 * returns either the tree or the error.
 */
#include "FormParser.h"

#include "FormLexer.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace form {

namespace {

// Only the first text is folded, and only A to Z, so the second must already be in lower case or
// it cannot match.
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

// The kind is tested first, so only a bare word can be a keyword. Letter case is ignored: 'END'
// closes an object just as 'end' does.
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

// Must accept exactly the tokens that parseValue can handle, because parseValue takes anything it
// does not recognise for an identifier. Plus and minus are here as the signs of integers.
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

std::string quoted(std::string_view text) { return "'" + excerpt(text) + "'"; }

} // namespace

class Parser {
public:
    explicit Parser(std::string_view source)
        : lexer_(source)
    {
        // Every text in the tree is a part of the source, or shorter once decoded.
        tree_.text_.reserve(source.size());
    }

    // Refuses an overlong source before reading a token. The result holds either a tree or an
    // error, and the tree is moved out, so a Parser can run only once.
    ParseResult run(std::size_t size)
    {
        ParseResult result;
        if (size > maxSourceBytes) {
            result.error
                = ParseError{{1, 1}, "the description is longer than " + std::to_string(maxSourceBytes) + " bytes"};
            return result;
        }
        if (parseForm())
            result.tree = std::move(tree_);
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

    // Reports the current token as the one found, so it must be called before advancing past the
    // offending token.
    [[nodiscard]] bool expected(std::string_view what)
    {
        return fail(current_.position, "expected " + std::string(what) + ", found " + describe(current_));
    }

    // Replaces current_ with the next token. On a lexer error current_ keeps its old value, and
    // the lexer's own position and message are passed on as they are.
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

    // Returns an offset and a length instead of a view, so a Text stays valid when the buffer
    // grows or the tree is moved.
    Text store(std::string_view text)
    {
        const auto offset = static_cast<std::uint32_t>(tree_.text_.size());
        tree_.text_ += text;
        return Text{offset, static_cast<std::uint32_t>(text.size())};
    }

    // Appends to the text stored last.
    void extend(Text& text, std::string_view more)
    {
        tree_.text_ += more;
        text.length += static_cast<std::uint32_t>(more.size());
    }

    // Links a new node at the end of a chain whose last node is `last`.
    template <class Node> static Index append(std::deque<Node>& nodes, Chain& chain, Index& last)
    {
        const auto index = static_cast<Index>(nodes.size());
        // Callers hold references to nodes while nested parsing adds more. Adding at the end of a
        // deque leaves those references valid; in a vector they would dangle.
        nodes.emplace_back();
        if (chain.count++ == 0)
            chain.first = index;
        else
            nodes[last].next = index;
        last = index;
        return index;
    }

    [[nodiscard]] bool parseForm()
    {
        if (!advance())
            return false;
        if (!isKeyword(current_, "object"))
            return expected("'object'");
        // The root belongs to no chain, so it is added directly, and it must be the first object
        // in the deque.
        tree_.objects_.emplace_back();
        if (!parseObject(tree_.objects_.front(), 1))
            return false;
        if (current_.kind != TokenKind::End)
            return fail(current_.position, "text after the end of the form");
        return true;
    }

    // Starts on 'object' and ends on the token after the matching 'end'. The grammar is a name, a
    // colon, a class name, then all properties, then all child objects. The depth counts the root
    // as 1 and bounds the recursion, so deeply nested input gives an error instead of exhausting
    // the stack.
    [[nodiscard]] bool parseObject(Object& object, int depth)
    {
        if (depth > maxNestingDepth)
            return fail(current_.position, tooDeep());
        object.position = current_.position;
        if (!advance())
            return false;
        if (!isName(current_))
            return expected("an object name after 'object'");
        object.name = store(current_.spelling);
        object.namePosition = current_.position;
        // Kept in a local because advance overwrites current_, while the messages further down
        // still need the name.
        const std::string_view name = current_.spelling;
        if (!advance())
            return false;
        if (current_.kind != TokenKind::Colon)
            return expected("':' after " + quoted(name));
        if (!advance())
            return false;
        if (!isName(current_))
            return expected("a class name after ':'");
        object.className = store(current_.spelling);
        object.classPosition = current_.position;
        if (!advance())
            return false;

        Index last = noIndex;
        while (isName(current_)) {
            const Index property = append(tree_.properties_, object.properties, last);
            if (!parseProperty(tree_.properties_[property], depth))
                return false;
        }
        last = noIndex;
        while (isKeyword(current_, "object")) {
            const Index child = append(tree_.objects_, object.children, last);
            if (!parseObject(tree_.objects_[child], depth + 1))
                return false;
        }
        // This consumes the 'end' and returns. Everything below only picks the message for a token
        // that fits nowhere.
        if (isKeyword(current_, "end"))
            return advance();

        if (current_.kind == TokenKind::End)
            return expected("'end' to close object " + quoted(name));
        // The property loop above takes every name it meets, so a name can only turn up here after
        // at least one child object.
        if (isName(current_))
            return fail(current_.position,
                "property " + quoted(current_.spelling) + " must come before the child objects of " + quoted(name));
        // With no child yet, a property would still have been allowed, so it is listed among the
        // choices.
        if (object.children.count == 0)
            return expected("a property, 'object' or 'end' in object " + quoted(name));
        return expected("'object' or 'end' in object " + quoted(name));
    }

    // Joins the dotted names into one path. The position stays at the first name, which is where
    // the loader reports trouble with the property.
    [[nodiscard]] bool parseProperty(Property& property, int depth)
    {
        property.position = current_.position;
        property.path = store(current_.spelling);
        if (!advance())
            return false;
        while (current_.kind == TokenKind::Dot) {
            if (!advance())
                return false;
            if (!isName(current_))
                return expected("a name after '.'");
            extend(property.path, ".");
            extend(property.path, current_.spelling);
            if (!advance())
                return false;
        }
        if (current_.kind != TokenKind::Equals)
            return expected("'=' after " + quoted(tree_.text(property.path)));
        if (!advance())
            return false;
        // 'end' and 'object' do not start a value, so a property left without one is reported here
        // instead of swallowing the keyword.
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
        // Only an identifier is left, given the caller's check; whether it means a key, a
        // component or a handler is decided by the property it is assigned to.
        default:
            value.kind = ValueKind::Identifier;
            value.text = store(current_.spelling);
            return advance();
        }
    }

    // The sign is a token of its own, so the value is put together here: '-' followed by 5 gives
    // -5. A sign must be followed directly by an integer token, so '+-5' is refused.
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
        // Negating after the cast would fail for 2^63, which has no positive int64, so that one
        // magnitude is mapped to the minimum directly.
        if (negative) {
            // The lexer caps the magnitude at 2^63, which is exactly INT64_MIN.
            value.integer = magnitude > maxPositive ? std::numeric_limits<std::int64_t>::min()
                                                    : -static_cast<std::int64_t>(magnitude);
        } else {
            // 9223372036854775807 is accepted and 9223372036854775808 is not, unless a minus
            // stands before it.
            if (magnitude > maxPositive)
                return fail(current_.position, "integer out of range");
            value.integer = static_cast<std::int64_t>(magnitude);
        }
        return advance();
    }

    // The pieces go into the store one after another, so they join in place.
    [[nodiscard]] bool parseString(Value& value)
    {
        value.kind = ValueKind::String;
        value.text = store(current_.text);
        if (!advance())
            return false;
        while (current_.kind == TokenKind::Plus) {
            if (!advance())
                return false;
            if (current_.kind != TokenKind::String)
                return expected("a string after '+'");
            // Tested before joining, so the buffer does not grow past the limit; a total of
            // exactly maxStringBytes is still accepted.
            if (value.text.length + current_.text.size() > maxStringBytes)
                return fail(current_.position, tooLong());
            extend(value.text, current_.text);
            if (!advance())
                return false;
        }
        return true;
    }

    // The empty set '[]' returns early with a count of 0. After a comma the loop demands another
    // identifier, so '[a, ]' is refused. Repeated names are kept as separate items.
    [[nodiscard]] bool parseSet(Value& value)
    {
        value.kind = ValueKind::Set;
        value.items = Chain{};
        if (!advance())
            return false;
        if (current_.kind == TokenKind::RightBracket)
            return advance();
        Index last = noIndex;
        for (;;) {
            if (!isName(current_))
                return expected("an identifier in a set");
            Value& item = tree_.values_[append(tree_.values_, value.items, last)];
            item.kind = ValueKind::Identifier;
            item.position = current_.position;
            item.text = store(current_.spelling);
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

    // Items follow each other without commas, may be of any kind and may be lists themselves.
    // Lists share the depth limit with objects: a list in a property of an object at the deepest
    // allowed level is already too deep.
    [[nodiscard]] bool parseList(Value& value, int depth)
    {
        if (depth + 1 > maxNestingDepth)
            return fail(current_.position, tooDeep());
        value.kind = ValueKind::List;
        value.items = Chain{};
        if (!advance())
            return false;
        Index last = noIndex;
        while (current_.kind != TokenKind::RightParen) {
            // Also ends the loop when the input runs out, since the end token starts no value.
            if (!startsValue(current_))
                return expected("a value or ')' in a list");
            if (!parseValue(tree_.values_[append(tree_.values_, value.items, last)], depth + 1))
                return false;
        }
        return advance();
    }

    static std::string tooLong() { return "string longer than " + std::to_string(maxStringBytes) + " bytes"; }

    static std::string tooDeep() { return "nested more than " + std::to_string(maxNestingDepth) + " levels deep"; }

    // Declared before the tree, but independent of it: the lexer reads the source, while the tree
    // keeps its own copy of every text.
    Lexer lexer_;
    Token current_;
    std::optional<ParseError> error_;
    Tree tree_;
};

// Splits the stored path at its dots: 'Font.Name' gives 'Font' and 'Name', and a path without a
// dot gives itself. The parts are views into the tree's text and must not outlive it.
std::vector<std::string_view> Tree::path(const Property& property) const
{
    std::vector<std::string_view> parts;
    std::string_view rest = text(property.path);
    for (std::size_t dot; (dot = rest.find('.')) != std::string_view::npos; rest.remove_prefix(dot + 1))
        parts.push_back(rest.substr(0, dot));
    parts.push_back(rest);
    return parts;
}

ParseResult parseForm(std::string_view utf8Source) { return Parser(utf8Source).run(utf8Source.size()); }

} // namespace form
