#pragma once

#include "FormSyntax.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace form {

enum class TokenKind {
    Identifier,
    Integer,
    String,
    Equals,
    Colon,
    Dot,
    LeftBracket,
    RightBracket,
    LeftParen,
    RightParen,
    Comma,
    Plus,
    Minus,
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    Position position;
    std::string_view spelling; // as written, for messages; empty at the end of input
    std::string text; // String: the decoded UTF-8 text
    // Integer: the value without its sign. It may reach 2^63 so that a
    // leading '-' can still spell the most negative int64; the parser
    // rejects that magnitude when there is no '-'.
    std::uint64_t magnitude = 0;
};

class Lexer {
public:
    explicit Lexer(std::string_view utf8Source);

    // After an error the lexer does not move on: the reader stops at the
    // first error, so there is nothing to resynchronise for.
    std::variant<Token, ParseError> Next();

private:
    char Peek(std::size_t ahead = 0) const;
    void Step(); // over one ASCII character of the current line
    ParseError ErrorAt(Position position, std::string message) const;

    std::variant<Token, ParseError> ReadIdentifier();
    std::variant<Token, ParseError> ReadInteger();
    std::variant<Token, ParseError> ReadString();
    std::variant<Token, ParseError> UnexpectedCharacter();

    std::string_view m_source;
    std::size_t m_offset = 0;
    Position m_position{1, 1};
};

// The text as a message quotes it: at most 60 characters, then an ellipsis.
std::string Excerpt(std::string_view utf8);

// How a message names a token: 'Caption', '=', string 'Hello', end of input.
std::string Describe(const Token& token);

} // namespace form
