/*
 * Runs the registered tests in turn and makes an exit code of the outcome. Fail only counts and
 * prints, so a test carries on after it; RunAll compares the count before and after each test.
 */
#include "Check.h"

#include <cstring>

namespace check {

namespace {

int failures = 0;
const char* running = "";
std::string row;

} // namespace

std::vector<Test>& Tests()
{
    // Built on first use, so registrars in other source files can add tests during static
    // initialisation, whatever their order.
    static std::vector<Test> tests;
    return tests;
}

void Fail(const char* file, int line, const std::string& what)
{
    ++failures;
    std::fprintf(stderr, "FAIL %s: %s:%d: %s\n", running, file, line, what.c_str());
}

int RunAll(int argc, char** argv)
{
    int failed = 0;
    for (const Test& test : Tests()) {
        if (argc > 1 && std::strstr(test.name, argv[1]) == nullptr)
            continue;
        running = test.name;
        const int before = failures;
        test.run();
        const bool passed = failures == before;
        failed += passed ? 0 : 1;
        std::printf("%s %s\n", passed ? "PASS" : "FAIL", test.name);
    }
    std::printf("%d failed\n", failed);
    return failed == 0 ? 0 : 1;
}

} // namespace check
