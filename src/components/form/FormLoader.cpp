#include "FormLoader.h"

#include "FormLexer.h"
#include "FormParser.h"
#include "IntegerRanges.h"

#include "TControl.h"
#include "TForm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QStringList>
#include <QVariant>

#include <cstdio>

namespace form {

LoadError::LoadError(const QString& file_, Position position_, const QString& message_)
    : std::runtime_error(
        QStringLiteral("%1:%2:%3: %4").arg(file_).arg(position_.line).arg(position_.column).arg(message_).toStdString())
    , file(file_)
    , position(position_)
    , message(message_)
{
}

namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QString Quoted(const QString& text)
{
    // Names are ASCII, so no more than 60 UTF-16 units have no more than 60 characters.
    const QString shown = text.size() <= 60 ? text : QString::fromStdString(excerpt(text.toStdString()));
    return QLatin1Char('\'') + shown + QLatin1Char('\'');
}

QString ClassName(const QMetaObject* metaObject) { return QString::fromLatin1(metaObject->className()); }

QString DescribeValue(const Tree& tree, const Value& value)
{
    switch (value.kind) {
    case ValueKind::Integer: return QStringLiteral("the integer %1").arg(value.integer);
    case ValueKind::String: return QStringLiteral("a string");
    case ValueKind::Identifier: return QStringLiteral("the identifier ") + Quoted(FromUtf8(tree.text(value)));
    case ValueKind::Set: return QStringLiteral("a set");
    case ValueKind::List: return QStringLiteral("a list");
    }
    return {};
}

// An event bound to a handler, connected once the whole form has loaded.
struct Binding {
    QObject* sender;
    QMetaMethod signal;
    QMetaMethod handler;
};

// A property naming another component, which may come later in the text.
struct Reference {
    QObject* target;
    QMetaProperty property;
    QString owner; // for messages: "FocusControl of TLabel 'Label4'"
    QString name;
    Position position;
};

class Reader {
public:
    Reader(TForm& form, const QString& file, const ClassRegistry& registry, const Tree& tree)
        : m_form(form)
        , m_file(file)
        , m_registry(registry)
        , m_tree(tree)
    {
    }

    void Read()
    {
        const Object& root = m_tree.root();
        const QString rootClass = ClassName(m_form.metaObject());
        if (Text(root.className) != rootClass) {
            Fail(root.classPosition,
                QStringLiteral("the description is of class %1, but the form is a %2")
                    .arg(Quoted(Text(root.className)), rootClass));
        }
        m_form.setObjectName(Text(root.name));
        m_names.insert(m_form.objectName(), {&m_form, root.namePosition});
        m_form.BeginLoading();
        m_controls.append(&m_form);
        m_objectPositions.insert(&m_form, root.position);

        ReadObject(&m_form, root);
        ResolveReferences();
        const auto named = [this](const QString& name) { return m_names.value(name).first; };
        for (TControl* control : std::as_const(m_controls))
            control->ResolveDescribers(named);
        StoreFields();
        CheckLoaded();
        for (qsizetype i = 1; i < m_controls.size(); ++i)
            m_controls[i]->Loaded();
        m_form.Loaded();
        for (const Binding& binding : std::as_const(m_bindings))
            QMetaObject::connect(binding.sender, binding.signal.methodIndex(), &m_form, binding.handler.methodIndex());
        WarnUnboundHandlers();
    }

private:
    [[noreturn]] void Fail(Position position, const QString& message) const
    {
        throw LoadError(m_file, position, message);
    }

    static QString Describe(const QObject* object)
    {
        return ClassName(object->metaObject()) + QLatin1Char(' ') + Quoted(object->objectName());
    }

    void ReadObject(TControl* control, const Object& node)
    {
        for (const Property& property : m_tree.properties(node))
            ReadProperty(control, property);
        for (const Object& child : m_tree.children(node))
            ReadChild(control, child);
    }

    void ReadChild(TControl* container, const Object& node)
    {
        const QString name = Text(node.name);
        if (const auto earlier = m_names.constFind(name); earlier != m_names.cend()) {
            Fail(node.namePosition,
                QStringLiteral("duplicate name %1, first used at %2:%3")
                    .arg(Quoted(name))
                    .arg(earlier->second.line)
                    .arg(earlier->second.column));
        }
        const ClassRegistry::Entry* entry = m_registry.Find(Text(node.className));
        if (!entry)
            Fail(node.classPosition, QStringLiteral("unknown class %1").arg(Quoted(Text(node.className))));
        if (!container->AcceptsControls())
            Fail(node.position, QStringLiteral("%1 cannot hold other controls").arg(Describe(container)));

        TControl* control = entry->create(&m_form);
        control->setObjectName(name);
        control->BeginLoading();
        control->SetParent(container);
        m_names.insert(name, {control, node.namePosition});
        m_controls.append(control);
        m_objectPositions.insert(control, node.position);
        ReadObject(control, node);
    }

