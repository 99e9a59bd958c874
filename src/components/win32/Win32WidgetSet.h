#pragma once

#include "WidgetSet.h"

#include <memory>

namespace win32 {

class State;

// The Win32 platform: the system's standard controls (BUTTON, STATIC), its
// message box and its dialog manager's keyboard, Unicode throughout.
class WidgetSet : public TWidgetSet {
public:
    WidgetSet();
    ~WidgetSet() override;

    String ProgramFileName() const override;
    void SetApplicationTitle(const String&) override { }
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
    std::unique_ptr<State> m_state;
};

} // namespace win32
