#include "TControl.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalBlocker>
#include <QWidget>

#include <algorithm>

TControl::TControl(QWidget* widget, QObject* owner)
    : QObject(owner)
    , m_widget(widget)
{
    m_widget->installEventFilter(this);
    connect(&m_font, &TFont::Changed, this, [this] {
        m_parentFont = false;
        // A description sets a font one part at a time; resolve it once, when loaded.
        if (!m_loading)
            ApplyFont();
    });
}

TControl::~TControl()
{
    if (m_parent)
        m_parent->m_controls.removeOne(this);
    for (TControl* child : std::as_const(m_controls))
        child->m_parent = nullptr;
    delete m_widget;
}

void TControl::SetParent(TControl* parent)
{
    if (parent == m_parent)
        return;
    if (m_parent)
        m_parent->m_controls.removeOne(this);
    m_parent = parent;
    if (m_parent)
        m_parent->m_controls.append(this);
    m_widget->setParent(m_parent ? m_parent->ClientWidget() : nullptr);
    if (m_parent)
        m_widget->show();
}

QWidget* TControl::Widget() const { return m_widget.data(); }

QRect TControl::BoundsRect() const { return m_widget->geometry(); }
int TControl::Left() const { return BoundsRect().left(); }
int TControl::Top() const { return BoundsRect().top(); }
int TControl::Width() const { return BoundsRect().width(); }
int TControl::Height() const { return BoundsRect().height(); }
void TControl::SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
void TControl::SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
void TControl::SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
void TControl::SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

void TControl::SetBounds(int left, int top, int width, int height)
{
    m_widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
    NotifyBoundsChanged();
}

void TControl::NotifyBoundsChanged()
{
    if (m_parent && !m_loading)
        m_parent->ChildBoundsChanged();
}

bool TControl::Enabled() const { return m_widget->isEnabled(); }

void TControl::SetEnabled(bool enabled)
{
    // Before the widget goes grey: Qt drops the focus of a disabled child
    // instead of passing it on, and an inactive window would give it back to
    // the disabled item when it is activated.
    if (!enabled)
        PassFocusOn();
    m_widget->setEnabled(enabled);
}