    // The properties a description may set: those of the component classes,
    // not QObject's own, and on the form not the fields and handlers that
    // the program's class adds.
    int FirstSettable(const QObject*) const { return QObject::staticMetaObject.propertyCount(); }
    int EndSettable(const QObject* object) const
    {
        return object == &m_form ? TForm::staticMetaObject.propertyCount() : object->metaObject()->propertyCount();
    }

    std::optional<QMetaProperty> FindProperty(const QObject* object, std::string_view name) const
    {
        const int index = object->metaObject()->indexOfProperty(QByteArray(name.data(), qsizetype(name.size())));
        if (index < FirstSettable(object) || index >= EndSettable(object))
            return std::nullopt;
        return object->metaObject()->property(index);
    }

    static std::optional<QMetaMethod> FindEvent(const QObject* object, std::string_view name)
    {
        if (!name.starts_with("On"))
            return std::nullopt;
        const QMetaObject* metaObject = object->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < metaObject->methodCount(); ++i) {
            const QMetaMethod method = metaObject->method(i);
            if (method.methodType() == QMetaMethod::Signal
                && method.name() == QByteArrayView(name.data(), qsizetype(name.size())))
                return method;
        }
        return std::nullopt;
    }

    void ReadProperty(TControl* control, const Property& property)
    {
        const QString path = Text(property.path);
        const std::vector<std::string_view> parts = m_tree.path(property);
        const auto unknown = [&] {
            Fail(property.position, QStringLiteral("unknown property %1 of %2").arg(Quoted(path), Describe(control)));
        };
        m_propertyPositions.insert(
            {control, QByteArray(parts.front().data(), qsizetype(parts.front().size()))}, property.position);

        QObject* target = control;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            const auto part = FindProperty(target, parts[i]);
            if (!part)
                unknown();
            if (!part->metaType().flags().testFlag(QMetaType::PointerToQObject)) {
                Fail(property.position,
                    QStringLiteral("property %1 of %2 has no parts")
                        .arg(Quoted(FromUtf8(parts[i])), Describe(control)));
            }
            target = part->read(target).value<QObject*>();
            if (!target)
                unknown();
        }

