#pragma once

#include <QObject>
#include <QStringList>

// A list of texts owned by a control, such as a radio group's items.
class TStrings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList Strings READ Strings WRITE SetStrings)

public:
    explicit TStrings(QObject* parent = nullptr);

    QStringList Strings() const { return m_strings; }
    void SetStrings(const QStringList& strings);

signals:
    void Changed();

private:
    QStringList m_strings;
};
