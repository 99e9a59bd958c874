#pragma once

#include "ClassRegistry.h"
#include "FormAst.h"

#include <QString>

#include <stdexcept>

class TForm;

namespace form {

// A description that does not load, with the place it went wrong.
class LoadError : public std::runtime_error {
public:
    LoadError(const QString& file, Position position, const QString& message);

    QString file;
    Position position;
    QString message;
};

// Reads a form description into a form whose class is the one the
// description's root object names: the form's own properties, its controls
// with theirs, the controls stored into the form's published fields, and each
// event bound to the form's handler of that name. Throws LoadError at the
// first problem, before anything is shown. Handlers that nothing binds are
// reported on standard error as warnings.
void LoadForm(TForm& form, const QString& resourcePath, const QString& displayName,
    const ClassRegistry& registry = ClassRegistry::Standard());

// The same from text in memory.
void LoadFormText(TForm& form, const QByteArray& utf8Text, const QString& displayName,
    const ClassRegistry& registry = ClassRegistry::Standard());

} // namespace form
