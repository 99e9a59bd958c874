/*
 * Turns the text of a form description into live controls. The text is parsed into a tree first; a
 * Reader then walks the tree once, creating controls and setting plain properties in the order of
 * the text. References to components and event handlers are only queued on the way, because a
 * component may come later in the text and an event must stay silent until loading is done. After
 * the walk the references are resolved, the form's fields filled and the controls checked, and the
 * events are bound last. The name table built during the walk serves duplicate checks, references,
 * describers and fields alike.
 */
#include "FormLoader.h"

#include "FormLexer.h"
#include "FormParser.h"
#include "IntegerRanges.h"

#include "TControl.h"
#include "TForm.h"
#include "WidgetSet.h"

#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace form {

// what() gives the whole line, such as "main.txt:3:5: unknown class 'TFoo'", while the fields keep
// its pieces for callers that show them separately.
LoadError::LoadError(const std::string& fileName, Position where, const std::string& what)
    : std::runtime_error(fileName + ':' + std::to_string(where.line) + ':' + std::to_string(where.column) + ": " + what)
    , file(fileName)
    , position(where)
    , message(what)
{
}

namespace {

std::string Quoted(std::string_view text)
{
    // The size is in bytes and Excerpt's limit is in characters. Text of up to 60 bytes cannot
    // exceed 60 characters, so only longer text needs Excerpt.
    return "'" + (text.size() <= 60 ? std::string(text) : Excerpt(text)) + "'";
}

std::string DescribeValue(const Tree& tree, const Value& value)
{
    switch (value.kind) {
    case ValueKind::Integer: return "the integer " + std::to_string(value.integer);
    case ValueKind::String: return "a string";
    case ValueKind::Identifier: return "the identifier " + Quoted(tree.TextOf(value));
    case ValueKind::Set: return "a set";
    case ValueKind::List: return "a list";
    }
    return {};
}

// An event bound to a handler, bound once the whole form has loaded.
struct Binding {
    // Points at the event inside the object that has it, so that object must stay in place until
    // Read assigns the binding.
    TNotifyEvent* event;
    const THandlerInfo* handler;
};

// A property naming another component, which may come later in the text.
struct Reference {
    // The object that has the property. For a dotted path it is a part of the control, not the
    // control itself, which is kept beside it for messages.
    TObject* target;
    const TPropertyInfo* property;
    const TControl* control;
    // Like the name below, a view into the tree's text, so a Reference must not outlive the tree.
    std::string_view path;
    std::string_view name;
    Position position;
};

// Folds ASCII letters on both sides, so TRUE matches True; other bytes must be identical.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Serves one load: the queues and the name table are filled by Read and never cleared. It holds
// references to its arguments and views into the tree, so these must outlive it.
class Reader {
public:
    Reader(TForm& form, const std::string& file, const ClassRegistry& registry, const Tree& tree)
        : m_form(form)
        , m_file(file)
        , m_registry(registry)
        , m_tree(tree)
    {
    }

    // The order matters. The walk must finish before any name is looked up, since names may point
    // forward. CheckLoaded comes after references and fields, so that it sees the controls
    // complete, and before Loaded, so that a form with a problem is never told it has loaded.
    // Events come last, so nothing done while loading can reach a handler through them.
    void Read()
    {
        const Object& root = m_tree.Root();
        const std::string_view rootClass = m_form.ClassType().name;
        // The comparison is exact, including case, unlike that of the keywords in the text.
        if (m_tree.TextOf(root.className) != rootClass) {
            Fail(root.classPosition,
                "the description is of class " + Quoted(m_tree.TextOf(root.className)) + ", but the form is a "
                    + std::string(rootClass));
        }
        m_form.SetName(std::string(m_tree.TextOf(root.name)));
        // The form's own name takes part in the table, so a control cannot reuse it and a
        // reference may name the form.
        m_names.emplace(m_tree.TextOf(root.name), Named{&m_form, root.namePosition});
        m_form.BeginLoading();
        m_controls.push_back({&m_form, &root});

        ReadObject(&m_form, root);
        ResolveReferences();
        // Gives null for an unknown name instead of failing; what that means is left to the
        // control that asks.
        const auto named = [this](const String& name) -> TControl* {
            const auto found = m_names.find(name);
            return found == m_names.end() ? nullptr : found->second.control;
        };
        for (const auto& [control, node] : m_controls)
            control->ResolveDescribers(named);
        StoreFields();
        CheckLoaded();
        m_form.Loaded();
        for (const Binding& binding : m_bindings) {
            // The closure copies the two pointers because the Reader and its bindings are gone
            // when an event fires. The form and its class information must therefore outlive the
            // event. Bindings run in the order of the text, so an event set twice keeps the later
            // handler.
            TForm* form = &m_form;
            const THandlerInfo* handler = binding.handler;
            *binding.event = [form, handler](TObject* sender) { handler->call(*form, sender); };
        }
        WarnUnboundHandlers();
    }

private:
    struct Named {
        TControl* control;
        Position position;
    };

