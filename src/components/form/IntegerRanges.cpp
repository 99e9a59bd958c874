#include "IntegerRanges.h"

#include <array>
#include <utility>

namespace form {

namespace {

// Places and sizes are within what a window system places and sizes (16-bit
// signed coordinates), so that a far edge, a place plus a size, and the
// extent of every control together still fit an int with room to spare.
constexpr IntegerRange place{-32768, 32767};
constexpr IntegerRange size{0, 32767};
// A font at most 1000 pixels high, negative for the character height and
// positive for the cell's: taller than any text a window shows, yet far from
// what the font's scaling reckons with.
constexpr IntegerRange fontHeight{-1000, 1000};

constexpr std::array<std::pair<std::string_view, IntegerRange>, 10> ranges{{
    {"Left", place},
    {"Top", place},
    {"Width", size},
    {"Height", size},
    {"TabOrder", {0, 32767}},
    {"Font.Height", fontHeight},
    {"TextHeight", {1, 1000}},
    // Screens range from about 72 to 600 pixels per inch.
    {"PixelsPerInch", {1, 1200}},
    {"Columns", {1, 16}},
    // Checked against the items once they are read.
    {"ItemIndex", {-1, 32767}},
}};

} // namespace

std::optional<IntegerRange> IntegerRangeOf(std::string_view property)
{
    for (const auto& [name, range] : ranges) {
        if (name == property)
            return range;
    }
    return std::nullopt;
}

} // namespace form
