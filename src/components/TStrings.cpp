#include "TStrings.h"

TStrings::TStrings(QObject* parent)
    : QObject(parent)
{
}

void TStrings::SetStrings(const QStringList& strings)
{
    if (strings == m_strings)
        return;
    m_strings = strings;
    emit Changed();
}
