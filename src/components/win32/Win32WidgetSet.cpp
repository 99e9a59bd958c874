// The Win32 widget set: the system's standard controls (BUTTON, STATIC),
// its message box and its dialog manager's keyboard, Unicode throughout.

#include "WidgetSet.h"

#include "TApplication.h"
#include "TBitBtn.h"
#include "TButton.h"
#include "TFont.h"
#include "TForm.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TRadioGroup.h"

#include <windows.h>

#include <commctrl.h>

#include "Win32Accessibility.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

std::wstring Wide(const String& text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

String Narrow(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    String narrow(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

COLORREF ToColorRef(TRgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

TRgb ToRgb(COLORREF color) { return {GetRValue(color), GetGValue(color), GetBValue(color)}; }

// The form gives places, sizes and font heights in pixels of its own
// PixelsPerInch; the system counts in the screen's, read once at start.
// Everything crossing into the system is scaled here, and what comes back
// (text extents, the window's place, the work area) is scaled back.
struct Scale {
    int screen = 96;
    int form = 96;
    int Out(int value) const { return MulDiv(value, screen, form); }
    int In(int value) const { return MulDiv(value, form, screen); }
    // Measured extents come back rounded up, so that a text scaled out again is not clipped.
    int InCeil(int value) const
    {
        return value <= 0 ? In(value) : int((long long)value * form / screen + ((long long)value * form % screen != 0));
    }
    TRect Out(const TRect& r) const { return {Out(r.left), Out(r.top), Out(r.width), Out(r.height)}; }
    TRect In(const TRect& r) const { return {In(r.left), In(r.top), In(r.width), In(r.height)}; }
};
Scale g_scale;

constexpr wchar_t FormClass[] = L"HalfbottleForm";
constexpr wchar_t ParkingClass[] = L"HalfbottleParking";
HICON g_icon = nullptr;

// Where controls wait until the component places them on a form: a child
// window needs a parent from the start.
// The form made last: its controls, made while it loads, are made on it.
HWND g_newestForm = nullptr;

HWND Parking()
{
    static HWND parking = [] {
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = DefWindowProcW;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = ParkingClass;
        RegisterClassExW(&cls);
        return CreateWindowExW(0, ParkingClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, cls.hInstance, nullptr);
    }();
    return parking;
}

// A font by its description. A family the system lacks is given another
// under its name, so the family a font of that name really gets is asked:
// where it is not the one named, the metric-compatible family the Linux
// program uses stands in. Controls of one description share one font, made
// once: the system's font matching is the slow part of making a window.
HFONT FontFor(const TFont& font)
{
    using Key = std::tuple<String, int, int, int>;
    static std::map<Key, HFONT> made;
    static std::map<String, std::wstring> families;
    const int height = g_scale.Out(font.Height());
    const Key key{font.Name(), height, int(font.Style()), int(font.Charset())};
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    const auto create = [&](const std::wstring& family) {
        return CreateFontW(height, 0, 0, 0, Graphics::HasStyle(font.Style(), Graphics::fsBold) ? FW_BOLD : FW_NORMAL,
            Graphics::HasStyle(font.Style(), Graphics::fsItalic), Graphics::HasStyle(font.Style(), Graphics::fsUnderline),
            Graphics::HasStyle(font.Style(), Graphics::fsStrikeOut), BYTE(font.Charset()), OUT_DEFAULT_PRECIS,
            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, family.c_str());
    };
    auto family = families.find(font.Name());
    if (family == families.end()) {
        const std::wstring face = Wide(font.Name());
        HFONT probe = create(face);
        HDC screen = GetDC(nullptr);
        HGDIOBJ old = SelectObject(screen, probe);
        wchar_t got[LF_FACESIZE] = L"";
        GetTextFaceW(screen, LF_FACESIZE, got);
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
        family = families.emplace(font.Name(), lstrcmpiW(got, face.c_str()) == 0 ? face : L"Liberation Sans").first;
        if (family->second == face)
            return made[key] = probe;
        DeleteObject(probe);
    }
    return made[key] = create(family->second);
}

// The stock close glyph: the one the system draws on a caption's close box.
HBITMAP CloseGlyph()
{
    const int size = g_scale.Out(16);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP glyph = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ old = SelectObject(dc, glyph);
    RECT all{0, 0, size, size};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    // The box's flat frame falls outside the bitmap: the cross alone is left.
    RECT box{-2, -2, size + 2, size + 2};
    DrawFrameControl(dc, &box, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return glyph;
}

// What every native control of this widget set is besides its interface.
class Window {
public:
    Window() { All().push_back(this); }
    virtual ~Window() { std::erase(All(), this); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Every control there is, to lay out again when the screen's DPI changes.
    static std::vector<Window*>& All()
    {
        static std::vector<Window*> all;
        return all;
    }
    // Places and fonts made again at the scale now in force.
    virtual void Rescale() { }
    // A form being loaded sets each place several times over, and each move
    // costs a round trip to the window system: places are only noted until
    // the form is first shown, then each window is moved once.
    static bool& Held()
    {
        static bool held = true;
        return held;
    }
    // Moves the window to the place noted last.
    virtual void ApplyBounds() { }
    virtual HWND Handle() const = 0;
    virtual HWND PartHandle(int part) const { return part == 0 ? Handle() : nullptr; }
    // Where child controls go.
    virtual HWND ClientHandle() const { return Handle(); }
    // A notification from one of its windows.
    virtual void Command(HWND, WORD) { }
    // Colours for WM_CTLCOLOR*: a brush, or null for the system's.
    virtual HBRUSH Colours(HDC) { return nullptr; }
    virtual void Draw(const DRAWITEMSTRUCT&) { }
    virtual HFONT EffectiveFont() const = 0;
    // The text of the label that names it (its FocusControl), or empty.
    virtual void Labelled(const std::wstring&) { }
};

// Each window of the widget set: its control, and the procedure the guard
// was put in front of. Kept here, as a window's own data would cost a round
// trip to the window system to set.
struct Adopted {
    Window* window;
    WNDPROC next;
};
std::unordered_map<HWND, Adopted>& Windows()
{
    static std::unordered_map<HWND, Adopted> windows;
    return windows;
}

Window* WindowOf(HWND hwnd)
{
    const auto found = Windows().find(hwnd);
    return found != Windows().end() ? found->second.window : nullptr;
}
Window* WindowOf(TNativeControl* native) { return dynamic_cast<Window*>(native); }

// What another process may send a window to change what it shows. Behind
// the box none of it takes effect, as nothing the user does there does; nor
// does a mark put on a rating of a row that is not open.
// A screen reader's first question is noted here too.
// Put in front of the window's procedure by hand. Not through the common
// controls' subclassing, which looks its chain up among the window's
// properties on every message: a round trip to the window system each.
LRESULT CALLBACK Guard(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto found = Windows().find(hwnd);
    const WNDPROC next = found != Windows().end() ? found->second.next
                                                  : reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC));
    switch (message) {
    case WM_SETTEXT:
    case BM_SETCHECK:
    case BM_SETSTATE:
        if (InSendMessage() && (TApplication::InputBlocked() || (message == BM_SETCHECK && !IsWindowEnabled(hwnd))))
            return 0;
        break;
    case WM_GETOBJECT:
        win32::AssistiveClientAsked();
        break;
    case WM_NCDESTROY:
        win32::Forget(hwnd);
        Windows().erase(hwnd);
        break;
    default:
        break;
    }
    return CallWindowProcW(next, hwnd, message, wParam, lParam);
}

// Sets the style's bits under the mask to these; whether they changed. Only
// a change goes to the window system.
bool SetStyle(HWND hwnd, LONG_PTR mask, LONG_PTR bits)
{
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    if ((style & mask) == bits)
        return false;
    SetWindowLongPtrW(hwnd, GWL_STYLE, (style & ~mask) | bits);
    return true;
}

// Where texts are measured: a DC of the screen's kind held for the program's
// life, instead of asking the window system for a window's each time.
HDC MeasuringDC()
{
    static const HDC dc = CreateCompatibleDC(nullptr);
    return dc;
}

// Every window this widget set makes: it knows its control, and is guarded.
void Adopt(HWND hwnd, Window* window)
{
    Adopted& adopted = Windows()[hwnd];
    adopted.window = window;
    adopted.next = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Guard));
}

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
        const HWND to = m_parent ? m_parent->ClientHandle() : Parking();
        if (GetParent(m_hwnd) != to)
            ::SetParent(m_hwnd, to);
    }
    void SetBounds(const TRect& bounds) override
    {
        m_logical = bounds;
        if (!Held())
            Native::ApplyBounds();
    }
    void ApplyBounds() override
    {
        if (!m_logical)
            return;
        const TRect scaled = g_scale.Out(*m_logical);
        MoveWindow(m_hwnd, scaled.left, scaled.top, scaled.width, scaled.height, !Held());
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
        if (!Held())
            InvalidateRect(m_hwnd, nullptr, TRUE);
    }
    // Name, role and state are the system's proxies' for the standard controls.
    void SetDescription(const String& description) override
    {
        win32::Annotate(m_hwnd, win32::Property::Description, Wide(description));
    }
    int LineHeight() const override
    {
        HDC dc = MeasuringDC();
        HGDIOBJ old = SelectObject(dc, EffectiveFont());
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        return g_scale.InCeil(int(metrics.tmHeight));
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
    void Focus(int part) override
    {
        if (HWND hwnd = PartHandle(part))
            SetFocus(hwnd);
    }

    HFONT EffectiveFont() const override
    {
        if (m_font)
            return FontFor(*m_font);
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
        m_hwnd = CreateWindowExW(exStyle, cls, L"", style, 0, 0, 0, 0, g_newestForm ? g_newestForm : Parking(), nullptr,
            GetModuleHandleW(nullptr),
            nullptr);
        Adopt(m_hwnd, this);
    }
    virtual void ApplyFont(HFONT font) { SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), !Held()); }

    HWND m_hwnd = nullptr;
    Window* m_parent = nullptr;
    // The control's own description (it outlives this), made into a font at
    // the scale in force when used.
    const TFont* m_font = nullptr;
    std::optional<TRect> m_logical;
    std::optional<COLORREF> m_text, m_face;
    HBRUSH m_brush = nullptr;
};

