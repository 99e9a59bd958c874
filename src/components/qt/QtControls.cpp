#include "QtWidgetSet.h"
#include "QtWidgets.h"

#include "TButton.h"
#include "TFont.h"
#include "TForm.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TRadioGroup.h"
#include "desktop/Desktop.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace qt {

namespace {

// Forms name the classic bitmap sans serif, which free systems lack; this
// metric-compatible family with Cyrillic keeps the laid-out sizes.
void RegisterFontSubstitutes()
{
    static const bool registered = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)registered;
}

// Where a new control's widget is made: inside the newest form's client
// area, where controls mostly stay, so that a widget is not first made a
// window of its own and then moved.
QWidget*& NewestClient()
{
    static QWidget* client = nullptr;
    return client;
}

// Qt tells assistive technology of every description set, changed or not.
void Describe(QWidget* widget, const QString& description)
{
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

// The part every native control shares: one widget, set as the component asks.
template <class Interface> class Native : public Interface, public WidgetHolder {
public:
    explicit Native(QWidget* widget)
        : m_widget(widget)
    {
    }
    ~Native() override { delete m_widget; }

    QWidget* Widget() const override { return m_widget.data(); }

    void SetParent(TNativeControl* parent) override
    {
        QWidget* client = parent ? HolderOf(parent)->ClientWidget() : nullptr;
        if (m_widget->parentWidget() != client)
            m_widget->setParent(client);
        if (parent)
            m_widget->show();
    }
    void SetBounds(const TRect& bounds) override
    {
        m_widget->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
    }
    void SetEnabled(bool enabled) override { m_widget->setEnabled(enabled); }
    void SetFont(const TFont* font) override
    {
        // An unresolved QFont makes Qt inherit the parent's.
        m_widget->setFont(font ? ToQFont(*font) : QFont());
    }
    void SetColors(const TRgb* text, const TRgb* face) override
    {
        // An unresolved palette makes Qt inherit the parent's.
        QPalette palette;
        if (text) {
            for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
                palette.setColor(QPalette::Active, role, ToQColor(*text));
                palette.setColor(QPalette::Inactive, role, ToQColor(*text));
            }
        }
        if (face) {
            palette.setColor(QPalette::Window, ToQColor(*face));
            palette.setColor(QPalette::Button, ToQColor(*face));
        }
        m_widget->setPalette(palette);
        m_widget->setAutoFillBackground(face != nullptr);
    }
    void SetDescription(const String& description) override { Describe(m_widget, ToQString(description)); }
    int LineHeight() const override { return QFontMetrics(m_widget->font()).height(); }
    int FocusedPart() const override
    {
        const QWidget* focus = m_widget->window()->focusWidget();
        for (int part = 0; focus && PartWidget(part); ++part) {
            if (PartWidget(part) == focus)
                return part;
        }
        return focus && m_widget->isAncestorOf(focus) ? 0 : -1;
    }
    void Focus(int part) override
    {
        if (QWidget* widget = PartWidget(part))
            widget->setFocus(Qt::TabFocusReason);
    }

protected:
    QPointer<QWidget> m_widget;
};

// The forms by their windows.
std::vector<std::pair<const QWidget*, TForm*>>& FormWindows()
{
    static std::vector<std::pair<const QWidget*, TForm*>> windows;
    return windows;
}

// The key as the form's keyboard rules take it; none for a key they leave
// to Qt (Tab, Space, Enter, Escape, and any with Ctrl or Meta).
std::optional<TKeyPress> KeyPressOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::NoModifier && modifiers != Qt::AltModifier)
        return std::nullopt;
    const bool alt = modifiers == Qt::AltModifier;
    switch (event.key()) {
    case Qt::Key_Left: return alt ? std::nullopt : std::optional(TKeyPress{TKeyPress::Left});
    case Qt::Key_Right: return alt ? std::nullopt : std::optional(TKeyPress{TKeyPress::Right});
    case Qt::Key_Up: return alt ? std::nullopt : std::optional(TKeyPress{TKeyPress::Up});
    case Qt::Key_Down: return alt ? std::nullopt : std::optional(TKeyPress{TKeyPress::Down});
    default: break;
    }
    const QString text = event.text();
    if (text.size() != 1 || text.front().unicode() <= u' ' || text.front().isSurrogate())
        return std::nullopt;
    return TKeyPress{TKeyPress::Character, char32_t(text.front().unicode()), alt};
}

