#pragma once

#include <QHash>
#include <QMetaObject>
#include <QString>

class QObject;
class TControl;

namespace form {

// The component classes a form description may name. Filled by explicit
// calls, so the order is fixed and a test can build a registry of its own.
class ClassRegistry {
public:
    using Factory = TControl* (*)(QObject* owner);
    struct Entry {
        const QMetaObject* metaObject;
        Factory create;
    };

    template <class T> void Register()
    {
        m_classes.insert(QString::fromLatin1(T::staticMetaObject.className()),
            Entry{&T::staticMetaObject, [](QObject* owner) -> TControl* { return new T(owner); }});
    }

    const Entry* Find(const QString& className) const;

    // The controls of the component layer.
    static ClassRegistry Standard();

private:
    QHash<QString, Entry> m_classes;
};

} // namespace form
