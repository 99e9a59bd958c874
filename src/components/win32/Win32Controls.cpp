/*
 * Makes labels, panels, buttons and radio groups out of the system's STATIC and BUTTON windows.
 * The components' calls become window messages and styles, and clicks come back through Command,
 * which calls the component. Sizes arrive in the components' units and are turned into pixels with
 * Current().scale. While Current().held is set, several redraws and the placing of radio items are
 * put off. A radio group handles several windows, and its list of items and list of their bounds
 * must stay the same length.
 */
#include "Win32Controls.h"

#include "TButton.h"
#include "TRadioGroup.h"
#include "Win32Glyph.h"
#include "Win32Native.h"
#include "Win32Screen.h"

#include <algorithm>
#include <vector>

namespace win32 {
namespace {

class Label : public Native<TNativeLabel> {
public:
    // SS_NOPREFIX shows an ampersand as it is, as DT_NOPREFIX does in TextExtent; the two must
    // agree or the measured width would be off.
    Label() { Make(L"STATIC", WS_CHILD | WS_VISIBLE | SS_NOPREFIX | SS_LEFTNOWORDWRAP); }

    void SetText(const String& text) override
    {
        // Kept because TextExtent measures it and the labelled control is told it. The target may
        // have been destroyed since it was set, hence the check before each use.
        m_caption = Wide(text);
        SetWindowTextW(m_hwnd, m_caption.c_str());
        if (m_target && Exists(m_target))
            m_target->Labelled(m_caption);
    }
    void SetWordWrap(bool wordWrap) override
    {
        m_wordWrap = wordWrap;
        if (SetStyle(m_hwnd, SS_TYPEMASK, wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP) && !Current().held)
            InvalidateRect(m_hwnd, nullptr, TRUE);
    }
    TSize TextExtent(bool wordWrap, int width) const override
    {
        // DT_CALCRECT draws nothing and only sets the rectangle. With word wrap the width given is
        // the limit and the bottom grows by lines; on a single line the right edge grows, so 0
        // will do. The width goes in as pixels and the result comes back in the components' units:
        // at 150 percent, 100 becomes 150.
        RECT text{0, 0, wordWrap ? Current().scale.Out(width) : 0, 0};
        HDC dc = Current().MeasuringDC();
        HGDIOBJ old = SelectObject(dc, EffectiveFont());
        DrawTextW(dc, m_caption.c_str(), int(m_caption.size()), &text,
            DT_CALCRECT | DT_NOPREFIX | (wordWrap ? DT_WORDBREAK : DT_SINGLELINE));
        // The measuring device context does not belong to this label, so the font it had is put
        // back.
        SelectObject(dc, old);
        return {Current().scale.InCeil(int(text.right)), Current().scale.InCeil(int(text.bottom))};
    }
    // No relation between windows reaches a screen reader: the control is told the text.
    void SetFocusControl(TNativeControl* control) override
    {
        // The old target loses the label's text before the new one gets it, so two controls never
        // carry the same label. Null leaves the label without a target.
        if (m_target && Exists(m_target))
            m_target->Labelled({});
        m_target = control ? WindowOf(control) : nullptr;
        if (m_target)
            m_target->Labelled(m_caption);
    }

    HBRUSH Colours(HDC dc) override
    {
        HBRUSH brush = Native::Colours(dc);
        // With no brush from the base, the text's background and the brush are both the button
        // face, so no box of another colour shows behind the letters.
        if (!brush) {
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            return GetSysColorBrush(COLOR_BTNFACE);
        }
        return brush;
    }

private:
    std::wstring m_caption;
    bool m_wordWrap = false;
    Window* m_target = nullptr;
};

class Panel : public Native<TNativePanel> {
public:
    // SS_OWNERDRAW makes the system ask for the painting, which Draw does from m_caption rather
    // than from the window's text.
    Panel() { Make(L"STATIC", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW); }

    void SetText(const String& text) override
    {
        m_caption = Wide(text);
        SetWindowTextW(m_hwnd, m_caption.c_str());
        // Painted on the next pass of whichever loop runs, the box's included.
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }

