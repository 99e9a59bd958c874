#pragma once

#include "TControl.h"

// A top-level window. Its controls sit at fixed places in a client area
// that scrolls when the window is made smaller than they need; Left, Top,
// Width and Height are the window's screen position and outer size, which
// hold when the window first shows; from then on size, place and state are
// the user's and the window manager's. Assistive technology reads the
// window's status with its description.
class TForm : public TControl {
public:
    explicit TForm(TObject* owner = nullptr);
    ~TForm() override;

    TNativeForm& Native() const { return NativeAs<TNativeForm>(); }

    const String& Caption() const { return m_caption; }
    void SetCaption(const String& caption);
    // The density the layout was made for; the toolkit scales to the screen.
    int PixelsPerInch() const { return m_pixelsPerInch; }
    void SetPixelsPerInch(int pixelsPerInch);
    // The window font's line height when the layout was made.
    int TextHeight() const { return m_textHeight; }
    void SetTextHeight(int textHeight) { m_textHeight = textHeight; }

    void SetBounds(int left, int top, int width, int height) override;
    TRect BoundsRect() const override;
    bool AcceptsControls() const override { return true; }
    TForm* AsForm() override { return this; }
    int DesignTextHeight() const override { return m_textHeight; }
    String Text() const override { return m_caption; }
    void Loaded() override;
    std::optional<LoadProblem> CheckLoaded() const override;

    // The names of the controls whose texts are the window's status (what
    // the run has come to), which assistive technology hears with the window
    // and with a box standing over it.
    const std::vector<String>& StatusControls() const { return m_statusControls; }
    void SetStatusControls(const std::vector<String>& names);
    // The texts they show now, in that order; empty ones are left out.
    std::vector<String> StatusTexts();

    // Shows the window with the focus on its first tab stop, moved onto the
    // screen if its place would leave part of it off.
    void Show();
    void Close();

    // Where a window of the given outer rectangle goes so that as much of it
    // as fits lies inside the available area, its top-left corner first.
    static TPoint PlaceInside(const TRect& outer, const TRect& available);

    // The window's accelerator letter; true if one was pressed.
    bool PressAcceleratorKey(char32_t letter);
    // The keys of every platform's window: Alt and a letter presses its
    // accelerator, the bare letter too while a button or an item has the
    // focus, and the arrows move through a row's items. Letters and digits
    // are the form's alone, as no control of it takes text: true for them,
    // and for an arrow a control took; false leaves the key to the platform.
    bool KeyPressed(const TKeyPress& key);

    // The control and part holding the window's focus; none if no control does.
    std::optional<std::pair<TControl*, int>> FocusedStop() const;
    // Gives the focus back to where FocusedStop() found it, if that control
    // is still there and enabled.
    void RestoreFocus(const std::optional<std::pair<TControl*, int>>& stop);

    static const TClassInfo ClassInfo;
    const TClassInfo& ClassType() const override { return ClassInfo; }

protected:
    // The status, then what DescribedBy names.
    String Description() const override;
    bool DescribedWith(const TControl* control) const override;
    // While loading, the extent is settled once at the end: every label
    // growing to its text would otherwise walk every control.
    void ChildBoundsChanged() override
    {
        if (!IsLoading() && !m_settling)
            UpdateClientExtent();
    }

    void TabOrderChanged() override { ArrangeTabOrder(); }

private:
    void ArrangeTabOrder();
    void UpdateClientExtent();
    std::vector<TControl*> StatusSources() const;

    String m_caption;
    TRect m_outer;
    int m_pixelsPerInch = 96;
    int m_textHeight = 13;
    std::vector<String> m_statusControls;
    // While loading ends: the labels that grow to their texts then leave the
    // extent to be settled once, after them.
    bool m_settling = false;
};
