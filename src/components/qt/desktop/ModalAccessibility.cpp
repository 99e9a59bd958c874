#include "ModalAccessibility.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

namespace {

// Whether the layer holds this window's input back: set once, at install.
std::function<bool(const QWidget* window)> g_blocked;

bool Behind(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && g_blocked && g_blocked(widget->window());
}

// Qt's interface for a widget, passed through except for what changes the
// widget while its window is blocked. The cache owns both interfaces.
class GuardedInterface : public QAccessibleInterface,
                         public QAccessibleActionInterface,
                         public QAccessibleValueInterface,
                         public QAccessibleEditableTextInterface {
public:
    explicit GuardedInterface(QAccessibleInterface* inner)
        : m_inner(inner)
        , m_object(inner->object())
    {
    }

    // m_object is tested first, so that the inner interface is not asked once the widget is gone.
    bool isValid() const override { return m_object && m_inner->isValid(); }
    QObject* object() const override { return m_inner->object(); }
    QWindow* window() const override { return m_inner->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match = QAccessible::AllRelations) const override
    {
        return m_inner->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return m_inner->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return m_inner->childAt(x, y); }
    QAccessibleInterface* parent() const override { return m_inner->parent(); }
    QAccessibleInterface* child(int index) const override { return m_inner->child(index); }
    int childCount() const override { return m_inner->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_inner->indexOfChild(child); }
    QString text(QAccessible::Text t) const override { return m_inner->text(t); }
    void setText(QAccessible::Text t, const QString& text) override
    {
        // Captured by value, because the caller's string may be gone when the queued change runs.
        Later([t, text](QAccessibleInterface& inner) { inner.setText(t, text); });
    }
    QRect rect() const override { return m_inner->rect(); }
    QAccessible::Role role() const override { return m_inner->role(); }
    QAccessible::State state() const override { return m_inner->state(); }
    QColor foregroundColor() const override { return m_inner->foregroundColor(); }
    QColor backgroundColor() const override { return m_inner->backgroundColor(); }
    void virtual_hook(int id, void* data) override { m_inner->virtual_hook(id, data); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        void* inner = m_inner->interface_cast(type);
        // Callers are offered only what the inner interface supports, so the forwarding methods
        // below find a non-null one.
        if (!inner)
            return nullptr;
        switch (type) {
        // The result is a void pointer and each base lies at its own address within the object, so
        // the cast to the exact base is required.
        case QAccessible::ActionInterface: return static_cast<QAccessibleActionInterface*>(this);
        case QAccessible::ValueInterface: return static_cast<QAccessibleValueInterface*>(this);
        case QAccessible::EditableTextInterface: return static_cast<QAccessibleEditableTextInterface*>(this);
        default: return inner;
        }
    }

    QStringList actionNames() const override { return Action()->actionNames(); }
    QString localizedActionName(const QString& name) const override { return Action()->localizedActionName(name); }
    QString localizedActionDescription(const QString& name) const override
    {
        return Action()->localizedActionDescription(name);
    }
    void doAction(const QString& name) override
    {
        Later([name](QAccessibleInterface& inner) { inner.actionInterface()->doAction(name); });
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return Action()->keyBindingsForAction(name);
    }

    QVariant currentValue() const override { return Value()->currentValue(); }
    void setCurrentValue(const QVariant& value) override
    {
        Later([value](QAccessibleInterface& inner) { inner.valueInterface()->setCurrentValue(value); });
    }
    QVariant maximumValue() const override { return Value()->maximumValue(); }
    QVariant minimumValue() const override { return Value()->minimumValue(); }
    QVariant minimumStepSize() const override { return Value()->minimumStepSize(); }

    void deleteText(int start, int end) override
    {
        Later([start, end](QAccessibleInterface& inner) { inner.editableTextInterface()->deleteText(start, end); });
    }
    void insertText(int offset, const QString& text) override
    {
        Later([offset, text](QAccessibleInterface& inner) { inner.editableTextInterface()->insertText(offset, text); });
    }
    void replaceText(int start, int end, const QString& text) override
    {
        Later([start, end, text](
                  QAccessibleInterface& inner) { inner.editableTextInterface()->replaceText(start, end, text); });
    }

private:
    bool Blocked() const { return Behind(m_object); }
    QAccessibleActionInterface* Action() const { return m_inner->actionInterface(); }
    QAccessibleValueInterface* Value() const { return m_inner->valueInterface(); }

    // The tool is answered once this returns, so the change runs after the
    // answer, in the order asked: what it sets off, a modal box with its own
    // loop included, would otherwise hold the answer back until the box
    // closed. Blocked when asked or when its turn comes, it is dropped.
    template <typename Change> void Later(Change change)
    {
        if (!m_object || Blocked())
            return;
        QMetaObject::invokeMethod(
            m_object.data(),
            [object = m_object, change] {
                // The interface is looked up again from the object rather than through a captured
                // `this`, which the cache may have deleted meanwhile. Example: two presses are
                // queued on a button that opens a modal box with its own loop; the first blocks
                // the window, and the second, delivered inside that loop, stops here.
                auto* guarded = dynamic_cast<GuardedInterface*>(QAccessible::queryAccessibleInterface(object));
                if (guarded && guarded->isValid() && !guarded->Blocked())
                    change(*guarded->m_inner);
            },
            Qt::QueuedConnection);
    }

    QAccessibleInterface* m_inner;
    QPointer<QObject> m_object;
};

// The object whose inner interface is being fetched, or null outside such a fetch. It keeps
// GuardingFactory from wrapping its own request without end.
const QObject* g_creating = nullptr;

QAccessibleInterface* GuardingFactory(const QString&, QObject* object)
{
    // Returning null makes Qt go on to the next factory.
    if (!object || !object->isWidgetType() || object == g_creating)
        return nullptr;
    // Asked again for the same object, the other factories give the interface to wrap.
    const QObject* outer = std::exchange(g_creating, object);
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object);
    // Restored rather than cleared, since fetches can nest: if building A's interface asks for
    // B's, the value goes A, B, A, and further calls for A are still passed on.
    g_creating = outer;
    return inner ? new GuardedInterface(inner) : nullptr;
}

} // namespace

void BlockAssistiveInputBehindModalBoxes(std::function<bool(const QWidget* window)> blocked)
{
    g_blocked = std::move(blocked);
    QAccessible::removeFactory(GuardingFactory);
    QAccessible::installFactory(GuardingFactory);
}
