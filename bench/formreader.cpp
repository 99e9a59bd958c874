// One measurement of the form reader: generates a description of the given
// shape and size, parses it alone (time and the heap it peaks at), then loads
// it into a form (time, and for a failing one the time until the error is
// caught and the half-built form is gone). Prints one JSON line.
//
//   formreader SHAPE BYTES [--write FILE]

#include "FormLoader.h"
#include "FormParser.h"
#include "TApplication.h"
#include "TForm.h"

#include <QByteArray>
#include <QFile>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <string>

// The heap in use, counted as malloc hands it out, so that the parser's peak
// includes what its containers reserve but do not use.
namespace {
std::size_t heapInUse = 0;
std::size_t heapPeak = 0;

void* allocate(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    heapInUse += malloc_usable_size(block);
    if (heapInUse > heapPeak)
        heapPeak = heapInUse;
    return block;
}

void release(void* block) noexcept
{
    if (!block)
        return;
    heapInUse -= malloc_usable_size(block);
    std::free(block);
}
} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }

namespace {

using Unit = std::function<QByteArray(int index, bool last)>;

QByteArray number(long long n) { return QByteArray::number(n); }

// Control `i`'s place in a grid of rows `height` apart and columns `width`
// apart, which a place's 16 bits hold at every size of description.
QByteArray place(int i, int width, int height)
{
    const int rows = 32000 / height;
    return "    Left = " + number(8 + (long long)width * (i / rows))
        + "\n    Top = " + number(8 + (long long)height * (i % rows)) + "\n";
}

QByteArray label(int i, const QByteArray& extra)
{
    return "  object L" + number(i) + ": TLabel\n" + place(i, 200, 20) + "    Caption = 'Label number " + number(i)
        + "'\n" + extra + "  end\n";
}

QByteArray radioGroup(int i, const QByteArray& extra)
{
    QByteArray items;
    for (int k = 1; k <= 10; ++k)
        items += " 'Item " + number(k) + "'";
    return "  object R" + number(i) + ": TRadioGroup\n" + place(i, 420, 100)
        + "    Width = 400\n    Height = 90\n    Caption = 'Group " + number(i) + "'\n    Columns = 5\n"
        + "    Items.Strings = (" + items.mid(1) + ")\n" + extra + "  end\n";
}

const std::map<std::string, Unit>& shapes()
{
    static const std::map<std::string, Unit> all{
        {"labels", [](int i, bool) { return label(i, {}); }},
        {"described",
            [](int i, bool) { return label(i, i ? "    DescribedBy = ('L" + number(i - 1) + "')\n" : QByteArray()); }},
        {"radiogroups", [](int i, bool) { return radioGroup(i, {}); }},
        {"longstrings",
            [](int i, bool) {
                // A word-wrapped caption of 2 KiB, written in pieces as an editor breaks it.
                QByteArray caption = "    Caption =\n";
                for (int piece = 0; piece < 32; ++piece)
                    caption += "      'Ein langer Satz, der sich über viele Zeilen erstreckt, Teil " + number(piece)
                        + ". '" + (piece < 31 ? " +\n" : "\n");
                return "  object L" + number(i) + ": TLabel\n" + place(i, 420, 200)
                    + "    Width = 400\n    WordWrap = True\n" + caption + "  end\n";
            }},
        {"nestedlists",
            [](int i, bool) {
                // As deep as the reader allows inside a control; syntax only, as no
                // property takes lists of lists.
                constexpr int depth = form::MaxNestingDepth - 2;
                return "  object R" + number(i) + ": TRadioGroup\n    Items.Strings = " + QByteArray(depth, '(') + "'x'"
                    + QByteArray(depth, ')') + "\n  end\n";
            }},
        {"failatend", [](int i, bool last) { return radioGroup(i, last ? "    Enabled = 'False'\n" : QByteArray()); }},
    };
    return all;
}

// Units up to the size, padded with blanks to it exactly; the last unit is
// told it is last.
QByteArray generate(const Unit& unit, std::size_t bytes)
{
    const QByteArray head = "object Form1: TForm\n  Left = 0\n  Top = 0\n  Width = 640\n  Height = 480\n";
    const QByteArray tail = "end\n";
    QByteArray body;
    for (int i = 0;; ++i) {
        const QByteArray next = unit(i, false);
        const QByteArray after = unit(i + 1, false);
        if (std::size_t(head.size() + body.size() + next.size() + after.size() + tail.size()) > bytes) {
            body += unit(i, true);
            break;
        }
        body += next;
    }
    QByteArray text = head + body;
    const qsizetype pad = qsizetype(bytes) - text.size() - tail.size();
    if (pad > 0)
        text = head + QByteArray(pad - 1, ' ') + "\n" + body;
    return text + tail;
}

double milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Loads the text into a new form: the time until it is loaded, or until the
// error is caught and the half-built form is freed, as when the program
// reports it. A loaded form stays: the program runs its loop before a form
// goes, and freeing one that never saw a loop is not what is measured.
// Apart so that `callgrind --toggle-collect` counts just this.
[[gnu::noinline]] double measureLoad(const QByteArray& text, std::string& error)
{
    const auto start = std::chrono::steady_clock::now();
    auto* form = new TForm;
    try {
        form::LoadFormText(*form, std::string_view(text.constData(), std::size_t(text.size())), "bench.form");
    } catch (const form::LoadError& failure) {
        delete form;
        error = failure.what();
    }
    return milliseconds(std::chrono::steady_clock::now() - start);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || !shapes().count(argv[1])) {
        std::fprintf(stderr, "usage: formreader SHAPE BYTES [--write FILE]\nshapes:");
        for (const auto& [name, unit] : shapes())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    const std::string shape = argv[1];
    const auto bytes = std::size_t(std::strtoull(argv[2], nullptr, 10));
    const QByteArray text = generate(shapes().at(shape), bytes);
    if (argc == 5 && std::strcmp(argv[3], "--write") == 0) {
        QFile out(QString::fromLocal8Bit(argv[4]));
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return 1;
    }

    using Clock = std::chrono::steady_clock;
    double parseMs = 0;
    std::size_t treePeak = 0;
    {
        const std::size_t before = heapInUse;
        heapPeak = heapInUse;
        const auto start = Clock::now();
        {
            const auto parsed = form::ParseForm(std::string_view(text.constData(), std::size_t(text.size())));
            parseMs = milliseconds(Clock::now() - start);
            if (parsed.error) {
                std::fprintf(stderr, "%d:%d: %s\n", parsed.error->position.line, parsed.error->position.column,
                    parsed.error->message.c_str());
                return 1;
            }
        }
        treePeak = heapPeak - before;
    }

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_QPA_PLATFORMTHEME", "", 1);
    TApplication application;
    std::string error;
    const double loadMs = measureLoad(text, error);
    for (char& c : error) {
        if (c == '"' || c == '\\')
            c = '\'';
    }
    std::printf("{\"shape\": \"%s\", \"bytes\": %zu, \"parse_ms\": %.3f, \"tree_peak\": %zu, \"load_ms\": %.3f, "
                "\"error\": \"%s\"}\n",
        shape.c_str(), std::size_t(text.size()), parseMs, treePeak, loadMs, error.c_str());
    std::fflush(stdout);
    std::_Exit(0);
}
