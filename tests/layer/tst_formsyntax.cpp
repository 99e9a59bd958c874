/*
 * Feeds short descriptions to form::ParseForm and checks the tree it returns, or the message and
 * place of the first error. No components or widget set are involved: class, property and handler
 * names are plain text here and need not exist. The helpers at the top build sources whose
 * positions are easy to reckon and turn a result into one line of text, which is empty on success.
 * The tests with tables put the case's name in front of both compared texts, so a mismatch says
 * which case it was.
 */
#include "Check.h"

#include "FormParser.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

// The form description's syntax: the tree the parser builds, and the first
// error of a broken text with where it is.

namespace {

std::string WithValue(const std::string& value) { return "object A: B\n  V = " + value + "\nend\n"; }

// Puts each opening on a line of its own without an indent, so the object at depth n starts at
// n:1. All the openings come first and then as many ends, which makes a single chain.
std::string NestedObjects(int levels)
{
    std::string source;
    for (int i = 0; i < levels; ++i)
        source += "object O" + std::to_string(i) + ": T\n";
    for (int i = 0; i < levels; ++i)
        source += "end\n";
    return source;
}

std::string NestedLists(int levels)
{
    const auto n = std::size_t(levels);
    return "object A: B\n  V = " + std::string(n, '(') + std::string(n, ')') + "\nend\n";
}

// Gives line:column, both counted from 1, in the form the expected texts use.
std::string At(form::Position position)
{
    return std::to_string(position.line) + ':' + std::to_string(position.column);
}

// Empty when there is no error, so one comparison with an empty string checks success and shows
// the error if there was one.
std::string Failure(const form::ParseResult& result)
{
    return result.error ? At(result.error->position) + ": " + result.error->message : std::string();
}

// The one value of a description made by WithValue.
const form::Value& OnlyValue(const form::ParseResult& result)
{
    // Follows the tree unchecked, so the caller must have seen that there is one. The reference
    // points into the result and is good only as long as that lives.
    return result.tree->PropertiesOf(result.tree->Root())[0].value;
}

} // namespace