void TControl::PassFocusOn()
{
    QWidget* window = m_widget->window();
    QWidget* focus = window->focusWidget();
    if (!focus || !(focus == m_widget || m_widget->isAncestorOf(focus)))
        return;
    for (QWidget* next = focus->nextInFocusChain(); next && next != focus; next = next->nextInFocusChain()) {
        const bool inside = next == m_widget || m_widget->isAncestorOf(next);
        if (!inside && window->isAncestorOf(next) && next->isEnabled() && next->isVisibleTo(window)
            && (next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TControl::SetDescribedBy(const QStringList& names)
{
    for (TControl* describer : Describers())
        disconnect(describer, &TControl::TextChanged, this, &TControl::UpdateDescription);
    m_describedBy = names;
    m_describers.clear();
    if (m_loading)
        return; // found and connected once every control is there
    m_describers = FindOnForm(m_describedBy);
    ConnectDescribers();
}

void TControl::ResolveDescribers(const ControlLookup& find)
{
    m_describers.clear();
    m_describers.reserve(m_describedBy.size());
    for (const QString& name : m_describedBy)
        m_describers.append(find(name));
}

TControl* TControl::FindOnForm(const QString& name) const
{
    const TControl* form = this;
    while (form->m_parent)
        form = form->m_parent;
    if (name == form->objectName())
        return const_cast<TControl*>(form);
    return form->findChild<TControl*>(name, Qt::FindDirectChildrenOnly);
}

QList<QPointer<TControl>> TControl::FindOnForm(const QStringList& names) const
{
    QList<QPointer<TControl>> found;
    found.reserve(names.size());
    for (const QString& name : names)
        found.append(FindOnForm(name));
    return found;
}

void TControl::ConnectDescribers()
{
    for (TControl* describer : Describers())
        connect(describer, &TControl::TextChanged, this, &TControl::UpdateDescription, Qt::UniqueConnection);
    UpdateDescription();
}

QList<TControl*> TControl::Describers() const
{
    QList<TControl*> found;
    for (TControl* describer : m_describers) {
        if (describer)
            found.append(describer);
    }
    return found;
}

QString TControl::Text() const { return property("Caption").toString(); }

QString TControl::Description() const
{
    QStringList texts;
    for (const TControl* describer : Describers()) {
        if (const QString text = describer->Text(); !text.isEmpty())
            texts.append(text);
    }
    return texts.join(QLatin1Char(' '));
}

void TControl::UpdateDescription()
{
    if (!m_loading)
        ShowDescription(Description());
}

void TControl::ShowDescription(const QString& description) { m_widget->setAccessibleDescription(description); }

QString TControl::Sentences(const QStringList& texts)
{
    QStringList sentences;
    for (const QString& text : texts) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            continue;
        const bool ended = QStringLiteral(".!?…").contains(trimmed.back());
        sentences.append(ended ? trimmed : trimmed + QLatin1Char('.'));
    }
    return sentences.join(QLatin1Char(' '));
}

std::optional<TControl::LoadProblem> TControl::CheckLoaded() const
{
    const QList<QPointer<TControl>> found
        = m_describers.size() == m_describedBy.size() ? m_describers : FindOnForm(m_describedBy);
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (!found[i]) {
            return LoadProblem{
                "DescribedBy", QStringLiteral("DescribedBy names no control '%1'").arg(m_describedBy[i])};
        }
    }
    return std::nullopt;
}

void TControl::SetTabOrder(int tabOrder)
{
    m_tabOrder = tabOrder;
    if (m_parent && !m_loading && !m_parent->m_loading)
        m_parent->ArrangeTabOrder();
}

TFont* TControl::Font()
{
    // An inherited font reads as the parent's, so that changing one value
    // starts from what the control shows.
    if (m_parentFont && m_parent) {
        const QSignalBlocker blocker(m_font);
        m_font.Assign(*m_parent->Font());
    }
    return &m_font;
}

void TControl::SetParentFont(bool parentFont)
{
    if (parentFont == m_parentFont)
        return;
    m_parentFont = parentFont;
    ApplyFont();
}

void TControl::SetColor(TColor color)
{
    m_color = color;
    m_parentColor = false;
    ApplyPalette();
}

void TControl::ApplyFont()
{
    // An unresolved QFont and palette make Qt inherit the parent's.
    m_widget->setFont(m_parentFont ? QFont() : m_font.ToQFont());
    ApplyPalette();
}

void TControl::ApplyPalette()
{
    QPalette palette;
    if (!m_parentFont) {
        const QColor text = Graphics::TextColorOn(m_font.Color(), FaceColor());
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            palette.setColor(QPalette::Active, role, text);
            palette.setColor(QPalette::Inactive, role, text);
        }
    }
    if (!m_parentColor) {
        const QColor face = Graphics::ToQColor(m_color);
        palette.setColor(QPalette::Window, face);
        palette.setColor(QPalette::Button, face);
    }
    m_widget->setPalette(palette);
    m_widget->setAutoFillBackground(!m_parentColor);
}

void TControl::ReapplyPalettes()
{
    ApplyPalette();
    for (TControl* child : std::as_const(m_controls))
        child->ReapplyPalettes();
}

QColor TControl::FaceColor() const
{
    for (const TControl* control = this; control; control = control->m_parent) {
        if (!control->m_parentColor)
            return Graphics::ToQColor(control->m_color);
    }
    return QGuiApplication::palette().color(QPalette::Window);
}

void TControl::Loaded()
{
    m_loading = false;
    ApplyFont();
    ArrangeTabOrder();
    if (m_describers.size() != m_describedBy.size())
        m_describers = FindOnForm(m_describedBy);
    ConnectDescribers();
}

QList<TControl*> TControl::ControlsInTabOrder() const
{
    QList<TControl*> ordered = m_controls;
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const TControl* a, const TControl* b) { return a->m_tabOrder < b->m_tabOrder; });
    return ordered;
}

void TControl::ArrangeTabOrder()
{
    QWidget* previous = nullptr;
    for (const TControl* control : ControlsInTabOrder()) {
        for (QWidget* widget : control->TabWidgets()) {
            if (previous)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }
}

bool TControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget) {
        if (event->type() == QEvent::FontChange)
            FontChanged();
        else if (event->type() == QEvent::Resize)
            Resized();
    }
    return QObject::eventFilter(watched, event);
}
