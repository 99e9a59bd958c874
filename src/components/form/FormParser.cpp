/*
 * Builds the tree of a form description by recursive descent with a single token of lookahead.
 * Advance replaces m_current with the lexer's next token, and each parse step begins on its first
 * token and leaves m_current on the one after its last. Nodes lie in deques and are linked into
 * chains by index, while names and strings share one text buffer and are kept as offset and
 * length. The first error lands in m_error and travels up as false, so Run hands out either a
 * whole tree or an error.
 */
#include "FormParser.h"

#include "FormLexer.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace form {

namespace {

// Folds only the first argument; the second must already be in lower case, or its capitals would
// never match.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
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

// Keywords match in any case, so OBJECT works too. A string token never matches, whatever its
// text.
bool IsKeyword(const Token& token, std::string_view lowerCaseKeyword)
{
    return token.kind == TokenKind::Identifier && EqualsIgnoringCase(token.spelling, lowerCaseKeyword);
}

// 'object' and 'end' are reserved everywhere, so a forgotten value or name
// is reported where it is missing, not several lines later.
bool IsName(const Token& token)
{
    return token.kind == TokenKind::Identifier && !IsKeyword(token, "object") && !IsKeyword(token, "end");
}

// Must agree with ParseValue, which takes whatever passes here and has no case of its own for an
// identifier.
bool StartsValue(const Token& token)
{
    switch (token.kind) {
    case TokenKind::Integer:
    case TokenKind::String:
    case TokenKind::LeftBracket:
    case TokenKind::LeftParen:
    case TokenKind::Plus:
    case TokenKind::Minus: return true;
    case TokenKind::Identifier: return IsName(token);
    default: return false;
    }
}

std::string Quoted(std::string_view text) { return "'" + Excerpt(text) + "'"; }

} // namespace

// Good for one Run, which moves the tree or the error out. The lexer reads the source through a
// view, so the source must outlive the parser.
class Parser {
public:
    explicit Parser(std::string_view source)
        : m_lexer(source)
    {
        // Every text in the tree is a part of the source, or shorter once decoded.
        m_tree.m_text.reserve(source.size());
    }

    ParseResult Run(std::size_t size)
    {
        ParseResult result;
        // Checked before the first token is read; exactly MaxSourceBytes is still accepted. The
        // limit must stay below 2^32, because Store keeps offsets and lengths in 32 bits.
        if (size > MaxSourceBytes) {
            result.error
                = ParseError{{1, 1}, "the description is longer than " + std::to_string(MaxSourceBytes) + " bytes"};
            return result;
        }
        if (ParseForm())
            result.tree = std::move(m_tree);
        else
            result.error = std::move(m_error);
        return result;
    }

private:
    // Every parse step returns false once m_error is set; nothing is retried.
    [[nodiscard]] bool Fail(Position position, std::string message)
    {
        m_error = ParseError{position, std::move(message)};
        return false;
    }

    [[nodiscard]] bool Expected(std::string_view what)
    {
        // Reports at the current token, for example: expected ':' after 'Main', found '='.
        return Fail(m_current.position, "expected " + std::string(what) + ", found " + Describe(m_current));
    }

    // On failure m_current keeps the old token, so it must not be taken for the next one.
    [[nodiscard]] bool Advance()
    {
        auto next = m_lexer.Next();
        if (auto* error = std::get_if<ParseError>(&next)) {
            m_error = std::move(*error);
            return false;
        }
        m_current = std::get<Token>(std::move(next));
        return true;
    }

    Text Store(std::string_view text)
    {
        // An offset stays right when the buffer grows or moves with the tree, where a view would
        // not. Storing Main and then TForm in an empty buffer gives offset 0, length 4 and offset
        // 4, length 5.
        const auto offset = static_cast<std::uint32_t>(m_tree.m_text.size());
        m_tree.m_text += text;
        return Text{offset, static_cast<std::uint32_t>(text.size())};
    }

    // Appends to the text stored last.
    void Extend(Text& text, std::string_view more)
    {
        // Correct only while the text ends where the buffer ends. A Store between the two calls
        // would make the longer length cover foreign bytes.
        m_tree.m_text += more;
        text.length += static_cast<std::uint32_t>(more.size());
    }

    // Links a new node at the end of a chain whose last node is `last`.
    template <class Node> static Index append(std::deque<Node>& nodes, Chain& chain, Index& last)
    {
        const auto index = static_cast<Index>(nodes.size());
        // Growing a deque at its end keeps references to its elements valid. ParseObject and
        // ParseValue rely on this, as they hold a node while nested ones are added; a vector would
        // leave them dangling.
        nodes.emplace_back();
        // Siblings need not be neighbours, hence the links. If the root at 0 has children A and B,
        // and A has a child C, then A gets 1, C gets 2 and B gets 3, so A's next is 3. While the
        // chain is empty, last is not read.
        if (chain.count++ == 0)
            chain.first = index;
        else
            nodes[last].next = index;
        last = index;
        return index;
    }