// What Qt's own frame on Wayland takes: 3 px at the sides and the bottom, a 30 px title bar.
constexpr QSize QtWaylandFrame(6, 33);

// A window whose controls sit in a client area that scrolls. Qt sizes a
// top-level window by its client area, and the frame is known only once the
// window manager has framed it: the outer size is fitted then, once. A
// Wayland compositor that draws the frame tells its size, if at all, only to
// the desktop's own question; where it does not, the client area is the one
// Qt's own frame would leave.
class Form : public Native<TNativeForm> {
public:
    explicit Form(TForm& form)
        : Native(new QWidget)
        , m_form(form)
        , m_window(Widget())
        , m_scrollArea(new QScrollArea(m_window))
        , m_client(new QWidget)
        , m_filter([this](QObject* watched, QEvent* event) { return Filter(watched, event); })
    {
        FormWindows().emplace_back(m_window, &form);
        auto* layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_scrollArea);
        m_scrollArea->setFrameShape(QFrame::NoFrame);
        m_scrollArea->setFocusPolicy(Qt::NoFocus);
        m_scrollArea->setWidgetResizable(true);
        m_scrollArea->viewport()->setBackgroundRole(QPalette::Window);
        m_scrollArea->setWidget(m_client);
        m_window->installEventFilter(&m_filter);
        // Qt tells only the application of a new palette, not the widgets whose palettes are set.
        QCoreApplication::instance()->installEventFilter(&m_filter);
        NewestClient() = m_client;
    }
    ~Form() override
    {
        std::erase(FormWindows(), std::pair<const QWidget*, TForm*>(m_window, &m_form));
        if (NewestClient() == m_client)
            NewestClient() = nullptr;
    }

    QWidget* ClientWidget() const override { return m_client; }

    void SetCaption(const String& caption) override { m_window->setWindowTitle(ToQString(caption)); }

    void SetOuterBounds(const TRect& outer) override
    {
        m_outer = QRect(outer.left, outer.top, outer.width, outer.height);
        m_window->move(outer.left, outer.top);
        const QSize frame = m_window->frameGeometry().size() - m_window->size();
        m_fittedClient
            = QSize(std::max(1, outer.width - frame.width()), std::max(1, outer.height - frame.height()));
        m_window->resize(m_fittedClient);
    }

    TRect OuterBounds() const override
    {
        const QRect frame = m_window->frameGeometry();
        return {frame.x(), frame.y(), frame.width(), frame.height()};
    }

    std::optional<TRect> WorkArea(const TRect& outer) const override
    {
        // A Wayland client cannot place its window.
        if (QGuiApplication::platformName().startsWith(u"wayland"))
            return std::nullopt;
        const QRect rect(outer.left, outer.top, outer.width, outer.height);
        const QScreen* screen = QGuiApplication::screenAt(rect.center());
        if (!screen)
            screen = m_window->screen();
        if (!screen)
            return std::nullopt;
        const QRect area = screen->availableGeometry();
        return TRect{area.x(), area.y(), area.width(), area.height()};
    }

    void SetClientExtent(TSize extent) override { m_client->setMinimumSize(extent.width, extent.height); }

    void SetTabOrder(const std::vector<TTabStop>& stops) override
    {
        QWidget* previous = nullptr;
        for (const TTabStop& stop : stops) {
            QWidget* widget = HolderOf(stop.control)->PartWidget(stop.part);
            if (previous)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }

    void Show(std::optional<TPoint> position, std::optional<TTabStop> focus) override
    {
        if (focus) {
            if (QWidget* widget = HolderOf(focus->control)->PartWidget(focus->part))
                widget->setFocus(Qt::OtherFocusReason);
        }
        if (position) {
            m_placedAt = QPoint(position->x, position->y);
            m_window->move(*m_placedAt);
        }
        m_window->show();
        m_shown = true;
        if (QWindow* handle = m_window->windowHandle())
            handle->installEventFilter(&m_filter);
    }

    bool Visible() const override { return m_window->isVisible(); }
    void Close() override { m_window->close(); }
    // A form going before any event loop has run (one whose description did
    // not load): Qt drops each widget's queued request to be polished with a
    // search of the whole queue, a scan per widget. Delivered now, as the
    // loop would deliver them, they go in one pass.
    void Releasing() override
    {
        if (!m_shown)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    }

private:
    bool Filter(QObject* watched, QEvent* event)
    {
        if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
            m_form.ReapplyColors();
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window) {
            const std::optional<TKeyPress> key = KeyPressOf(*static_cast<QKeyEvent*>(event));
            if (!key)
                return false;
            // Alt and a letter are the form's, not Qt's mnemonics': the key
            // comes to it as a press instead of a shortcut.
            if (event->type() == QEvent::ShortcutOverride) {
                if (!key->alt)
                    return false;
                event->accept();
                return true;
            }
            return m_form.KeyPressed(*key);
        }
        if (watched == m_window) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowActivate:
            case QEvent::WindowStateChange: FitOuterSizeOnce(); break;
            default: break;
            }
        } else if (event->type() == QEvent::Expose && watched->isWindowType()) {
            FitOuterSizeOnce();
        }
        return false;
    }

    // Resizing again on a later frame change (a maximised window loses its
    // border) would undo the manager's states.
    void FitOuterSizeOnce()
    {
        if (m_outerSettled || m_outer.isEmpty())
            return;
        if (m_window->size() != m_fittedClient || m_window->windowState() != Qt::WindowNoState) {
            m_outerSettled = true; // someone else has sized it already
            return;
        }
        QSize frame = m_window->frameGeometry().size() - m_window->size();
        if (frame.isNull()) {
            if (!FramedByTheCompositor())
                return;
            if (!desktop::ServerFrameAnswered()) {
                if (!m_waitingForServerFrame) {
                    m_waitingForServerFrame = true;
                    desktop::WhenServerFrameAnswered(m_window, [this] { FitOuterSizeOnce(); });
                }
                return;
            }
            // Where the compositor does not tell, the client area is the one Qt's
            // own frame leaves, so it is the same whoever draws the frame. Nor
            // does it tell with a frame that would take more than a quarter of
            // the window, which no frame does.
            const std::optional<QSize> told = desktop::ServerFrame();
            const bool plausible = told && 4 * qint64(told->width()) <= m_outer.width()
                && 4 * qint64(told->height()) <= m_outer.height();
            frame = plausible ? *told : QtWaylandFrame;
        }
        m_outerSettled = true;
        m_fittedClient
            = QSize(std::max(1, m_outer.width() - frame.width()), std::max(1, m_outer.height() - frame.height()));
        m_window->resize(m_fittedClient);
        // A resize leaves the window placed by its client area (static gravity).
        // When the window is withdrawn, a manager puts it back where that says;
        // openbox, catching up late after a quick exit, may do that to the next
        // copy's window, which has the same X id, and frame it there, off by the
        // frame. Placed by its frame again, the window is put back where it opened.
        // That is where Show() put it: the client's place Qt knows may not yet
        // have caught up with the framing, and the frame's place reckoned from it
        // would be off by the frame.
        if (QWindow* handle = m_window->windowHandle(); handle && m_placedAt)
            handle->setFramePosition(*m_placedAt);
    }

    // On Wayland Qt draws the frame itself unless the compositor offers to, which
    // it tells with the first configure, before the window is first exposed.
    bool FramedByTheCompositor() const
    {
        const QWindow* handle = m_window->windowHandle();
        return QGuiApplication::platformName().startsWith(u"wayland") && handle && handle->isExposed()
            && !(handle->flags() & Qt::FramelessWindowHint)
            && !qEnvironmentVariableIntValue("QT_WAYLAND_DISABLE_WINDOWDECORATION");
    }

    TForm& m_form;
    QWidget* m_window;
    QScrollArea* m_scrollArea;
    QWidget* m_client;
    EventFilter m_filter;
    QRect m_outer;
    // Where Show() put the frame, on a platform where a window can place itself.
    std::optional<QPoint> m_placedAt;
    QSize m_fittedClient;
    bool m_outerSettled = false;
    bool m_shown = false;
    bool m_waitingForServerFrame = false;
};

