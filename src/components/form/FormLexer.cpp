/*
 * Cuts the text of a form description into tokens, one for each call of Next(), which skips blanks
 * and picks a reader by the first character. The readers share one cursor, a byte offset with its
 * line and column, and move it as they consume; when one fails, Next() puts the cursor back.
 * Errors are returned as values with a position. Non-ASCII characters are accepted only inside
 * quotes, where each is decoded strictly before it joins the token's text.
 */
#include "FormLexer.h"

#include <cstdio>
#include <utility>

namespace form {

namespace {

// ASCII only, whatever the locale: a Cyrillic letter outside quotes is never part of a name and
// ends up in UnexpectedCharacter().
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierChar(char c) { return IsLetter(c) || IsDigit(c); }

// The -1 both refuses a '$' without digits and ends the digit loop in ReadInteger(); the '\0' that
// Peek() gives at the end of the source yields it too.
int HexDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Bytes of the form 10xxxxxx never begin a character, so Excerpt() can count characters by leaving
// them out.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

struct CodePoint {
    char32_t value = 0;
    std::size_t length = 0; // 0: not well-formed UTF-8
};

// Strict: overlong forms, surrogates and values past U+10FFFF are rejected,
// so everything the reader hands on is valid UTF-8.
CodePoint DecodeUtf8(std::string_view bytes)
{
    // Needs at least one byte: both callers are reached only before the end of the source.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    // C0 and C1 could begin only overlong forms, so starting at C2 spares two-byte characters the
    // range check below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
    } else {
        return {};
    }
    if (bytes.size() < length)
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuationByte(bytes[i]))
            return {};
        // Each further byte adds six bits: D1 81 gives 0x11, then 0x11 * 64 + 1 = 0x441, the
        // Cyrillic 'с'.
        value = (value << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3Fu);
    }
    // The lead byte alone does not rule these out: E0 80 80 would decode to 0, and ED A0 80 to the
    // surrogate U+D800.
    if (length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF)))
        return {};
    if (length == 4 && (value < 0x10000 || value > 0x10FFFF))
        return {};
    return {value, length};
}

// Does not check its argument; ReadString() refuses zero, surrogates and values past U+10FFFF
// first. For #1055, which is 0x41F, it appends D0 9F.
void AppendUtf8(std::string& out, char32_t c)
{
    auto byte = [&out](char32_t b) { out += static_cast<char>(static_cast<unsigned char>(b)); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18));
        byte(0x80 | ((c >> 12) & 0x3F));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

std::string CodePointName(char32_t c)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// Control characters are invisible when quoted; anything non-ASCII gets its
// code too, because a Cyrillic 'с' in 'сlRed' looks exactly like a Latin one.
std::string DescribeCharacter(char32_t c, std::string_view utf8)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return CodePointName(c);
    std::string quoted = "'" + std::string(utf8) + "'";
    if (c >= 0x80)
        quoted += " (" + CodePointName(c) + ")";
    return quoted;
}

} // namespace

Lexer::Lexer(std::string_view utf8Source)
    : m_source(utf8Source)
{
    // Editors on some systems write a byte order mark; it is not part of the text.
    if (m_source.substr(0, 3) == "\xEF\xBB\xBF")
        m_offset = 3;
}

// The '\0' past the end lets the reading loops stop without a bounds check of their own. A zero
// byte in the source looks the same, so where the difference matters the offset is compared as
// well.
char Lexer::Peek(std::size_t ahead) const
{
    return m_offset + ahead < m_source.size() ? m_source[m_offset + ahead] : '\0';
}

// For one-byte characters that do not end a line. Next() handles line ends itself, and
// ReadString() moves over longer characters by their byte length but by one column.
void Lexer::Step()
{
    ++m_offset;
    ++m_position.column;
}

ParseError Lexer::ErrorAt(Position position, std::string message) const
{
    return ParseError{position, std::move(message)};
}

