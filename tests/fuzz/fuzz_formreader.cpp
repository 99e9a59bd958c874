#include "FormLoader.h"
#include "FormParser.h"
#include "TApplication.h"
#include "TBitBtn.h"
#include "TButton.h"
#include "TForm.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TRadioGroup.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

// A form class like the program's own, with a field of every control class
// and handlers to bind, so that a description gets all the way through the
// reader: syntax, properties, references, fields, checks and events.
class TForm1 : public TForm {
    Q_OBJECT
    Q_PROPERTY(TLabel* Label1 MEMBER Label1)
    Q_PROPERTY(TPanel* Panel1 MEMBER Panel1)
    Q_PROPERTY(TRadioGroup* RadioGroup1 MEMBER RadioGroup1)
    Q_PROPERTY(TBitBtn* BitBtn1 MEMBER BitBtn1)
    Q_PROPERTY(TButton* Button1 MEMBER Button1)

public:
    TLabel* Label1 = nullptr;
    TPanel* Panel1 = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TButton* Button1 = nullptr;

public slots:
    void RadioGroup1Click(QObject*) { }
    void RadioGroup2Click(QObject*) { }
    void RadioGroup3Click(QObject*) { }
    void RadioGroup4Click(QObject*) { }
    void Button1Click(QObject*) { }
};

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static TApplication application;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    // The plain syntax first: it takes any bytes, whatever the loader later makes of them.
    const form::ParseResult parsed = form::parseForm(std::string_view(text.constData(), size));
    // Exactly one of the two, always.
    if (parsed.tree.has_value() == parsed.error.has_value())
        std::abort();
    TForm1 form;
    try {
        form::LoadFormText(form, text, QStringLiteral("fuzz.form"));
    } catch (const form::LoadError& error) {
        // Every failure points into the text.
        if (error.position.line < 1 || error.position.column < 1)
            std::abort();
    }
    return 0;
}

#include "fuzz_formreader.moc"