class Label : public Native<TNativeLabel> {
public:
    Label()
        : Native(new QLabel(NewestClient()))
        , m_label(static_cast<QLabel*>(Widget()))
    {
        m_label->setTextFormat(Qt::PlainText);
        m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    void SetText(const String& text) override { m_label->setText(ToQString(text)); }
    void SetWordWrap(bool wordWrap) override { m_label->setWordWrap(wordWrap); }
    TSize TextExtent(bool wordWrap, int width) const override
    {
        if (wordWrap)
            return {width, m_label->heightForWidth(width)};
        // The label's size hint, for a plain text label with no frame, margin
        // or indent such as this one, laid out once: sizeHint() also lays the
        // text out twice more for the minimum size, which nothing here asks.
        // An empty label lays nothing out, and is sized by rules of its own.
        const QString text = m_label->text();
        if (text.isEmpty()) {
            const QSize hint = m_label->sizeHint();
            return {hint.width(), hint.height()};
        }
        m_label->ensurePolished();
        int flags = int(m_label->alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter));
        if (m_label->buddy() && text.contains(u'&'))
            flags |= Qt::TextShowMnemonic;
        const QMargins margins = m_label->contentsMargins();
        const int across = margins.left() + margins.right();
        const int down = margins.top() + margins.bottom();
        const QRect box = m_label->fontMetrics().boundingRect(QRect(0, 0, 2000 - across, 2000), flags, text);
        return {box.width() + across, box.height() + down};
    }
    void SetFocusControl(TNativeControl* control) override
    {
        m_label->setBuddy(control ? HolderOf(control)->Widget() : nullptr);
    }

private:
    QLabel* m_label;
};