    [[nodiscard]] bool ParseForm()
    {
        if (!Advance())
            return false;
        if (!IsKeyword(m_current, "object"))
            return Expected("'object'");
        // The root is the first object and belongs to no chain; its depth counts as 1.
        m_tree.m_objects.emplace_back();
        if (!ParseObject(m_tree.m_objects.front(), 1))
            return false;
        if (m_current.kind != TokenKind::End)
            return Fail(m_current.position, "text after the end of the form");
        return true;
    }

    // Expects m_current to be 'object' and leaves it on the token after the matching 'end'.
    // Properties come first, then child objects, and the two cannot be mixed.
    [[nodiscard]] bool ParseObject(Object& object, int depth)
    {
        if (depth > MaxNestingDepth)
            return Fail(m_current.position, TooDeep());
        object.position = m_current.position;
        if (!Advance())
            return false;
        if (!IsName(m_current))
            return Expected("an object name after 'object'");
        object.name = Store(m_current.spelling);
        object.namePosition = m_current.position;
        // Kept apart because m_current has moved on by the time a message needs the name.
        const std::string_view name = m_current.spelling;
        if (!Advance())
            return false;
        if (m_current.kind != TokenKind::Colon)
            return Expected("':' after " + Quoted(name));
        if (!Advance())
            return false;
        if (!IsName(m_current))
            return Expected("a class name after ':'");
        object.className = Store(m_current.spelling);
        object.classPosition = m_current.position;
        if (!Advance())
            return false;

        Index last = NoIndex;
        // Stops at 'object' and 'end' as well, since IsName refuses both.
        while (IsName(m_current)) {
            const Index property = append(m_tree.m_properties, object.properties, last);
            if (!ParseProperty(m_tree.m_properties[property], depth))
                return false;
        }
        // Starts afresh because children form a chain of their own, in another deque.
        last = NoIndex;
        while (IsKeyword(m_current, "object")) {
            const Index child = append(m_tree.m_objects, object.children, last);
            if (!ParseObject(m_tree.m_objects[child], depth + 1))
                return false;
        }
        if (IsKeyword(m_current, "end"))
            return Advance();

        if (m_current.kind == TokenKind::End)
            return Expected("'end' to close object " + Quoted(name));
        // The property loop has taken the names that came first, so a name here can only follow a
        // child object.
        if (IsName(m_current))
            return Fail(m_current.position,
                "property " + Quoted(m_current.spelling) + " must come before the child objects of " + Quoted(name));
        // Without children a property would still have been allowed, so the message offers one;
        // after a child it no longer does.
        if (object.children.count == 0)
            return Expected("a property, 'object' or 'end' in object " + Quoted(name));
        return Expected("'object' or 'end' in object " + Quoted(name));
    }

    // Expects m_current to be a name. A dotted path is collected piece by piece into one text, and
    // the depth is passed on only for lists.
    [[nodiscard]] bool ParseProperty(Property& property, int depth)
    {
        property.position = m_current.position;
        property.path = Store(m_current.spelling);
        if (!Advance())
            return false;
        while (m_current.kind == TokenKind::Dot) {
            if (!Advance())
                return false;
            if (!IsName(m_current))
                return Expected("a name after '.'");
            // Nothing else is stored while the path is read, so it can grow in place.
            Extend(property.path, ".");
            Extend(property.path, m_current.spelling);
            if (!Advance())
                return false;
        }
        if (m_current.kind != TokenKind::Equals)
            return Expected("'=' after " + Quoted(m_tree.TextOf(property.path)));
        if (!Advance())
            return false;
        if (!StartsValue(m_current))
            return Expected("a value after '='");
        return ParseValue(property.value, depth);
    }

    // The caller has checked that the current token starts a value.
    [[nodiscard]] bool ParseValue(Value& value, int depth)
    {
        // For a signed number this is the place of the sign.
        value.position = m_current.position;
        switch (m_current.kind) {
        case TokenKind::Plus:
        case TokenKind::Minus:
        case TokenKind::Integer: return ParseSignedInteger(value);
        case TokenKind::String: return ParseString(value);
        case TokenKind::LeftBracket: return ParseSet(value);
        case TokenKind::LeftParen: return ParseList(value, depth);
        default:
            value.kind = ValueKind::Identifier;
            value.text = Store(m_current.spelling);
            return Advance();
        }
    }

