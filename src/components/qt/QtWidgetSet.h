#pragma once

#include "WidgetSet.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QApplication;

namespace qt {

// What every native control of this widget set is besides its interface: a widget.
class WidgetHolder {
public:
    virtual ~WidgetHolder() = default;
    virtual QWidget* Widget() const = 0;
    // The widget a part of the control is shown by.
    virtual QWidget* PartWidget(int part) const { return part == 0 ? Widget() : nullptr; }
    // Where the widgets of child controls go.
    virtual QWidget* ClientWidget() const { return Widget(); }
};

WidgetHolder* HolderOf(TNativeControl* native);

// Runs `filter` on the events of the objects it is installed on: one class
// for every event the widget set watches, rather than a subclass of each
// widget, whose tables of the toolkit's virtual functions the dynamic
// linker would have to fill at every start.
class EventFilter : public QObject {
public:
    using Filter = std::function<bool(QObject* watched, QEvent* event)>;
    explicit EventFilter(Filter filter)
        : m_filter(std::move(filter))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return m_filter(watched, event); }

private:
    Filter m_filter;
};

// The Qt 6 Widgets platform, with the desktop's plumbing under it (desktop/).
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
    std::string m_programPath;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> m_qt;
};

} // namespace qt