class Form : public Native<TNativeForm> {
public:
    explicit Form(TForm& form)
        : m_form(form)
    {
        static const bool registered = [] {
            WNDCLASSEXW cls{};
            cls.cbSize = sizeof cls;
            cls.lpfnWndProc = Procedure;
            cls.hInstance = GetModuleHandleW(nullptr);
            cls.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
            cls.hIcon = g_icon;
            cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            cls.lpszClassName = FormClass;
            return RegisterClassExW(&cls) != 0;
        }();
        (void)registered;
        m_hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, FormClass, L"", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL,
            CW_USEDEFAULT, CW_USEDEFAULT,
            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        Adopt(m_hwnd, this);
        Forms().push_back(m_hwnd);
        g_newestForm = m_hwnd;
    }
    ~Form() override
    {
        std::erase(Forms(), m_hwnd);
        if (g_newestForm == m_hwnd)
            g_newestForm = nullptr;
    }

    void SetParent(TNativeControl*) override { }
    void SetBounds(const TRect&) override { }
    void SetCaption(const String& caption) override { SetWindowTextW(m_hwnd, Wide(caption).c_str()); }
    // A window's size and place are its frame's on Windows.
    void SetOuterBounds(const TRect& outer) override
    {
        m_outer = outer;
        if (!Held())
            ApplyBounds();
    }
    void ApplyBounds() override
    {
        if (!m_outer)
            return;
        const TRect scaled = g_scale.Out(*m_outer);
        MoveWindow(m_hwnd, scaled.left, scaled.top, scaled.width, scaled.height, FALSE);
    }
    // Comes after the window's size and the form's font in its description:
    // the window is sized again, and the font made anew when it is next used.
    void SetPixelsPerInch(int pixelsPerInch) override
    {
        if (pixelsPerInch <= 0 || pixelsPerInch == g_scale.form)
            return;
        g_scale.form = pixelsPerInch;
        if (m_outer)
            SetOuterBounds(*m_outer);
    }
    TRect OuterBounds() const override
    {
        if (Held() && m_outer)
            return *m_outer;
        RECT rect{};
        GetWindowRect(m_hwnd, &rect);
        return g_scale.In(TRect{int(rect.left), int(rect.top), int(rect.right - rect.left), int(rect.bottom - rect.top)});
    }
    std::optional<TRect> WorkArea(const TRect& logical) const override
    {
        const TRect outer = g_scale.Out(logical);
        const RECT rect{outer.left, outer.top, outer.left + outer.width, outer.top + outer.height};
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info))
            return std::nullopt;
        const RECT& work = info.rcWork;
        return g_scale.In(TRect{int(work.left), int(work.top), int(work.right - work.left), int(work.bottom - work.top)});
    }
    void SetClientExtent(TSize extent) override
    {
        m_extent = extent;
        UpdateScrollBars();
    }
    // The dialog manager's Tab follows the order of the windows; each row's
    // frame goes just before its items, so that they are drawn over it.
    void SetTabOrder(const std::vector<TTabStop>& stops) override
    {
        // Windows are made in the description's order, which is mostly the
        // tab order already: only a stop found before the one it follows is
        // moved, right after it. Windows that are no stop stay where they are.
        std::unordered_map<HWND, double> place;
        EnumChildWindows(m_hwnd, Number, reinterpret_cast<LPARAM>(&place));
        HWND previous = HWND_TOP;
        double previousPlace = -1;
        const auto after = [&](HWND hwnd) {
            double& here = place[hwnd];
            if (here <= previousPlace) {
                SetWindowPos(hwnd, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                // Between the one it follows and whatever came next.
                here = previousPlace + 1.0 / 1024;
            }
            previous = hwnd;
            previousPlace = here;
        };
        for (const TTabStop& stop : stops) {
            Window* window = WindowOf(stop.control);
            if (!window)
                continue;
            if (stop.part == 0 && window->Handle() != window->PartHandle(0))
                after(window->Handle());
            if (HWND part = window->PartHandle(stop.part))
                after(part);
        }
    }
    void Show(std::optional<TPoint> position, std::optional<TTabStop> focus) override
    {
        if (Held()) {
            if (position && m_outer) {
                m_outer->left = position->x;
                m_outer->top = position->y;
                position.reset();
            }
            // Moved while nothing shows, so that nothing is drawn twice.
            for (Window* window : All())
                window->ApplyBounds();
            Held() = false;
        }
        if (position)
            SetWindowPos(m_hwnd, nullptr, g_scale.Out(position->x), g_scale.Out(position->y), 0, 0,
                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(m_hwnd, SW_SHOWNORMAL);
        if (focus) {
            if (Window* window = WindowOf(focus->control); window && window->PartHandle(focus->part))
                SetFocus(window->PartHandle(focus->part));
        }
        UpdateWindow(m_hwnd);
    }
    bool Visible() const override { return IsWindowVisible(m_hwnd); }
    void Close() override { PostMessageW(m_hwnd, WM_CLOSE, 0, 0); }

    // A typed letter in either case against the captions' accelerators.
    bool PressAcceleratorKey(wchar_t letter)
    {
        if (letter == 0 || IS_HIGH_SURROGATE(letter) || IS_LOW_SURROGATE(letter))
            return false;
        const auto upper = wchar_t(reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(ULONG_PTR(letter)))));
        const auto lower = wchar_t(reinterpret_cast<ULONG_PTR>(CharLowerW(reinterpret_cast<LPWSTR>(ULONG_PTR(letter)))));
        return m_form.PressAcceleratorKey(upper) || (lower != upper && m_form.PressAcceleratorKey(lower));
    }

    static std::vector<HWND>& Forms()
    {
        static std::vector<HWND> forms;
        return forms;
    }

