#pragma once

#include <string>
#include <string_view>

// The little the layer does to texts itself: it changes the case of Latin
// and Cyrillic letters, for titles and accelerator letters.
namespace utf8 {

// The code points of a UTF-8 text; a malformed byte reads as U+FFFD.
std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view text);

char32_t ToLower(char32_t c);
char32_t ToUpper(char32_t c);

// The letter after the caption's '&' that is not "&&"; 0 for none.
char32_t Accelerator(std::string_view caption);

} // namespace utf8
