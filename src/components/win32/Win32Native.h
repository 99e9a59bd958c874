#pragma once

#include "TFont.h"
#include "WidgetSet.h"
#include "Win32Accessibility.h"
#include "Win32State.h"
#include "Win32Text.h"
#include "Win32Window.h"

#include <optional>

namespace win32 {

// A control of the widget set: one window of the system's, and what every
// control does with it.
template <class Interface> class Native : public Interface, public Window {
public:
    ~Native() override
    {
        if (m_brush)
            DeleteObject(m_brush);
        if (IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
    }

    HWND Handle() const override { return m_hwnd; }

    void SetParent(TNativeControl* parent) override
    {
        m_parent = parent ? WindowOf(parent) : nullptr;
        const HWND to = m_parent ? m_parent->ClientHandle() : Current().Parking();
        if (GetParent(m_hwnd) != to)
            ::SetParent(m_hwnd, to);
    }
    void SetBounds(const TRect& bounds) override
    {
        m_logical = bounds;
        if (!Current().held)
            Native::ApplyBounds();
    }
    void ApplyBounds() override
    {
        if (!m_logical)
            return;
        const TRect scaled = Current().scale.Out(*m_logical);
        MoveWindow(m_hwnd, scaled.left, scaled.top, scaled.width, scaled.height, !Current().held);
    }
    void Rescale() override
    {
        if (m_logical)
            Native::SetBounds(*m_logical);
        ApplyFont(EffectiveFont());
    }
    void SetEnabled(bool enabled) override { EnableWindow(m_hwnd, enabled); }
    void SetFont(const TFont* font) override
    {
        m_font = font;
        ApplyFont(EffectiveFont());
    }
    void SetColors(const TRgb* text, const TRgb* face) override
    {
        m_text = text ? std::optional(ToColorRef(*text)) : std::nullopt;
        if (m_brush)
            DeleteObject(m_brush);
        m_brush = nullptr;
        m_face = face ? std::optional(ToColorRef(*face)) : std::nullopt;
        if (m_face)
            m_brush = CreateSolidBrush(*m_face);
        if (!Current().held)
            InvalidateRect(m_hwnd, nullptr, TRUE);
    }
    // Name, role and state are the system's proxies' for the standard controls.
    void SetDescription(const String& description) override
    {
        Annotate(m_hwnd, Property::Description, Wide(description));
    }
    int LineHeight() const override
    {
        HDC dc = Current().MeasuringDC();
        HGDIOBJ old = SelectObject(dc, EffectiveFont());
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        return Current().scale.InCeil(int(metrics.tmHeight));
    }
    int FocusedPart() const override
    {
        const HWND focus = GetFocus();
        for (int part = 0; focus && PartHandle(part); ++part) {
            if (PartHandle(part) == focus)
                return part;
        }
        return -1;
    }
    // The program places the focus only for the keyboard's sake.
    void Focus(int part) override
    {
        if (HWND hwnd = PartHandle(part)) {
            SetFocus(hwnd);
            ShowFocusCues(hwnd);
        }
    }

    HFONT EffectiveFont() const override
    {
        if (m_font)
            return Current().FontFor(*m_font);
        return m_parent ? m_parent->EffectiveFont() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }

    HBRUSH Colours(HDC dc) override
    {
        if (!m_text && !m_face)
            return nullptr;
        if (m_text)
            SetTextColor(dc, *m_text);
        const COLORREF face = m_face ? *m_face : GetSysColor(COLOR_BTNFACE);
        SetBkColor(dc, face);
        return m_brush ? m_brush : GetSysColorBrush(COLOR_BTNFACE);
    }

protected:
    void Make(const wchar_t* cls, DWORD style, DWORD exStyle = 0)
    {
        State& state = Current();
        m_hwnd = CreateWindowExW(exStyle, cls, L"", style, 0, 0, 0, 0,
            state.newestForm ? state.newestForm : state.Parking(), nullptr, GetModuleHandleW(nullptr), nullptr);
        Adopt(m_hwnd, this);
    }
    virtual void ApplyFont(HFONT font)
    {
        SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), !Current().held);
    }

    HWND m_hwnd = nullptr;
    Window* m_parent = nullptr;
    // The control's own description (it outlives this), made into a font at
    // the scale in force when used.
    const TFont* m_font = nullptr;
    std::optional<TRect> m_logical;
    std::optional<COLORREF> m_text, m_face;
    HBRUSH m_brush = nullptr;
};

} // namespace win32
