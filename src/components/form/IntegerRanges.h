#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace form {

struct IntegerRange {
    std::int64_t min;
    std::int64_t max;
};

// The values an integer property can hold, by its dotted name as a
// description writes it ("Left", "Font.Height"); none for a name that is
// not an integer property.
std::optional<IntegerRange> IntegerRangeOf(std::string_view property);

} // namespace form