    // Takes at most one sign: -5 and +5 pass, while a second sign is refused. Inside a list, 1 +2
    // is therefore two items, not a sum.
    [[nodiscard]] bool ParseSignedInteger(Value& value)
    {
        bool negative = false;
        if (m_current.kind == TokenKind::Plus || m_current.kind == TokenKind::Minus) {
            negative = m_current.kind == TokenKind::Minus;
            // Copied before Advance replaces the token, for use in the message.
            const std::string sign(m_current.spelling);
            if (!Advance())
                return false;
            if (m_current.kind != TokenKind::Integer)
                return Expected("an integer after " + Quoted(sign));
        }
        constexpr auto maxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        const std::uint64_t magnitude = m_current.magnitude;
        value.kind = ValueKind::Integer;
        if (negative) {
            // The lexer caps the magnitude at 2^63, which is exactly INT64_MIN.
            value.integer = magnitude > maxPositive ? std::numeric_limits<std::int64_t>::min()
                                                    : -static_cast<std::int64_t>(magnitude);
        } else {
            // Without a minus sign 2^63 does not fit, though the lexer lets it through; 2^63 - 1
            // is the largest value accepted.
            if (magnitude > maxPositive)
                return Fail(m_current.position, "integer out of range");
            value.integer = static_cast<std::int64_t>(magnitude);
        }
        return Advance();
    }

    // The pieces go into the store one after another, so they join in place.
    [[nodiscard]] bool ParseString(Value& value)
    {
        value.kind = ValueKind::String;
        value.text = Store(m_current.text);
        if (!Advance())
            return false;
        // A plus sign after a string joins the next one to it, so in a list 'a' + 'b' is one item
        // and 'a' 'b' is two.
        while (m_current.kind == TokenKind::Plus) {
            if (!Advance())
                return false;
            if (m_current.kind != TokenKind::String)
                return Expected("a string after '+'");
            // Tested before the piece is added, so an overlong result is not built up; a joined
            // length of exactly MaxStringBytes is accepted.
            if (value.text.length + m_current.text.size() > MaxStringBytes)
                return Fail(m_current.position, TooLong());
            Extend(value.text, m_current.text);
            if (!Advance())
                return false;
        }
        return true;
    }

    [[nodiscard]] bool ParseSet(Value& value)
    {
        value.kind = ValueKind::Set;
        value.items = Chain{};
        if (!Advance())
            return false;
        // An empty set is handled here because the loop demands an identifier each time round.
        // That also refuses a comma right before the closing bracket.
        if (m_current.kind == TokenKind::RightBracket)
            return Advance();
        Index last = NoIndex;
        for (;;) {
            if (!IsName(m_current))
                return Expected("an identifier in a set");
            Value& item = m_tree.m_values[append(m_tree.m_values, value.items, last)];
            item.kind = ValueKind::Identifier;
            item.position = m_current.position;
            item.text = Store(m_current.spelling);
            if (!Advance())
                return false;
            if (m_current.kind == TokenKind::RightBracket)
                return Advance();
            if (m_current.kind != TokenKind::Comma)
                return Expected("',' or ']' in a set");
            if (!Advance())
                return false;
        }
    }

    [[nodiscard]] bool ParseList(Value& value, int depth)
    {
        // Lists and objects share one depth count. An object at the deepest level allowed can
        // therefore have no list among its values.
        if (depth + 1 > MaxNestingDepth)
            return Fail(m_current.position, TooDeep());
        value.kind = ValueKind::List;
        value.items = Chain{};
        if (!Advance())
            return false;
        Index last = NoIndex;
        // Items follow each other without commas. A comma, 'end' or the end of input does not
        // start a value, so an unclosed list ends in an error instead of looping.
        while (m_current.kind != TokenKind::RightParen) {
            if (!StartsValue(m_current))
                return Expected("a value or ')' in a list");
            if (!ParseValue(m_tree.m_values[append(m_tree.m_values, value.items, last)], depth + 1))
                return false;
        }
        return Advance();
    }

    static std::string TooLong() { return "string longer than " + std::to_string(MaxStringBytes) + " bytes"; }

    static std::string TooDeep() { return "nested more than " + std::to_string(MaxNestingDepth) + " levels deep"; }

    Lexer m_lexer;
    Token m_current;
    std::optional<ParseError> m_error;
    Tree m_tree;
};

// Splits Font.Size into Font and Size; a path without a dot gives one part. The parts are views
// into the tree's text and must not outlive it.
std::vector<std::string_view> Tree::PathOf(const Property& property) const
{
    std::vector<std::string_view> parts;
    std::string_view rest = TextOf(property.path);
    // The condition assigns dot before the body and the step use it; the step drops the part just
    // taken along with its dot.
    for (std::size_t dot; (dot = rest.find('.')) != std::string_view::npos; rest.remove_prefix(dot + 1))
        parts.push_back(rest.substr(0, dot));
    parts.push_back(rest);
    return parts;
}

// The size is passed to Run as well, because the parser hands the source to its lexer and keeps no
// copy of the length.
ParseResult ParseForm(std::string_view utf8Source) { return Parser(utf8Source).Run(utf8Source.size()); }

} // namespace form