std::variant<Token, ParseError> Lexer::Next()
{
    // A tab counts as one column, and so does '\r', though the '\n' after it starts the column
    // again at 1.
    for (; m_offset < m_source.size(); ++m_offset) {
        const char c = m_source[m_offset];
        if (c == '\n') {
            ++m_position.line;
            m_position.column = 1;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++m_position.column;
        } else {
            break;
        }
    }
    if (m_offset >= m_source.size()) {
        Token end;
        end.position = m_position;
        return end;
    }

    // A failed token leaves the lexer where the token began, so asking again
    // gives the same error instead of a confusing follow-up.
    const std::size_t startOffset = m_offset;
    const Position startPosition = m_position;
    // The lambda gives every reader's return one common exit, so the cursor is restored in a
    // single place.
    std::variant<Token, ParseError> result = [this]() -> std::variant<Token, ParseError> {
        const char c = Peek();
        if (IsLetter(c))
            return ReadIdentifier();
        if (IsDigit(c) || c == '$')
            return ReadInteger();
        if (c == '\'' || c == '#')
            return ReadString();
        TokenKind kind;
        switch (c) {
        case '=': kind = TokenKind::Equals; break;
        case ':': kind = TokenKind::Colon; break;
        case '.': kind = TokenKind::Dot; break;
        case '[': kind = TokenKind::LeftBracket; break;
        case ']': kind = TokenKind::RightBracket; break;
        case '(': kind = TokenKind::LeftParen; break;
        case ')': kind = TokenKind::RightParen; break;
        case ',': kind = TokenKind::Comma; break;
        case '+': kind = TokenKind::Plus; break;
        case '-': kind = TokenKind::Minus; break;
        default: return UnexpectedCharacter();
        }
        Token symbol;
        symbol.kind = kind;
        symbol.position = m_position;
        symbol.spelling = m_source.substr(m_offset, 1);
        Step();
        return symbol;
    }();
    if (std::holds_alternative<ParseError>(result)) {
        m_offset = startOffset;
        m_position = startPosition;
    }
    return result;
}

std::variant<Token, ParseError> Lexer::ReadIdentifier()
{
    Token token;
    token.kind = TokenKind::Identifier;
    token.position = m_position;
    const std::size_t start = m_offset;
    while (IsIdentifierChar(Peek()))
        Step();
    token.spelling = m_source.substr(start, m_offset - start);
    return token;
}

std::variant<Token, ParseError> Lexer::ReadInteger()
{
    // A minus is a token of its own, so the magnitude may reach 2^63; otherwise the smallest
    // signed 64-bit integer could not be written.
    constexpr std::uint64_t limit = std::uint64_t{1} << 63;
    Token token;
    token.kind = TokenKind::Integer;
    token.position = m_position;
    const std::size_t start = m_offset;
    std::uint64_t value = 0;
    if (Peek() == '$') {
        Step();
        if (HexDigit(Peek()) < 0)
            return ErrorAt(token.position, "expected a hex digit after '$'");
        for (int digit; (digit = HexDigit(Peek())) >= 0; Step()) {
            const auto d = static_cast<std::uint64_t>(digit);
            if (value > (limit - d) / 16)
                return ErrorAt(token.position, "integer out of range");
            value = value * 16 + d;
        }
    } else {
        for (; IsDigit(Peek()); Step()) {
            const auto d = static_cast<std::uint64_t>(Peek() - '0');
            // Checked before multiplying, so the value cannot wrap. After 922337203685477580 a
            // digit 8 still passes, giving exactly 2^63, while a 9 lowers the bound to
            // 922337203685477579 and is refused.
            if (value > (limit - d) / 10)
                return ErrorAt(token.position, "integer out of range");
            value = value * 10 + d;
        }
    }
    // '12px' or '$FFG' is a typo, not a number followed by a name.
    if (IsIdentifierChar(Peek()))
        return ErrorAt(m_position, "unexpected character '" + std::string(1, Peek()) + "' after a number");
    token.spelling = m_source.substr(start, m_offset - start);
    token.magnitude = value;
    return token;
}

