/*
 * Feeds small form descriptions held in memory to the parser and checks what comes back: a tree on
 * success, or the first error with its line and column. Small helpers build the sources and turn
 * results into Qt strings, and the data slots supply rows of input and expectation to the checking
 * slot of the same name. A success test compares the error text with an empty string before it
 * touches the tree, so a refused source shows the parser's own message. Lines and columns count
 * from 1, and columns count characters rather than bytes. No state passes from one test to the
 * next.
 */
#include "FormParser.h"

#include <QtTest>

namespace {

// The length is passed along with the pointer, so a NUL byte inside the source reaches the parser
// instead of ending the text. Some callers pass a temporary and read the tree after it is gone, so
// the tests hold only while a result keeps no view into its source.
form::ParseResult parse(const QByteArray& source)
{
    return form::parseForm(std::string_view(source.constData(), static_cast<std::size_t>(source.size())));
}

QByteArray withValue(const QByteArray& value) { return "object A: B\n  V = " + value + "\nend\n"; }

// Each object header takes a line of its own and starts in column 1, so the object at depth n
// stands on line n. The error row for excess depth computes its line from that.
QByteArray nestedObjects(int levels)
{
    QByteArray source;
    for (int i = 0; i < levels; ++i)
        source += "object O" + QByteArray::number(i) + ": T\n";
    for (int i = 0; i < levels; ++i)
        source += "end\n";
    return source;
}

// The root object is itself one level, so the deepest list lies at levels + 1. The opening
// brackets run on from column 7, which puts the last of them in column 7 + levels - 1.
QByteArray nestedLists(int levels)
{
    return "object A: B\n  V = " + QByteArray(levels, '(') + QByteArray(levels, ')') + "\nend\n";
}

// Gives an empty string on success, so comparing with QString() both tests for success and prints
// the error if there is one. The message goes in with the last arg call, because an earlier one
// would let a percent marker inside the message be replaced by a later argument.
QString failure(const form::ParseResult& result)
{
    if (!result.error)
        return {};
    return QStringLiteral("%1:%2: %3")
        .arg(result.error->position.line)
        .arg(result.error->position.column)
        .arg(QString::fromStdString(result.error->message));
}

// The length is given because a string_view need not end in a NUL.
QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A macro and not a function, because a failing QCOMPARE returns from the function it stands in:
// here that is the test itself, and the reported line is the caller's. The loop makes the two
// checks one statement. The first argument is evaluated twice, so it must have no side effects.
#define QCOMPARE_POSITION(actual, expectedLine, expectedColumn)                                                        \
    do {                                                                                                               \
        QCOMPARE((actual).line, expectedLine);                                                                         \
        QCOMPARE((actual).column, expectedColumn);                                                                     \
    } while (false)

} // namespace

// Qt Test finds the tests through the meta-object, which is why they are private slots. It runs a
// slot once for each row made by the slot with the same name plus _data, so the two must be
// renamed together.
class TestFormParser : public QObject {
    Q_OBJECT

private slots:
    void readsTree();
    void acceptsNestingUpToLimit_data();
    void acceptsNestingUpToLimit();
    void decodesStrings_data();
    void decodesStrings();
    void readsIntegers_data();
    void readsIntegers();
    void reportsFirstError_data();
    void reportsFirstError();
};