protected:
    void ApplyFont(HFONT) override { }

private:
    // Each child's place in the order of the windows, as EnumChildWindows meets them.
    static BOOL CALLBACK Number(HWND child, LPARAM to)
    {
        auto& places = *reinterpret_cast<std::unordered_map<HWND, double>*>(to);
        places.emplace(child, double(places.size()));
        return TRUE;
    }

    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* form = static_cast<Form*>(WindowOf(hwnd));
        switch (message) {
        case WM_COMMAND:
            if (lParam) {
                if (Window* control = WindowOf(reinterpret_cast<HWND>(lParam)))
                    control->Command(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
            }
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            if (Window* control = WindowOf(reinterpret_cast<HWND>(lParam))) {
                if (HBRUSH brush = control->Colours(reinterpret_cast<HDC>(wParam)))
                    return reinterpret_cast<LRESULT>(brush);
            }
            break;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (Window* control = WindowOf(item.hwndItem))
                control->Draw(item);
            return TRUE;
        }
        // Whoever asks, the window stays while the box stands over it, as its
        // close box does; the close is not kept for later either, so that
        // answering the box never ends the program.
        case WM_CLOSE:
            if (TApplication::InputBlocked())
                return 0;
            break;
        // The system ends the process once this returns, box or not; nothing
        // is kept, so the program ends here, with 0 as on every other path.
        case WM_ENDSESSION:
            if (wParam)
                ExitProcess(0);
            return 0;
        // A new colour scheme, or high contrast turned on or off (which comes
        // as a setting): every colour resolved again and drawn at once.
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE:
            if (form && (message == WM_SYSCOLORCHANGE || wParam == SPI_SETHIGHCONTRAST)) {
                form->m_form.ReapplyColors();
                RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            }
            break;
        // Moved to a monitor of another DPI: every control laid out again at
        // it, the window where the system suggests.
        case WM_DPICHANGED:
            if (form && HIWORD(wParam) > 0) {
                g_scale.screen = HIWORD(wParam);
                for (Window* window : All())
                    window->Rescale();
                const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
                SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                    suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
                form->UpdateScrollBars();
                RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
                return 0;
            }
            break;
        case WM_SIZE:
            if (form)
                form->UpdateScrollBars();
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (form) {
                form->Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
                return 0;
            }
            break;
        case WM_DESTROY:
            if (form && Forms().size() == 1 && Forms().front() == hwnd)
                PostQuitMessage(0);
            break;
        default: break;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // The controls keep their places: a larger window shows more face, a
    // smaller one scrolls. A bar shows only while its extent does not fit.
    void UpdateScrollBars()
    {
        RECT client{};
        GetClientRect(m_hwnd, &client);
        for (const auto& [bar, extent, page] :
            {std::tuple{SB_HORZ, g_scale.Out(m_extent.width), int(client.right)},
                std::tuple{SB_VERT, g_scale.Out(m_extent.height), int(client.bottom)}}) {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_RANGE | SIF_PAGE;
            info.nMin = 0;
            info.nMax = std::max(0, extent - 1);
            info.nPage = UINT(std::max(0, page));
            SetScrollInfo(m_hwnd, bar, &info, TRUE);
            ScrollTo(bar, GetScrollPos(m_hwnd, bar));
        }
    }

    void Scroll(int bar, WORD request)
    {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(m_hwnd, bar, &info);
        int position = info.nPos;
        switch (request) {
        case SB_LINEUP: position -= g_scale.Out(16); break;
        case SB_LINEDOWN: position += g_scale.Out(16); break;
        case SB_PAGEUP: position -= int(info.nPage); break;
        case SB_PAGEDOWN: position += int(info.nPage); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: position = info.nTrackPos; break;
        case SB_TOP: position = info.nMin; break;
        case SB_BOTTOM: position = info.nMax; break;
        default: break;
        }
        SetScrollPos(m_hwnd, bar, position, TRUE);
        ScrollTo(bar, GetScrollPos(m_hwnd, bar));
    }

    // Moves the controls by what the bar's position has changed.
    void ScrollTo(int bar, int position)
    {
        int& offset = bar == SB_HORZ ? m_offset.x : m_offset.y;
        const int delta = offset - position;
        if (delta == 0)
            return;
        offset = position;
        ScrollWindowEx(m_hwnd, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr, nullptr,
            nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    }

    TForm& m_form;
    std::optional<TRect> m_outer;
    TSize m_extent;
    TPoint m_offset;
};

class Label : public Native<TNativeLabel> {
public:
    Label() { Make(L"STATIC", WS_CHILD | WS_VISIBLE | SS_NOPREFIX | SS_LEFTNOWORDWRAP); }

    void SetText(const String& text) override
    {
        m_caption = Wide(text);
        SetWindowTextW(m_hwnd, m_caption.c_str());
        if (m_target && std::ranges::find(All(), m_target) != All().end())
            m_target->Labelled(m_caption);
    }
    void SetWordWrap(bool wordWrap) override
    {
        m_wordWrap = wordWrap;
        if (SetStyle(m_hwnd, SS_TYPEMASK, wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP) && !Held())
            InvalidateRect(m_hwnd, nullptr, TRUE);
    }
    TSize TextExtent(bool wordWrap, int width) const override
    {
        RECT text{0, 0, wordWrap ? g_scale.Out(width) : 0, 0};
        HDC dc = MeasuringDC();
        HGDIOBJ old = SelectObject(dc, EffectiveFont());
        DrawTextW(dc, m_caption.c_str(), int(m_caption.size()), &text,
            DT_CALCRECT | DT_NOPREFIX | (wordWrap ? DT_WORDBREAK : DT_SINGLELINE));
        SelectObject(dc, old);
        return {g_scale.InCeil(int(text.right)), g_scale.InCeil(int(text.bottom))};
    }
    // No relation between windows reaches a screen reader: the control is told the text.
    void SetFocusControl(TNativeControl* control) override
    {
        if (m_target && std::ranges::find(All(), m_target) != All().end())
            m_target->Labelled({});
        m_target = control ? WindowOf(control) : nullptr;
        if (m_target)
            m_target->Labelled(m_caption);
    }

    HBRUSH Colours(HDC dc) override
    {
        HBRUSH brush = Native::Colours(dc);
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
        if (m_glyph)
            DeleteObject(m_glyph);
    }

    void SetText(const String& text) override { SetWindowTextW(m_hwnd, Wide(text).c_str()); }
    // The glyph is painted on the button's face: a new face, a new glyph.
    void SetColors(const TRgb* text, const TRgb* face) override
    {
        Native::SetColors(text, face);
        if (m_glyph)
            SetGlyph(TGlyph::Close);
    }
    void SetGlyph(TGlyph glyph) override
    {
        if (m_glyph)
            DeleteObject(m_glyph);
        m_glyph = glyph == TGlyph::Close ? CloseGlyph() : nullptr;
        SendMessageW(m_hwnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_glyph));
    }
    void Rescale() override
    {
        Native::Rescale();
        if (m_glyph)
            SetGlyph(TGlyph::Close);
    }
    void AnimateClick() override { SendMessageW(m_hwnd, BM_CLICK, 0, 0); }
    // Whoever sent it, the component decides whether it counts.
    void Command(HWND, WORD code) override
    {
        if (code == BN_CLICKED)
            m_button.Pressed();
    }

private:
    TButton& m_button;
    HBITMAP m_glyph = nullptr;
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
        for (HWND item : m_items) {
            if (IsWindow(item))
                DestroyWindow(item);
        }
    }

    HWND PartHandle(int part) const override
    {
        return part >= 0 && part < int(m_items.size()) ? m_items[std::size_t(part)] : nullptr;
    }

    void SetParent(TNativeControl* parent) override
    {
        Native::SetParent(parent);
        for (HWND item : m_items)
            ::SetParent(item, GetParent(m_hwnd));
        Placed();
    }
    void SetBounds(const TRect& bounds) override
    {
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
        for (HWND item : m_items)
            EnableWindow(item, enabled);
    }
    void SetCaption(const String& caption) override { SetWindowTextW(m_hwnd, Wide(caption).c_str()); }
    // The frame is named by its label and described by its description. A
    // screen reader reads the item it is on, named by its digit: its
    // description is the statement it rates, else the frame's.
    void SetDescription(const String& description) override
    {
        m_description = Wide(description);
        Annotate();
    }
    void Labelled(const std::wstring& label) override
    {
        m_label = label;
        Annotate();
    }
    void SetItems(const std::vector<String>& texts) override
    {
        while (m_items.size() > texts.size()) {
            DestroyWindow(m_items.back());
            m_items.pop_back();
        }
        // A button given a text redraws itself at once, shown or not: a new
        // item is made with its text instead.
        for (std::size_t i = 0; i < m_items.size(); ++i)
            SetWindowTextW(m_items[i], Wide(texts[i]).c_str());
        while (m_items.size() < texts.size()) {
            const DWORD first = m_items.empty() ? WS_GROUP : 0;
            HWND item = CreateWindowExW(0, L"BUTTON", Wide(texts[m_items.size()]).c_str(),
                WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | first | (IsWindowEnabled(m_hwnd) ? 0 : WS_DISABLED), 0, 0,
                0, 0, GetParent(m_hwnd), nullptr, GetModuleHandleW(nullptr), nullptr);
            Adopt(item, this);
            win32::Annotate(item, win32::Property::Description, ItemDescription());
            SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(EffectiveFont()), FALSE);
            m_items.push_back(item);
        }
        m_itemBounds.resize(m_items.size());
    }
    // Only items whose mark changes are told: a radio button told its mark
    // also sets its own tab stop, and that goes to the window system each time.
    void ShowChosen(int index) override
    {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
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
        for (std::size_t i = 0; i < m_items.size(); ++i)
            SetStyle(m_items[i], WS_TABSTOP, int(i) == index ? WS_TABSTOP : 0);
    }
    // A click, the dialog manager's arrows, or a message from anywhere.
    void Command(HWND item, WORD code) override
    {
        if (code != BN_CLICKED)
            return;
        const auto found = std::find(m_items.begin(), m_items.end(), item);
        if (found != m_items.end() && SendMessageW(item, BM_GETCHECK, 0, 0) == BST_CHECKED)
            m_group.ItemChosen(int(found - m_items.begin()));
    }