// One text with the kinds of value, nesting and mixed-case keywords, compared piece by piece. The
// positions asked for are spread over it, so an error in counting lines or columns shows up early
// or late.
TEST(readsTree)
{
    // The numbers at the right are the source's lines, to be matched with the first half of the
    // positions below.
    const std::string source = "object Form1: TForm\n" // 1
                               "  Left = 10\n" // 2
                               "  Caption = 'Привет'\n" // 3
                               "  Font.Height = -16\n" // 4
                               "  Font.Style = [fsBold, fsItalic]\n" // 5
                               "  Color = clBtnFace\n" // 6
                               "  OnClick = Form1Click\n" // 7
                               "  object Panel1: TPanel\n" // 8
                               "    Items.Strings = ('Один' 'Два' Three)\n" // 9
                               "    object Label1: TLabel\n" // 10
                               "      Caption = 'Ёж' + 'ик'\n" // 11
                               "    end\n" // 12
                               "  end\n" // 13
                               "  OBJECT Button1: TButton\n" // 14
                               "    Flags = []\n" // 15
                               "    Data = (1 (2 3) [a] 'x')\n" // 16
                               "  End\n" // 17
                               "end\n";
    // Kept in a local because the references taken below look into its tree.
    const form::ParseResult result = form::ParseForm(source);
    CHECK_EQ(Failure(result), std::string());
    // Without a tree the rest has nothing to read, and the comparison above already holds the
    // error.
    if (!result.tree)
        return;
    const form::Tree& tree = *result.tree;
    const form::Object& root = tree.Root();

    CHECK_EQ(tree.TextOf(root.name), "Form1");
    CHECK_EQ(tree.TextOf(root.className), "TForm");
    CHECK_EQ(At(root.position), "1:1");
    // An object keeps three places: its keyword, its name and its class. In "object Form1: TForm"
    // they are columns 1, 8 and 15.
    CHECK_EQ(At(root.namePosition), "1:8");
    CHECK_EQ(At(root.classPosition), "1:15");

    // Counts the root's own properties only. Those of the panel and the button belong to their
    // objects.
    CHECK_EQ(tree.PropertiesOf(root).size(), std::size_t(6));
    const form::Property& left = tree.PropertiesOf(root)[0];
    CHECK_EQ(tree.TextOf(left.path), "Left");
    CHECK(left.value.kind == form::ValueKind::Integer);
    CHECK_EQ(left.value.integer, std::int64_t(10));

    const form::Property& caption = tree.PropertiesOf(root)[1];
    CHECK(caption.value.kind == form::ValueKind::String);
    CHECK_EQ(tree.TextOf(caption.value), "Привет");

    const form::Property& height = tree.PropertiesOf(root)[2];
    // A dotted path is kept as one text and not split into parts.
    CHECK_EQ(tree.TextOf(height.path), "Font.Height");
    CHECK_EQ(height.value.integer, std::int64_t(-16));
    CHECK_EQ(At(height.position), "4:3");
    // The value starts at its sign, not at its first digit.
    CHECK_EQ(At(height.value.position), "4:17");

    const form::Property& style = tree.PropertiesOf(root)[3];
    CHECK_EQ(tree.TextOf(style.path), "Font.Style");
    CHECK(style.value.kind == form::ValueKind::Set);
    CHECK_EQ(tree.ItemsOf(style.value).size(), std::size_t(2));
    CHECK(tree.ItemsOf(style.value)[0].kind == form::ValueKind::Identifier);
    CHECK_EQ(tree.TextOf(tree.ItemsOf(style.value)[0]), "fsBold");
    CHECK_EQ(tree.TextOf(tree.ItemsOf(style.value)[1]), "fsItalic");
    // An item has its own place: the bracket is at column 16, fsBold fills 17 to 22, and a comma
    // and a blank follow.
    CHECK_EQ(At(tree.ItemsOf(style.value)[1].position), "5:25");

    // A bare word stays an identifier. The parser doesn't look up the colour, nor the handler
    // named by OnClick below.
    CHECK(tree.PropertiesOf(root)[4].value.kind == form::ValueKind::Identifier);
    CHECK_EQ(tree.TextOf(tree.PropertiesOf(root)[4].value), "clBtnFace");
    CHECK_EQ(tree.TextOf(tree.PropertiesOf(root)[5].path), "OnClick");
    CHECK_EQ(tree.TextOf(tree.PropertiesOf(root)[5].value), "Form1Click");

    // Label1 is inside Panel1, so it is not counted among the root's children.
    CHECK_EQ(tree.ChildrenOf(root).size(), std::size_t(2));
    const form::Object& panel = tree.ChildrenOf(root)[0];
    CHECK_EQ(tree.TextOf(panel.name), "Panel1");
    CHECK_EQ(tree.TextOf(panel.className), "TPanel");
    CHECK_EQ(At(panel.position), "8:3");

    CHECK_EQ(tree.PropertiesOf(panel).size(), std::size_t(1));
    const form::Value& strings = tree.PropertiesOf(panel)[0].value;
    CHECK_EQ(tree.TextOf(tree.PropertiesOf(panel)[0].path), "Items.Strings");
    CHECK(strings.kind == form::ValueKind::List);
    CHECK_EQ(tree.ItemsOf(strings).size(), std::size_t(3));
    CHECK_EQ(tree.TextOf(tree.ItemsOf(strings)[0]), "Один");
    CHECK_EQ(tree.TextOf(tree.ItemsOf(strings)[1]), "Два");
    // The syntax lets a list mix strings and identifiers, and the kind tells them apart
    // afterwards.
    CHECK(tree.ItemsOf(strings)[2].kind == form::ValueKind::Identifier);
    CHECK_EQ(tree.TextOf(tree.ItemsOf(strings)[2]), "Three");
    // Counted in characters: in bytes the Cyrillic text would put it at 42.
    CHECK_EQ(At(tree.ItemsOf(strings)[2].position), "9:35");

    CHECK_EQ(tree.ChildrenOf(panel).size(), std::size_t(1));
    const form::Object& label = tree.ChildrenOf(panel)[0];
    CHECK_EQ(tree.TextOf(label.name), "Label1");
    CHECK_EQ(At(label.classPosition), "10:20");
    CHECK_EQ(tree.PropertiesOf(label).size(), std::size_t(1));
    // The two pieces joined by '+' make one string value, and its position is that of the first
    // piece.
    CHECK_EQ(tree.TextOf(tree.PropertiesOf(label)[0].value), "Ёжик");
    CHECK_EQ(At(tree.PropertiesOf(label)[0].value.position), "11:17");
    CHECK(tree.ChildrenOf(label).empty());

    // Written with OBJECT and End, so reaching this second child also shows that keywords are read
    // in any case.
    const form::Object& button = tree.ChildrenOf(root)[1];
    CHECK_EQ(tree.TextOf(button.name), "Button1");
    CHECK_EQ(At(button.position), "14:3");
    CHECK_EQ(tree.PropertiesOf(button).size(), std::size_t(2));
    // Empty brackets still make a set, with no items, and not a missing value.
    CHECK(tree.PropertiesOf(button)[0].value.kind == form::ValueKind::Set);
    CHECK(tree.ItemsOf(tree.PropertiesOf(button)[0].value).empty());

    const form::Value& data = tree.PropertiesOf(button)[1].value;
    CHECK(data.kind == form::ValueKind::List);
    // The inner list and the inner set each count as one item, so 1, (2 3), [a] and 'x' make four.
    CHECK_EQ(tree.ItemsOf(data).size(), std::size_t(4));
    CHECK_EQ(tree.ItemsOf(data)[0].integer, std::int64_t(1));
    CHECK(tree.ItemsOf(data)[1].kind == form::ValueKind::List);
    CHECK_EQ(tree.ItemsOf(tree.ItemsOf(data)[1]).size(), std::size_t(2));
    CHECK_EQ(tree.ItemsOf(tree.ItemsOf(data)[1])[1].integer, std::int64_t(3));
    CHECK(tree.ItemsOf(data)[2].kind == form::ValueKind::Set);
    CHECK(tree.ItemsOf(data)[3].kind == form::ValueKind::String);
    // A nested list is placed at its own opening bracket, after "(1 " which begins at column 12.
    CHECK_EQ(At(tree.ItemsOf(data)[1].position), "16:15");
}

