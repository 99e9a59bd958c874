#pragma once

#include "TBitBtn.h"
#include "TButton.h"
#include "TForm.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TRadioGroup.h"

// The sum of the ratings chosen in the four rows.
extern int Score;

// The test's window: four statements, each rated in its own row from 1
// (sure) to 5 (not sure), one row after another; the fourth rating ends the
// run with a verdict, then the total.
class TForm1 : public TForm {
    Q_OBJECT
    Q_PROPERTY(TLabel* Label1 MEMBER Label1)
    Q_PROPERTY(TLabel* Label2 MEMBER Label2)
    Q_PROPERTY(TLabel* Label3 MEMBER Label3)
    Q_PROPERTY(TLabel* Label4 MEMBER Label4)
    Q_PROPERTY(TLabel* Label5 MEMBER Label5)
    Q_PROPERTY(TLabel* Label6 MEMBER Label6)
    Q_PROPERTY(TLabel* Label7 MEMBER Label7)
    Q_PROPERTY(TPanel* Panel1 MEMBER Panel1)
    Q_PROPERTY(TRadioGroup* RadioGroup1 MEMBER RadioGroup1)
    Q_PROPERTY(TRadioGroup* RadioGroup2 MEMBER RadioGroup2)
    Q_PROPERTY(TRadioGroup* RadioGroup3 MEMBER RadioGroup3)
    Q_PROPERTY(TRadioGroup* RadioGroup4 MEMBER RadioGroup4)
    Q_PROPERTY(TBitBtn* BitBtn1 MEMBER BitBtn1)
    Q_PROPERTY(TButton* Button1 MEMBER Button1)

public:
    explicit TForm1(QObject* owner = nullptr);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TPanel* Panel1 = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TRadioGroup* RadioGroup2 = nullptr;
    TRadioGroup* RadioGroup3 = nullptr;
    TRadioGroup* RadioGroup4 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TButton* Button1 = nullptr;

public slots:
    void RadioGroup1Click(QObject* Sender);
    void RadioGroup2Click(QObject* Sender);
    void RadioGroup3Click(QObject* Sender);
    void RadioGroup4Click(QObject* Sender);
    void Button1Click(QObject* Sender);

private:
    void CountScore();
};

extern TForm1* Form1;