    // Never returns, which lets callers use a pointer right after the check that calls this.
    [[noreturn]] void Fail(Position position, const std::string& message) const
    {
        throw LoadError(m_file, position, message);
    }

    // Gives, for example, TButton 'Save'. It needs the object's name, which is why ReadChild sets
    // the name before reading properties.
    static std::string Describe(const TObject* object)
    {
        return std::string(object->ClassType().name) + ' ' + Quoted(object->Name());
    }

    // Sets a control's own properties before any of its children exist. It recurses through
    // ReadChild, and the parser's nesting limit bounds the depth.
    void ReadObject(TControl* control, const Object& node)
    {
        for (const Property& property : m_tree.PropertiesOf(node))
            ReadProperty(control, property);
        for (const Object& child : m_tree.ChildrenOf(node))
            ReadChild(control, child);
    }

    void ReadChild(TControl* container, const Object& node)
    {
        const std::string_view name = m_tree.TextOf(node.name);
        // The name, class and container are checked before anything is created, so a refused
        // object leaves no control behind. Names are compared exactly: Ok and OK are two names.
        if (const auto earlier = m_names.find(name); earlier != m_names.end()) {
            Fail(node.namePosition,
                "duplicate name " + Quoted(name) + ", first used at " + std::to_string(earlier->second.position.line)
                    + ':' + std::to_string(earlier->second.position.column));
        }
        const TClassInfo* info = m_registry.Find(m_tree.TextOf(node.className));
        if (!info)
            Fail(node.classPosition, "unknown class " + Quoted(m_tree.TextOf(node.className)));
        if (!container->AcceptsControls())
            Fail(node.position, Describe(container) + " cannot hold other controls");

        // The cast is unchecked, so each class the registry can return must derive from TControl.
        auto* control = static_cast<TControl*>(info->create(&m_form));
        control->SetName(std::string(name));
        // Comes before the parent and the properties are set, so the control already knows it is
        // loading when those calls reach it.
        control->BeginLoading();
        control->SetParent(container);
        // Entered before the children are read, so a descendant with the same name is reported as
        // a duplicate.
        m_names.emplace(name, Named{control, node.namePosition});
        m_controls.push_back({control, &node});
        ReadObject(control, node);
    }