// The accepted side of the limits. The same helpers go one step further among the errors below, so
// a limit that moves by one fails in one test or the other.
TEST(acceptsNestingUpToLimit)
{
    std::string largest = WithValue("'x'");
    // Filled up with blanks to exactly the largest size. Blanks after the root's end are no error,
    // unlike other text there.
    largest += std::string(form::MaxSourceBytes - largest.size(), ' ');
    // The lists get one level less than the objects because the root object that holds them has
    // already used one.
    const std::pair<const char*, std::string> cases[] = {
        {"objects", NestedObjects(form::MaxNestingDepth)},
        {"lists inside the root object", NestedLists(form::MaxNestingDepth - 1)},
        {"largest description", largest},
    };
    for (const auto& [name, source] : cases)
        CHECK_EQ(name + (": " + Failure(form::ParseForm(source))), name + std::string(": "));
}

TEST(decodesStrings)
{
    struct Case {
        const char* name;
        // Written as in a description, quotes and codes included, while the expected text is the
        // bytes the value must hold.
        std::string value;
        std::string expected;
    };
    // The limit is on the decoded bytes. The two quotes around this string don't count, so it
    // still fits.
    const std::string longest(form::MaxStringBytes, 'x');
    // Codes are decimal and come out as UTF-8: #2047 is the last that fits two bytes, DF BF, and
    // #2048 the first to need three, E0 A0 80. In 'a'''#66 the middle pair is an apostrophe and
    // the last quote closes the run, so the code adds B. The longest string in pieces is 65535
    // bytes and 1 more, which is just the limit.
    const Case cases[] = {
        {"plain", "'Hello'", "Hello"},
        {"empty", "''", ""},
        {"doubled quote", "'it''s'", "it's"},
        {"only a quote", "''''", "'"},
        {"character code alone", "#65", "A"},
        {"leading zeros", "#0065", "A"},
        {"codes between runs", "'a'#1055'b'",
            "a\xD0\x9F"
            "b"},
        {"line break codes", "'one'#13#10'two'", "one\r\ntwo"},
        // Every length of UTF-8: 1, 2, 3 and 4 bytes, at the edges of the 3-byte range too.
        {"three bytes: euro sign", "#8364", "\xE2\x82\xAC"},
        {"three bytes: lowest", "#2048", "\xE0\xA0\x80"},
        {"three bytes: highest", "#65535", "\xEF\xBF\xBF"},
        {"two bytes: highest", "#2047", "\xDF\xBF"},
        {"code past the BMP", "#128512", "\xF0\x9F\x98\x80"},
        {"highest code", "#1114111", "\xF4\x8F\xBF\xBF"},
        {"cyrillic kept", "'Привет, мир'", "Привет, мир"},
        {"emoji kept", "'\xF0\x9F\x98\x80'", "\xF0\x9F\x98\x80"},
        {"tab kept", "'a\tb'", "a\tb"},
        {"concatenation", "'one ' + 'two'", "one two"},
        {"concatenation over lines", "'Первая строка ' +\n    'вторая' +\n    #33", "Первая строка вторая!"},
        {"quote doubled across a piece", "'a'''#66", "a'B"},
        {"longest string", "'" + longest + "'", longest},
        {"longest string in pieces", "'" + longest.substr(1) + "' + 'y'", longest.substr(1) + "y"},
    };
    for (const Case& c : cases) {
        const form::ParseResult result = form::ParseForm(WithValue(c.value));
        // Checked before the value is read, so a string that was refused shows its error here.
        CHECK_EQ(c.name + (": " + Failure(result)), c.name + std::string(": "));
        if (!result.tree)
            continue;
        const form::Value& value = OnlyValue(result);
        CHECK(value.kind == form::ValueKind::String);
        // The text is compared as bytes, so the carriage return, the tab and the UTF-8 sequences
        // have to match exactly.
        CHECK_EQ(c.name + (": " + std::string(result.tree->TextOf(value))), c.name + (": " + c.expected));
    }
}

