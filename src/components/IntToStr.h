#pragma once

#include <string>

// The shortest decimal form, with '-' only in front of a negative value.
inline std::string IntToStr(int value) { return std::to_string(value); }
