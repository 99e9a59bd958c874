#include "TestMain.h"

#include "QtWidgets.h"

#include "FormLoader.h"
#include "Graphics.h"
#include "TFont.h"
#include "TForm.h"
#include "TPanel.h"
#include "TRadioGroup.h"

#include <algorithm>
#include <map>

#include <QFontMetrics>
#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QMetaEnum>

// The colours and font heights a form description names, as Qt shows them.
// Two shades that a user tells apart side by side.
constexpr double MinimumStep = 1.2;

class TestColoursFonts : public QObject {
    Q_OBJECT

private slots:
    // A palette where every role has its own colour, so that a system colour
    // taken from the wrong role shows.
    void systemColoursFollowThePalette_data()
    {
        QTest::addColumn<int>("color"); // TColor
        QTest::addColumn<int>("role"); // QPalette::ColorRole, or -1 for a plain colour
        QTest::addColumn<QColor>("plain");
        QTest::newRow("clBtnFace") << int(Graphics::clBtnFace) << int(QPalette::Button) << QColor();
        QTest::newRow("clBtnText") << int(Graphics::clBtnText) << int(QPalette::ButtonText) << QColor();
        QTest::newRow("clWindow") << int(Graphics::clWindow) << int(QPalette::Base) << QColor();
        QTest::newRow("clWindowText") << int(Graphics::clWindowText) << int(QPalette::WindowText) << QColor();
        // This row and the next catch swapped bytes: navy must have its 0x80 in blue and maroon in
        // red, so a reversed reading would give each the other's colour.
        QTest::newRow("clNavy is blue, stored BGR") << int(Graphics::clNavy) << -1 << QColor(0, 0, 0x80);
        QTest::newRow("clMaroon is red, stored BGR") << int(Graphics::clMaroon) << -1 << QColor(0x80, 0, 0);
        QTest::newRow("clOlive") << int(Graphics::clOlive) << -1 << QColor(0x80, 0x80, 0);
    }

    void systemColoursFollowThePalette()
    {
        QFETCH(int, color);
        QFETCH(int, role);
        QFETCH(QColor, plain);
        const QPalette before = QGuiApplication::palette();
        QPalette distinct;
        const QList<QPalette::ColorRole> roles{QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
            QPalette::Button, QPalette::ButtonText};
        // Hues go up by 50 degrees, from 0 for Window to 250 for ButtonText, so no two roles
        // match. fromHsv takes hues up to 359, which leaves room for two more roles at this step.
        for (int i = 0; i < roles.size(); ++i)
            distinct.setColor(roles[i], QColor::fromHsv(i * 50, 200, 200));
        QGuiApplication::setPalette(distinct);
        // For clBtnFace the role is Button, the fifth in the list, so the expected hue is 4 * 50 =
        // 200. A role of -1 takes the plain colour instead.
        const QColor expected = role >= 0 ? distinct.color(QPalette::ColorRole(role)) : plain;
        const QColor seen = ToQColor(TColor(color));
        // A form and a panel are filled with their colour, set now.
        TForm form;
        form.SetColor(TColor(color));
        TPanel panel(&form);
        panel.SetColor(TColor(color));
        const QColor formFace = qt::WidgetOf(form)->palette().color(QPalette::Window);
        const QColor panelFace = qt::WidgetOf(panel)->palette().color(QPalette::Window);
        // Put back before the comparisons, because a failed QCOMPARE returns from the method and
        // would leave the test's palette in force for the tests that follow.
        QGuiApplication::setPalette(before);
        // As painted: the colour, whatever model it was given in.
        QCOMPARE(seen.rgb(), expected.rgb());
        QCOMPARE(formFace.rgb(), expected.rgb());
        QCOMPARE(panelFace.rgb(), expected.rgb());
    }

