#pragma once

#include "WidgetSet.h"

struct PageEvent;

// The widget set of the web page: every control an element of the page,
// the message loop a wait for the page's next event.
namespace web {

class Form;

class WidgetSet : public TWidgetSet {
public:
    WidgetSet();
    ~WidgetSet() override;

    String ProgramFileName() const override;
    void SetApplicationTitle(const String& title) override;
    void LoadApplicationIcon() override;
    std::optional<std::string> ReadResource(const String& name, std::size_t limit, String& error) const override;
    int Run() override;

    TSystemColors SystemColors() const override;

    void ShowMessage(const TMessage& message) override;

    std::unique_ptr<TNativeForm> CreateForm(TForm& form) override;
    std::unique_ptr<TNativeLabel> CreateLabel(TLabel& label) override;
    std::unique_ptr<TNativePanel> CreatePanel(TPanel& panel) override;
    std::unique_ptr<TNativeButton> CreateButton(TButton& button) override;
    std::unique_ptr<TNativeRadioGroup> CreateRadioGroup(TRadioGroup& group) override;

private:
    // Hands one event of the page to the control it is for.
    void Dispatch(const PageEvent& event);

    bool m_boxOpen = false;
};

} // namespace web