// One source covers the shapes a tree can take: dotted names, sets, lists within lists, joined
// strings and children of children. The keywords in other letter case, OBJECT and End, must work
// like the lower-case ones. The expected positions are tied to the exact blanks and line order of
// the text.
void TestFormParser::readsTree()
{
    const QByteArray source = "object Form1: TForm\n" // 1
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
    const form::ParseResult result = parse(source);
    // Stands before the check of the tree so that a parse error is shown with its message, not
    // just as an absent tree. Both must pass before the tree is dereferenced below.
    QCOMPARE(failure(result), QString());
    QVERIFY(result.tree);
    const form::Tree& tree = *result.tree;
    const form::Object& root = tree.root();

    QCOMPARE(text(tree.text(root.name)), QStringLiteral("Form1"));
    QCOMPARE(text(tree.text(root.className)), QStringLiteral("TForm"));
    // An object keeps three positions, for its keyword, name and class. In the first line the
    // keyword starts at 1, the name at 8 after six letters and a blank, and the class at 15 after
    // the colon and a blank.
    QCOMPARE_POSITION(root.position, 1, 1);
    QCOMPARE_POSITION(root.namePosition, 1, 8);
    QCOMPARE_POSITION(root.classPosition, 1, 15);

    // Counts the root's own properties only; those of Panel1, Label1 and Button1 belong to their
    // objects.
    QCOMPARE(int(tree.properties(root).size()), 6);
    const form::Property& left = tree.properties(root)[0];
    QCOMPARE(text(tree.text(left.path)), QStringLiteral("Left"));
    QCOMPARE(left.value.kind, form::ValueKind::Integer);
    QCOMPARE(qint64(left.value.integer), qint64(10));

    const form::Property& caption = tree.properties(root)[1];
    QCOMPARE(caption.value.kind, form::ValueKind::String);
    QCOMPARE(text(tree.text(caption.value)), QStringLiteral("Привет"));

    const form::Property& height = tree.properties(root)[2];
    QCOMPARE(text(tree.text(height.path)), QStringLiteral("Font.Height"));
    QCOMPARE(qint64(height.value.integer), qint64(-16));
    QCOMPARE_POSITION(height.position, 4, 3);
    // The sign is part of the value, so the value's position is that of the minus in column 17,
    // not of the first digit in column 18.
    QCOMPARE_POSITION(height.value.position, 4, 17);

    const form::Property& style = tree.properties(root)[3];
    QCOMPARE(text(tree.text(style.path)), QStringLiteral("Font.Style"));
    QCOMPARE(style.value.kind, form::ValueKind::Set);
    QCOMPARE(int(tree.items(style.value).size()), 2);
    QCOMPARE(tree.items(style.value)[0].kind, form::ValueKind::Identifier);
    QCOMPARE(text(tree.text(tree.items(style.value)[0])), QStringLiteral("fsBold"));
    QCOMPARE(text(tree.text(tree.items(style.value)[1])), QStringLiteral("fsItalic"));
    QCOMPARE_POSITION(tree.items(style.value)[1].position, 5, 25);

    // A bare name stays an identifier with its text. The parser does not look up what it names, so
    // a colour and a handler name come out alike.
    QCOMPARE(tree.properties(root)[4].value.kind, form::ValueKind::Identifier);
    QCOMPARE(text(tree.text(tree.properties(root)[4].value)), QStringLiteral("clBtnFace"));
    QCOMPARE(text(tree.text(tree.properties(root)[5].path)), QStringLiteral("OnClick"));
    QCOMPARE(text(tree.text(tree.properties(root)[5].value)), QStringLiteral("Form1Click"));

    QCOMPARE(int(tree.children(root).size()), 2);
    const form::Object& panel = tree.children(root)[0];
    QCOMPARE(text(tree.text(panel.name)), QStringLiteral("Panel1"));
    QCOMPARE(text(tree.text(panel.className)), QStringLiteral("TPanel"));
    QCOMPARE_POSITION(panel.position, 8, 3);

    QCOMPARE(int(tree.properties(panel).size()), 1);
    const form::Value& strings = tree.properties(panel)[0].value;
    QCOMPARE(text(tree.text(tree.properties(panel)[0].path)), QStringLiteral("Items.Strings"));
    // List items are separated by blanks alone, while set items need commas. A list may also mix
    // kinds, here two strings and an identifier.
    QCOMPARE(strings.kind, form::ValueKind::List);
    QCOMPARE(int(tree.items(strings).size()), 3);
    QCOMPARE(text(tree.text(tree.items(strings)[0])), QStringLiteral("Один"));
    QCOMPARE(text(tree.text(tree.items(strings)[1])), QStringLiteral("Два"));
    QCOMPARE(tree.items(strings)[2].kind, form::ValueKind::Identifier);
    QCOMPARE(text(tree.text(tree.items(strings)[2])), QStringLiteral("Three"));
    // Counted in characters: in bytes the Cyrillic text would put it at 42.
    QCOMPARE_POSITION(tree.items(strings)[2].position, 9, 35);

    QCOMPARE(int(tree.children(panel).size()), 1);
    const form::Object& label = tree.children(panel)[0];
    QCOMPARE(text(tree.text(label.name)), QStringLiteral("Label1"));
    QCOMPARE_POSITION(label.classPosition, 10, 20);
    QCOMPARE(int(tree.properties(label).size()), 1);
    QCOMPARE(text(tree.text(tree.properties(label)[0].value)), QStringLiteral("Ёжик"));
    // A joined string keeps the position of its first piece, here the quote in column 17.
    QCOMPARE_POSITION(tree.properties(label)[0].value.position, 11, 17);
    QVERIFY(tree.children(label).empty());

    const form::Object& button = tree.children(root)[1];
    QCOMPARE(text(tree.text(button.name)), QStringLiteral("Button1"));
    QCOMPARE_POSITION(button.position, 14, 3);
    QCOMPARE(int(tree.properties(button).size()), 2);
    // An empty set is a value of its own kind with no items, not an absent value.
    QCOMPARE(tree.properties(button)[0].value.kind, form::ValueKind::Set);
    QVERIFY(tree.items(tree.properties(button)[0].value).empty());

    const form::Value& data = tree.properties(button)[1].value;
    QCOMPARE(data.kind, form::ValueKind::List);
    QCOMPARE(int(tree.items(data).size()), 4);
    QCOMPARE(qint64(tree.items(data)[0].integer), qint64(1));
    // A nested list is one item of the outer list and holds its own items, so the outer count is 4
    // and not 5.
    QCOMPARE(tree.items(data)[1].kind, form::ValueKind::List);
    QCOMPARE(int(tree.items(tree.items(data)[1]).size()), 2);
    QCOMPARE(qint64(tree.items(tree.items(data)[1])[1].integer), qint64(3));
    QCOMPARE(tree.items(data)[2].kind, form::ValueKind::Set);
    QCOMPARE(tree.items(data)[3].kind, form::ValueKind::String);
    QCOMPARE_POSITION(tree.items(data)[1].position, 16, 15);
}

