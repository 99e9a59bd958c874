#include "TApplication.h"

#include "TForm.h"
#include "Utf8.h"
#include "WidgetSet.h"

#include <cstdio>
#include <utility>

TApplication* Application = nullptr;

namespace {

// Released by the application object alone, never by the exit handlers: a
// toolkit that ends the process with exit() from inside its loop (the display
// went away) would have them tear the widget set down under the live forms.
TWidgetSet* g_widgetSet = nullptr;

} // namespace

TWidgetSet& WidgetSet()
{
    if (!g_widgetSet)
        g_widgetSet = CreateWidgetSet().release();
    return *g_widgetSet;
}

TApplication::TApplication()
{
    TWidgetSet& widgets = WidgetSet();
    m_title = TitleFromFileName(widgets.ProgramFileName());
    widgets.SetApplicationTitle(m_title);
    Application = this;
}

TApplication::~TApplication()
{
    // Forms go before the widget set they live in.
    DestroyComponents();
    if (Application == this)
        Application = nullptr;
    delete std::exchange(g_widgetSet, nullptr);
}

String TApplication::TitleFromFileName(const String& fileName)
{
    // With no slash, npos + 1 wraps to 0 and the whole name is kept. "/opt/CALC.bin" becomes
    // "CALC.bin", then "CALC", then "Calc". Decoding first lets the loop change whole letters, not
    // bytes.
    std::u32string name = utf8::Decode(fileName.substr(fileName.find_last_of('/') + 1));
    name = name.substr(0, name.find(U'.'));
    for (std::size_t i = 1; i < name.size(); ++i)
        name[i] = utf8::ToLower(name[i]);
    return utf8::Encode(name);
}

void TApplication::Initialize() { WidgetSet().LoadApplicationIcon(); }

void TApplication::AddForm(TForm* form)
{
    if (!m_mainForm)
        m_mainForm = form;
}

void TApplication::StartFailed(const std::exception& error)
{
    std::fprintf(stderr, "%s\n", error.what());
    m_startFailed = true;
}

bool TApplication::InputBlocked() { return Application && Application->m_modalLevel > 0; }

int TApplication::Run()
{
    // A form that failed to load makes this fail even if another one loaded.
    if (m_startFailed || !m_mainForm)
        return 1;
    m_mainForm->Show();
    return WidgetSet().Run();
}
