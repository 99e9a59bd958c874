#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

class TObject;

// An event: what a control calls when it happens, with itself as the sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// What a class publishes to the form reader: its properties, each with its
// kind and setter, and on a form class its fields and handlers. Written by
// hand beside each class, so the reader calls the same setters a program
// would, with no run-time type system in between.

// The values of an enumeration or the members of a set, by their names.
struct TEnumInfo {
    struct Key {
        std::string_view name;
        int value;
    };
    std::string_view typeName;
    std::span<const Key> keys;

    const Key* Find(std::string_view name) const
    {
        for (const Key& key : keys) {
            if (key.name == name)
                return &key;
        }
        return nullptr;
    }
};

struct TClassInfo;

enum class TPropertyKind {
    Integer,
    Boolean,
    String,
    Strings, // a list of strings
    Enumeration, // one of TPropertyInfo::enumeration
    Set, // a set of TPropertyInfo::enumeration
    Component, // a reference by name to a component of TPropertyInfo::componentClass
    Parts, // an object set through its own properties, as Font.Height
    Event, // bound to a handler of the form by name
};

using TPropertyValue = std::variant<long long, bool, std::string, std::vector<std::string>, TObject*>;

struct TPropertyInfo {
    std::string_view name;
    TPropertyKind kind;
    void (*set)(TObject& object, TPropertyValue&& value) = nullptr;
    // Parts: the sub-object whose properties are set.
    TObject* (*parts)(TObject& object) = nullptr;
    // Event: the control's event that a handler is bound to.
    TNotifyEvent* (*event)(TObject& object) = nullptr;
    const TEnumInfo* enumeration = nullptr;
    const TClassInfo* componentClass = nullptr;
};

struct TFieldInfo {
    std::string_view name;
    const TClassInfo* componentClass;
    void (*store)(TObject& form, TObject* component);
};

struct THandlerInfo {
    std::string_view name;
    void (*call)(TObject& form, TObject* sender);
};

struct TClassInfo {
    std::string_view name;
    const TClassInfo* parent = nullptr;
    std::span<const TPropertyInfo> properties;
    // Null for a class a description cannot create.
    TObject* (*create)(TObject* owner) = nullptr;
    std::span<const TFieldInfo> fields = {};
    std::span<const THandlerInfo> handlers = {};

    bool InheritsFrom(const TClassInfo& ancestor) const
    {
        for (const TClassInfo* info = this; info; info = info->parent) {
            if (info == &ancestor)
                return true;
        }
        return false;
    }
    // The class's own property of this name or one it inherits.
    const TPropertyInfo* FindProperty(std::string_view propertyName) const
    {
        for (const TClassInfo* info = this; info; info = info->parent) {
            for (const TPropertyInfo& property : info->properties) {
                if (property.name == propertyName)
                    return &property;
            }
        }
        return nullptr;
    }
};

namespace published {

template <class> struct Member;
template <class C, class V> struct Member<void (C::*)(V)> {
    using Class = C;
    using Value = std::remove_cvref_t<V>;
};
template <class C, class V> struct Member<V* (C::*)()> {
    using Class = C;
    using Value = V;
};
template <class C, class V> struct Member<V* C::*> {
    using Class = C;
    using Value = V;
};
template <class C> struct Member<void (C::*)(TObject*)> {
    using Class = C;
    using Value = TObject*;
};

// The stored value as the setter's parameter takes it.
template <class V> V Convert(TPropertyValue&& value)
{
    if constexpr (std::is_same_v<V, bool>)
        return std::get<bool>(value);
    else if constexpr (std::is_same_v<V, std::string>)
        return std::get<std::string>(std::move(value));
    else if constexpr (std::is_same_v<V, std::vector<std::string>>)
        return std::get<std::vector<std::string>>(std::move(value));
    else if constexpr (std::is_pointer_v<V>)
        return static_cast<V>(std::get<TObject*>(value)); // the reader has checked the class
    else
        return static_cast<V>(std::get<long long>(value)); // ints, enumerations and sets
}

template <auto Setter> void Set(TObject& object, TPropertyValue&& value)
{
    using M = Member<decltype(Setter)>;
    (static_cast<typename M::Class&>(object).*Setter)(Convert<typename M::Value>(std::move(value)));
}

template <auto Getter> TObject* Parts(TObject& object)
{
    using M = Member<decltype(Getter)>;
    return (static_cast<typename M::Class&>(object).*Getter)();
}

template <auto Field> void Store(TObject& form, TObject* component)
{
    using M = Member<decltype(Field)>;
    static_cast<typename M::Class&>(form).*Field = static_cast<typename M::Value*>(component);
}

template <class> struct EventMember;
template <class C> struct EventMember<TNotifyEvent C::*> {
    using Class = C;
};

template <auto Event> TNotifyEvent* EventOf(TObject& object)
{
    return &(static_cast<typename EventMember<decltype(Event)>::Class&>(object).*Event);
}

template <auto Handler> void Call(TObject& form, TObject* sender)
{
    using M = Member<decltype(Handler)>;
    (static_cast<typename M::Class&>(form).*Handler)(sender);
}

} // namespace published

// The entries of a class's tables.
template <auto Setter> constexpr TPropertyInfo Integer(std::string_view name)
{
    return {name, TPropertyKind::Integer, published::Set<Setter>};
}
template <auto Setter> constexpr TPropertyInfo Boolean(std::string_view name)
{
    return {name, TPropertyKind::Boolean, published::Set<Setter>};
}
template <auto Setter> constexpr TPropertyInfo Text(std::string_view name)
{
    return {name, TPropertyKind::String, published::Set<Setter>};
}
template <auto Setter> constexpr TPropertyInfo Texts(std::string_view name)
{
    return {name, TPropertyKind::Strings, published::Set<Setter>};
}
template <auto Setter> constexpr TPropertyInfo Enumeration(std::string_view name, const TEnumInfo& values)
{
    return {name, TPropertyKind::Enumeration, published::Set<Setter>, nullptr, nullptr, &values};
}
template <auto Setter> constexpr TPropertyInfo SetOf(std::string_view name, const TEnumInfo& members)
{
    return {name, TPropertyKind::Set, published::Set<Setter>, nullptr, nullptr, &members};
}
template <auto Setter> constexpr TPropertyInfo Reference(std::string_view name, const TClassInfo& componentClass)
{
    return {name, TPropertyKind::Component, published::Set<Setter>, nullptr, nullptr, nullptr, &componentClass};
}
template <auto Getter> constexpr TPropertyInfo Parts(std::string_view name)
{
    return {name, TPropertyKind::Parts, nullptr, published::Parts<Getter>};
}
// An event: a TNotifyEvent member of the class.
template <auto Member> constexpr TPropertyInfo Event(std::string_view name)
{
    return {name, TPropertyKind::Event, nullptr, nullptr, published::EventOf<Member>};
}
template <auto Member> constexpr TFieldInfo Field(std::string_view name, const TClassInfo& componentClass)
{
    return {name, &componentClass, published::Store<Member>};
}
template <auto Method> constexpr THandlerInfo Handler(std::string_view name)
{
    return {name, published::Call<Method>};
}
