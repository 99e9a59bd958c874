/*
 * Holds what the controls share: the measuring DC, the hidden parking window and the font cache.
 * The constructor publishes the state through g_current and the destructor clears it last, so
 * Current() is valid only between the two. System objects are made on demand or at construction,
 * and all are released in the destructor.
 */
#include "Win32State.h"

#include "TFont.h"
#include "Win32Screen.h"
#include "Win32Text.h"

#include <algorithm>

namespace win32 {
namespace {

constexpr wchar_t ParkingClass[] = L"HalfbottleParking";

State* g_current = nullptr;

} // namespace

State::State()
    : highContrast(AskHighContrast)
    , m_measuring(CreateCompatibleDC(nullptr))
{
    HDC screen = GetDC(nullptr);
    // InCeil divides by this value, so it is kept at 1 or more.
    scale.screen = std::max(1, GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    g_current = this;
}

State::~State()
{
    if (centring)
        UnhookWindowsHookEx(centring);
    // A window class can be unregistered only once no window of it is left, so the parking window
    // goes first.
    if (m_parking && IsWindow(m_parking))
        DestroyWindow(m_parking);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (m_parking)
        UnregisterClassW(ParkingClass, instance);
    if (formClassRegistered)
        UnregisterClassW(FormClass, instance);
    for (const auto& [key, font] : m_fonts)
        DeleteObject(font);
    DeleteDC(m_measuring);
    g_current = nullptr;
}

HWND State::Parking()
{
    if (!m_parking) {
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = DefWindowProcW;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = ParkingClass;
        RegisterClassExW(&cls);
        m_parking = CreateWindowExW(0, ParkingClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, cls.hInstance, nullptr);
    }
    return m_parking;
}

// A family the system lacks is given another under its name, so the family
// a font of that name really gets is asked: where it is not the one named,
// the metric-compatible family the Linux program uses stands in. The
// system's font matching is the slow part of making a window.
HFONT State::FontFor(const TFont& font)
{
    // The cache key holds the scaled height: -12 on a form at 96 becomes -18 on a screen at 144. A
    // new DPI therefore adds fonts, and the old ones stay valid until the destructor.
    const int height = scale.Out(font.Height());
    const FontKey key{font.Name(), height, int(font.Style()), int(font.Charset())};
    if (const auto found = m_fonts.find(key); found != m_fonts.end())
        return found->second;
    const auto create = [&](const std::wstring& family) {
        return CreateFontW(height, 0, 0, 0, Graphics::HasStyle(font.Style(), Graphics::fsBold) ? FW_BOLD : FW_NORMAL,
            Graphics::HasStyle(font.Style(), Graphics::fsItalic), Graphics::HasStyle(font.Style(), Graphics::fsUnderline),
            Graphics::HasStyle(font.Style(), Graphics::fsStrikeOut), BYTE(font.Charset()), OUT_DEFAULT_PRECIS,
            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, family.c_str());
    };
    auto family = m_families.find(font.Name());
    if (family == m_families.end()) {
        const std::wstring face = Wide(font.Name());
        HFONT probe = create(face);
        HGDIOBJ old = SelectObject(m_measuring, probe);
        wchar_t got[LF_FACESIZE] = L"";
        GetTextFaceW(m_measuring, LF_FACESIZE, got);
        // The DC gets its former font back before the probe is kept or deleted, as GDI does not
        // delete a font that is still selected.
        SelectObject(m_measuring, old);
        // The comparison ignores case, so a name spelt "arial" still counts as found when the
        // system answers "Arial".
        family = m_families.emplace(font.Name(), lstrcmpiW(got, face.c_str()) == 0 ? face : L"Liberation Sans").first;
        // The probe was made with this very face, so it serves as the font itself instead of being
        // made twice.
        if (family->second == face)
            return m_fonts[key] = probe;
        DeleteObject(probe);
    }
    return m_fonts[key] = create(family->second);
}

State& Current() { return *g_current; }

} // namespace win32
