#pragma once

#include <QString>

// The shortest decimal form, with '-' only in front of a negative value.
inline QString IntToStr(int value) { return QString::number(value); }
