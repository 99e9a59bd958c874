/*
 * TEST defines a function and a static Registrar that adds it to the list behind Tests() during
 * static initialisation, and RunAll later calls it from there. CHECK and CHECK_EQ report through
 * Fail without leaving the test, so one run can show several failures.
 */
#pragma once

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// A test runner small enough to need nothing but the standard library, so
// that the layer's tests run wherever the layer is built, under Wine too.
namespace check {

struct Test {
    // Held as a bare pointer, so the text must outlive the list; TEST passes a string literal.
    const char* name;
    std::function<void()> run;
};

std::vector<Test>& Tests();
// Marks the running test failed, with where and why.
void Fail(const char* file, int line, const std::string& what);
int RunAll(int argc, char** argv);

struct Registrar {
    Registrar(const char* name, std::function<void()> run) { Tests().push_back({name, std::move(run)}); }
};

// Streams the value if it has an operator<<, otherwise walks it as a range, so a type with neither
// does not compile. Nested ranges recurse: a vector of {1, 2} and {3} shows as {{1, 2}, {3}}.
template <class T> std::string Show(const T& value)
{
    std::ostringstream text;
    if constexpr (requires { text << value; }) {
        text << value;
    } else {
        text << '{';
        const char* separator = "";
        for (const auto& item : value) {
            text << separator << Show(item);
            separator = ", ";
        }
        text << '}';
    }
    return text.str();
}

} // namespace check

#define CHECK_CONCAT2(a, b) a##b
// The extra level lets macro arguments expand before ## pastes them.
#define CHECK_CONCAT(a, b) CHECK_CONCAT2(a, b)
#define TEST(name)                                                                                                     \
    static void name();                                                                                                \
    static const check::Registrar CHECK_CONCAT(registrar_, name)(#name, name);                                         \
    static void name()

#define CHECK(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            check::Fail(__FILE__, __LINE__, #condition);                                                               \
    } while (false)

// Copies each argument once, so side effects happen once and the values shown are those compared.
// A string literal decays to a pointer here, so one side must be a std::string for the characters
// to be compared.
#define CHECK_EQ(actual, expected)                                                                                     \
    do {                                                                                                               \
        const auto actual_ = (actual);                                                                                 \
        const auto expected_ = (expected);                                                                             \
        if (!(actual_ == expected_))                                                                                   \
            check::Fail(__FILE__, __LINE__,                                                                            \
                std::string(#actual) + " is " + check::Show(actual_) + ", expected " + check::Show(expected_));       \
    } while (false)
