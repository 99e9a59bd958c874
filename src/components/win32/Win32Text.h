/*
 * Converts strings between UTF-8 and UTF-16, and colours between TRgb and COLORREF. Each string
 * conversion calls the system twice, first without a buffer to learn the length, then to fill it.
 */
#pragma once

#include "Graphics.h"
#include "TObject.h"

#include "Win32System.h"

#include <string>

// The layer's UTF-8 and colours as the system takes them, and back.
namespace win32 {

inline std::wstring Wide(const String& text)
{
    // The system call treats a length of zero as an error, so empty text is answered here.
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    // The source length was given explicitly, so the count includes no terminator.
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

inline String Narrow(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    String narrow(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

inline COLORREF ToColorRef(TRgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

inline TRgb ToRgb(COLORREF color) { return {GetRValue(color), GetGValue(color), GetBValue(color)}; }

} // namespace win32