    // Walks a dotted path from the control inwards. For Font.Size, the part Font is looked up in
    // the control's class and must be of kind Parts, the target becomes the object that it yields,
    // and Size is then looked up in that object's class. A path without a dot skips the loop and
    // is looked up in the control itself.
    void ReadProperty(TControl* control, const Property& property)
    {
        const std::string_view path = m_tree.TextOf(property.path);
        // Throws through Fail, so the code after each use may rely on info being non-null.
        const auto unknown
            = [&] { Fail(property.position, "unknown property " + Quoted(path) + " of " + Describe(control)); };
        TObject* target = control;
        std::size_t start = 0;
        for (std::size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.', start)) {
            const std::string_view part = path.substr(start, dot - start);
            const TPropertyInfo* info = target->ClassType().FindProperty(part);
            if (!info)
                unknown();
            if (info->kind != TPropertyKind::Parts)
                Fail(property.position, "property " + Quoted(part) + " of " + Describe(control) + " has no parts");
            target = info->parts(*target);
            start = dot + 1;
        }
        const TPropertyInfo* info = target->ClassType().FindProperty(path.substr(start));
        if (!info)
            unknown();
        // A path that ends on a property with parts has no single value to set. Refusing it here
        // is what lets Assign ignore that kind.
        if (info->kind == TPropertyKind::Parts) {
            Fail(property.position,
                Quoted(path) + " of " + Describe(control) + " is set by its parts, as " + std::string(path) + ".Name");
        }
        Assign(target, *info, path, control, property.value);
    }

    // Checks the value against the property's kind, then sets it at once, or queues it for
    // components and events. The target receives the value, while path and control only serve
    // messages.
    void Assign(
        TObject* target, const TPropertyInfo& info, std::string_view path, const TControl* control, const Value& value)
    {
        // Built only for a message: loading a good description builds none.
        const auto owner = [&] { return Quoted(path) + " of " + Describe(control); };
        const auto expected = [&](const std::string& what) {
            Fail(value.position, owner() + " expects " + what + ", found " + DescribeValue(m_tree, value));
        };
        switch (info.kind) {
        case TPropertyKind::Integer:
            if (value.kind != ValueKind::Integer)
                expected("an integer");
            // The range is looked up by the whole path as written, and both of its ends are
            // allowed. A path without a range is refused outright, so a new integer property needs
            // one before a description can set it.
            if (const std::optional<IntegerRange> range = IntegerRangeOf(path);
                !range || value.integer < range->min || value.integer > range->max) {
                if (!range)
                    Fail(value.position, owner() + " cannot be set from a form description");
                Fail(value.position,
                    std::to_string(value.integer) + " is out of range for " + owner() + ", which takes "
                        + std::to_string(range->min) + " to " + std::to_string(range->max));
            }
            // Integers, enumerations and sets are all handed over as long long, so a setter meets
            // one integer type for the three kinds.
            info.set(*target, static_cast<long long>(value.integer));
            return;
        case TPropertyKind::Boolean: {
            const std::string_view text = m_tree.TextOf(value);
            const bool isTrue = EqualsIgnoringCase(text, "True");
            // The kind is tested as well as the text, because the string 'True' carries the same
            // text as the identifier True but is not a Boolean.
            if (value.kind != ValueKind::Identifier || !(isTrue || EqualsIgnoringCase(text, "False")))
                expected("True or False");
            info.set(*target, isTrue);
            return;
        }
        case TPropertyKind::String:
            if (value.kind != ValueKind::String)
                expected("a string");
            info.set(*target, std::string(m_tree.TextOf(value)));
            return;
        case TPropertyKind::Strings: {
            if (value.kind != ValueKind::List)
                expected("a list of strings, as ('a' 'b')");
            // Collected first and set in one call, so a wrong item leaves the property untouched.
            // An empty list () sets an empty vector.
            std::vector<std::string> strings;
            strings.reserve(m_tree.ItemsOf(value).size());
            for (const Value& item : m_tree.ItemsOf(value)) {
                if (item.kind != ValueKind::String) {
                    Fail(item.position,
                        owner() + " expects a list of strings, found " + DescribeValue(m_tree, item) + " in it");
                }
                strings.emplace_back(m_tree.TextOf(item));
            }
            info.set(*target, std::move(strings));
            return;
        }
        case TPropertyKind::Enumeration:
            info.set(*target, static_cast<long long>(Key(*info.enumeration, owner, value)));
            return;
        case TPropertyKind::Set: {
            if (value.kind != ValueKind::Set) {
                Fail(value.position,
                    owner() + " expects a set of " + std::string(info.enumeration->typeName) + ", as [a, b], found "
                        + DescribeValue(m_tree, value));
            }
            // The keys' values are combined as bits: keys worth 1 and 4 give 5, a repeated key
            // changes nothing, and [] gives 0. An enumeration used for a set must therefore give
            // its keys mask values, not ordinals.
            int bits = 0;
            for (const Value& item : m_tree.ItemsOf(value))
                bits |= Key(*info.enumeration, owner, item);
            info.set(*target, static_cast<long long>(bits));
            return;
        }
        case TPropertyKind::Component:
            if (value.kind != ValueKind::Identifier)
                expected("the name of a component");
            // The name is not looked up yet, as its component may still be unread. The value's
            // position is kept so that a later failure points at this place.
            m_references.push_back({target, &info, control, path, m_tree.TextOf(value), value.position});
            return;
        case TPropertyKind::Parts: return; // refused before
        case TPropertyKind::Event: BindEvent(*target, info, path, control, value); return;
        }
    }

