#include "Win32MessageBox.h"

#include "TForm.h"
#include "Win32Accessibility.h"
#include "Win32State.h"
#include "Win32Text.h"
#include "Win32Window.h"

namespace win32 {
namespace {

// Centres the box on the screen as it is activated, before it is seen, and
// gives it its description.
LRESULT CALLBACK OpeningBox(int code, WPARAM wParam, LPARAM lParam)
{
    State& state = Current();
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
        if (!state.boxDescription.empty())
            Annotate(box, Property::Description, state.boxDescription);
        UnhookWindowsHookEx(state.centring);
        state.centring = nullptr;
        return 0;
    }
    return CallNextHookEx(state.centring, code, wParam, lParam);
}

} // namespace

void ShowMessageBox(const TMessage& message)
{
    State& state = Current();
    HWND owner = message.owner ? WindowOf(&message.owner->Native())->Handle() : GetActiveWindow();
    state.boxDescription = Wide(message.description);
    state.centring = SetWindowsHookExW(WH_CBT, OpeningBox, nullptr, GetCurrentThreadId());
    MessageBoxW(owner, Wide(message.text).c_str(), Wide(message.title).c_str(), MB_OK);
    state.boxDescription.clear();
    if (state.centring) {
        UnhookWindowsHookEx(state.centring);
        state.centring = nullptr;
    }
}

} // namespace win32