    // Raised, one bevel, the caption centred.
    void Draw(const DRAWITEMSTRUCT& item) override
    {
        // The order matters: the fill would cover the bevel and the caption. The transparent mode
        // keeps the face behind the letters, and DT_VCENTER works only together with
        // DT_SINGLELINE. Brush and text colour fall back to the system's independently of each
        // other.
        RECT rect = item.rcItem;
        FillRect(item.hDC, &rect, m_brush ? m_brush : GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(item.hDC, &rect, BDR_RAISEDINNER, BF_RECT);
        SetBkMode(item.hDC, TRANSPARENT);
        SetTextColor(item.hDC, m_text ? *m_text : GetSysColor(COLOR_BTNTEXT));
        HGDIOBJ old = SelectObject(item.hDC, EffectiveFont());
        DrawTextW(item.hDC, m_caption.c_str(), int(m_caption.size()), &rect,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(item.hDC, old);
    }

private:
    std::wstring m_caption;
};

class Button : public Native<TNativeButton> {
public:
    explicit Button(TButton& button)
        : m_button(button)
    {
        Make(L"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON);
    }
    ~Button() override
    {
        // The window does not free an icon set with BM_SETIMAGE, so the button owns it.
        if (m_glyph)
            DestroyIcon(m_glyph);
    }

    void SetText(const String& text) override { SetWindowTextW(m_hwnd, Wide(text).c_str()); }
    // The glyph's colour is chosen against the button's face: a new face, a new glyph.
    void SetColors(const TRgb* text, const TRgb* face) override
    {
        // The base takes the new colours first, since the glyph is then made for this window.
        Native::SetColors(text, face);
        if (m_glyph)
            SetGlyph(TGlyph::Close);
    }
    void SetGlyph(TGlyph glyph) override
    {
        // The window is given the new icon, or null for none, before the old one is destroyed, so
        // it never holds a destroyed icon. At 150 percent the 16 becomes 24 pixels.
        HICON shown = glyph == TGlyph::Close ? CloseGlyph(Current().scale.Out(16), m_hwnd) : nullptr;
        SendMessageW(m_hwnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(shown));
        if (m_glyph)
            DestroyIcon(m_glyph);
        m_glyph = shown;
    }
    void Rescale() override
    {
        Native::Rescale();
        // An icon has a fixed size in pixels, so a new scale needs a new one. Only the close glyph
        // leaves m_glyph set, so that is the one to make again.
        if (m_glyph)
            SetGlyph(TGlyph::Close);
    }
    // The system answers BM_CLICK with the same BN_CLICKED notification as a user's click, so the
    // press takes the path through Command.
    void AnimateClick() override { SendMessageW(m_hwnd, BM_CLICK, 0, 0); }
    void Click() override { SendMessageW(m_hwnd, BM_CLICK, 0, 0); }
    // Whoever sent it, the component decides whether it counts.
    void Command(HWND, WORD code) override
    {
        if (code == BN_CLICKED)
            m_button.Pressed();
    }

private:
    TButton& m_button;
    HICON m_glyph = nullptr;
};

// A frame and its items, siblings on the form: a group box passes no
// notification on, so the items report to the form themselves.
class RadioGroup : public Native<TNativeRadioGroup> {
public:
    explicit RadioGroup(TRadioGroup& group)
        : m_group(group)
    {
        Make(L"BUTTON", WS_CHILD | WS_VISIBLE | BS_GROUPBOX);
    }
    ~RadioGroup() override
    {
        // The items are not children of the frame, so they do not go with it. If the form's window
        // went first, it took them along, hence the check.
        for (HWND item : m_items) {
            if (IsWindow(item))
                DestroyWindow(item);
        }
    }

    HWND PartHandle(int part) const override
    {
        // Any part outside the list gives null: with three items, -1 and 3 do.
        return part >= 0 && part < int(m_items.size()) ? m_items[std::size_t(part)] : nullptr;
    }

    void SetParent(TNativeControl* parent) override
    {
        // The frame moves first, because the items then follow to the parent it has now. The
        // leading colons pick the system's function over this method.
        Native::SetParent(parent);
        for (HWND item : m_items)
            ::SetParent(item, GetParent(m_hwnd));
        Placed();
    }
    void SetBounds(const TRect& bounds) override
    {
        // Kept in the components' units and set before the base is called, since ApplyBounds
        // places the items from it.
        m_bounds = bounds;
        Native::SetBounds(bounds);
        Placed();
    }
    void Rescale() override
    {
        Native::Rescale();
        Placed();
    }
    void SetEnabled(bool enabled) override
    {
        Native::SetEnabled(enabled);
        // Disabling the frame does not reach its siblings, so each item is told.
        for (HWND item : m_items)
            EnableWindow(item, enabled);
    }
    void SetCaption(const String& caption) override { SetWindowTextW(m_hwnd, Wide(caption).c_str()); }
    // The frame is named by its label: no relation between windows reaches a screen reader.
    void Labelled(const std::wstring& label) override { Annotate(m_hwnd, Property::Name, label); }
    void SetItemDescription(int index, const String& description) override
    {
        // The index is not checked here: SetItems must have made the item first.
        Annotate(m_items[std::size_t(index)], Property::Description, Wide(description));
    }
    void SetItems(const std::vector<String>& texts) override
    {
        // Changes the list in place: surplus items go from the end, the remaining ones get their
        // new texts, and missing ones are added. Going from three items to five keeps three
        // windows with their marks and makes two.
        while (m_items.size() > texts.size()) {
            DestroyWindow(m_items.back());
            m_items.pop_back();
        }
        // A button given a text redraws itself at once, shown or not: a new
        // item is made with its text instead.
        for (std::size_t i = 0; i < m_items.size(); ++i)
            SetWindowTextW(m_items[i], Wide(texts[i]).c_str());
        while (m_items.size() < texts.size()) {
            // WS_GROUP on the first item starts the group within which the system unchecks the
            // other radio buttons. Since items are removed only from the end, the first keeps it
            // as long as there is one.
            const DWORD first = m_items.empty() ? WS_GROUP : 0;
            // Made without a size, and enabled or not as the frame is. It gets its place once its
            // bounds are set and the items are placed.
            HWND item = CreateWindowExW(0, L"BUTTON", Wide(texts[m_items.size()]).c_str(),
                WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | first | (IsWindowEnabled(m_hwnd) ? 0 : WS_DISABLED), 0, 0,
                0, 0, GetParent(m_hwnd), nullptr, GetModuleHandleW(nullptr), nullptr);
            Adopt(item, this);
            SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(EffectiveFont()), FALSE);
            m_items.push_back(item);
        }
        // Keeps one entry for each item, as PlaceItems relies on; those of remaining items are
        // kept.
        m_itemBounds.resize(m_items.size());
    }
    // Only items whose mark changes are told: a radio button told its mark
    // also sets its own tab stop, and that goes to the window system each time.
    void ShowChosen(int index) override
    {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            // An index that matches no item, such as -1, clears every mark.
            const WPARAM mark = int(i) == index ? BST_CHECKED : BST_UNCHECKED;
            if (WPARAM(SendMessageW(m_items[i], BM_GETCHECK, 0, 0)) != mark)
                SendMessageW(m_items[i], BM_SETCHECK, mark, 0);
        }
    }
    void SetItemBounds(int index, const TRect& bounds) override
    {
        m_itemBounds[std::size_t(index)] = bounds;
        Placed();
    }
    void SetTabItem(int index) override
    {
        // At most one item is a tab stop, so Tab enters the group once.
        for (std::size_t i = 0; i < m_items.size(); ++i)
            SetStyle(m_items[i], WS_TABSTOP, int(i) == index ? WS_TABSTOP : 0);
    }
    // A click, or a message from anywhere; the arrows come through the form.
    void Command(HWND item, WORD code) override
    {
        if (code != BN_CLICKED)
            return;
        const auto found = std::find(m_items.begin(), m_items.end(), item);
        // An automatic radio button sets its mark before it notifies, so the chosen item is
        // already checked here. A window not in the list is ignored; the third item gives index 2.
        if (found != m_items.end() && SendMessageW(item, BM_GETCHECK, 0, 0) == BST_CHECKED)
            m_group.ItemChosen(int(found - m_items.begin()));
    }

protected:
    void ApplyFont(HFONT font) override
    {
        Native::ApplyFont(font);
        for (HWND item : m_items)
            SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), !Current().held);
    }

private:
    void ApplyBounds() override
    {
        // Places the items even while places are held, unlike Placed, which skips them then.
        Native::ApplyBounds();
        PlaceItems();
    }