protected:
    void ApplyFont(HFONT font) override
    {
        Native::ApplyFont(font);
        for (HWND item : m_items)
            SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), !Held());
    }

private:
    const std::wstring& ItemDescription() const { return m_label.empty() ? m_description : m_label; }
    void Annotate()
    {
        win32::Annotate(m_hwnd, win32::Property::Name, m_label);
        win32::Annotate(m_hwnd, win32::Property::Description, m_description);
        for (HWND item : m_items)
            win32::Annotate(item, win32::Property::Description, ItemDescription());
    }

    void ApplyBounds() override
    {
        Native::ApplyBounds();
        PlaceItems();
    }

    // The items placed now, unless places are held.
    void Placed()
    {
        if (!Held())
            PlaceItems();
    }

    void PlaceItems()
    {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const TRect& cell = m_itemBounds[i];
            const TRect scaled = g_scale.Out(TRect{m_bounds.left + cell.left, m_bounds.top + cell.top, cell.width, cell.height});
            MoveWindow(m_items[i], scaled.left, scaled.top, scaled.width, scaled.height, !Held());
        }
    }

    TRadioGroup& m_group;
    TRect m_bounds;
    std::vector<HWND> m_items;
    std::vector<TRect> m_itemBounds;
    std::wstring m_description, m_label;
};

