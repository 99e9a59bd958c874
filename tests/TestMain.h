#pragma once

#include "QtSupport.h"
#include "TApplication.h"

#include <QTest>

#include <string>

// The layer's texts are UTF-8 std::strings; shown as such when a comparison fails.
namespace QTest {
template <> inline char* toString(const std::string& text) { return qstrdup(text.c_str()); }
} // namespace QTest

// Tests run inside the program's own application object, so titles, icons
// and fonts are the ones the program gets.
#define HALFBOTTLE_TEST_MAIN(TestClass)                                                                                \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        TApplication application;                                                                                      \
        Application->Initialize();                                                                                     \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
