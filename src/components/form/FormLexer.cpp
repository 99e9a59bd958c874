#include "FormLexer.h"

#include "FormParser.h"

#include <cstdio>
#include <utility>

namespace form {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentifierChar(char c) { return isLetter(c) || isDigit(c); }

int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

struct CodePoint {
    char32_t value = 0;
    std::size_t length = 0; // 0: not well-formed UTF-8
};

// Strict: overlong forms, surrogates and values past U+10FFFF are rejected,
// so everything the reader hands on is valid UTF-8.
CodePoint decodeUtf8(std::string_view bytes)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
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
        if (!isContinuationByte(bytes[i]))
            return {};
        value = (value << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3Fu);
    }
    if (length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF)))
        return {};
    if (length == 4 && (value < 0x10000 || value > 0x10FFFF))
        return {};
    return {value, length};
}

void appendUtf8(std::string& out, char32_t c)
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

std::string codePointName(char32_t c)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// Control characters are invisible when quoted; anything non-ASCII gets its
// code too, because a Cyrillic 'с' in 'сlRed' looks exactly like a Latin one.
std::string describeCharacter(char32_t c, std::string_view utf8)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return codePointName(c);
    std::string quoted = "'" + std::string(utf8) + "'";
    if (c >= 0x80)
        quoted += " (" + codePointName(c) + ")";
    return quoted;
}

} // namespace

Lexer::Lexer(std::string_view utf8Source)
    : source_(utf8Source)
{
    // Editors on some systems write a byte order mark; it is not part of the text.
    if (source_.substr(0, 3) == "\xEF\xBB\xBF")
        offset_ = 3;
}

char Lexer::peek(std::size_t ahead) const { return offset_ + ahead < source_.size() ? source_[offset_ + ahead] : '\0'; }

void Lexer::step()
{
    ++offset_;
    ++position_.column;
}

ParseError Lexer::errorAt(Position position, std::string message) const
{
    return ParseError{position, std::move(message)};
}

std::variant<Token, ParseError> Lexer::next()
{
    for (; offset_ < source_.size(); ++offset_) {
        const char c = source_[offset_];
        if (c == '\n') {
            ++position_.line;
            position_.column = 1;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++position_.column;
        } else {
            break;
        }
    }
    if (offset_ >= source_.size()) {
        Token end;
        end.position = position_;
        return end;
    }

    // A failed token leaves the lexer where the token began, so asking again
    // gives the same error instead of a confusing follow-up.
    const std::size_t startOffset = offset_;
    const Position startPosition = position_;
    std::variant<Token, ParseError> result = [this]() -> std::variant<Token, ParseError> {
        const char c = peek();
        if (isLetter(c))
            return identifier();
        if (isDigit(c) || c == '$')
            return integer();
        if (c == '\'' || c == '#')
            return string();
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
        default: return unexpectedCharacter();
        }
        Token symbol;
        symbol.kind = kind;
        symbol.position = position_;
        symbol.spelling = source_.substr(offset_, 1);
        step();
        return symbol;
    }();
    if (std::holds_alternative<ParseError>(result)) {
        offset_ = startOffset;
        position_ = startPosition;
    }
    return result;
}

std::variant<Token, ParseError> Lexer::identifier()
{
    Token token;
    token.kind = TokenKind::Identifier;
    token.position = position_;
    const std::size_t start = offset_;
    while (isIdentifierChar(peek()))
        step();
    token.spelling = source_.substr(start, offset_ - start);
    return token;
}