    // Maps an identifier to its enumeration value; a value of another kind counts as not found and
    // gets the same message listing the valid keys. Owner is a callable, so its text is built only
    // on failure.
    template <class Owner> int Key(const TEnumInfo& enumeration, const Owner& owner, const Value& key) const
    {
        const TEnumInfo::Key* found
            = key.kind == ValueKind::Identifier ? enumeration.Find(m_tree.TextOf(key)) : nullptr;
        if (!found) {
            std::string keys;
            for (const TEnumInfo::Key& each : enumeration.keys)
                keys += (keys.empty() ? "" : ", ") + std::string(each.name);
            Fail(key.position, owner() + " expects one of " + keys + ", found " + DescribeValue(m_tree, key));
        }
        return found->value;
    }

    // Finds the handler at once, since the form's class is known from the start, but leaves the
    // event unassigned until Read has finished loading.
    void BindEvent(
        TObject& sender, const TPropertyInfo& info, std::string_view path, const TControl* control, const Value& value)
    {
        const auto owner = [&] { return std::string(path) + " of " + Describe(control); };
        if (value.kind != ValueKind::Identifier)
            Fail(value.position, owner() + " expects the name of a handler, found " + DescribeValue(m_tree, value));
        const std::string_view handlerName = m_tree.TextOf(value);
        const THandlerInfo* handler = FindHandler(handlerName);
        if (!handler) {
            Fail(value.position,
                std::string(m_form.ClassType().name) + " has no handler " + Quoted(handlerName) + " for " + owner());
        }
        m_bindings.push_back({info.event(sender), handler});
        // Counts a handler as bound even if a later setting of the same event replaces it.
        m_boundHandlers.insert(handler);
    }

    // A handler is one that the program's form class publishes.
    const THandlerInfo* FindHandler(std::string_view name) const
    {
        for (const THandlerInfo& handler : m_form.ClassType().handlers) {
            // The match is exact. The entry's address is returned because m_boundHandlers tells
            // handlers apart by it.
            if (handler.name == name)
                return &handler;
        }
        return nullptr;
    }

    // Both callers make these tests themselves and come here only after one has failed, so that
    // the owner's text is built just for a message. Their tests must stay in step with these: if
    // this returned, ResolveReferences would go on with the component it had refused.
    TControl* Component(
        std::string_view name, const TClassInfo& required, const std::string& owner, Position position) const
    {
        const auto found = m_names.find(name);
        if (found == m_names.end())
            Fail(position, "unknown component " + Quoted(name) + " for " + owner);
        TControl* component = found->second.control;
        if (!component->InheritsFrom(required)) {
            Fail(position,
                Quoted(name) + " is a " + std::string(component->ClassType().name) + ", but " + owner + " needs a "
                    + std::string(required.name));
        }
        return component;
    }

    void ResolveReferences()
    {
        for (const Reference& reference : m_references) {
            const auto found = m_names.find(reference.name);
            TControl* component = found == m_names.end() ? nullptr : found->second.control;
            if (!component || !component->InheritsFrom(*reference.property->componentClass)) {
                Component(reference.name, *reference.property->componentClass,
                    Quoted(reference.path) + " of " + Describe(reference.control), reference.position);
            }
            // The cast gives the setter a TObject pointer whatever the component's class.
            // References run in the order of the text, so the last setting of a property wins.
            reference.property->set(*reference.target, static_cast<TObject*>(component));
        }
    }