TEST(readsIntegers)
{
    struct Case {
        const char* value;
        std::int64_t expected;
    };
    // The sign may stand apart from the digits, as in "- 5", and applies to hexadecimal as well.
    // The lowest value needs care: its digits, 9223372036854775808, are one more than the largest
    // positive integer, so they can't be read as a positive one and negated afterwards.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"$FF", 255},
        {"$ff", 255},
        {"-16", -16},
        {"-$10", -16},
        {"+7", 7},
        {"- 5", -5},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"$7FFFFFFFFFFFFFFF", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"-$8000000000000000", std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases) {
        const form::ParseResult result = form::ParseForm(WithValue(c.value));
        CHECK_EQ(c.value + (": " + Failure(result)), c.value + std::string(": "));
        if (!result.tree)
            continue;
        CHECK(OnlyValue(result).kind == form::ValueKind::Integer);
        // Both numbers are turned into text behind the spelling, so a mismatch shows which source
        // gave which value.
        CHECK_EQ(c.value + (": " + std::to_string(OnlyValue(result).integer)),
            c.value + (": " + std::to_string(c.expected)));
    }
}

// Parsing stops at the first error, and a case fixes both its words and its place. Changing a
// message or the token it points at means changing the text here.
TEST(reportsFirstError)
{
    struct Case {
        const char* name;
        std::string source;
        // Where the error must be, counted from 1. Columns count characters, so a Cyrillic letter
        // or a tab is one, and a byte order mark is none.
        int line, column;
        std::string message;
    };
    // A named array because a NUL would end the text if it were taken as a plain C string. The
    // case below passes the length itself, less one for the terminator the compiler adds.
    static constexpr char nulInString[] = "object A: B\n  Caption = 'a\0b'\nend\n";
    const std::string longest(form::MaxStringBytes, 'x');
    std::string huge = WithValue("'x'");
    // The blanks bring the text to one byte over the limit, the smallest size that must be
    // refused.
    huge += std::string(form::MaxSourceBytes - huge.size() + 1, ' ');
    // A syntax error is placed at the token found, which may be on a later line: a value forgotten
    // after "Caption =" is reported at the "end" below it. An unterminated string is placed at the
    // opening quote of its own piece. Quoted source is cut after 60 characters, counting its quote
    // marks, so 58 letters between quotes still appear whole. The code 4294967361 is 2^32 + 65 and
    // would pass for #65 if it wrapped. Of 64 nested lists the last is one level too deep, at
    // column 70.
    const Case cases[] = {
        // Structure
        {"empty input", "", 1, 1, "expected 'object', found end of input"},
        {"only whitespace", "  \n\t\n", 3, 1, "expected 'object', found end of input"},
        {"property at top level", "Caption = 'x'\n", 1, 1, "expected 'object', found 'Caption'"},
        {"missing object name", "object : TForm\nend\n", 1, 8, "expected an object name after 'object', found ':'"},
        {"keyword as object name", "object end: TForm\nend\n", 1, 8,
            "expected an object name after 'object', found 'end'"},
        {"missing colon", "object Form1 TForm\nend\n", 1, 14, "expected ':' after 'Form1', found 'TForm'"},
        {"missing class", "object Form1:\nend\n", 2, 1, "expected a class name after ':', found 'end'"},
        {"missing end of child", "object Form1: TForm\n  object Label1: TLabel\n    Caption = 'x'\n", 4, 1,
            "expected 'end' to close object 'Label1', found end of input"},
        {"missing end of root", "object Form1: TForm\n  object Label1: TLabel\n  end\n", 4, 1,
            "expected 'end' to close object 'Form1', found end of input"},
        {"property after child", "object Form1: TForm\n  object A: B\n  end\n  Caption = 'x'\nend\n", 4, 3,
            "property 'Caption' must come before the child objects of 'Form1'"},
        {"stray symbol in object", "object A: B\n  = 1\nend\n", 2, 3,
            "expected a property, 'object' or 'end' in object 'A', found '='"},
        {"stray value after child", "object A: B\n  object C: D\n  end\n  5\nend\n", 4, 3,
            "expected 'object' or 'end' in object 'A', found '5'"},
        {"second root", "object A: B\nend\nobject C: D\nend\n", 3, 1, "text after the end of the form"},
        {"text after end", "object A: B\nend.\n", 2, 4, "text after the end of the form"},

        // Properties and values
        {"missing equals", "object Form1: TForm\n  Caption Hello\nend\n", 2, 11,
            "expected '=' after 'Caption', found 'Hello'"},
        {"missing equals before string", "object Form1: TForm\n  Caption 'Hello'\nend\n", 2, 11,
            "expected '=' after 'Caption', found string 'Hello'"},
        {"missing equals in dotted path", "object A: B\n  Font.Height 3\nend\n", 2, 15,
            "expected '=' after 'Font.Height', found '3'"},
        {"name missing after dot", "object A: B\n  Font. = 3\nend\n", 2, 9, "expected a name after '.', found '='"},
        {"missing value", "object A: B\n  Caption = ]\nend\n", 2, 13, "expected a value after '=', found ']'"},
        {"value forgotten before end", "object A: B\n  Caption =\nend\n", 3, 1,
            "expected a value after '=', found 'end'"},
        {"value forgotten before child", "object A: B\n  Caption =\n  object C: D\n  end\nend\n", 3, 3,
            "expected a value after '=', found 'object'"},
        {"sign without integer", "object A: B\n  Left = -x\nend\n", 2, 11, "expected an integer after '-', found 'x'"},
        {"plus joins only strings", "object A: B\n  Caption = 'a' + 1\nend\n", 2, 19,
            "expected a string after '+', found '1'"},
        {"number in set", "object A: B\n  Style = [fsBold, 3]\nend\n", 2, 20,
            "expected an identifier in a set, found '3'"},
        {"trailing comma in set", "object A: B\n  Style = [fsBold,]\nend\n", 2, 19,
            "expected an identifier in a set, found ']'"},
        {"missing comma in set", "object A: B\n  Style = [fsBold fsItalic]\nend\n", 2, 19,
            "expected ',' or ']' in a set, found 'fsItalic'"},
        {"unclosed list", "object A: B\n  Items = ('a' 'b'\nend\n", 3, 1,
            "expected a value or ')' in a list, found 'end'"},
        {"symbol in list", "object A: B\n  Items = ('a' = 'b')\nend\n", 2, 16,
            "expected a value or ')' in a list, found '='"},
        {"long string quoted short",
            "object A: B\n  Caption 'abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789'\nend\n",
            2, 11,
            "expected '=' after 'Caption', found string 'abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvw…"},
        {"string of 60 characters quoted whole",
            "object A: B\n  Caption 'абвгдеёжзийклмнопрстуфхцчшщъыьэюяабвгдеёжзийклмнопрстуфхцч'\nend\n", 2, 11,
            "expected '=' after 'Caption', found string "
            "'абвгдеёжзийклмнопрстуфхцчшщъыьэюяабвгдеёжзийклмнопрстуфхцч'"},
        {"long name quoted short", "object A: B\n  " + std::string(1 << 19, 'n') + " 1\nend\n", 2, 524292,
            "expected '=' after '" + std::string(60, 'n') + "…', found '1'"},
        {"positive integer out of range", "object A: B\n  Tag = 9223372036854775808\nend\n", 2, 9,
            "integer out of range"},
        {"negative integer out of range", "object A: B\n  Tag = -9223372036854775809\nend\n", 2, 10,
            "integer out of range"},
        {"far out of range", "object A: B\n  Tag = 99999999999999999999999\nend\n", 2, 9, "integer out of range"},
        {"hex out of range", "object A: B\n  Tag = $8000000000000000\nend\n", 2, 9, "integer out of range"},

        // Lexical
        {"unterminated string", "object A: B\n  Caption = 'abc\nend\n", 2, 13, "unterminated string"},
        {"unterminated at end of input", "object A: B\n  Caption = 'abc", 2, 13, "unterminated string"},
        {"unterminated after doubled quote", "object A: B\n  Caption = 'it''s\nend\n", 2, 13, "unterminated string"},
        {"unterminated second piece", "object A: B\n  Caption = 'a'#13'b\nend\n", 2, 19, "unterminated string"},
        {"carriage return ends a string", "object A: B\r\n  Caption = 'abc\r\nend\r\n", 2, 13, "unterminated string"},
        {"hash without digits", "object A: B\n  Caption = 'a'#\nend\n", 2, 16, "expected a digit after '#'"},
        {"character code zero", "object A: B\n  Caption = #0\nend\n", 2, 13, "invalid character code #0"},
        {"surrogate code", "object A: B\n  Caption = 'a'#55296\nend\n", 2, 16, "invalid character code #55296"},
        {"code past unicode", "object A: B\n  Caption = #1114112\nend\n", 2, 13, "invalid character code #1114112"},
        {"huge code", "object A: B\n  Caption = #99999999999999999999\nend\n", 2, 13,
            "invalid character code #99999999999999999999"},
        {"long code quoted short", WithValue("#" + std::string(100000, '9')), 2, 7,
            "invalid character code #" + std::string(59, '9') + "…"},
        {"code that wraps a 32-bit counter", "object A: B\n  Caption = #4294967361\nend\n", 2, 13,
            "invalid character code #4294967361"},
        {"letter after code", "object A: B\n  Caption = #65x\nend\n", 2, 16,
            "unexpected character 'x' after a character code"},
        {"dollar without digits", "object A: B\n  Tag = $\nend\n", 2, 9, "expected a hex digit after '$'"},
        {"letter after number", "object A: B\n  Width = 12px\nend\n", 2, 13, "unexpected character 'p' after a number"},
        {"bad hex digit", "object A: B\n  Color = $FFG0\nend\n", 2, 14, "unexpected character 'G' after a number"},
        {"unexpected character", "object A: B\n  Left = 1;\nend\n", 2, 11, "unexpected character ';'"},
        {"double quotes", "object A: B\n  Caption = \"x\"\nend\n", 2, 13, "unexpected character '\"'"},
        {"cyrillic name", "object A: B\n  Кнопка = 1\nend\n", 2, 3, "unexpected character 'К' (U+041A)"},
        {"control character", "object A: B\n  \x01\nend\n", 2, 3, "unexpected character U+0001"},
        {"nul in a string", std::string(nulInString, sizeof nulInString - 1), 2, 15,
            "unexpected character U+0000 in a string"},
        {"invalid byte in string", "object A: B\n  Caption = 'Ж\xFF'\nend\n", 2, 15, "invalid UTF-8"},
        {"invalid byte outside string", "object A: B\n  \xC3\nend\n", 2, 3, "invalid UTF-8"},
        {"truncated sequence at end", "object A: B\nend\n\xE2\x82", 3, 1, "invalid UTF-8"},
        {"overlong encoding", "object A: B\n  Caption = '\xC0\xAF'\nend\n", 2, 14, "invalid UTF-8"},
        {"encoded surrogate", "object A: B\n  Caption = '\xED\xA0\x80'\nend\n", 2, 14, "invalid UTF-8"},

        // Positions
        {"column after cyrillic text", "object A: B\n  Caption = 'Привет' ]\nend\n", 2, 22,
            "expected a property, 'object' or 'end' in object 'A', found ']'"},
        {"tab is one column", "object A: B\n\tCaption\t=\t]\nend\n", 2, 12, "expected a value after '=', found ']'"},
        {"windows line ends", "object A: B\r\n  Left = ]\r\nend\r\n", 2, 10, "expected a value after '=', found ']'"},
        {"byte order mark not counted",
            "\xEF\xBB\xBF"
            "object A: B\n  Left = ]\nend\n",
            2, 10, "expected a value after '=', found ']'"},
        {"byte order mark not counted on its own line",
            "\xEF\xBB\xBF"
            "object : B\nend\n",
            1, 8, "expected an object name after 'object', found ':'"},
        {"first of two errors", "object A: B\n  Left = ]\n  Top = ]\nend\n", 2, 10,
            "expected a value after '=', found ']'"},
        {"syntax error before a later lexical one", "object A: B\n  Left 1\n  Top = ;\nend\n", 2, 8,
            "expected '=' after 'Left', found '1'"},

        // Hostile depth
        {"objects too deep", NestedObjects(form::MaxNestingDepth + 1), form::MaxNestingDepth + 1, 1,
            "nested more than 64 levels deep"},
        {"lists too deep", NestedLists(form::MaxNestingDepth), 2, 7 + form::MaxNestingDepth - 1,
            "nested more than 64 levels deep"},

        // Hostile size
        {"string too long", WithValue("'" + longest + "x'"), 2, 7, "string longer than 65536 bytes"},
        {"codes make a string too long", WithValue("'" + longest + "'#65"), 2, 7, "string longer than 65536 bytes"},
        {"pieces make a string too long", WithValue("'a' +\n  '" + longest + "'"), 3, 3,
            "string longer than 65536 bytes"},
        {"description too large", huge, 1, 1, "the description is longer than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        const form::ParseResult result = form::ParseForm(c.source);
        // A failed parse gives no tree at all, so a caller can't go on with half a form.
        CHECK(!result.tree);
        // Name, place and message are compared as one text. For the bad hex digit that is "bad hex
        // digit: 2:14: unexpected character 'G' after a number".
        CHECK_EQ(c.name + (": " + Failure(result)), c.name + (": " + At({c.line, c.column}) + ": " + c.message));
    }
}

// No application is made here, since the parser works on text alone.
int main(int argc, char** argv) { return check::RunAll(argc, argv); }
