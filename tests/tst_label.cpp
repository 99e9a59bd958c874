/*
 * Checks how a TLabel sizes itself when a form is loaded from text. Each data row becomes one
 * fresh TForm whose text is built with the row's caption and properties, and the Qt widget behind
 * the label is then measured. One test compares the size with bounds taken from font metrics, the
 * other with the exact size hint of QLabel.
 */
#include "TestMain.h"

#include "QtWidgets.h"

#include "FormLoader.h"
#include "TForm.h"
#include "TLabel.h"

#include <QFontMetrics>
#include <QLabel>

class TestLabel : public QObject {
    Q_OBJECT

private slots:
    // An AutoSize label grows to show its whole caption: on one line unless
    // it wraps its words, within its width if it does.
    void autoSizeLabel_data()
    {
        QTest::addColumn<QString>("properties");
        QTest::addColumn<bool>("grows");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("AutoSize by default") << "" << true << false;
        QTest::newRow("AutoSize on") << "AutoSize = True" << true << false;
        QTest::newRow("AutoSize off") << "AutoSize = False" << false << false;
        // AutoSize is not named here, so the row also relies on its default being on.
        QTest::newRow("word-wrapped") << "WordWrap = True" << true << true;
    }

    void autoSizeLabel()
    {
        QFETCH(QString, properties);
        QFETCH(bool, grows);
        QFETCH(bool, wraps);
        const QString caption = "Зависит от содержимого";
        TForm form;
        // The 60 by 10 start is too small for the caption at this font height, so a label that
        // fails to grow is caught.
        form::LoadFormText(form,
            QString("object F: TForm\n  object L: TLabel\n    Left = 8\n    Top = 8\n    Width = 60\n"
                    "    Height = 10\n    Caption = '%1'\n    Font.Height = -16\n    %2\n  end\nend\n")
                .arg(caption, properties)
                .toUtf8(),
            "test.form");
        const auto* label = Find<TLabel>(form, "L");
        const QWidget* widget = qt::WidgetOf(*label);
        // Measured with the widget's own font after loading, so the bounds follow whatever font
        // the machine supplies.
        const QFontMetrics metrics(widget->font());
        const int oneLine = metrics.height();
        const int wide = metrics.horizontalAdvance(caption);
        QCOMPARE(widget->pos(), QPoint(8, 8));
        if (!grows) {
            QCOMPARE(widget->size(), QSize(60, 10));
        } else if (wraps) {
            QCOMPARE(widget->width(), 60);
            // The caption is wider than 60 pixels, so wrapping must give two lines or more.
            QVERIFY2(widget->height() >= 2 * oneLine, qPrintable(QString("%1 high").arg(widget->height())));
        } else {
            // The upper limit on height is what proves the caption stayed on one line.
            QVERIFY2(widget->width() >= wide && widget->height() >= oneLine && widget->height() < 2 * oneLine,
                qPrintable(QString("%1 x %2 for a line of %3 x %4")
                               .arg(widget->width())
                               .arg(widget->height())
                               .arg(wide)
                               .arg(oneLine)));
        }

        // A longer caption later grows it again.
        Find<TLabel>(form, "L")->SetCaption((caption + " " + caption).toStdString());
        // No events are processed in between, so the new width must be in place when SetCaption
        // returns.
        if (grows && !wraps)
            QVERIFY(widget->width() >= metrics.horizontalAdvance(caption + " " + caption));
    }

    // A label that grows on one line takes exactly the size the toolkit's
    // own label asks for its text: no pixel more or less, with its mnemonic
    // hidden or shown, in any style of its font.
    void autoSizeIsTheLabelsSizeHint_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("properties");
        QTest::newRow("plain") << "Правильно ли я отношусь к себе?" << "";
        // B is declared after L in the form text, so this row also needs a forward reference to be
        // resolved.
        QTest::newRow("mnemonic of a focus control") << "&Первое утверждение" << "FocusControl = B";
        QTest::newRow("ampersand without a focus control") << "Я && ты" << "";
        QTest::newRow("bold italic") << "Вы реалист" << "Font.Style = [fsBold, fsItalic]";
        QTest::newRow("large") << "14" << "Font.Height = -40";
        QTest::newRow("spaces at the ends") << "  1  " << "";
        QTest::newRow("two lines") << "Уверен#13#10Не уверен" << "";
        QTest::newRow("empty") << "" << "";
    }

    void autoSizeIsTheLabelsSizeHint()
    {
        QFETCH(QString, caption);
        QFETCH(QString, properties);
        // Line break codes must stand outside the quotes in form text: Уверен#13#10Не уверен
        // becomes 'Уверен'#13#10'Не уверен'.
        if (caption.contains("#13"))
            caption = "'" + caption.replace("#13#10", "'#13#10'") + "'";
        else
            caption = "'" + caption + "'";
        TForm form;
        form::LoadFormText(form,
            QString("object F: TForm\n  object L: TLabel\n    Left = 8\n    Top = 8\n    Width = 1\n"
                    "    Height = 1\n    Caption = %1\n    %2\n  end\n"
                    "  object B: TButton\n    Left = 8\n    Top = 40\n    Width = 75\n    Height = 25\n  end\nend\n")
                .arg(caption, properties)
                .toUtf8(),
            "test.form");
        // The cast is unchecked: it holds only while a TLabel is backed by a QLabel.
        const auto* label = static_cast<const QLabel*>(qt::WidgetOf(*Find<TLabel>(form, "L")));
        // The floor of one pixel matters for an empty caption: a hint of 0 by 17 would be expected
        // as 1 by 17.
        QCOMPARE(label->size(), label->sizeHint().expandedTo(QSize(1, 1)));
    }
};

HALFBOTTLE_TEST_MAIN(TestLabel)
#include "tst_label.moc"