void TestFormParser::acceptsNestingUpToLimit_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::newRow("objects") << nestedObjects(form::maxNestingDepth);
    // One less than the limit, because the root object already takes a level: with a limit of 64,
    // 63 lists and the object make 64.
    QTest::newRow("lists inside the root object") << nestedLists(form::maxNestingDepth - 1);
    QByteArray largest = withValue("'x'");
    // Blanks after the final end are allowed, so they can fill the source to exactly the limit.
    // The form itself is 26 bytes, which leaves 1048550 blanks for a limit of 1048576.
    largest += QByteArray(int(form::maxSourceBytes) - largest.size(), ' ');
    QTest::newRow("largest description") << largest;
}

void TestFormParser::acceptsNestingUpToLimit()
{
    QFETCH(QByteArray, source);
    QCOMPARE(failure(parse(source)), QString());
}

void TestFormParser::decodesStrings_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << QByteArray("'Hello'") << QByteArray("Hello");
    QTest::newRow("empty") << QByteArray("''") << QByteArray("");
    QTest::newRow("doubled quote") << QByteArray("'it''s'") << QByteArray("it's");
    // The outer quotes delimit the string and the two inside stand for one quote.
    QTest::newRow("only a quote") << QByteArray("''''") << QByteArray("'");
    QTest::newRow("character code alone") << QByteArray("#65") << QByteArray("A");
    QTest::newRow("leading zeros") << QByteArray("#0065") << QByteArray("A");
    // Pieces that touch are joined without a plus. The expected bytes are written as two literals
    // because b is a hex digit and would otherwise be taken into the escape before it.
    QTest::newRow("codes between runs") << QByteArray("'a'#1055'b'")
                                        << QByteArray("a\xD0\x9F"
                                                      "b");
    // Codes are the way to put a line break in a string, since a real one inside the quotes is an
    // error.
    QTest::newRow("line break codes") << QByteArray("'one'#13#10'two'") << QByteArray("one\r\ntwo");
    // Every length of UTF-8: 1, 2, 3 and 4 bytes, at the edges of the 3-byte range too.
    QTest::newRow("three bytes: euro sign") << QByteArray("#8364") << QByteArray("\xE2\x82\xAC");
    QTest::newRow("three bytes: lowest") << QByteArray("#2048") << QByteArray("\xE0\xA0\x80");
    QTest::newRow("three bytes: highest") << QByteArray("#65535") << QByteArray("\xEF\xBF\xBF");
    QTest::newRow("two bytes: highest") << QByteArray("#2047") << QByteArray("\xDF\xBF");
    QTest::newRow("code past the BMP") << QByteArray("#128512") << QByteArray("\xF0\x9F\x98\x80");
    // 1114111 is 10FFFF in hex, the last code point of Unicode; the next number is refused in the
    // error rows.
    QTest::newRow("highest code") << QByteArray("#1114111") << QByteArray("\xF4\x8F\xBF\xBF");
    QTest::newRow("cyrillic kept") << QByteArray("'Привет, мир'") << QByteArray("Привет, мир");
    QTest::newRow("emoji kept") << QByteArray("'\xF0\x9F\x98\x80'") << QByteArray("\xF0\x9F\x98\x80");
    QTest::newRow("tab kept") << QByteArray("'a\tb'") << QByteArray("a\tb");
    QTest::newRow("concatenation") << QByteArray("'one ' + 'two'") << QByteArray("one two");
    // A plus at the end of a line carries the string on to the next one, and a code may be a piece
    // by itself: 33 is the exclamation mark.
    QTest::newRow("concatenation over lines")
        << QByteArray("'Первая строка ' +\n    'вторая' +\n    #33") << QByteArray("Первая строка вторая!");
    // After the a, two quotes give one quote and the third closes the piece; only then does the
    // code 66 add B.
    QTest::newRow("quote doubled across a piece") << QByteArray("'a'''#66") << QByteArray("a'B");
    // The limit applies to the decoded text, so the two quotes around it do not count.
    QTest::newRow("longest string") << "'" + QByteArray(int(form::maxStringBytes), 'x') + "'"
                                    << QByteArray(int(form::maxStringBytes), 'x');
    // The pieces are summed: one byte less than the limit plus one byte is still accepted.
    QTest::newRow("longest string in pieces") << "'" + QByteArray(int(form::maxStringBytes) - 1, 'x') + "' + 'y'"
                                              << QByteArray(int(form::maxStringBytes) - 1, 'x') + "y";
}

