#pragma once

#include "ClassRegistry.h"
#include "FormAst.h"

#include <stdexcept>
#include <string>
#include <string_view>

class TForm;

namespace form {

// A description that does not load, with the place it went wrong.
class LoadError : public std::runtime_error {
public:
    LoadError(const std::string& file, Position position, const std::string& message);

    std::string file;
    Position position;
    std::string message;
};

// Reads a form description into a form whose class is the one the
// description's root object names: the form's own properties, its controls
// with theirs, the controls stored into the form's published fields, and each
// event bound to the form's handler of that name. Throws LoadError at the
// first problem, before anything is shown. Handlers that nothing binds are
// reported on standard error as warnings. `resource` is the program's
// resource or a file, as the widget set finds it.
void LoadForm(TForm& form, const std::string& resource, const std::string& displayName,
    const ClassRegistry& registry = ClassRegistry::Standard());

// The same from text in memory.
void LoadFormText(TForm& form, std::string_view utf8Text, const std::string& displayName,
    const ClassRegistry& registry = ClassRegistry::Standard());

} // namespace form
