#pragma once

#include "Published.h"

#include <string>
#include <string_view>
#include <vector>

// Texts throughout the component layer: UTF-8, as the form description holds them.
using String = std::string;

// The base of every component: a name, an owner that destroys it, and the
// class description through which a form description sets it by name.
class TObject {
public:
    explicit TObject(TObject* owner = nullptr);
    virtual ~TObject();
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    const String& Name() const { return m_name; }
    void SetName(String name) { m_name = std::move(name); }

    TObject* Owner() const { return m_owner; }
    // The components this one owns, in the order they were made.
    const std::vector<TObject*>& Components() const { return m_components; }
    TObject* FindComponent(std::string_view name) const;

    static const TClassInfo ClassInfo;
    virtual const TClassInfo& ClassType() const { return ClassInfo; }
    bool InheritsFrom(const TClassInfo& ancestor) const { return ClassType().InheritsFrom(ancestor); }

protected:
    // Destroys the owned components, newest first; a derived class calls it
    // where they must go before its own state does.
    void DestroyComponents();

private:
    String m_name;
    TObject* m_owner = nullptr;
    std::vector<TObject*> m_components;
};

// The object as a T, or null if it is of another class.
template <class T> T* As(TObject* object)
{
    return object && object->InheritsFrom(T::ClassInfo) ? static_cast<T*>(object) : nullptr;
}