class Panel : public Native<TNativePanel> {
public:
    Panel()
        : Native(new QLabel(NewestClient()))
        , m_label(static_cast<QLabel*>(Widget()))
    {
        m_label->setFrameStyle(QFrame::Panel | QFrame::Raised);
        m_label->setLineWidth(1);
        m_label->setTextFormat(Qt::PlainText);
        m_label->setAlignment(Qt::AlignCenter);
    }

    void SetText(const String& text) override { m_label->setText(ToQString(text)); }

private:
    QLabel* m_label;
};

class Button : public Native<TNativeButton> {
public:
    explicit Button(TButton& button)
        : Native(new QPushButton(NewestClient()))
        , m_button(static_cast<QPushButton*>(Widget()))
    {
        // Outside a dialog Qt presses a focused button on Space only; Enter too is expected.
        m_button->setAutoDefault(true);
        QObject::connect(m_button, &QPushButton::clicked, m_button, [&button] { button.Pressed(); });
    }

    void SetText(const String& text) override { m_button->setText(ToQString(text)); }
    void SetGlyph(TGlyph glyph) override
    {
        m_button->setIcon(glyph == TGlyph::Close ? desktop::StockGlyph(desktop::Glyph::Close, m_button) : QIcon());
    }
    void AnimateClick() override { m_button->animateClick(); }

private:
    QPushButton* m_button;
};

// An item answers a click anywhere in its cell, not only on its indicator and text.
class GroupButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class RadioGroup : public Native<TNativeRadioGroup> {
public:
    explicit RadioGroup(TRadioGroup& group)
        : Native(new QGroupBox(NewestClient()))
        , m_group(group)
        , m_box(static_cast<QGroupBox*>(Widget()))
    {
        m_buttons.setExclusive(true);
        QObject::connect(&m_buttons, &QButtonGroup::idToggled, m_box, [this](int id, bool checked) {
            if (checked)
                m_group.ItemChosen(id);
        });
    }

    QWidget* PartWidget(int part) const override
    {
        return part >= 0 && part < m_items.size() ? m_items[part] : nullptr;
    }
    const QList<QRadioButton*>& Items() const { return m_items; }

