#include "Win32Form.h"

#include "TApplication.h"
#include "TForm.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace win32 {
namespace {

// Each child's place in the order of the windows, as EnumChildWindows meets them.
BOOL CALLBACK Number(HWND child, LPARAM to)
{
    auto& places = *reinterpret_cast<std::unordered_map<HWND, double>*>(to);
    places.emplace(child, double(places.size()));
    return TRUE;
}

} // namespace

Form::Form(TForm& form)
    : m_form(form)
{
    State& state = Current();
    if (!state.formClassRegistered) {
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = Procedure;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        cls.hIcon = state.icon;
        cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        cls.lpszClassName = FormClass;
        state.formClassRegistered = RegisterClassExW(&cls) != 0;
    }
    m_hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, FormClass, L"", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr),
        nullptr);
    Adopt(m_hwnd, this);
    state.forms.push_back(m_hwnd);
    state.newestForm = m_hwnd;
}

Form::~Form()
{
    State& state = Current();
    std::erase(state.forms, m_hwnd);
    if (state.newestForm == m_hwnd)
        state.newestForm = nullptr;
}

Form* Form::OfWindow(HWND window)
{
    const auto& forms = Current().forms;
    if (!window || std::find(forms.begin(), forms.end(), window) == forms.end())
        return nullptr;
    return static_cast<Form*>(WindowOf(window));
}

void Form::SetCaption(const String& caption) { SetWindowTextW(m_hwnd, Wide(caption).c_str()); }

// A window's size and place are its frame's on Windows.
void Form::SetOuterBounds(const TRect& outer)
{
    m_outer = outer;
    if (!Current().held)
        ApplyBounds();
}

void Form::ApplyBounds()
{
    if (!m_outer)
        return;
    const TRect scaled = Current().scale.Out(*m_outer);
    MoveWindow(m_hwnd, scaled.left, scaled.top, scaled.width, scaled.height, FALSE);
}

// Comes after the window's size and the form's font in its description:
// the window is sized again, and the font made anew when it is next used.
void Form::SetPixelsPerInch(int pixelsPerInch)
{
    Scale& scale = Current().scale;
    if (pixelsPerInch <= 0 || pixelsPerInch == scale.form)
        return;
    scale.form = pixelsPerInch;
    if (m_outer)
        SetOuterBounds(*m_outer);
}

TRect Form::OuterBounds() const
{
    if (Current().held && m_outer)
        return *m_outer;
    RECT rect{};
    GetWindowRect(m_hwnd, &rect);
    return Current().scale.In(
        TRect{int(rect.left), int(rect.top), int(rect.right - rect.left), int(rect.bottom - rect.top)});
}

std::optional<TRect> Form::WorkArea(const TRect& logical) const
{
    const Scale& scale = Current().scale;
    const TRect outer = scale.Out(logical);
    const RECT rect{outer.left, outer.top, outer.left + outer.width, outer.top + outer.height};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info))
        return std::nullopt;
    const RECT& work = info.rcWork;
    return scale.In(TRect{int(work.left), int(work.top), int(work.right - work.left), int(work.bottom - work.top)});
}

void Form::SetClientExtent(TSize extent)
{
    m_extent = extent;
    UpdateScrollBars();
}

// The dialog manager's Tab follows the order of the windows; each row's
// frame goes just before its items, so that they are drawn over it.
void Form::SetTabOrder(const std::vector<TTabStop>& stops)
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

void Form::Show(std::optional<TPoint> position, std::optional<TTabStop> focus)
{
    State& state = Current();
    if (state.held) {
        if (position && m_outer) {
            m_outer->left = position->x;
            m_outer->top = position->y;
            position.reset();
        }
        // Moved while nothing shows, so that nothing is drawn twice.
        for (Window* window : state.controls)
            window->ApplyBounds();
        state.held = false;
    }
    if (position)
        SetWindowPos(m_hwnd, nullptr, state.scale.Out(position->x), state.scale.Out(position->y), 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(m_hwnd, SW_SHOWNORMAL);
    if (focus) {
        if (Window* window = WindowOf(focus->control); window && window->PartHandle(focus->part))
            SetFocus(window->PartHandle(focus->part));
    }
    UpdateWindow(m_hwnd);
}

bool Form::Visible() const { return IsWindowVisible(m_hwnd); }

void Form::Close() { PostMessageW(m_hwnd, WM_CLOSE, 0, 0); }

LRESULT CALLBACK Form::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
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
    // The system ends the process once this returns TRUE, box or not;
    // nothing is kept, so the program ends here, with 0 as on every other
    // path. A log-off cancelled (FALSE) keeps the program and its answers.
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
            State& state = Current();
            state.scale.screen = HIWORD(wParam);
            for (Window* window : state.controls)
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
    case WM_DESTROY: {
        const auto& forms = Current().forms;
        if (form && forms.size() == 1 && forms.front() == hwnd)
            PostQuitMessage(0);
        break;
    }
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The controls keep their places: a larger window shows more face, a
// smaller one scrolls. A bar shows only while its extent does not fit.
void Form::UpdateScrollBars()
{
    const Scale& scale = Current().scale;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    for (const auto& [bar, extent, page] :
        {std::tuple{SB_HORZ, scale.Out(m_extent.width), int(client.right)},
            std::tuple{SB_VERT, scale.Out(m_extent.height), int(client.bottom)}}) {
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

void Form::Scroll(int bar, WORD request)
{
    const Scale& scale = Current().scale;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(m_hwnd, bar, &info);
    int position = info.nPos;
    switch (request) {
    case SB_LINEUP: position -= scale.Out(16); break;
    case SB_LINEDOWN: position += scale.Out(16); break;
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
void Form::ScrollTo(int bar, int position)
{
    int& offset = bar == SB_HORZ ? m_offset.x : m_offset.y;
    const int delta = offset - position;
    if (delta == 0)
        return;
    offset = position;
    ScrollWindowEx(m_hwnd, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr, nullptr, nullptr,
        SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

} // namespace win32
