/*
 * Converts between UTF-8 and code points, and changes the case of single letters by the fixed
 * distance between their ranges. Accelerator decodes the caption first, so a letter of several
 * bytes comes back whole.
 */
#include "Utf8.h"

namespace utf8 {

std::u32string Decode(std::string_view text)
{
    std::u32string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length: 0xD0 >> 5 is 6, so two bytes. A
        // continuation byte or 0xF8 and above gives 0, malformed.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool good = length > 0 && i + length <= text.size();
        for (int k = 1; good && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            good = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        decoded.push_back(good ? c : U'\uFFFD');
        // A bad sequence costs one byte only, so an ASCII letter after a cut-off lead byte is
        // still read.
        i += good ? std::size_t(length) : 1;
    }
    return decoded;
}

std::string Encode(std::u32string_view text)
{
    std::string encoded;
    encoded.reserve(text.size());
    for (const char32_t c : text) {
        if (c < 0x80) {
            encoded.push_back(char(c));
        } else if (c < 0x800) {
            encoded.push_back(char(0xC0 | (c >> 6)));
            encoded.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            encoded.push_back(char(0xE0 | (c >> 12)));
            encoded.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            encoded.push_back(char(0x80 | (c & 0x3F)));
        } else {
            encoded.push_back(char(0xF0 | (c >> 18)));
            encoded.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            encoded.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            encoded.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return encoded;
}

char32_t ToLower(char32_t c)
{
    // 0xD7 is the multiplication sign amid the Latin capitals and has no small form.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    // This Cyrillic row lies 0x50 from its small letters: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

char32_t ToUpper(char32_t c)
{
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    return c;
}

char32_t Accelerator(std::string_view caption)
{
    const std::u32string text = Decode(caption);
    // Stops one short of the end, since a final '&' has no letter after it.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != U'&')
            continue;
        if (text[i + 1] != U'&')
            return text[i + 1];
        // Steps over the second '&' too, or it would pass for a marker: "&&&X" gives X.
        ++i;
    }
    return 0;
}

} // namespace utf8
