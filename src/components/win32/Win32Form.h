#pragma once

#include "Win32Native.h"

#include <optional>

class TForm;

namespace win32 {

// A top-level window whose controls keep their places in a client area that
// scrolls when the window is smaller than they need.
class Form : public Native<TNativeForm> {
public:
    explicit Form(TForm& form);
    ~Form() override;

    TForm& Component() const { return m_form; }

    void SetParent(TNativeControl*) override { }
    void SetBounds(const TRect&) override { }
    void SetCaption(const String& caption) override;
    void SetOuterBounds(const TRect& outer) override;
    void ApplyBounds() override;
    void SetPixelsPerInch(int pixelsPerInch) override;
    TRect OuterBounds() const override;
    std::optional<TRect> WorkArea(const TRect& logical) const override;
    void SetClientExtent(TSize extent) override;
    void SetTabOrder(const std::vector<TTabStop>& stops) override;
    void Show(std::optional<TPoint> position, std::optional<TTabStop> focus) override;
    bool Visible() const override;
    void Close() override;

    // The form whose window this is, if it is one.
    static Form* OfWindow(HWND window);

protected:
    void ApplyFont(HFONT) override { }

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void UpdateScrollBars();
    void Scroll(int bar, WORD request);
    void ScrollTo(int bar, int position);

    TForm& m_form;
    std::optional<TRect> m_outer;
    TSize m_extent;
    TPoint m_offset;
};

} // namespace win32