    void SetCaption(const String& caption) override { m_box->setTitle(ToQString(caption)); }
    void SetItems(const std::vector<String>& texts) override
    {
        const auto count = qsizetype(texts.size());
        while (m_items.size() > count)
            delete m_items.takeLast();
        while (m_items.size() < count) {
            auto* button = new GroupButton(m_box);
            m_buttons.addButton(button, int(m_items.size()));
            m_items.append(button);
            button->show();
        }
        for (qsizetype i = 0; i < count; ++i)
            m_items[i]->setText(ToQString(texts[std::size_t(i)]));
    }
    void ShowChosen(int index) override
    {
        // An exclusive group cannot uncheck its last button.
        const QSignalBlocker blocker(m_buttons);
        m_buttons.setExclusive(false);
        for (qsizetype i = 0; i < m_items.size(); ++i)
            m_items[i]->setChecked(i == index);
        m_buttons.setExclusive(true);
    }
    void SetItemBounds(int index, const TRect& bounds) override
    {
        m_items[index]->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
    }
    void SetTabItem(int index) override
    {
        for (qsizetype i = 0; i < m_items.size(); ++i)
            m_items[i]->setFocusPolicy(i == index ? Qt::StrongFocus : Qt::ClickFocus);
    }
    void SetItemDescription(int index, const String& description) override
    {
        Describe(m_items[index], ToQString(description));
    }

private:
    TRadioGroup& m_group;
    QGroupBox* m_box;
    QButtonGroup m_buttons;
    QList<QRadioButton*> m_items;
};

} // namespace

WidgetHolder* HolderOf(TNativeControl* native) { return dynamic_cast<WidgetHolder*>(native); }

QWidget* WidgetOf(const TControl& control) { return HolderOf(&control.Native())->Widget(); }

QList<QRadioButton*> ItemsOf(const TRadioGroup& group)
{
    return static_cast<const RadioGroup&>(static_cast<TNativeRadioGroup&>(group.Native())).Items();
}

TForm* FormOfWindow(const QWidget* window)
{
    for (const auto& [widget, form] : FormWindows()) {
        if (widget == window)
            return form;
    }
    return nullptr;
}

QFont ToQFont(const TFont& source)
{
    RegisterFontSubstitutes();
    // Asking for the substitute directly spares a fallback search over every installed font.
    QFont font(QFont::substitute(ToQString(source.Name())));
    font.setBold(Graphics::HasStyle(source.Style(), Graphics::fsBold));
    font.setItalic(Graphics::HasStyle(source.Style(), Graphics::fsItalic));
    font.setUnderline(Graphics::HasStyle(source.Style(), Graphics::fsUnderline));
    font.setStrikeOut(Graphics::HasStyle(source.Style(), Graphics::fsStrikeOut));
    const int height = source.Height();
    if (height < 0) {
        font.setPixelSize(-height);
    } else if (height > 0) {
        // A cell height includes the internal leading: scale by this family's own proportions.
        QFont probe = font;
        probe.setPixelSize(100);
        const qreal cell = QFontMetricsF(probe).height();
        font.setPixelSize(std::max(1, int(std::lround(height * 100 / cell))));
    }
    return font;
}

QAccessibleInterface* AccessibleWindow(const QString&, QObject* object)
{
    // Assistive technology sees a form's window as a frame named by its
    // title, as it sees other programs' main windows; Qt gives a plain
    // top-level widget no such role.
    if (object->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(object);
        if (FormOfWindow(widget))
            return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

std::unique_ptr<TNativeForm> WidgetSet::CreateForm(TForm& form) { return std::make_unique<Form>(form); }
std::unique_ptr<TNativeLabel> WidgetSet::CreateLabel(TLabel&) { return std::make_unique<Label>(); }
std::unique_ptr<TNativePanel> WidgetSet::CreatePanel(TPanel&) { return std::make_unique<Panel>(); }
std::unique_ptr<TNativeButton> WidgetSet::CreateButton(TButton& button) { return std::make_unique<Button>(button); }
std::unique_ptr<TNativeRadioGroup> WidgetSet::CreateRadioGroup(TRadioGroup& group)
{
    return std::make_unique<RadioGroup>(group);
}

} // namespace qt
