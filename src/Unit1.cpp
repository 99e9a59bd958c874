#include "Unit1.h"

#include "FormLoader.h"
#include "IntToStr.h"
#include "ShowMessage.h"

int Score = 0;
TForm1* Form1 = nullptr;

namespace {

// Totals outside 4 to 20 cannot come from four ratings; they get no verdict.
const char* Verdict(int score)
{
    if (score >= 4 && score <= 9)
        return "Вы пессимист";
    if (score >= 10 && score <= 15)
        return "Вы реалист";
    if (score >= 16 && score <= 20)
        return "Вы оптимист";
    return nullptr;
}

int Rating(const TRadioGroup* row) { return row->ItemIndex() + 1; }

constexpr TFieldInfo Fields[] = {
    Field<&TForm1::Label1>("Label1", TLabel::ClassInfo),
    Field<&TForm1::Label2>("Label2", TLabel::ClassInfo),
    Field<&TForm1::Label3>("Label3", TLabel::ClassInfo),
    Field<&TForm1::Label4>("Label4", TLabel::ClassInfo),
    Field<&TForm1::Label5>("Label5", TLabel::ClassInfo),
    Field<&TForm1::Label6>("Label6", TLabel::ClassInfo),
    Field<&TForm1::Label7>("Label7", TLabel::ClassInfo),
    Field<&TForm1::Panel1>("Panel1", TPanel::ClassInfo),
    Field<&TForm1::RadioGroup1>("RadioGroup1", TRadioGroup::ClassInfo),
    Field<&TForm1::RadioGroup2>("RadioGroup2", TRadioGroup::ClassInfo),
    Field<&TForm1::RadioGroup3>("RadioGroup3", TRadioGroup::ClassInfo),
    Field<&TForm1::RadioGroup4>("RadioGroup4", TRadioGroup::ClassInfo),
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

TForm1::TForm1(TObject* owner)
    : TForm(owner)
{
    // Its properties, its controls and their event bindings; throws form::LoadError if it does not load.
    form::LoadForm(*this, ":/Unit1.form", "resources/Unit1.form");
}

// A changed answer replaces the old one: the score is always the sum of the
// choices the rows show now, and a row with nothing chosen adds nothing.
void TForm1::CountScore()
{
    Score = Rating(RadioGroup1) + Rating(RadioGroup2) + Rating(RadioGroup3) + Rating(RadioGroup4);
}

void TForm1::RadioGroup1Click(TObject*)
{
    CountScore();
    RadioGroup2->SetEnabled(true);
}

void TForm1::RadioGroup2Click(TObject*)
{
    CountScore();
    RadioGroup3->SetEnabled(true);
}

void TForm1::RadioGroup3Click(TObject*)
{
    CountScore();
    RadioGroup4->SetEnabled(true);
}

void TForm1::RadioGroup4Click(TObject*)
{
    CountScore();
    if (const char* verdict = Verdict(Score))
        Panel1->SetCaption(verdict);
    ShowMessage("Конец теста");
    RadioGroup1->SetEnabled(false);
    RadioGroup2->SetEnabled(false);
    RadioGroup3->SetEnabled(false);
    RadioGroup4->SetEnabled(false);
    Panel1->SetCaption(IntToStr(Score));
}

// Back to the start: only the first row open, nothing chosen, nothing shown.
void TForm1::Button1Click(TObject*)
{
    RadioGroup1->SetEnabled(true);
    for (TRadioGroup* row : {RadioGroup1, RadioGroup2, RadioGroup3, RadioGroup4})
        row->SetItemIndex(-1);
    RadioGroup2->SetEnabled(false);
    RadioGroup3->SetEnabled(false);
    RadioGroup4->SetEnabled(false);
    Panel1->SetCaption("");
    Score = 0;
}