void TestFormParser::decodesStrings()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);
    const form::ParseResult result = parse(withValue(value));
    // Returns from the test on a parse error, so the tree is dereferenced only after a successful
    // parse.
    QCOMPARE(failure(result), QString());
    const form::Tree& tree = *result.tree;
    const form::Value& v = tree.properties(tree.root())[0].value;
    QCOMPARE(v.kind, form::ValueKind::String);
    const std::string_view decoded = tree.text(v);
    // Compared as raw bytes, so that a wrong encoding cannot be hidden or altered by a conversion
    // to QString.
    QCOMPARE(QByteArray(decoded.data(), qsizetype(decoded.size())), expected);
}

void TestFormParser::readsIntegers_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("zero") << QByteArray("0") << qint64(0);
    QTest::newRow("decimal") << QByteArray("42") << qint64(42);
    QTest::newRow("hex") << QByteArray("$FF") << qint64(255);
    QTest::newRow("lower-case hex") << QByteArray("$ff") << qint64(255);
    QTest::newRow("negative") << QByteArray("-16") << qint64(-16);
    // The sign applies to hex numbers too: 10 in hex is 16, negated to -16.
    QTest::newRow("negative hex") << QByteArray("-$10") << qint64(-16);
    QTest::newRow("explicit plus") << QByteArray("+7") << qint64(7);
    // Blanks may stand between the sign and the digits.
    QTest::newRow("sign apart") << QByteArray("- 5") << qint64(-5);
    QTest::newRow("largest") << QByteArray("9223372036854775807") << std::numeric_limits<qint64>::max();
    QTest::newRow("largest hex") << QByteArray("$7FFFFFFFFFFFFFFF") << std::numeric_limits<qint64>::max();
    // The digits alone are one more than the largest signed 64-bit value, so they cannot be read
    // as a signed number first and negated afterwards.
    QTest::newRow("smallest") << QByteArray("-9223372036854775808") << std::numeric_limits<qint64>::min();
    QTest::newRow("smallest hex") << QByteArray("-$8000000000000000") << std::numeric_limits<qint64>::min();
}

