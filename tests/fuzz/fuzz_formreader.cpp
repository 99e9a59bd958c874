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
public:
    TLabel* Label1 = nullptr;
    TPanel* Panel1 = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TButton* Button1 = nullptr;

    void RadioGroup1Click(TObject*) { }
    void RadioGroup2Click(TObject*) { }
    void RadioGroup3Click(TObject*) { }
    void RadioGroup4Click(TObject*) { }
    void Button1Click(TObject*) { }

    static const TClassInfo ClassInfo;
    const TClassInfo& ClassType() const override { return ClassInfo; }
};

namespace {
constexpr TFieldInfo Fields[] = {
    Field<&TForm1::Label1>("Label1", TLabel::ClassInfo),
    Field<&TForm1::Panel1>("Panel1", TPanel::ClassInfo),
    Field<&TForm1::RadioGroup1>("RadioGroup1", TRadioGroup::ClassInfo),
    Field<&TForm1::BitBtn1>("BitBtn1", TBitBtn::ClassInfo),
    Field<&TForm1::Button1>("Button1", TButton::ClassInfo),
};
constexpr THandlerInfo Handlers[] = {
    Handler<&TForm1::RadioGroup1Click>("RadioGroup1Click"),
    Handler<&TForm1::RadioGroup2Click>("RadioGroup2Click"),
    Handler<&TForm1::RadioGroup3Click>("RadioGroup3Click"),
    Handler<&TForm1::RadioGroup4Click>("RadioGroup4Click"),
    Handler<&TForm1::Button1Click>("Button1Click"),
};
} // namespace

const TClassInfo TForm1::ClassInfo{"TForm1", &TForm::ClassInfo, {}, nullptr, Fields, Handlers};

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
    const form::ParseResult parsed = form::ParseForm(std::string_view(text.constData(), size));
    // Exactly one of the two, always.
    if (parsed.tree.has_value() == parsed.error.has_value())
        std::abort();
    TForm1 form;
    try {
        form::LoadFormText(form, std::string_view(text.constData(), size), "fuzz.form");
    } catch (const form::LoadError& error) {
        // Every failure points into the text.
        if (error.position.line < 1 || error.position.column < 1)
            std::abort();
    }
    return 0;
}