std::variant<Token, ParseError> Lexer::integer()
{
    constexpr std::uint64_t limit = std::uint64_t{1} << 63;
    Token token;
    token.kind = TokenKind::Integer;
    token.position = position_;
    const std::size_t start = offset_;
    std::uint64_t value = 0;
    if (peek() == '$') {
        step();
        if (hexDigit(peek()) < 0)
            return errorAt(token.position, "expected a hex digit after '$'");
        for (int digit; (digit = hexDigit(peek())) >= 0; step()) {
            const auto d = static_cast<std::uint64_t>(digit);
            if (value > (limit - d) / 16)
                return errorAt(token.position, "integer out of range");
            value = value * 16 + d;
        }
    } else {
        for (; isDigit(peek()); step()) {
            const auto d = static_cast<std::uint64_t>(peek() - '0');
            if (value > (limit - d) / 10)
                return errorAt(token.position, "integer out of range");
            value = value * 10 + d;
        }
    }
    // '12px' or '$FFG' is a typo, not a number followed by a name.
    if (isIdentifierChar(peek()))
        return errorAt(position_, "unexpected character '" + std::string(1, peek()) + "' after a number");
    token.spelling = source_.substr(start, offset_ - start);
    token.magnitude = value;
    return token;
}

std::variant<Token, ParseError> Lexer::string()
{
    Token token;
    token.kind = TokenKind::String;
    token.position = position_;
    const std::size_t start = offset_;
    for (;;) {
        if (peek() == '\'') {
            const Position quote = position_;
            step();
            for (;;) {
                if (offset_ >= source_.size() || peek() == '\n' || peek() == '\r')
                    return errorAt(quote, "unterminated string");
                if (peek() == '\'') {
                    step();
                    if (peek() != '\'')
                        break;
                    token.text += '\'';
                    step();
                    continue;
                }
                // Would cut the text short wherever it becomes a C string; #0 is refused for the same reason.
                if (peek() == '\0')
                    return errorAt(position_, "unexpected character U+0000 in a string");
                const CodePoint c = decodeUtf8(source_.substr(offset_));
                if (c.length == 0)
                    return errorAt(position_, "invalid UTF-8");
                token.text += source_.substr(offset_, c.length);
                offset_ += c.length;
                ++position_.column;
            }
        } else if (peek() == '#') {
            const Position hash = position_;
            step();
            const std::size_t digits = offset_;
            if (!isDigit(peek()))
                return errorAt(hash, "expected a digit after '#'");
            char32_t code = 0;
            for (; isDigit(peek()); step()) {
                if (code <= 0x10FFFF)
                    code = code * 10 + static_cast<char32_t>(peek() - '0');
            }
            if (isIdentifierChar(peek()))
                return errorAt(
                    position_, "unexpected character '" + std::string(1, peek()) + "' after a character code");
            if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
                return errorAt(
                    hash, "invalid character code " + excerpt(source_.substr(digits - 1, offset_ - digits + 1)));
            appendUtf8(token.text, code);
        } else {
            break;
        }
    }
    if (token.text.size() > maxStringBytes)
        return errorAt(token.position, "string longer than " + std::to_string(maxStringBytes) + " bytes");
    token.spelling = source_.substr(start, offset_ - start);
    return token;
}

std::variant<Token, ParseError> Lexer::unexpectedCharacter()
{
    const CodePoint c = decodeUtf8(source_.substr(offset_));
    if (c.length == 0)
        return errorAt(position_, "invalid UTF-8");
    return errorAt(position_, "unexpected character " + describeCharacter(c.value, source_.substr(offset_, c.length)));
}

std::string excerpt(std::string_view utf8)
{
    // A paragraph of text, or a name a megabyte long, would drown the message.
    constexpr std::size_t shown = 60;
    std::size_t cut = 0;
    std::size_t count = 0;
    while (cut < utf8.size() && (count < shown || isContinuationByte(utf8[cut]))) {
        if (!isContinuationByte(utf8[cut]))
            ++count;
        ++cut;
    }
    std::string text(utf8.substr(0, cut));
    if (cut < utf8.size())
        text += "\u2026";
    return text;
}

std::string describe(const Token& token)
{
    switch (token.kind) {
    case TokenKind::End: return "end of input";
    case TokenKind::String: return "string " + excerpt(token.spelling);
    default: return "'" + excerpt(token.spelling) + "'";
    }
}

} // namespace form