        const std::string_view name = parts.back();
        if (const auto event = FindEvent(target, name)) {
            BindEvent(target, *event, path, control, property.value);
            return;
        }
        const auto meta = FindProperty(target, name);
        if (!meta)
            unknown();
        if (!meta->isWritable()) {
            if (meta->metaType().flags().testFlag(QMetaType::PointerToQObject)) {
                Fail(property.position,
                    QStringLiteral("%1 of %2 is set by its parts, as %3.Name")
                        .arg(Quoted(path), Describe(control), path));
            }
            Fail(property.position,
                QStringLiteral("property %1 of %2 is read-only").arg(Quoted(path), Describe(control)));
        }
        Assign(target, *meta, path, control, property.value);
    }

    void BindEvent(
        QObject* sender, const QMetaMethod& signal, const QString& path, const TControl* control, const Value& value)
    {
        const QString owner = path + QStringLiteral(" of ") + Describe(control);
        if (value.kind != ValueKind::Identifier) {
            Fail(value.position,
                QStringLiteral("%1 expects the name of a handler, found %2").arg(owner, DescribeValue(m_tree, value)));
        }
        const QString handlerName = FromUtf8(m_tree.text(value));
        const auto handler = FindHandler(handlerName);
        if (!handler) {
            Fail(value.position,
                QStringLiteral("%1 has no handler %2 for %3")
                    .arg(ClassName(m_form.metaObject()), Quoted(handlerName), owner));
        }
        if (!QMetaObject::checkConnectArgs(signal, *handler)) {
            Fail(value.position,
                QStringLiteral("handler %1 of %2 does not take what %3 passes (%4)")
                    .arg(Quoted(handlerName), ClassName(m_form.metaObject()), owner,
                        QString::fromLatin1(signal.parameterTypes().join(", "))));
        }
        m_bindings.append({sender, signal, *handler});
        m_boundHandlers.insert(handler->methodIndex());
    }

    // A handler is a public slot that the program's form class itself declares.
    std::optional<QMetaMethod> FindHandler(const QString& name) const
    {
        const QMetaObject* metaObject = m_form.metaObject();
        for (int i = TForm::staticMetaObject.methodCount(); i < metaObject->methodCount(); ++i) {
            const QMetaMethod method = metaObject->method(i);
            if (IsHandler(method) && QString::fromLatin1(method.name()) == name)
                return method;
        }
        return std::nullopt;
    }

    static bool IsHandler(const QMetaMethod& method)
    {
        return method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public;
    }

    void Assign(
        QObject* target, const QMetaProperty& meta, const QString& path, const TControl* control, const Value& value)
    {
        const QString owner = Quoted(path) + QStringLiteral(" of ") + Describe(control);
        const auto expected = [&](const QString& what) {
            Fail(value.position,
                QStringLiteral("%1 expects %2, found %3").arg(owner, what, DescribeValue(m_tree, value)));
        };
        const QMetaType type = meta.metaType();
        QVariant variant;
        if (meta.isEnumType()) {
            variant = EnumValue(meta, owner, value);
        } else if (type.flags().testFlag(QMetaType::PointerToQObject)) {
            if (value.kind != ValueKind::Identifier)
                expected(QStringLiteral("the name of a component"));
            m_references.append({target, meta, owner, FromUtf8(m_tree.text(value)), value.position});
            return;
        } else if (type.id() == QMetaType::Bool) {
            const QString text = FromUtf8(m_tree.text(value));
            const bool isTrue = text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
            const bool isFalse = text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0;
            if (value.kind != ValueKind::Identifier || !(isTrue || isFalse))
                expected(QStringLiteral("True or False"));
            variant = isTrue;
        } else if (type.id() == QMetaType::Int) {
            if (value.kind != ValueKind::Integer)
                expected(QStringLiteral("an integer"));
            const std::optional<IntegerRange> range = integerRange(path.toStdString());
            if (!range)
                Fail(value.position, QStringLiteral("%1 cannot be set from a form description").arg(owner));
            if (value.integer < range->min || value.integer > range->max) {
                Fail(value.position,
                    QStringLiteral("%1 is out of range for %2, which takes %3 to %4")
                        .arg(value.integer)
                        .arg(owner)
                        .arg(range->min)
                        .arg(range->max));
            }
            variant = int(value.integer);
        } else if (type.id() == QMetaType::QString) {
            if (value.kind != ValueKind::String)
                expected(QStringLiteral("a string"));
            variant = FromUtf8(m_tree.text(value));
        } else if (type.id() == QMetaType::QStringList) {
            QStringList strings;
            if (value.kind == ValueKind::List) {
                for (const Value& item : m_tree.items(value)) {
                    if (item.kind != ValueKind::String) {
                        Fail(item.position,
                            QStringLiteral("%1 expects a list of strings, found %2 in it")
                                .arg(owner, DescribeValue(m_tree, item)));
                    }
                    strings.append(FromUtf8(m_tree.text(item)));
                }
            } else {
                expected(QStringLiteral("a list of strings, as ('a' 'b')"));
            }
            variant = strings;
        } else {
            Fail(value.position, QStringLiteral("%1 cannot be set from a form description").arg(owner));
        }
        if (!meta.write(target, variant))
            Fail(value.position, QStringLiteral("%1 does not take %2").arg(owner, DescribeValue(m_tree, value)));
    }

    QVariant EnumValue(const QMetaProperty& meta, const QString& owner, const Value& value) const
    {
        const QMetaEnum enumeration = meta.enumerator();
        const QString typeName = QString::fromLatin1(enumeration.name());
        const auto keyValue = [&](const Value& key) {
            bool ok = false;
            const std::string_view text = m_tree.text(key);
            const int result = enumeration.keyToValue(QByteArray(text.data(), qsizetype(text.size())), &ok);
            if (key.kind != ValueKind::Identifier || !ok) {
                QStringList keys;
                for (int i = 0; i < enumeration.keyCount(); ++i)
                    keys.append(QString::fromLatin1(enumeration.key(i)));
                Fail(key.position,
                    QStringLiteral("%1 expects one of %2, found %3")
                        .arg(owner, keys.join(QStringLiteral(", ")), DescribeValue(m_tree, key)));
            }
            return result;
        };
        int number = 0;
        if (enumeration.isFlag()) {
            if (value.kind != ValueKind::Set) {
                Fail(value.position,
                    QStringLiteral("%1 expects a set of %2, as [a, b], found %3")
                        .arg(owner, typeName, DescribeValue(m_tree, value)));
            }
            for (const Value& item : m_tree.items(value))
                number |= keyValue(item);
        } else {
            number = keyValue(value);
        }
        // Enumerations and flags of the component layer are stored as an int.
        Q_ASSERT(meta.metaType().sizeOf() == sizeof(int));
        return QVariant(meta.metaType(), &number);
    }

    QObject* Component(const QString& name, const QMetaObject* required, const QString& owner, Position position) const
    {
        const auto found = m_names.constFind(name);
        if (found == m_names.cend())
            Fail(position, QStringLiteral("unknown component %1 for %2").arg(Quoted(name), owner));
        QObject* component = found->first;
        if (required && !component->metaObject()->inherits(required)) {
            Fail(position,
                QStringLiteral("%1 is a %2, but %3 needs a %4")
                    .arg(Quoted(name), ClassName(component->metaObject()), owner, ClassName(required)));
        }
        return component;
    }

    static void WritePointer(QObject* target, const QMetaProperty& meta, QObject* component)
    {
        // A checked QObject-derived pointer: the same address for every base.
        meta.write(target, QVariant(meta.metaType(), &component));
    }

    void ResolveReferences()
    {
        for (const Reference& reference : std::as_const(m_references)) {
            QObject* component = Component(
                reference.name, reference.property.metaType().metaObject(), reference.owner, reference.position);
            WritePointer(reference.target, reference.property, component);
        }
    }

    // Every control the form's class declares must be in the description.
    void StoreFields()
    {
        const QMetaObject* metaObject = m_form.metaObject();
        for (int i = TForm::staticMetaObject.propertyCount(); i < metaObject->propertyCount(); ++i) {
            const QMetaProperty field = metaObject->property(i);
            if (!field.metaType().flags().testFlag(QMetaType::PointerToQObject))
                continue;
            const QString name = QString::fromLatin1(field.name());
            const QString owner = QStringLiteral("the field %1 of %2").arg(Quoted(name), ClassName(metaObject));
            if (!m_names.contains(name) || m_names.value(name).first == &m_form)
                Fail(m_tree.root().position, QStringLiteral("%1 has no component in the description").arg(owner));
            const auto& [component, position] = m_names.value(name);
            WritePointer(&m_form, field, Component(name, field.metaType().metaObject(), owner, position));
        }
    }

    void CheckLoaded() const
    {
        for (TControl* control : m_controls) {
            if (const auto problem = control->CheckLoaded()) {
                const Position position
                    = m_propertyPositions.value({control, problem->property}, m_objectPositions.value(control));
                Fail(position, Describe(control) + QStringLiteral(": ") + problem->message);
            }
        }
    }

    void WarnUnboundHandlers() const
    {
        const QMetaObject* metaObject = m_form.metaObject();
        for (int i = TForm::staticMetaObject.methodCount(); i < metaObject->methodCount(); ++i) {
            const QMetaMethod method = metaObject->method(i);
            if (IsHandler(method) && !m_boundHandlers.contains(i)) {
                std::fprintf(stderr, "%s: warning: handler '%s' of %s is bound to no event\n", qPrintable(m_file),
                    method.name().constData(), metaObject->className());
            }
        }
    }

    QString Text(form::Text text) const { return FromUtf8(m_tree.text(text)); }

    TForm& m_form;
    QString m_file;
    const ClassRegistry& m_registry;
    const Tree& m_tree;
    QHash<QString, std::pair<TControl*, Position>> m_names;
    QList<TControl*> m_controls; // the form first, then in the order of the text
    QHash<std::pair<TControl*, QByteArray>, Position> m_propertyPositions;
    QHash<TControl*, Position> m_objectPositions;
    QList<Binding> m_bindings;
    QSet<int> m_boundHandlers;
    QList<Reference> m_references;
};

} // namespace

void LoadFormText(TForm& form, const QByteArray& utf8Text, const QString& displayName, const ClassRegistry& registry)
{
    const ParseResult parsed = parseForm(std::string_view(utf8Text.constData(), std::size_t(utf8Text.size())));
    if (parsed.error)
        throw LoadError(displayName, parsed.error->position, FromUtf8(parsed.error->message));
    try {
        Reader(form, displayName, registry, *parsed.tree).Read();
    } catch (...) {
        // The half-built form goes before any event loop has run, and Qt
        // drops each widget's queued request to be polished with a search of
        // the whole queue: a scan per widget. Delivered now, as the loop
        // would deliver them, they go in one pass; shown widgets are polished
        // already, so for them the request does nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
        throw;
    }
}

void LoadForm(TForm& form, const QString& resourcePath, const QString& displayName, const ClassRegistry& registry)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw LoadError(
            displayName, Position{1, 1}, QStringLiteral("cannot read the form description: ") + file.errorString());
    // One byte past the limit is enough for the parser to refuse it.
    LoadFormText(form, file.read(qint64(maxSourceBytes) + 1), displayName, registry);
}

} // namespace form
