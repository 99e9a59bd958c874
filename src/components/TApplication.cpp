/*
 * Ties the application object to the single widget set, which is created on first use and shared
 * through WidgetSet(). The constructor needs it for the title, Run() shows the main form and
 * enters its loop, and the destructor releases it last.
 */
#include "TApplication.h"

#include "TForm.h"
#include "Utf8.h"
#include "WidgetSet.h"

#include <cstdio>

TApplication* Application = nullptr;

namespace {

std::unique_ptr<TWidgetSet>& TheWidgetSet()
{
    static std::unique_ptr<TWidgetSet> widgetSet;
    return widgetSet;
}

} // namespace

TWidgetSet& WidgetSet()
{
    std::unique_ptr<TWidgetSet>& widgetSet = TheWidgetSet();
    if (!widgetSet)
        widgetSet = CreateWidgetSet();
    return *widgetSet;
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
    TheWidgetSet().reset();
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