void TestFormParser::readsIntegers()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    const form::ParseResult result = parse(withValue(value));
    QCOMPARE(failure(result), QString());
    const form::Value& v = result.tree->properties(result.tree->root())[0].value;
    QCOMPARE(v.kind, form::ValueKind::Integer);
    QCOMPARE(qint64(v.integer), expected);
}

// Each row gives a source and the single error expected from it. The wording is compared in full,
// so a change to a message in the parser has to be made here as well.
void TestFormParser::reportsFirstError_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");

    // Keeps the streamed values in the order and types of the columns declared above, which Qt
    // Test requires. A source given as a plain literal ends at its first NUL, so a row that needs
    // one inside must pass a QByteArray with its size.
    auto row = [](const char* name, const QByteArray& source, int line, int column, const char* message) {
        QTest::newRow(name) << source << line << column << QString::fromUtf8(message);
    };

    // Structure
    row("empty input", "", 1, 1, "expected 'object', found end of input");
    row("only whitespace", "  \n\t\n", 3, 1, "expected 'object', found end of input");
    row("property at top level", "Caption = 'x'\n", 1, 1, "expected 'object', found 'Caption'");
    row("missing object name", "object : TForm\nend\n", 1, 8, "expected an object name after 'object', found ':'");
    // Keywords are reserved and cannot serve as names.
    row("keyword as object name", "object end: TForm\nend\n", 1, 8,
        "expected an object name after 'object', found 'end'");
    row("missing colon", "object Form1 TForm\nend\n", 1, 14, "expected ':' after 'Form1', found 'TForm'");
    row("missing class", "object Form1:\nend\n", 2, 1, "expected a class name after ':', found 'end'");
    row("missing end of child", "object Form1: TForm\n  object Label1: TLabel\n    Caption = 'x'\n", 4, 1,
        "expected 'end' to close object 'Label1', found end of input");
    // The child is closed by the one end there is, so the message names the root; in the row
    // before, it names the innermost object still open.
    row("missing end of root", "object Form1: TForm\n  object Label1: TLabel\n  end\n", 4, 1,
        "expected 'end' to close object 'Form1', found end of input");
    // The properties of an object all come before its children. Once a child has been read, the
    // parser no longer offers a property among the things it expected.
    row("property after child", "object Form1: TForm\n  object A: B\n  end\n  Caption = 'x'\nend\n", 4, 3,
        "property 'Caption' must come before the child objects of 'Form1'");
    row("stray symbol in object", "object A: B\n  = 1\nend\n", 2, 3,
        "expected a property, 'object' or 'end' in object 'A', found '='");
    row("stray value after child", "object A: B\n  object C: D\n  end\n  5\nend\n", 4, 3,
        "expected 'object' or 'end' in object 'A', found '5'");
    row("second root", "object A: B\nend\nobject C: D\nend\n", 3, 1, "text after the end of the form");
    row("text after end", "object A: B\nend.\n", 2, 4, "text after the end of the form");

    // Properties and values
    row("missing equals", "object Form1: TForm\n  Caption Hello\nend\n", 2, 11,
        "expected '=' after 'Caption', found 'Hello'");
    row("missing equals before string", "object Form1: TForm\n  Caption 'Hello'\nend\n", 2, 11,
        "expected '=' after 'Caption', found string 'Hello'");
    row("missing equals in dotted path", "object A: B\n  Font.Height 3\nend\n", 2, 15,
        "expected '=' after 'Font.Height', found '3'");
    row("name missing after dot", "object A: B\n  Font. = 3\nend\n", 2, 9, "expected a name after '.', found '='");
    row("missing value", "object A: B\n  Caption = ]\nend\n", 2, 13, "expected a value after '=', found ']'");
    // Since end is a keyword and not an identifier, it is not taken as the value.
    row("value forgotten before end", "object A: B\n  Caption =\nend\n", 3, 1,
        "expected a value after '=', found 'end'");
    row("value forgotten before child", "object A: B\n  Caption =\n  object C: D\n  end\nend\n", 3, 3,
        "expected a value after '=', found 'object'");
    // The error is at the token after the sign, x in column 11, not at the sign in column 10.
    row("sign without integer", "object A: B\n  Left = -x\nend\n", 2, 11, "expected an integer after '-', found 'x'");
    row("plus joins only strings", "object A: B\n  Caption = 'a' + 1\nend\n", 2, 19,
        "expected a string after '+', found '1'");
    row("number in set", "object A: B\n  Style = [fsBold, 3]\nend\n", 2, 20,
        "expected an identifier in a set, found '3'");
    row("trailing comma in set", "object A: B\n  Style = [fsBold,]\nend\n", 2, 19,
        "expected an identifier in a set, found ']'");
    row("missing comma in set", "object A: B\n  Style = [fsBold fsItalic]\nend\n", 2, 19,
        "expected ',' or ']' in a set, found 'fsItalic'");
    // A list runs over line breaks until its bracket closes, so the error is found at end on the
    // next line.
    row("unclosed list", "object A: B\n  Items = ('a' 'b'\nend\n", 3, 1,
        "expected a value or ')' in a list, found 'end'");
    row("symbol in list", "object A: B\n  Items = ('a' = 'b')\nend\n", 2, 16,
        "expected a value or ')' in a list, found '='");
    // Quoted text is cut after 60 characters and marked with an ellipsis. The opening quote
    // counts, so 59 characters of the string remain and the closing quote is dropped.
    row("long string quoted short",
        "object A: B\n  Caption 'abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789'\nend\n", 2,
        11, "expected '=' after 'Caption', found string 'abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvw…");
    // The 58 letters and two quotes make exactly 60 characters and stay whole. In bytes the
    // letters alone would be 116, so this row fails if the cut is measured in bytes.
    row("string of 60 characters quoted whole",
        "object A: B\n  Caption 'абвгдеёжзийклмнопрстуфхцчшщъыьэюяабвгдеёжзийклмнопрстуфхцч'\nend\n", 2, 11,
        "expected '=' after 'Caption', found string "
        "'абвгдеёжзийклмнопрстуфхцчшщъыьэюяабвгдеёжзийклмнопрстуфхцч'");
    // The name fills columns 3 to 524290, a blank follows, and the 1 stands in column 524292.
    row("long name quoted short", "object A: B\n  " + QByteArray(1 << 19, 'n') + " 1\nend\n", 2, 524292,
        "expected '=' after 'nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn…', found '1'");
    row("positive integer out of range", "object A: B\n  Tag = 9223372036854775808\nend\n", 2, 9,
        "integer out of range");
    // A number out of range is reported at its digits, so the column is 10 although the sign is in
    // column 9.
    row("negative integer out of range", "object A: B\n  Tag = -9223372036854775809\nend\n", 2, 10,
        "integer out of range");
    row("far out of range", "object A: B\n  Tag = 99999999999999999999999\nend\n", 2, 9, "integer out of range");
    // A hex number is a magnitude, not a bit pattern: without a minus this one is too large and
    // does not turn into the smallest negative value.
    row("hex out of range", "object A: B\n  Tag = $8000000000000000\nend\n", 2, 9, "integer out of range");

    // Lexical
    row("unterminated string", "object A: B\n  Caption = 'abc\nend\n", 2, 13, "unterminated string");
    // The position is that of the opening quote, not of the place where the text ran out.
    row("unterminated at end of input", "object A: B\n  Caption = 'abc", 2, 13, "unterminated string");
    row("unterminated after doubled quote", "object A: B\n  Caption = 'it''s\nend\n", 2, 13, "unterminated string");
    // The error points to the quote that opens the second piece, in column 19, and not to the
    // start of the whole string in column 13.
    row("unterminated second piece", "object A: B\n  Caption = 'a'#13'b\nend\n", 2, 19, "unterminated string");
    row("carriage return ends a string", "object A: B\r\n  Caption = 'abc\r\nend\r\n", 2, 13, "unterminated string");
    row("hash without digits", "object A: B\n  Caption = 'a'#\nend\n", 2, 16, "expected a digit after '#'");
    row("character code zero", "object A: B\n  Caption = #0\nend\n", 2, 13, "invalid character code #0");
    // 55296 is D800 in hex, the first of the surrogates, which are not characters and have no
    // valid UTF-8 form.
    row("surrogate code", "object A: B\n  Caption = 'a'#55296\nend\n", 2, 16, "invalid character code #55296");
    row("code past unicode", "object A: B\n  Caption = #1114112\nend\n", 2, 13, "invalid character code #1114112");
    row("huge code", "object A: B\n  Caption = #99999999999999999999\nend\n", 2, 13,
        "invalid character code #99999999999999999999");
    row("long code quoted short", withValue("#" + QByteArray(100000, '9')), 2, 7,
        ("invalid character code #" + QByteArray(59, '9') + "…").constData());
    // 4294967361 is 2 to the power 32 plus 65, so a 32-bit counter that wrapped round would accept
    // it as the letter A.
    row("code that wraps a 32-bit counter", "object A: B\n  Caption = #4294967361\nend\n", 2, 13,
        "invalid character code #4294967361");
    row("letter after code", "object A: B\n  Caption = #65x\nend\n", 2, 16,
        "unexpected character 'x' after a character code");
    row("dollar without digits", "object A: B\n  Tag = $\nend\n", 2, 9, "expected a hex digit after '$'");
    // A number must not run straight into a letter: 12px is an error at the p, not the number 12
    // followed by a name.
    row("letter after number", "object A: B\n  Width = 12px\nend\n", 2, 13, "unexpected character 'p' after a number");
    row("bad hex digit", "object A: B\n  Color = $FFG0\nend\n", 2, 14, "unexpected character 'G' after a number");
    row("unexpected character", "object A: B\n  Left = 1;\nend\n", 2, 11, "unexpected character ';'");
    row("double quotes", "object A: B\n  Caption = \"x\"\nend\n", 2, 13, "unexpected character '\"'");
    // Names may not contain Cyrillic letters. A character outside ASCII is shown with its code as
    // well, and a control character, as in the next row, by its code alone.
    row("cyrillic name", "object A: B\n  Кнопка = 1\nend\n", 2, 3, "unexpected character 'К' (U+041A)");
    row("control character", "object A: B\n  \x01\nend\n", 2, 3, "unexpected character U+0001");
    static constexpr char nulInString[] = "object A: B\n  Caption = 'a\0b'\nend\n";
    // The size keeps the NUL and what follows it; one is taken off for the NUL that the compiler
    // adds to the literal.
    row("nul in a string", QByteArray(nulInString, sizeof nulInString - 1), 2, 15,
        "unexpected character U+0000 in a string");
    // The letter before the bad byte takes two bytes but one column, so the error is in column 15.
    row("invalid byte in string", "object A: B\n  Caption = 'Ж\xFF'\nend\n", 2, 15, "invalid UTF-8");
    row("invalid byte outside string", "object A: B\n  \xC3\nend\n", 2, 3, "invalid UTF-8");
    // The first byte announces three and only two are there. This is reported as bad encoding, not
    // as text after the end of the form.
    row("truncated sequence at end", "object A: B\nend\n\xE2\x82", 3, 1, "invalid UTF-8");
    // These two bytes spell a slash, which fits in one byte; UTF-8 allows only the shortest form.
    row("overlong encoding", "object A: B\n  Caption = '\xC0\xAF'\nend\n", 2, 14, "invalid UTF-8");
    // The three bytes encode D800, the same surrogate that is refused above as a character code.
    row("encoded surrogate", "object A: B\n  Caption = '\xED\xA0\x80'\nend\n", 2, 14, "invalid UTF-8");

    // Positions
    row("column after cyrillic text", "object A: B\n  Caption = 'Привет' ]\nend\n", 2, 22,
        "expected a property, 'object' or 'end' in object 'A', found ']'");
    row("tab is one column", "object A: B\n\tCaption\t=\t]\nend\n", 2, 12, "expected a value after '=', found ']'");
    row("windows line ends", "object A: B\r\n  Left = ]\r\nend\r\n", 2, 10, "expected a value after '=', found ']'");
    row("byte order mark not counted",
        "\xEF\xBB\xBF"
        "object A: B\n  Left = ]\nend\n",
        2, 10, "expected a value after '=', found ']'");
    row("byte order mark not counted on its own line",
        "\xEF\xBB\xBF"
        "object : B\nend\n",
        1, 8, "expected an object name after 'object', found ':'");
    row("first of two errors", "object A: B\n  Left = ]\n  Top = ]\nend\n", 2, 10,
        "expected a value after '=', found ']'");
    row("syntax error before a later lexical one", "object A: B\n  Left 1\n  Top = ;\nend\n", 2, 8,
        "expected '=' after 'Left', found '1'");

    // Hostile depth
    row("objects too deep", nestedObjects(form::maxNestingDepth + 1), form::maxNestingDepth + 1, 1,
        "nested more than 64 levels deep");
    // With the root object these lists make one level too many. The error is at the last opening
    // bracket: for a limit of 64 that is column 7 + 64 - 1 = 70.
    row("lists too deep", nestedLists(form::maxNestingDepth), 2, 7 + form::maxNestingDepth - 1,
        "nested more than 64 levels deep");

    // Hostile size
    const QByteArray longest(int(form::maxStringBytes), 'x');
    row("string too long", withValue("'" + longest + "x'"), 2, 7, "string longer than 65536 bytes");
    // The code is what exceeds the limit, but it touches the quoted part and belongs to the same
    // run, so the error is at the start of that run.
    row("codes make a string too long", withValue("'" + longest + "'#65"), 2, 7, "string longer than 65536 bytes");
    row("pieces make a string too long", withValue("'a' +\n  '" + longest + "'"), 3, 3,
        "string longer than 65536 bytes");
    QByteArray huge = withValue("'x'");
    // One blank more than the largest description accepted above. The error is given at 1:1, not
    // at the byte that passes the limit.
    huge += QByteArray(int(form::maxSourceBytes) - huge.size() + 1, ' ');
    row("description too large", huge, 1, 1, "the description is longer than 1048576 bytes");
}

void TestFormParser::reportsFirstError()
{
    QFETCH(QByteArray, source);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, message);

    const form::ParseResult result = parse(source);
    // A failed parse must give an error and no tree, so that a caller cannot take half a form for
    // a whole one.
    QVERIFY(!result.tree);
    QVERIFY(result.error);
    // Position and message are compared as one string, so a failing row shows both at once. The
    // message again goes in last, out of reach of the other arguments.
    QCOMPARE(failure(result), QStringLiteral("%1:%2: %3").arg(line).arg(column).arg(message));
}

// Makes a main without an application object, since the parser needs neither an event loop nor a
// display. The moc output is included after it because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_APPLESS_MAIN(TestFormParser)
#include "tst_formparser.moc"
