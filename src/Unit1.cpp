#include "Unit1.h"

#include "FormLoader.h"
#include "IntToStr.h"
#include "ShowMessage.h"

int Score = 0;
TForm1* Form1 = nullptr;

namespace {

// Totals outside 4 to 20 cannot come from four ratings; they get no verdict.
QString Verdict(int score)
{
    if (score >= 4 && score <= 9)
        return QStringLiteral("Вы пессимист");
    if (score >= 10 && score <= 15)
        return QStringLiteral("Вы реалист");
    if (score >= 16 && score <= 20)
        return QStringLiteral("Вы оптимист");
    return {};
}

int Rating(const TRadioGroup* row) { return row->ItemIndex() + 1; }

} // namespace

TForm1::TForm1(QObject* owner)
    : TForm(owner)
{
    // Its properties, its controls and their event bindings; throws form::LoadError if it does not load.
    form::LoadForm(*this, QStringLiteral(":/Unit1.form"), QStringLiteral("resources/Unit1.form"));
}

// A changed answer replaces the old one: the score is always the sum of the
// choices the rows show now, and a row with nothing chosen adds nothing.
void TForm1::CountScore()
{
    Score = Rating(RadioGroup1) + Rating(RadioGroup2) + Rating(RadioGroup3) + Rating(RadioGroup4);
}

void TForm1::RadioGroup1Click(QObject*)
{
    CountScore();
    RadioGroup2->SetEnabled(true);
}

void TForm1::RadioGroup2Click(QObject*)
{
    CountScore();
    RadioGroup3->SetEnabled(true);
}

void TForm1::RadioGroup3Click(QObject*)
{
    CountScore();
    RadioGroup4->SetEnabled(true);
}

void TForm1::RadioGroup4Click(QObject*)
{
    CountScore();
    if (const QString verdict = Verdict(Score); !verdict.isEmpty())
        Panel1->SetCaption(verdict);
    ShowMessage(QStringLiteral("Конец теста"));
    RadioGroup1->SetEnabled(false);
    RadioGroup2->SetEnabled(false);
    RadioGroup3->SetEnabled(false);
    RadioGroup4->SetEnabled(false);
    Panel1->SetCaption(IntToStr(Score));
}

// Back to the start: only the first row open, nothing chosen, nothing shown.
void TForm1::Button1Click(QObject*)
{
    RadioGroup1->SetEnabled(true);
    for (TRadioGroup* row : {RadioGroup1, RadioGroup2, RadioGroup3, RadioGroup4})
        row->SetItemIndex(-1);
    RadioGroup2->SetEnabled(false);
    RadioGroup3->SetEnabled(false);
    RadioGroup4->SetEnabled(false);
    Panel1->SetCaption(QString());
    Score = 0;
}