std::variant<Token, ParseError> Lexer::ReadString()
{
    Token token;
    token.kind = TokenKind::String;
    token.position = m_position;
    const std::size_t start = m_offset;
    // Quoted pieces and character codes that touch form one token: 'a'#1055'b' is read in three
    // rounds. A blank or a '+' ends it.
    for (;;) {
        if (Peek() == '\'') {
            const Position quote = m_position;
            Step();
            for (;;) {
                // The offset is tested first because Peek() alone cannot tell the end from a zero
                // byte. The error points at the quote that opened this piece, which may lie well
                // after the token's start.
                if (m_offset >= m_source.size() || Peek() == '\n' || Peek() == '\r')
                    return ErrorAt(quote, "unterminated string");
                if (Peek() == '\'') {
                    Step();
                    // A second quote right after the first stands for one quote in the text, so
                    // 'it''s' becomes it's; otherwise the first one closed the piece.
                    if (Peek() != '\'')
                        break;
                    token.text += '\'';
                    Step();
                    continue;
                }
                // Would cut the text short wherever it becomes a C string; #0 is refused for the same reason.
                if (Peek() == '\0')
                    return ErrorAt(m_position, "unexpected character U+0000 in a string");
                const CodePoint c = DecodeUtf8(m_source.substr(m_offset));
                if (c.length == 0)
                    return ErrorAt(m_position, "invalid UTF-8");
                token.text += m_source.substr(m_offset, c.length);
                m_offset += c.length;
                ++m_position.column;
            }
        } else if (Peek() == '#') {
            const Position hash = m_position;
            Step();
            const std::size_t digits = m_offset;
            if (!IsDigit(Peek()))
                return ErrorAt(hash, "expected a digit after '#'");
            char32_t code = 0;
            for (; IsDigit(Peek()); Step()) {
                // Once past U+10FFFF the code stops growing, at 11141119 at most, so a long run of
                // digits cannot wrap round to a valid value. The digits are still consumed, for
                // the message below.
                if (code <= 0x10FFFF)
                    code = code * 10 + static_cast<char32_t>(Peek() - '0');
            }
            if (IsIdentifierChar(Peek()))
                return ErrorAt(
                    m_position, "unexpected character '" + std::string(1, Peek()) + "' after a character code");
            // The excerpt starts at digits - 1 to take in the '#'.
            if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
                return ErrorAt(
                    hash, "invalid character code " + Excerpt(m_source.substr(digits - 1, m_offset - digits + 1)));
            AppendUtf8(token.text, code);
        } else {
            break;
        }
    }
    // Measures the decoded text of all pieces together, not the spelling: '''' counts as one byte.
    // Pieces joined by '+' are separate tokens, each measured alone.
    if (token.text.size() > MaxStringBytes)
        return ErrorAt(token.position, "string longer than " + std::to_string(MaxStringBytes) + " bytes");
    token.spelling = m_source.substr(start, m_offset - start);
    return token;
}

std::variant<Token, ParseError> Lexer::UnexpectedCharacter()
{
    // Decoded so that the message shows the whole character instead of its first byte.
    const CodePoint c = DecodeUtf8(m_source.substr(m_offset));
    if (c.length == 0)
        return ErrorAt(m_position, "invalid UTF-8");
    return ErrorAt(
        m_position, "unexpected character " + DescribeCharacter(c.value, m_source.substr(m_offset, c.length)));
}

std::string Excerpt(std::string_view utf8)
{
    // A paragraph of text, or a name a megabyte long, would drown the message.
    constexpr std::size_t shown = 60;
    std::size_t cut = 0;
    std::size_t count = 0;
    // Continuation bytes are taken even after the count is reached, so the cut never splits a
    // character: of 100 two-byte letters it keeps 60, which is 120 bytes.
    while (cut < utf8.size() && (count < shown || IsContinuationByte(utf8[cut]))) {
        if (!IsContinuationByte(utf8[cut]))
            ++count;
        ++cut;
    }
    std::string text(utf8.substr(0, cut));
    if (cut < utf8.size())
        text += "\u2026";
    return text;
}

std::string Describe(const Token& token)
{
    switch (token.kind) {
    case TokenKind::End: return "end of input";
    // The spelling already has its own quotes or '#', so none are added.
    case TokenKind::String: return "string " + Excerpt(token.spelling);
    default: return "'" + Excerpt(token.spelling) + "'";
    }
}

} // namespace form
