#pragma once

#include "TApplication.h"

#include <QTest>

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