    // The items placed now, unless places are held.
    void Placed()
    {
        if (!Current().held)
            PlaceItems();
    }

    void PlaceItems()
    {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const TRect& cell = m_itemBounds[i];
            // An item's bounds are relative to the frame, but its window sits on the form, so the
            // frame's position is added. The sum is scaled once: a frame at 10 with an item at 8
            // gives 18, which is 27 pixels at 150 percent.
            const TRect scaled = Current().scale.Out(TRect{m_bounds.left + cell.left, m_bounds.top + cell.top, cell.width, cell.height});
            MoveWindow(m_items[i], scaled.left, scaled.top, scaled.width, scaled.height, !Current().held);
        }
    }

    TRadioGroup& m_group;
    TRect m_bounds;
    std::vector<HWND> m_items;
    std::vector<TRect> m_itemBounds;
};

} // namespace

std::unique_ptr<TNativeLabel> MakeLabel() { return std::make_unique<Label>(); }
std::unique_ptr<TNativePanel> MakePanel() { return std::make_unique<Panel>(); }
std::unique_ptr<TNativeButton> MakeButton(TButton& button) { return std::make_unique<Button>(button); }
std::unique_ptr<TNativeRadioGroup> MakeRadioGroup(TRadioGroup& group) { return std::make_unique<RadioGroup>(group); }

} // namespace win32