    // Every control the form's class declares must be in the description.
    void StoreFields()
    {
        const TClassInfo& formClass = m_form.ClassType();
        for (const TFieldInfo& field : formClass.fields) {
            const auto found = m_names.find(field.name);
            const auto owner = [&] { return "the field " + Quoted(field.name) + " of " + std::string(formClass.name); };
            // A field that matches only the form's own name counts as missing. The text has no
            // place to blame for an absent control, so the root's position is reported. Controls
            // without a field are not an error.
            if (found == m_names.end() || found->second.control == &m_form)
                Fail(m_tree.Root().position, owner() + " has no component in the description");
            TControl* component = found->second.control;
            if (!component->InheritsFrom(*field.componentClass))
                Component(field.name, *field.componentClass, owner(), found->second.position);
            field.store(m_form, component);
        }
    }

    // Stops at the first control with a problem. The form is asked first, then the controls in the
    // order of the text.
    void CheckLoaded() const
    {
        for (const auto& [control, node] : m_controls) {
            if (const auto problem = control->CheckLoaded()) {
                // The last setting of the property to blame, else the object.
                Position position = node->position;
                for (const Property& property : m_tree.PropertiesOf(*node)) {
                    const std::string_view path = m_tree.TextOf(property.path);
                    // Compares only the part before the first dot, so a problem with Font is
                    // placed at a setting of Font.Size. Without a dot the whole path is compared.
                    if (path.substr(0, path.find('.')) == problem->property)
                        position = property.position;
                }
                Fail(position, Describe(control) + ": " + problem->message);
            }
        }
    }

    // Only warns, as the form is complete by now. The names are views that need not end in a zero
    // byte, hence the explicit lengths, which printf takes as int.
    void WarnUnboundHandlers() const
    {
        for (const THandlerInfo& handler : m_form.ClassType().handlers) {
            if (!m_boundHandlers.contains(&handler)) {
                std::fprintf(stderr, "%s: warning: handler '%.*s' of %.*s is bound to no event\n", m_file.c_str(),
                    int(handler.name.size()), handler.name.data(), int(m_form.ClassType().name.size()),
                    m_form.ClassType().name.data());
            }
        }
    }

    TForm& m_form;
    const std::string& m_file;
    const ClassRegistry& m_registry;
    const Tree& m_tree;
    // The keys are views into the tree's text and the controls are not owned here.
    std::unordered_map<std::string_view, Named> m_names;
    std::vector<std::pair<TControl*, const Object*>> m_controls; // the form first, then in the order of the text
    std::vector<Binding> m_bindings;
    std::unordered_set<const THandlerInfo*> m_boundHandlers;
    std::vector<Reference> m_references;
};

} // namespace

// The parser gives either an error or a tree, so the tree is present once the error is ruled out.
// It stays alive in this scope for as long as the Reader holds views into it.
void LoadFormText(TForm& form, std::string_view utf8Text, const std::string& displayName, const ClassRegistry& registry)
{
    const ParseResult parsed = ParseForm(utf8Text);
    if (parsed.error)
        throw LoadError(displayName, parsed.error->position, parsed.error->message);
    Reader(form, displayName, registry, *parsed.tree).Read();
}

void LoadForm(TForm& form, const std::string& resource, const std::string& displayName, const ClassRegistry& registry)
{
    std::string error;
    // One byte past the limit is enough for the parser to refuse it.
    const std::optional<std::string> text = WidgetSet().ReadResource(resource, MaxSourceBytes + 1, error);
    // No text was read, so the error is placed at the start, 1:1.
    if (!text)
        throw LoadError(displayName, Position{1, 1}, "cannot read the form description: " + error);
    LoadFormText(form, *text, displayName, registry);
}

} // namespace form