// Centres the box on the screen as it is activated, before it is seen.
HHOOK g_centring = nullptr;
LRESULT CALLBACK CentreBox(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        RECT rect{};
        GetWindowRect(box, &rect);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &info);
        const RECT& screen = info.rcMonitor;
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        SetWindowPos(box, nullptr, screen.left + (screen.right - screen.left - width) / 2,
            screen.top + (screen.bottom - screen.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        UnhookWindowsHookEx(g_centring);
        g_centring = nullptr;
        return 0;
    }
    return CallNextHookEx(g_centring, code, wParam, lParam);
}

class Win32WidgetSet : public TWidgetSet {
public:
    Win32WidgetSet()
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        HDC screen = GetDC(nullptr);
        g_scale.screen = std::max(1, GetDeviceCaps(screen, LOGPIXELSY));
        ReleaseDC(nullptr, screen);
    }

    String ProgramFileName() const override
    {
        std::wstring path(MAX_PATH, L'\0');
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        path.resize(length);
        return Narrow(path.substr(path.find_last_of(L"\\/") + 1));
    }
    void SetApplicationTitle(const String&) override { }
    void LoadApplicationIcon() override { g_icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"); }
    // ":/Unit1.form" is the resource UNIT1_FORM; other names are files.
    std::optional<std::string> ReadResource(const String& name, std::size_t limit, String& error) const override
    {
        if (name.starts_with(":/")) {
            std::wstring id = Wide(name.substr(2));
            for (wchar_t& c : id)
                c = c == L'.' ? L'_' : wchar_t(towupper(c));
            HRSRC found = FindResourceW(nullptr, id.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
            HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
            if (!loaded) {
                error = "no such resource";
                return std::nullopt;
            }
            const auto* data = static_cast<const char*>(LockResource(loaded));
            return std::string(data, std::min<std::size_t>(SizeofResource(nullptr, found), limit));
        }
        HANDLE file = CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error = "cannot open the file";
            return std::nullopt;
        }
        std::string text(limit, '\0');
        DWORD read = 0;
        ReadFile(file, text.data(), DWORD(limit), &read, nullptr);
        CloseHandle(file);
        text.resize(read);
        return text;
    }
    int Run() override
    {
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            HWND window = GetAncestor(message.hwnd, GA_ROOT);
            if (!window || std::find(Form::Forms().begin(), Form::Forms().end(), window) == Form::Forms().end())
                window = nullptr;
            // Alt and a letter go to the form's own accelerators first: the
            // dialog manager matches a non-Latin letter only in the caption's
            // case (under Wine Alt+В typed as 'в' presses nothing).
            if (window && message.message == WM_SYSCHAR
                && static_cast<Form*>(WindowOf(window))->PressAcceleratorKey(wchar_t(message.wParam)))
                continue;
            // The dialog manager's keyboard: Tab, the arrows in a row, the rest.
            if (window && IsDialogMessageW(window, &message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return 0;
    }

    TSystemColors SystemColors() const override
    {
        TSystemColors colors;
        colors.window = ToRgb(GetSysColor(COLOR_WINDOW));
        colors.windowText = ToRgb(GetSysColor(COLOR_WINDOWTEXT));
        colors.buttonFace = colors.face = ToRgb(GetSysColor(COLOR_BTNFACE));
        colors.buttonText = ToRgb(GetSysColor(COLOR_BTNTEXT));
        HIGHCONTRASTW contrast{};
        contrast.cbSize = sizeof contrast;
        colors.only = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0)
            && (contrast.dwFlags & HCF_HIGHCONTRASTON);
        return colors;
    }

    // The system's box: modal to the window it stands over, which takes no
    // input until it is answered; OK only, no icon.
    void ShowMessage(const TMessage& message) override
    {
        HWND owner = message.owner ? WindowOf(&message.owner->Native())->Handle() : GetActiveWindow();
        g_centring = SetWindowsHookExW(WH_CBT, CentreBox, nullptr, GetCurrentThreadId());
        MessageBoxW(owner, Wide(message.text).c_str(), Wide(message.title).c_str(), MB_OK);
        if (g_centring) {
            UnhookWindowsHookEx(g_centring);
            g_centring = nullptr;
        }
    }

    std::unique_ptr<TNativeForm> CreateForm(TForm& form) override { return std::make_unique<Form>(form); }
    std::unique_ptr<TNativeLabel> CreateLabel(TLabel&) override { return std::make_unique<Label>(); }
    std::unique_ptr<TNativePanel> CreatePanel(TPanel&) override { return std::make_unique<Panel>(); }
    std::unique_ptr<TNativeButton> CreateButton(TButton& button) override { return std::make_unique<Button>(button); }
    std::unique_ptr<TNativeRadioGroup> CreateRadioGroup(TRadioGroup& group) override
    {
        return std::make_unique<RadioGroup>(group);
    }
};

} // namespace

std::unique_ptr<TWidgetSet> CreateWidgetSet() { return std::make_unique<Win32WidgetSet>(); }
