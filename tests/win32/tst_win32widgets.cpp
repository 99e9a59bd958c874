#include "Check.h"

#include "TApplication.h"
#include "TForm.h"
#include "TLabel.h"
#include "Win32Screen.h"
#include "Win32State.h"
#include "Win32Window.h"

// The Win32 widget set itself, in-process under Wine: what Wine cannot be
// made to do from outside (another process's colours, high contrast) is
// handed to the widget set here.

namespace {

DWORD g_highContrastFlags = 0;

HIGHCONTRASTW HeldHighContrast()
{
    HIGHCONTRASTW answer{};
    answer.cbSize = sizeof answer;
    answer.dwFlags = g_highContrastFlags;
    return answer;
}

// A form with one label in navy, and the colour its window is told to draw
// the label's text in; `unset` where it is left to the system.
struct NavyLabel {
    static constexpr COLORREF unset = RGB(1, 2, 3);
    TForm form;
    TLabel* label = new TLabel(&form);

    NavyLabel()
    {
        label->SetParent(&form);
        label->SetBounds(8, 8, 100, 16);
        label->SetCaption("Уверен");
        label->Font()->SetColor(Graphics::clNavy);
        form.Show();
    }
    COLORREF TextColour() const
    {
        HDC dc = CreateCompatibleDC(nullptr);
        SetTextColor(dc, unset);
        const HWND hwnd = win32::WindowOf(&label->Native())->Handle();
        SendMessageW(GetParent(hwnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
        const COLORREF colour = GetTextColor(dc);
        DeleteDC(dc);
        return colour;
    }
    HWND Window() const { return win32::WindowOf(&form.Native())->Handle(); }
};

} // namespace

// High contrast is on only where the system says it is on: HCF_AVAILABLE
// says only that it could be.
TEST(highContrastIsTheOnFlagAlone)
{
    struct Case {
        const char* what;
        DWORD flags;
        bool ownColours;
    };
    const Case cases[] = {
        {"off", 0, true},
        {"available, off", HCF_AVAILABLE, true},
        {"on", HCF_HIGHCONTRASTON, false},
        {"available, on", HCF_AVAILABLE | HCF_HIGHCONTRASTON, false},
        {"off again", HCF_AVAILABLE, true},
    };
    win32::Current().highContrast = HeldHighContrast;
    NavyLabel window;
    for (const Case& c : cases) {
        g_highContrastFlags = c.flags;
        // As the system tells every window when the setting changes.
        SendMessageW(window.Window(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
        CHECK_EQ(std::string(c.what) + (window.TextColour() != NavyLabel::unset ? ": own colours" : ": system's"),
            std::string(c.what) + (c.ownColours ? ": own colours" : ": system's"));
    }
    g_highContrastFlags = 0;
    win32::Current().highContrast = win32::AskHighContrast;
}

// A new colour scheme: every colour resolved again against the new face.
TEST(aNewColourSchemeResolvesTheColoursAgain)
{
    NavyLabel window;
    CHECK_EQ(window.TextColour(), RGB(0, 0, 128));
    // A dark scheme: light text on a dark face. Wine changes this process's
    // colours alone.
    const int elements[] = {COLOR_BTNFACE, COLOR_WINDOWTEXT};
    const COLORREF light[] = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWTEXT)};
    const COLORREF dark[] = {RGB(45, 45, 45), RGB(255, 255, 255)};
    SetSysColors(2, elements, dark);
    SendMessageW(window.Window(), WM_SYSCOLORCHANGE, 0, 0);
    const COLORREF onDark = window.TextColour();
    CHECK(onDark != RGB(0, 0, 128));
    CHECK(GetBValue(onDark) > 128);
    SetSysColors(2, elements, light);
    SendMessageW(window.Window(), WM_SYSCOLORCHANGE, 0, 0);
    CHECK_EQ(window.TextColour(), RGB(0, 0, 128));
}

int main(int argc, char** argv)
{
    TApplication application;
    return check::RunAll(argc, argv);
}
