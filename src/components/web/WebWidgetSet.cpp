/*
 * Runs the program on the page's events and answers its requests to the system through the page's
 * calls. Run waits for one event at a time and passes it to Dispatch, until no form is visible.
 * ShowMessage runs a second loop of the same kind inside whichever handler called it, and ends
 * when Dispatch clears m_boxOpen. Strings that the page allocates are copied and freed here.
 */
#include "WebWidgetSet.h"

#include "Page.h"
#include "TForm.h"
#include "WebControls.h"

#include <cstdlib>

std::unique_ptr<TWidgetSet> CreateWidgetSet() { return std::make_unique<web::WidgetSet>(); }

namespace web {

namespace {

// A string the page has allocated, taken over.
String Take(char* text)
{
    // A null pointer gives an empty string, and free accepts null as well. The copy must come
    // before the free.
    String taken = text ? String(text) : String();
    std::free(text);
    return taken;
}

TRgb FromPacked(int rgb)
{
    // Each cast keeps the low eight bits: 0xFF8000 gives 255, 128 and 0.
    return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)};
}

} // namespace

WidgetSet::WidgetSet() = default;
WidgetSet::~WidgetSet() = default;

String WidgetSet::ProgramFileName() const { return Take(PageProgramFile()); }

void WidgetSet::SetApplicationTitle(const String& title) { PageSetTitle(title.c_str()); }

void WidgetSet::LoadApplicationIcon() { PageLoadIcon(); }

std::optional<std::string> WidgetSet::ReadResource(const String& name, std::size_t limit, String& error) const
{
    int length = 0;
    char* reason = nullptr;
    char* bytes = PageReadResource(name.c_str(), int(limit), &length, &reason);
    if (!bytes) {
        // The reason is taken over only on failure; after a success, error keeps what it held.
        error = Take(reason);
        return std::nullopt;
    }
    // Built with the length, so zero bytes within the resource do not cut it short.
    std::string text(bytes, std::size_t(length));
    std::free(bytes);
    return text;
}

int WidgetSet::Run()
{
    // Checked before each wait: when an event closes the last form, the loop ends instead of
    // waiting for another.
    while (AnyFormVisible()) {
        PageEvent event{};
        PageNextEvent(&event);
        Dispatch(event);
    }
    // Once the loop has waited, main()'s own return no longer reaches the page.
    PageEnded(0);
    return 0;
}

void WidgetSet::Dispatch(const PageEvent& event)
{
    // Three events concern the whole program and are handled here; the others go to their target
    // control. Both loops come through here, so colours and viewport are followed while a box is
    // open too.
    switch (event.type) {
    case PageBoxClosed: m_boxOpen = false; break;
    case PageColoursChanged: ReapplyColors(); break;
    case PageViewportChanged: KeepFormsInside(); break;
    default: DeliverToControl(event); break;
    }
}

TSystemColors WidgetSet::SystemColors() const
{
    // The order of the six values is fixed by PageSystemColors.
    int page[6] = {};
    PageSystemColors(page);
    TSystemColors colors;
    colors.window = FromPacked(page[0]);
    colors.windowText = FromPacked(page[1]);
    colors.buttonFace = FromPacked(page[2]);
    colors.buttonText = FromPacked(page[3]);
    colors.face = FromPacked(page[4]);
    colors.only = page[5] != 0;
    return colors;
}

void WidgetSet::ShowMessage(const TMessage& message)
{
    // 0 where the message has no owner.
    const int owner = message.owner ? ElementOf(&message.owner->Native()) : 0;
    PageShowBox(message.title.c_str(), message.text.c_str(), message.description.c_str(), owner);
    // The box's own loop: the page behind the box is inert, so what comes
    // is the box's closing, or input that was on its way before the box.
    m_boxOpen = true;
    while (m_boxOpen) {
        PageEvent event{};
        PageNextEvent(&event);
        Dispatch(event);
    }
}

std::unique_ptr<TNativeForm> WidgetSet::CreateForm(TForm& form) { return MakeForm(form); }
// Labels and panels report nothing back, so their component is not passed on; forms, buttons and
// radio groups need theirs for events.
std::unique_ptr<TNativeLabel> WidgetSet::CreateLabel(TLabel&) { return MakeLabel(); }
std::unique_ptr<TNativePanel> WidgetSet::CreatePanel(TPanel&) { return MakePanel(); }
std::unique_ptr<TNativeButton> WidgetSet::CreateButton(TButton& button) { return MakeButton(button); }
std::unique_ptr<TNativeRadioGroup> WidgetSet::CreateRadioGroup(TRadioGroup& group) { return MakeRadioGroup(group); }

} // namespace web