    // A fixed text colour on a dark palette: as set where it reads 4.5:1,
    // otherwise a lighter shade of its hue that does; on a light palette,
    // always as set. Dark is Adwaita's dark face.
    // Palettes whose text is lighter in some channels and darker in others
    // are judged by luminance.
    void darkPalettes_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        QTest::newRow("black on light grey") << QColor(0, 0, 0) << QColor(0xef, 0xef, 0xef) << false;
        QTest::newRow("white on dark grey") << QColor(0xff, 0xff, 0xff) << QColor(0x32, 0x32, 0x32) << true;
        QTest::newRow("the same colour") << QColor(0x80, 0x80, 0x80) << QColor(0x80, 0x80, 0x80) << false;
        // Blue has a low luminance, about 0.07, but this grey has only about 0.02, so the text is
        // the lighter of the two and the palette is dark.
        QTest::newRow("blue on dark grey") << QColor(0, 0, 0xff) << QColor(0x28, 0x28, 0x28) << true;
        QTest::newRow("red on green") << QColor(0xff, 0, 0) << QColor(0, 0x80, 0) << true;
        QTest::newRow("green on red") << QColor(0, 0x80, 0) << QColor(0xff, 0, 0) << false;
        // Blue and yellow have the same HSL lightness. Luminance, about 0.07 against 0.93, is what
        // tells that this is dark text on a light window.
        QTest::newRow("blue on yellow") << QColor(0, 0, 0xff) << QColor(0xff, 0xff, 0) << false;
    }

    void darkPalettes()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        QPalette palette;
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Window, window);
        QCOMPARE(IsDark(palette), dark);
    }

    void textColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("formColor");
        QTest::addColumn<QString>("control"); // the text's control, and the face it stands on
        QTest::addColumn<QString>("fontColor");
        QTest::addColumn<bool>("shaded");
        QTest::newRow("light: clBlue as set") << false << "clBtnFace"
                                              << "TLabel"
                                              << "clBlue" << false;
        QTest::newRow("light: a faint clYellow as set") << false << "clBtnFace"
                                                        << "TLabel"
                                                        << "clYellow" << false;
        QTest::newRow("light: on a black panel as set") << false << "clBtnFace"
                                                        << "TPanel clBlack"
                                                        << "clNavy" << false;
        for (const char* color : {"clBlue", "clNavy", "clRed", "clFuchsia", "clBlack"})
            QTest::addRow("dark: %s lightened", color) << true << "clBtnFace"
                                                       << "TLabel" << color << true;
        QTest::newRow("dark: a panel's text on its own face") << true << "clBtnFace"
                                                              << "TPanel clBtnFace"
                                                              << "clBlue" << true;
        QTest::newRow("dark: on a black panel") << true << "clWhite"
                                                << "TPanel clBlack"
                                                << "clNavy" << true;
        QTest::newRow("dark: clYellow reads already") << true << "clBtnFace"
                                                      << "TLabel"
                                                      << "clYellow" << false;
        QTest::newRow("dark: the palette's own text") << true << "clBtnFace"
                                                      << "TLabel"
                                                      << "clWindowText" << false;
        QTest::newRow("dark: clBlue on the form's white face as set") << true << "clWhite"
                                                                     << "TLabel"
                                                                     << "clBlue" << false;
        QTest::newRow("dark: no lighter shade reads on white, a darker one") << true << "clWhite"
                                                                            << "TLabel"
                                                                            << "clYellow" << true;
    }

    void textColours()
    {
        QFETCH(bool, dark);
        QFETCH(QString, formColor);
        QFETCH(QString, control);
        QFETCH(QString, fontColor);
        QFETCH(bool, shaded);
        const QPalette before = QGuiApplication::palette();
        QGuiApplication::setPalette(QPalette(dark ? QColor(0x32, 0x32, 0x32) : QColor(0xef, 0xef, 0xef)));
        const QStringList parts = control.split(' ');
        const QString faceProperty = parts.size() > 1 ? QString("    Color = %1\n").arg(parts[1]) : QString();
        TForm form;
        form::LoadFormText(form,
            QString("object F: TForm\n  Color = %1\n  object C: %2\n%3    Caption = 'Текст'\n"
                    "    Font.Color = %4\n    ParentFont = False\n  end\nend\n")
                .arg(formColor, parts[0], faceProperty, fontColor)
                .toUtf8(),
            "test.form");
        const QWidget* widget = qt::WidgetOf(*Find<TControl>(form, "C"));
        const QColor face = widget->palette().color(QPalette::Window);
        const QColor shown = widget->palette().color(QPalette::Active, QPalette::WindowText);
        const QColor set = ToQColor(ColorNamed(fontColor));
        QGuiApplication::setPalette(before);

        const QString seen = QString("%1 on %2, set %3, %4:1")
                                 .arg(shown.name(), face.name(), set.name())
                                 .arg(Contrast(shown, face), 0, 'f', 2);
        if (!shaded) {
            QVERIFY2(shown == set, qPrintable(seen));
            return;
        }
        QVERIFY2(Contrast(shown, face) >= 4.5, qPrintable(seen));
        // Lighter where a lighter shade reads.
        QVERIFY2((shown.lightness() > set.lightness()) == (Contrast(Qt::white, face) >= 4.5), qPrintable(seen));
        QVERIFY2(
            set.hslHue() == -1 ? shown.hslHue() == -1 : std::abs(shown.hslHue() - set.hslHue()) <= 1, qPrintable(seen));
    }

    // Two colours of a hue that differ on a light face differ on a dark one
    // by a step one sees (the shades' own contrast), each at 4.5:1, whether
    // both are lightened (blue and navy) or one reads as it is (lime and
    // green, white and black). Dark faces: GNOME's, Breeze's, and others
    // between black and the lightest a dark theme has.
    void darkerStaysDistinct_data()
    {
        QTest::addColumn<QColor>("face");
        QTest::addColumn<TColor>("lighter");
        QTest::addColumn<TColor>("darker");
        using namespace Graphics;
        // The first colour of each pair is the lighter. The greys are paired in every combination,
        // so black, gray, silver and white must all stay apart from one another on the same face.
        const std::pair<TColor, TColor> pairs[] = {{clBlue, clNavy}, {clRed, clMaroon}, {clFuchsia, clPurple},
            {clLime, clGreen}, {clYellow, clOlive}, {clAqua, clTeal}, {clGray, clBlack}, {clSilver, clBlack},
            {clWhite, clBlack}, {clSilver, clGray}, {clWhite, clGray}, {clWhite, clSilver}};
        for (const QColor& face : {QColor(0x32, 0x32, 0x32), QColor(0x31, 0x36, 0x3b), QColor(0x1c, 0x1c, 0x1c),
                 QColor(0x20, 0x23, 0x26), QColor(0x35, 0x35, 0x35)}) {
            for (const auto& [lighter, darker] : pairs) {
                QTest::addRow("%s and %s on %s", qPrintable(ColorName(lighter)),
                    qPrintable(ColorName(darker)), qPrintable(face.name()))
                    << face << lighter << darker;
            }
        }
    }

    void darkerStaysDistinct()
    {
        QFETCH(QColor, face);
        QFETCH(TColor, lighter);
        QFETCH(TColor, darker);
        const QPalette before = QGuiApplication::palette();
        QGuiApplication::setPalette(QPalette(face));
        const QColor fromLighter = qt::ToQColor(Graphics::TextColorOn(lighter, Rgb(face), WidgetSet().SystemColors()));
        const QColor fromDarker = qt::ToQColor(Graphics::TextColorOn(darker, Rgb(face), WidgetSet().SystemColors()));
        QGuiApplication::setPalette(before);
        const QString seen = QString("%1 and %2 on %3, %4:1 apart")
                                 .arg(fromLighter.name(), fromDarker.name(), face.name())
                                 .arg(Contrast(fromLighter, fromDarker), 0, 'f', 2);
        QVERIFY2(Contrast(fromLighter, face) >= 4.5, qPrintable(seen));
        QVERIFY2(Contrast(fromDarker, face) >= 4.5, qPrintable(seen));
        QVERIFY2(Contrast(fromLighter, fromDarker) >= MinimumStep, qPrintable(seen));
    }

    // A palette left transparent throughout (a qt6ct palette with every
    // alpha 0) shows black on black: the colours are taken as they show, and
    // the form's fixed text colours read on the face it then gets.
    void aTransparentPaletteIsReadAsItShows()
    {
        const QPalette before = QGuiApplication::palette();
        QPalette transparent = before;
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                QColor colour = transparent.color(QPalette::ColorGroup(group), QPalette::ColorRole(role));
                colour.setAlpha(0);
                transparent.setColor(QPalette::ColorGroup(group), QPalette::ColorRole(role), colour);
            }
        }
        QApplication::setPalette(transparent);
        TForm form;
        form::LoadFormText(form,
            "object F: TForm\n  Color = clBtnFace\n"
            "  object N: TLabel\n    Caption = 'Не уверен'\n    Font.Color = clNavy\n    ParentFont = False\n  end\n"
            "  object B: TLabel\n    Caption = 'Перед вами'\n    Font.Color = clBlue\n    ParentFont = False\n  end\n"
            "end\n",
            "test.form");
        const QColor face = qt::WidgetOf(form)->palette().color(QPalette::Window);
        QStringList seen;
        bool readable = true;
        for (const char* name : {"N", "B"}) {
            const QColor shown = qt::WidgetOf(*Find<TControl>(form, name))->palette().color(QPalette::WindowText);
            seen << QString("%1 %2 on %3, %4:1").arg(name, shown.name(QColor::HexArgb), face.name(QColor::HexArgb))
                        .arg(Contrast(shown, face), 0, 'f', 2);
            readable = readable && shown.alpha() == 255 && Contrast(shown, face) >= 4.5;
        }
        QApplication::setPalette(before);
        QCOMPARE(face, QColor(Qt::black));
        QVERIFY2(readable, qPrintable(seen.join("; ")));
    }

    // The desktop turning dark, or light again, while the window is open.
    void textColoursFollowAPaletteChange()
    {
        const QPalette before = QGuiApplication::palette();
        const QPalette light(QColor(0xef, 0xef, 0xef)), dark(QColor(0x32, 0x32, 0x32));
        QApplication::setPalette(light);
        TForm form;
        form::LoadFormText(form,
            "object F: TForm\n  object L: TLabel\n    Caption = 'Текст'\n    Font.Color = clNavy\n"
            "    ParentFont = False\n  end\n  object P: TPanel\n    Caption = '14'\n  end\nend\n",
            "test.form");
        form.SetBounds(10, 10, 300, 200);
        form.Show();
        const QWidget* label = qt::WidgetOf(*Find<TControl>(form, "L"));
        const QWidget* panel = qt::WidgetOf(*Find<TControl>(form, "P"));
        const auto text = [&] { return label->palette().color(QPalette::Active, QPalette::WindowText); };
        QCOMPARE(text(), QColor(0, 0, 0x80));

        // No event loop runs between this change and the reads below, so the widgets must have
        // their new colours by the time setPalette returns.
        QApplication::setPalette(dark);
        const QColor face = qt::WidgetOf(form)->palette().color(QPalette::Window);
        const QColor shown = text();
        const QColor panelText = panel->palette().color(QPalette::Active, QPalette::WindowText);
        const QColor panelFace = panel->palette().color(QPalette::Window);
        // Going back to light must give exact navy again, so the shade may not replace the colour
        // that was set.
        QApplication::setPalette(light);
        const QColor back = text();
        QApplication::setPalette(before);

        QCOMPARE(face, dark.color(QPalette::Button));
        QVERIFY2(Contrast(shown, face) >= 4.5, qPrintable(shown.name() + " on " + face.name()));
        // The form's own text, a system colour, and the panel's face follow too.
        QCOMPARE(panelText, dark.color(QPalette::WindowText));
        QCOMPARE(panelFace, dark.color(QPalette::Button));
        QCOMPARE(back, QColor(0, 0, 0x80));
    }

    // What shows an item's state and the keyboard focus stands 3:1 from the
    // colours next to it: an enabled item's ring against the face and its
    // disc, and the focus frame on an item and on a button against the
    // pixels beside it, measured on the window's own picture.
    void indicatorsStandOut_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("face");
        QTest::newRow("the light default") << QColor(0, 0, 0) << QColor(0xef, 0xef, 0xef);
        QTest::newRow("Adwaita's dark") << QColor(0xff, 0xff, 0xff) << QColor(0x32, 0x32, 0x32);
        QTest::newRow("Breeze Dark") << QColor(0xfc, 0xfc, 0xfc) << QColor(0x31, 0x36, 0x3b);
        QTest::newRow("white on a red face") << QColor(0xff, 0xff, 0xff) << QColor(0xff, 0, 0);
        QTest::newRow("grey 129 on grey 128") << QColor(129, 129, 129) << QColor(128, 128, 128);
        QTest::newRow("black on black") << QColor(0, 0, 0) << QColor(0, 0, 0);
    }

    void indicatorsStandOut()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, face);
        const QPalette before = QGuiApplication::palette();
        QPalette palette(face);
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(role, text);
        palette.setColor(QPalette::Base, face.darker(110));
        QApplication::setPalette(palette);
        TForm form;
        form::LoadFormText(form,
            "object F: TForm\n  Color = clBtnFace\n"
            "  object R: TRadioGroup\n    Left = 8\n    Top = 8\n    Width = 225\n    Height = 33\n"
            "    Columns = 5\n    Items.Strings = ('1' '2' '3' '4' '5')\n    ItemIndex = 1\n  end\n"
            "  object B: TButton\n    Left = 8\n    Top = 48\n    Width = 75\n    Height = 25\n"
            "    Caption = 'Выход'\n  end\nend\n",
            "test.form");
        form.SetBounds(10, 10, 260, 90);
        form.Show();
        QWidget* window = qt::WidgetOf(form);
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        // As after Tab: Fusion shows the focus only once a key has moved it.
        window->setAttribute(Qt::WA_KeyboardFocusChange);
        const QList<QRadioButton*> items = qt::ItemsOf(*Find<TRadioGroup>(form, "R"));
        QWidget* button = qt::WidgetOf(*Find<TControl>(form, "B"));
        const auto picture = [&](QWidget* focus) {
            focus->setFocus(Qt::TabFocusReason);
            return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage onItem = picture(items[0]);
        QVERIFY(items[0]->hasFocus());
        const QImage onButton = picture(button);
        QVERIFY(button->hasFocus());
        QApplication::setPalette(before);

        // The commonest colour where the focus changes the picture, against
        // each colour that covers a fair share of the unchanged pixels next
        // to it, within the control.
        const auto focusContrast = [](const QImage& with, const QImage& without, QRect where) {
            const auto changed = [&](int x, int y) {
                return where.contains(x, y) && with.pixel(x, y) != without.pixel(x, y);
            };
            std::map<QRgb, int> shown, beside;
            int besideCount = 0;
            for (int y = where.top(); y <= where.bottom(); ++y) {
                for (int x = where.left(); x <= where.right(); ++x) {
                    if (!changed(x, y))
                        continue;
                    ++shown[with.pixel(x, y)];
                    for (const QPoint next : {QPoint(x - 1, y), QPoint(x + 1, y), QPoint(x, y - 1), QPoint(x, y + 1)}) {
                        if (where.contains(next) && !changed(next.x(), next.y())) {
                            ++beside[with.pixel(next)];
                            ++besideCount;
                        }
                    }
                }
            }
            if (shown.empty())
                return 1.0;
            const QColor focus(std::max_element(shown.begin(), shown.end(),
                [](const auto& a, const auto& b) { return a.second < b.second; })->first);
            double least = 21;
            for (const auto& [colour, count] : beside) {
                if (count * 6 >= besideCount)
                    least = std::min(least, Contrast(focus, QColor(colour)));
            }
            return least;
        };
        const QRect item(items[0]->mapTo(window, QPoint()), items[0]->size());
        const QRect pressable(button->mapTo(window, QPoint()), button->size());
        // The ring at the unchosen item's left, half-way down, against the face
        // beside it and the disc inside.
        QStyleOptionButton option;
        option.initFrom(items[2]);
        const QRect indicator = items[2]->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, items[2])
                                    .translated(items[2]->mapTo(window, QPoint()));
        const int middle = indicator.center().y();
        const QColor ring(onButton.pixel(indicator.left(), middle));
        const QColor outside(onButton.pixel(indicator.left() - 1, middle));
        const QColor disc(onButton.pixel(indicator.center().x(), middle));
        const double ringContrast = std::min(Contrast(ring, outside), Contrast(ring, disc));
        const double onItemContrast = focusContrast(onItem, onButton, item);
        // A button's outline turns the focus colour, and the face within it
        // is tinted: the outline half-way down its left side, against the
        // face outside and the first pixel within that is not the outline's.
        const QPoint edge(pressable.left(), pressable.center().y());
        const QColor outline(onButton.pixel(edge));
        QPoint inside = edge + QPoint(1, 0);
        while (inside.x() < pressable.right() && QColor(onButton.pixel(inside)) == outline)
            inside += QPoint(1, 0);
        const double onButtonContrast = std::min(Contrast(outline, QColor(onButton.pixel(edge - QPoint(1, 0)))),
            Contrast(outline, QColor(onButton.pixel(inside))));
        const QString seen = QString("ring %1 (%2 outside, %3 inside) %4:1, item's focus %5:1, button's focus %6:1")
                                 .arg(ring.name(), outside.name(), disc.name())
                                 .arg(ringContrast, 0, 'f', 2)
                                 .arg(onItemContrast, 0, 'f', 2)
                                 .arg(onButtonContrast, 0, 'f', 2);
        qInfo("%s", qPrintable(seen));
        QVERIFY2(ringContrast >= 3, qPrintable(seen));
        QVERIFY2(onItemContrast >= 3, qPrintable(seen));
        QVERIFY2(onButtonContrast >= 3, qPrintable(seen));
    }

    // Negative: the character height, the pixel size. Positive: the whole
    // cell, internal leading included, so the characters are smaller.
    void fontHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("-11") << -11;
        QTest::newRow("-16") << -16;
        QTest::newRow("-19") << -19;
        QTest::newRow("13") << 13;
        QTest::newRow("20") << 20;
        QTest::newRow("40") << 40;
    }

    void fontHeight()
    {
        QFETCH(int, height);
        TFont font;
        font.SetName("MS Sans Serif");
        font.SetHeight(height);
        const QFont shown = qt::ToQFont(font);
        if (height < 0) {
            QCOMPARE(shown.pixelSize(), -height);
        } else {
            // Measured on the font that Qt really picks, whatever family stands in for the named
            // one. The pixel size is a whole number, so not every cell height can be met exactly
            // and one pixel either way is allowed.
            const int cell = QFontMetrics(shown).height();
            QVERIFY2(qAbs(cell - height) <= 1, qPrintable(QString("a cell of %1 pixels").arg(cell)));
            QVERIFY(shown.pixelSize() < height);
        }
    }
};

// The macro and the moc include come after the class: Q_OBJECT in a .cpp file needs its generated
// code included there.
HALFBOTTLE_TEST_MAIN(TestColoursFonts)
#include "tst_coloursfonts.moc"
