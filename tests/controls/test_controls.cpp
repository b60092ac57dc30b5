/*
 * Qt Test cases for the program's controls, mostly driven by key and mouse events sent to a live
 * window. They cover Enter and the default button, Tab and arrow focus order, the radio group's
 * tab stop, and screen-reader interfaces: names, toggle, text offsets, attributes and cell
 * rectangles. They also check painting (glyph halves, outline, focus rectangle, pressed and
 * disabled captions), the number field's editing, paste and Escape, error-box wording,
 * text-to-integer conversion and the program title. initTestCase installs the look and
 * accessibility once and sends error-box texts and beeps into `errors` and `beeps` instead of a
 * modal box or a sound. init builds a fresh SampleForm per test and waits for it to be active, and
 * cleanup destroys it.
 */
#include "accessibility/Accessibility.h"
#include "controls/BitBtn.h"
#include "controls/CheckBox.h"
#include "controls/Conversion.h"
#include "controls/ErrorBox.h"
#include "controls/Form.h"
#include "controls/Handler.h"
#include "controls/Label.h"
#include "controls/MaskEdit.h"
#include "controls/RadioButton.h"
#include "desktop/ProgramTitle.h"
#include "desktop/SystemBeep.h"
#include "look/ClassicLook.h"
#include "startup/AfterFirstPaint.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <array>
#include <climits>
#include <map>
#include <memory>

namespace {

// A small window holding one control of each kind, created in this order (and so in tab order):
// two buttons, the radio pair, the number field and the check box.
struct SampleForm {
    // Declared first so it is built before the controls that take `&form` as parent, and destroyed
    // last; as their Qt parent it deletes every control when it goes, including those a test adds.
    TForm form;
    TBitBtn* alfa = new TBitBtn(&form);
    TBitBtn* beta = new TBitBtn(&form);
    TRadioButton* keep = new TRadioButton(&form);
    TRadioButton* take = new TRadioButton(&form);
    TMaskEdit* field = new TMaskEdit(&form);
    // A plain Qt check box; the accessibility tests add their own TCheckBox when they need one.
    QCheckBox* check = new QCheckBox(&form);
    TLabel* caption = new TLabel(&form);
    // Names of the buttons whose Click fired, in firing order; tests compare it as a list or
    // joined with commas.
    QStringList clicks;

    SampleForm()
    {
        form.resize(300, 200);
        alfa->setGeometry(10, 10, 89, 25);
        alfa->setText(QStringLiteral("Alfa"));
        beta->setGeometry(110, 10, 89, 25);
        beta->setText(QStringLiteral("Beta"));
        keep->setGeometry(10, 50, 160, 17);
        keep->setText(QStringLiteral("Me quedo"));
        // Starting checked makes `keep` the radio group's tab stop, which the tab-order tests
        // count on.
        keep->setChecked(true);
        take->setGeometry(10, 70, 160, 17);
        take->setText(QStringLiteral("Cojo"));
        // 24 pixels wide, room for three cells; threeWideDigitsFitInsideTheFrame checks the widest
        // digits still fit.
        field->setGeometry(10, 100, 24, 21);
        // The trailing space is an empty third cell: `text()` reads "20 " while `displayText()`
        // shows it as "20_".
        field->setText(QStringLiteral("20 "));
        check->setGeometry(10, 130, 97, 17);
        check->setText(QStringLiteral("Ver"));
        // The label sizes itself to its text; labelFollowsItsCaption expects 96×13 here with this
        // caption.
        caption->move(50, 100);
        caption->setText(QStringLiteral("Número de puertas :"));
        // The buddy is what lets the field take this label's text as its accessible name.
        caption->setBuddy(field);
        QObject::connect(alfa, &TBitBtn::Click, [this] { clicks << "alfa"; });
        QObject::connect(beta, &TBitBtn::Click, [this] { clicks << "beta"; });
        // init waits for the window to become active before any keys are sent, since focus is only
        // given in an active window.
        form.show();
        form.activateWindow();
    }

    // Keys go to the QWindow rather than to a widget, so they pass through the application's
    // routing as typed keys do, and the controls' own handling of Enter, Tab and arrows is what
    // gets tested.
    QWindow* window() const { return form.windowHandle(); }
};

// The peak never falls, so a difference of two readings measures only how far a step pushed the
// high-water mark above what was already reached.
long peakResidentKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Null when no widget in the application has the focus.
QWidget* focused()
{
    return QApplication::focusWidget();
}

} // namespace

class TestControls : public QObject {
    Q_OBJECT

    std::unique_ptr<SampleForm> ui;
    // Texts the error box would have shown, gathered by the sink set in initTestCase.
    QStringList errors;
    // Beeps the controls asked for, counted instead of sounded.
    int beeps = 0;

private slots:
    // Runs once before every test; the sink and the beep counter stay installed for the whole run,
    // and the one test that clears the sink puts it back.
    void initTestCase()
    {
        useClassicLook();
        installAccessibility();
        ErrorBox::setSinkForTesting([this](const QString& text) { errors << text; });
        setBeepForTesting([this] { ++beeps; });
    }

    // `errors` and `beeps` outlive each test, so they are reset along with the new form.
    void init()
    {
        errors.clear();
        beeps = 0;
        ui = std::make_unique<SampleForm>();
        // Without an active window focused() may still be null and key clicks would land nowhere.
        QVERIFY(QTest::qWaitForWindowActive(&ui->form));
    }

    // Also deletes any control a test parented to the form, so nothing carries into the next test.
    void cleanup() { ui.reset(); }

    // Showing the window gives the focus to the first control created.
    void firstFocusIsTheFirstTabStop() { QCOMPARE(focused(), ui->alfa); }

    void enterReachesTheRightButton_data()
    {
        QTest::addColumn<QString>("focusOn");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("clicked");
        // Default-constructed: no modifier held.
        const Qt::KeyboardModifiers none;
        QTest::newRow("field: default button") << "field" << Qt::Key_Return << none << "beta";
        QTest::newRow("check box: default button") << "check" << Qt::Key_Return << none << "beta";
        QTest::newRow("radio: default button") << "keep" << Qt::Key_Return << none << "beta";
        // "form" puts the focus on the window itself, with no control focused.
        QTest::newRow("window alone: default button") << "form" << Qt::Key_Return << none << "beta";
        QTest::newRow("keypad enter")
            << "field" << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << "beta";
        QTest::newRow("focused push button wins") << "alfa" << Qt::Key_Return << none << "alfa";
        // An empty expected list means no button may fire.
        QTest::newRow("shift+enter does nothing")
            << "field" << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier) << "";
        QTest::newRow("ctrl+enter does nothing")
            << "field" << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier) << "";
        QTest::newRow("alt+enter does nothing")
            << "field" << Qt::Key_Return << Qt::KeyboardModifiers(Qt::AltModifier) << "";
    }

    // Beta is marked default each time; the expected click list joined by commas must match, and
    // the focus must not move.
    void enterReachesTheRightButton()
    {
        QFETCH(QString, focusOn);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, clicked);
        ui->beta->markDefault();
        // `at` throws on a name missing from the map, so a mistyped row fails instead of focusing
        // nothing.
        const std::map<QString, QWidget*> byName {{"form", &ui->form}, {"field", ui->field},
            {"check", ui->check}, {"keep", ui->keep}, {"alfa", ui->alfa}};
        QWidget* target = byName.at(focusOn);
        target->setFocus();
        QTest::keyClick(ui->window(), key, modifiers);
        QCOMPARE(ui->clicks.join(','), clicked);
        QCOMPARE(focused(), target);
    }

    // Traced: both marked, Return clicks alfa; alfa disabled, Return clicks beta; beta hidden too,
    // Return finds no eligible button and clicks nothing, leaving "alfa,beta".
    void enterTakesTheFirstMarkedButtonShownAndEnabled()
    {
        ui->alfa->markDefault();
        ui->beta->markDefault();
        ui->field->setFocus();
        QTest::keyClick(ui->window(), Qt::Key_Return);
        ui->alfa->setEnabled(false);
        QTest::keyClick(ui->window(), Qt::Key_Return);
        ui->beta->hide();
        QTest::keyClick(ui->window(), Qt::Key_Return);
        QCOMPARE(ui->clicks, QStringList({"alfa", "beta"}));
    }

    void focusFallsToTheWindow_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::newRow("focused button hidden") << true;
        QTest::newRow("focused button disabled") << false;
    }

    // Losing the focused button moves the focus to the window itself rather than on to the next
    // control.
    void focusFallsToTheWindow()
    {
        QFETCH(bool, hide);
        QCOMPARE(focused(), ui->alfa);
        if (hide)
            ui->alfa->hide();
        else
            ui->alfa->setEnabled(false);
        QCOMPARE(focused(), &ui->form);

        // From the window digits and arrows do nothing; Tab goes to the first control.
        ui->beta->markDefault();
        QTest::keyClick(ui->window(), Qt::Key_5);
        QTest::keyClick(ui->window(), Qt::Key_Right);
        QCOMPARE(focused(), &ui->form);
        // The digit never reached the field: its text is still "20 ".
        QCOMPARE(ui->field->text(), "20 ");
        QTest::keyClick(ui->window(), Qt::Key_Return);
        QCOMPARE(ui->clicks, QStringList {"beta"});
        QTest::keyClick(ui->window(), Qt::Key_Tab);
        // Alfa is hidden or disabled, so the first control Tab can reach is beta.
        QCOMPARE(focused(), ui->beta);
    }

    // Hiding alfa leaves the window focused; Shift+Tab from there wraps to the last control, the
    // check box.
    void shiftTabFromTheWindowGoesToTheLastControl()
    {
        ui->alfa->hide();
        QTest::keyClick(ui->window(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focused(), ui->check);
    }

    // A screen reader reads a choice as Qt presents it; its toggle acts only on a choice the
    // player could toggle himself.
    void accessibleToggleOnlyOnAChoiceInReach_data()
    {
        QTest::addColumn<bool>("radio");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("toggles");
        // For the radio rows, toggling `take` on must uncheck `keep`, which the test's last line
        // checks.
        QTest::newRow("radio shown") << true << false << false << true;
        QTest::newRow("radio hidden") << true << true << false << false;
        QTest::newRow("radio disabled") << true << false << true << false;
        QTest::newRow("check box shown") << false << false << false << true;
        QTest::newRow("check box hidden") << false << true << false << false;
        QTest::newRow("check box disabled") << false << false << true << false;
    }

    void accessibleToggleOnlyOnAChoiceInReach()
    {
        QFETCH(bool, radio);
        QFETCH(bool, hidden);
        QFETCH(bool, disabled);
        QFETCH(bool, toggles);
        // Parented to the form, so cleanup deletes it; the "&" marks V as its key and is not part
        // of its name.
        auto* box = new TCheckBox(&ui->form);
        box->setText(QStringLiteral("&Ver"));
        box->show();
        // Either the unchecked `take` radio or the new box; both start unchecked, so a working
        // toggle turns them on.
        QAbstractButton* choice = radio ? static_cast<QAbstractButton*>(ui->take) : box;
        choice->setHidden(hidden);
        choice->setDisabled(disabled);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(choice);
        QCOMPARE(accessible->role(), radio ? QAccessible::RadioButton : QAccessible::CheckBox);
        QCOMPARE(accessible->text(QAccessible::Name), radio ? "Cojo" : "Ver");
        // Precondition for the toggle: checkable and not yet checked.
        QVERIFY(accessible->state().checkable && !accessible->state().checked);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(choice->isChecked(), toggles);
        QCOMPARE(accessible->state().checked, toggles);
        // `keep` stays checked unless the radio `take` was actually toggled on, since the pair
        // excludes each other.
        QCOMPARE(ui->keep->isChecked(), !(radio && toggles));
    }

    // A caption's "&" marks its key and is not read; "&&" shows one "&", and is read as one.
    void accessibleNameOfACaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("marked key") << "&Ver"
                                    << "Ver"
                                    << "Alt+V";
        // No single "&" left, so no key is marked and the accelerator text is empty.
        QTest::newRow("doubled ampersand") << "Coche && cabra"
                                           << "Coche & cabra"
                                           << "";
        // Read left to right: "&&" is a literal "&", then "&V" marks V, giving the name "&Ver" and
        // the key Alt+V.
        QTest::newRow("doubled, then a key") << "&&&Ver"
                                             << "&Ver"
                                             << "Alt+V";
    }

    void accessibleNameOfACaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QFETCH(QString, key);
        // Never shown: name and accelerator come from the caption alone.
        auto* box = new TCheckBox(&ui->form);
        box->setText(caption);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(accessible->text(QAccessible::Accelerator), key);
    }

    // Five Tabs visit the five stops and the sixth focus returns to alfa; only the checked radio
    // is among them, first `keep`, then `take` once it is checked.
    void tabReachesOnlyTheCheckedRadio()
    {
        QList<QWidget*> visited;
        for (int i = 0; i < 5; ++i) {
            visited << focused();
            QTest::keyClick(ui->window(), Qt::Key_Tab);
        }
        QCOMPARE(visited, (QList<QWidget*> {ui->alfa, ui->beta, ui->keep, ui->field, ui->check}));
        QCOMPARE(focused(), ui->alfa);

        ui->take->setChecked(true);
        visited.clear();
        for (int i = 0; i < 5; ++i) {
            visited << focused();
            QTest::keyClick(ui->window(), Qt::Key_Tab);
        }
        QCOMPARE(visited, (QList<QWidget*> {ui->alfa, ui->beta, ui->take, ui->field, ui->check}));
    }

    // Qt would make whichever radio button has the focus the group's tab stop; here it stays
    // the checked one, also after the arrow keys have moved the focus onto the other.
    void theCheckedRadioStaysTheTabStopAfterTheArrows()
    {
        // Tab focus reason, as if the user had tabbed in, before Down moves the focus to `take`
        // without checking it.
        ui->keep->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ui->window(), Qt::Key_Down);
        QCOMPARE(focused(), ui->take);
        QVERIFY(ui->keep->isChecked());
        QTest::keyClick(ui->window(), Qt::Key_Tab);
        QCOMPARE(focused(), ui->field);
        QTest::keyClick(ui->window(), Qt::Key_Backtab);
        // Backtab lands on the checked `keep`, not on `take`, which had the focus just before.
        QCOMPARE(focused(), ui->keep);
    }

    // Each half of the picture loses its bottom-left colour; the right half stands for the
    // disabled button.
    void pictureHalvesAndTheirTransparentColour()
    {
        // Four by two: the left half holds red at (0,0), the right half blue at (2,0), and each
        // half's bottom-left pixel is olive, so olive is the transparent colour of both.
        QImage glyph(4, 2, QImage::Format_RGB32);
        glyph.fill(QColor(0x80, 0x80, 0x00)); // olive, the transparent colour of both halves
        glyph.setPixel(0, 0, qRgb(0xff, 0, 0));
        glyph.setPixel(2, 0, qRgb(0, 0, 0xff));
        // Without a caption only the picture and the button face are drawn, so the red and blue
        // come from the glyph alone.
        ui->alfa->setText(QString());
        ui->alfa->setGlyph(QPixmap::fromImage(glyph));
        const auto colours = [this] {
            QSet<QRgb> seen;
            const QImage shown = ui->alfa->grab().toImage();
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x)
                    seen.insert(shown.pixel(x, y) & 0xffffffU);
            }
            return seen;
        };
        QSet<QRgb> enabled = colours();
        QVERIFY(enabled.contains(0xff0000U) && !enabled.contains(0x0000ffU)
            && !enabled.contains(0x808000U));
        ui->alfa->setEnabled(false);
        QSet<QRgb> disabled = colours();
        QVERIFY(disabled.contains(0x0000ffU) && !disabled.contains(0xff0000U)
            && !disabled.contains(0x808000U));
    }

    // Start-up work that can wait does not delay the window's first picture.
    void workAfterTheFirstPaintWaitsForIt()
    {
        QWidget window;
        window.resize(50, 50);
        int ran = 0;
        afterFirstPaint(window, [&] { ++ran; });
        // The window is not shown yet, so no paint has happened and the queued work must not run.
        QCoreApplication::processEvents();
        QCOMPARE(ran, 0);
        bool painted = false;
        // Records the first paint and checks the work has not yet run at that moment; qFatal is
        // used because a failed check inside an event filter cannot end the test function.
        struct PaintSpy : QObject {
            bool* painted;
            int* ran;
            PaintSpy(bool* p, int* r)
                : painted(p)
                , ran(r)
            {
            }
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint && !*painted) {
                    *painted = true;
                    if (*ran != 0)
                        qFatal("ran before the first paint");
                }
                // Returning false lets the paint go on to the window.
                return false;
            }
        } spy(&painted, &ran);
        window.installEventFilter(&spy);
        window.show();
        QTRY_VERIFY(painted);
        QTRY_COMPARE(ran, 1);
        // A later repaint must not run the work again: it runs once, after the first paint only.
        window.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(ran, 1);
    }

    void arrowsWalkEveryControlAndWrap()
    {
        // Traced from beta: Right gives keep, Down gives take, Right gives field, and Down stays
        // in the field, which keeps up and down for its caret.
        ui->beta->setFocus();
        QList<QWidget*> visited;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(ui->window(), i % 2 != 0 ? Qt::Key_Down : Qt::Key_Right);
            visited << focused();
        }
        // The unchecked radio is visited, not checked; the field keeps the arrows for its caret.
        QCOMPARE(visited, (QList<QWidget*> {ui->keep, ui->take, ui->field, ui->field}));
        QVERIFY(ui->keep->isChecked());
        QVERIFY(!ui->take->isChecked());

        // Right from the last control wraps to alfa, Up from alfa wraps back, and Left from the
        // check box goes to the field.
        ui->check->setFocus();
        QTest::keyClick(ui->window(), Qt::Key_Right);
        QCOMPARE(focused(), ui->alfa);
        QTest::keyClick(ui->window(), Qt::Key_Up);
        QCOMPARE(focused(), ui->check);
        QTest::keyClick(ui->window(), Qt::Key_Left);
        QCOMPARE(focused(), ui->field);
    }

    // Alfa holds the focus from the start, so Space clicks it.
    void spaceClicksTheFocusedButton()
    {
        QTest::keyClick(ui->window(), Qt::Key_Space);
        QCOMPARE(ui->clicks, QStringList {"alfa"});
    }

    void anEscapedErrorIsShownAndTheProgramGoesOn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("space") << "space";
        QTest::newRow("enter") << "enter";
    }

    void anEscapedErrorIsShownAndTheProgramGoesOn()
    {
        QFETCH(QString, how);
        int ranOn = 0;
        // The handler blanks every '0' and '2', so "20 " becomes three blanks, StrToInt throws the
        // "all blank" error, and `ranOn` is never incremented.
        QObject::connect(ui->alfa, &TBitBtn::Click, [&] {
            runHandler(&ui->form, [&] {
                StrToInt(ui->field->text().replace(u'0', u' ').replace(u'2', u' '));
                ++ranOn;
            });
        });
        if (how == u"mouse")
            QTest::mouseClick(ui->window(), Qt::LeftButton, {}, ui->alfa->geometry().center());
        else
            QTest::keyClick(ui->window(), how == u"space" ? Qt::Key_Space : Qt::Key_Return);
        // runHandler caught the conversion error and passed it to the error box, which added the
        // full stop.
        QCOMPARE(errors, QStringList {"'' is not a valid integer value."});
        QCOMPARE(ranOn, 0);
        // After the error the button is not left pressed, keeps the focus, and Tab still moves on:
        // the program goes on normally.
        QVERIFY(!ui->alfa->isDown());
        QCOMPARE(focused(), ui->alfa);
        QTest::keyClick(ui->window(), Qt::Key_Tab);
        QCOMPARE(focused(), ui->beta);
    }

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // By these rows a final character after '.' in code order, such as a letter or '/', gets a
        // full stop; '.' itself and '!' or ')', which come before it, get none; empty stays empty.
        QTest::newRow("letter gets a full stop") << "'2 3' is not a valid integer value"
                                                 << "'2 3' is not a valid integer value.";
        QTest::newRow("full stop stays single") << "Done."
                                                << "Done.";
        QTest::newRow("characters before the stop get none") << "Hola!"
                                                             << "Hola!";
        QTest::newRow("closing bracket sorts before") << "(x)"
                                                      << "(x)";
        QTest::newRow("slash sorts after") << "a/"
                                           << "a/.";
        QTest::newRow("empty message") << ""
                                       << "";
    }

    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBox::textFor(message), shown);
    }

    void errorBoxSpokenText_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("spoken");
        // An empty quote would be read as nothing, so the spoken form names it; any other quote is
        // read as shown.
        QTest::newRow("empty quote named") << "'' is not a valid integer value."
                                           << "'' (empty) is not a valid integer value.";
        QTest::newRow("quoted text as shown") << "'2 3' is not a valid integer value."
                                              << "'2 3' is not a valid integer value.";
    }

    void errorBoxSpokenText()
    {
        QFETCH(QString, shown);
        QFETCH(QString, spoken);
        QCOMPARE(ErrorBox::spokenFor(shown), spoken);
    }

    void conversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("error");
        // Blanks and control characters are trimmed at both ends and leading zeros accepted; a
        // blank inside fails, and the message quotes the trimmed text, so all blanks give ''. The
        // message has no full stop; the error box adds it.
        QTest::newRow("door count") << "20 " << 20 << "";
        QTest::newRow("leading zeros") << "007" << 7 << "";
        QTest::newRow("zero") << "000" << 0 << "";
        QTest::newRow("blank in front") << " 5 " << 5 << "";
        QTest::newRow("control characters trimmed") << "\t42\n" << 42 << "";
        QTest::newRow("all blank") << "   " << 0 << "'' is not a valid integer value";
        QTest::newRow("inner blank") << "2 3" << 0 << "'2 3' is not a valid integer value";
    }

    void conversion()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(QString, error);
        // An expected error that is not thrown fails too: StrToInt returns something, and then
        // `error` is not empty.
        try {
            QCOMPARE(StrToInt(text), value);
            QVERIFY(error.isEmpty());
        } catch (const EConvertError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void applicationTitle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // By these rows everything from the first dot on is dropped, along with the directories,
        // and the case of the rest changes as each row expects.
        QTest::newRow("upper case with extension") << "C:/Juegos/PROGRAM.EXE"
                                                   << "Program";
        QTest::newRow("our executable") << "/usr/bin/Trivanel"
                                        << "Trivanel";
        QTest::newRow("cut at the first dot") << "/opt/triVANEL.bin.old"
                                              << "trivanel";
    }

    void applicationTitle()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(programTitleFor(path), title);
    }

    // Tab from the radio lands on the field with every cell selected, so '5' replaces the
    // selection and 'x' is refused with one beep.
    void fieldTakesKeysThroughTheWindow()
    {
        ui->keep->setFocus();
        QTest::keyClick(ui->window(), Qt::Key_Tab);
        QCOMPARE(focused(), ui->field);
        QVERIFY(ui->field->cells().allSelected());
        QTest::keyClick(ui->window(), '5');
        QTest::keyClick(ui->window(), 'x');
        QCOMPARE(ui->field->displayText(), "5__");
        QCOMPARE(beeps, 1);

        // Pasted at Home, the 'x' lands as an empty cell: shown "4_7", read "4 7".
        QGuiApplication::clipboard()->setText(QStringLiteral("4x7"));
        QTest::keyClick(ui->window(), Qt::Key_Home);
        QTest::keyClick(ui->window(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(ui->field->displayText(), "4_7");
        QCOMPARE(ui->field->text(), "4 7");
    }

    void upAndDownMoveTheHighlightAsLeftAndRightDo()
    {
        ui->field->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(ui->window(), Qt::Key_Home);
        // Two Downs from cell 0 put the caret on cell 2 and Up brings it back to 1, all without
        // leaving the field.
        QTest::keyClick(ui->window(), Qt::Key_Down);
        QTest::keyClick(ui->window(), Qt::Key_Down);
        QCOMPARE(ui->field->cells().caret(), 2);
        QTest::keyClick(ui->window(), Qt::Key_Up);
        QCOMPARE(ui->field->cells().caret(), 1);
        QCOMPARE(focused(), ui->field);
    }

    // Whatever an input method or a keyboard sends that is not a digit beeps.
    void everyNonDigitBeeps_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letter") << "a";
        // A character outside the basic plane arrives as a surrogate pair and must still give a
        // single beep.
        QTest::newRow("beyond the first 65,536 characters") << QString::fromUcs4(U"\U0001F600");
        QTest::newRow("bell") << "\a";
        QTest::newRow("nul") << QString(QChar(u'\0'));
        QTest::newRow("right-to-left mark") << "\u200F";
        // An Arabic-Indic three is a digit in Unicode but is refused like any other non-ASCII
        // character.
        QTest::newRow("arabic-indic digit") << "\u0663";
    }

    void everyNonDigitBeeps()
    {
        QFETCH(QString, typed);
        ui->field->setFocus(Qt::MouseFocusReason);
        // Key_unknown with text, as an input method delivers it; the field must stay "20_" with
        // one beep.
        QTest::sendKeyEvent(QTest::KeyAction::Click, ui->window(), Qt::Key_unknown, typed, {});
        QCOMPARE(beeps, 1);
        QCOMPARE(ui->field->displayText(), "20_");
    }

    // A huge clipboard: only the characters that can land are converted.
    void aHugePasteIsReadOnlyAsFarAsItLands()
    {
        // Eight million UTF-16 characters take about 15,625 KiB, so a full copy of the paste would
        // break the 8 MiB (8,192 KiB) limit below.
        QString huge(8'000'000, u'x');
        huge.replace(0, 3, QStringLiteral("123"));
        QGuiApplication::clipboard()->setText(huge);
        // The test drops its own copy; the clipboard keeps the text.
        huge.clear();
        ui->field->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(ui->window(), Qt::Key_Home);
        const long before = peakResidentKiB();
        QTest::keyClick(ui->window(), Qt::Key_V, Qt::ControlModifier);
        const long grown = peakResidentKiB() - before;
        QCOMPARE(ui->field->text(), "123");
        QVERIFY2(grown < 8L * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(grown)));
        // Cleared so the huge text does not stay around for the tests after this one.
        QGuiApplication::clipboard()->clear();
    }

    void escapeInTheFieldIsUsedOnlyAfterAChange()
    {
        int escapesReachingWindow = 0;
        struct Counter : QObject {
            int* count;
            explicit Counter(int* c)
                : count(c)
            {
            }
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress
                    && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                    ++*count;
                return false;
            }
        } counter(&escapesReachingWindow);

        ui->keep->setFocus();
        QTest::keyClick(ui->window(), Qt::Key_Tab);
        // Installed after the Tab so that only the Escapes below are counted.
        ui->form.installEventFilter(&counter);
        // Nothing has changed yet, so the field lets Escape through to the window.
        QTest::keyClick(ui->window(), Qt::Key_Escape);
        QCOMPARE(escapesReachingWindow, 1);
        QTest::keyClick(ui->window(), Qt::Key_9);
        QCOMPARE(ui->field->displayText(), "9__");
        // After the change Escape restores "20_" and is kept by the field: the count stays 1 and
        // the window stays open.
        QTest::keyClick(ui->window(), Qt::Key_Escape);
        QCOMPARE(ui->field->displayText(), "20_");
        QCOMPARE(escapesReachingWindow, 1);
        QVERIFY(ui->form.isVisible());
    }

    // Escape remembers the text of the last time the field took the focus; the window coming
    // back to the front does not count as taking it.
    void escapeRemembersAcrossTheWindowComingBack_data()
    {
        QTest::addColumn<bool>("throughTheErrorBox");
        QTest::newRow("another window in front") << false;
        QTest::newRow("the error box") << true;
    }

    void escapeRemembersAcrossTheWindowComingBack()
    {
        QFETCH(bool, throughTheErrorBox);
        ui->keep->setFocus();
        QTest::keyClick(ui->window(), Qt::Key_Tab);
        // With every cell selected, Delete empties all three, shown "___".
        QTest::keyClick(ui->window(), Qt::Key_Delete);
        QCOMPARE(ui->field->displayText(), "___");
        if (throughTheErrorBox) {
            // With no sink, ErrorBox::show opens its modal box and blocks; the zero timer fires
            // inside that modal loop and presses Enter on it, and the sink is put back once show
            // returns.
            ErrorBox::setSinkForTesting({});
            QTimer::singleShot(0, [] {
                QTRY_VERIFY(QApplication::activeModalWidget());
                QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
            });
            ErrorBox::show(ui->field, QStringLiteral("'' is not a valid integer value"));
            ErrorBox::setSinkForTesting([this](const QString& text) { errors << text; });
        } else {
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            ui->form.activateWindow();
        }
        QVERIFY(QTest::qWaitForWindowActive(&ui->form));
        QTRY_COMPARE(focused(), ui->field);
        QTest::keyClick(ui->window(), Qt::Key_Escape);
        // Escape brings back "20_", the text from when Tab gave the field the focus, not the "___"
        // from before the window left the front.
        QCOMPARE(ui->field->displayText(), "20_");
    }

    void threeWideDigitsFitInsideTheFrame()
    {
        // Three eights, as wide as digits get.
        ui->field->setText(QStringLiteral("888"));
        const QImage field = ui->field->grab().toImage();
        int rightmostInk = -1;
        // The two-pixel frame is skipped, so only the digits' black ink counts.
        for (int y = 2; y < field.height() - 2; ++y) {
            for (int x = 2; x < field.width() - 2; ++x) {
                if (QColor(field.pixel(x, y)) == QColor(Qt::black))
                    rightmostInk = std::max(rightmostInk, x);
            }
        }
        // Past x=12 shows the digits were drawn across the field, and the second check keeps them
        // inside the right frame.
        QVERIFY(rightmostInk > 12);
        QVERIFY2(rightmostInk < field.width() - 2, qPrintable(QString::number(rightmostInk)));
    }

    void disabledFieldShowsItsTextAndTakesNoFocus()
    {
        ui->field->setEnabled(false);
        QTest::mouseClick(ui->window(), Qt::LeftButton, {}, ui->field->geometry().center());
        // A click on a disabled field gives it no focus, yet its text and empty cell still show.
        QVERIFY(focused() != ui->field);
        QCOMPARE(ui->field->displayText(), "20_");
    }

    void fieldReadsAsEditableTextNamedByItsLabel()
    {
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(ui->field);
        QVERIFY(field);
        QCOMPARE(field->role(), QAccessible::EditableText);
        QCOMPARE(field->text(QAccessible::Value), "20_");
        // The label's text is used as the field's name, " :" included.
        QCOMPARE(field->text(QAccessible::Name), "Número de puertas :");
        // The label's name for screen readers, where it has one, names the field too.
        ui->caption->setAccessibleName(QStringLiteral("Número de puertas"));
        QCOMPARE(field->text(QAccessible::Name), "Número de puertas");
        QVERIFY(field->textInterface());
        // One character per cell, so the empty third cell counts.
        QCOMPARE(field->textInterface()->characterCount(), 3);
    }

    // Selected as drawn: a field Tab left keeps its selection for later, but a screen reader
    // that joins the selections around the focused control must not hear it.
    void fieldIsSelectedForScreenReadersOnlyWithTheFocus()
    {
        QAccessibleTextInterface* field
            = QAccessible::queryAccessibleInterface(ui->field)->textInterface();
        // Tab until the field is reached, so it takes the focus with every cell selected.
        while (focused() != ui->field)
            QTest::keyClick(ui->window(), Qt::Key_Tab);
        QCOMPARE(field->selectionCount(), 1);
        int start = -1, end = -1;
        field->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, 3));
        // After Tab leaves, the cells stay selected, yet the interface reports no selection.
        QTest::keyClick(ui->window(), Qt::Key_Tab);
        QVERIFY(ui->field->cells().allSelected());
        QCOMPARE(field->selectionCount(), 0);
        field->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, 0));
    }

    // Offsets come from other programs: any of them must give a sound answer.
    void fieldTextInterfaceHoldsOffsetsToTheCells_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("text");
        // Offsets clamp to the three cells: INT_MIN to INT_MAX gives all three, while a reversed
        // range or one past the end gives empty text.
        QTest::newRow("all") << 0 << 3 << "20_";
        QTest::newRow("middle") << 1 << 2 << "0";
        QTest::newRow("reversed") << 2 << 1 << "";
        QTest::newRow("far out both ways") << INT_MIN << INT_MAX << "20_";
        QTest::newRow("reversed far out") << INT_MAX << INT_MIN << "";
        QTest::newRow("past the end") << 5 << 9 << "";
    }

    void fieldTextInterfaceHoldsOffsetsToTheCells()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, text);
        QAccessibleTextInterface* field
            = QAccessible::queryAccessibleInterface(ui->field)->textInterface();
        QCOMPARE(field->text(start, end), text);
    }

    // One run over the whole text at every offset, in Spanish: an empty run loses the last
    // digit in Orca.
    void fieldAttributesCoverTheText()
    {
        QAccessibleTextInterface* field
            = QAccessible::queryAccessibleInterface(ui->field)->textInterface();
        // -1 and 4 lie outside the text, yet they still report the single run 0 to 3.
        for (int offset : {-1, 0, 1, 2, 3, 4}) {
            // -5 is not a value any answer gives, so an untouched output would fail the
            // comparison.
            int start = -5;
            int end = -5;
            QCOMPARE(field->attributes(offset, &start, &end), "language:es");
            QCOMPARE(std::pair(start, end), std::pair(0, 3));
        }
    }

    // Every offset, the end and beyond, with every boundary, answers at once: a character is a
    // cell, anything larger the whole field.
    void fieldTextAroundAnOffset_data()
    {
        QTest::addColumn<int>("boundary");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // All of "4_6" from 0 to 3; the empty cell reads '_', as on screen.
        const QString all = QStringLiteral("4_6 0 3");
        struct Character {
            int offset;
            const char *at, *before, *after;
        };
        // With characters, -1 answers as 0; the end 3 and past it at 9 give empty text at 3..3;
        // before 0 gives empty at 0..0.
        const auto characters = std::to_array<Character>(
            {{-1, "4 0 1", " 0 0", "_ 1 2"}, {0, "4 0 1", " 0 0", "_ 1 2"},
                {1, "_ 1 2", "4 0 1", "6 2 3"}, {2, "6 2 3", "_ 1 2", " 3 3"},
                {3, " 3 3", "6 2 3", " 3 3"}, {9, " 3 3", "6 2 3", " 3 3"}});
        for (const auto& c : characters) {
            QTest::addRow("character at %d", c.offset)
                << int(QAccessible::CharBoundary) << c.offset << QString::fromUtf8(c.at)
                << QString::fromUtf8(c.before) << QString::fromUtf8(c.after);
        }
        for (auto boundary : {QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                 QAccessible::ParagraphBoundary, QAccessible::LineBoundary,
                 QAccessible::NoBoundary}) {
            // Any larger boundary answers with the whole field, and empty text before and after
            // it.
            for (int offset : {-1, 0, 1, 2, 3, 9}) {
                QTest::addRow("boundary %d at %d", int(boundary), offset)
                    << int(boundary) << offset << all << " 0 0"
                    << " 3 3";
            }
        }
    }

    // Each answer is written "text start end".
    void fieldTextAroundAnOffset()
    {
        QFETCH(int, boundary);
        QFETCH(int, offset);
        QFETCH(QString, at);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // The middle cell is empty, so the text reads "4_6".
        ui->field->setText(QStringLiteral("4 6"));
        QAccessibleTextInterface* field
            = QAccessible::queryAccessibleInterface(ui->field)->textInterface();
        const auto type = QAccessible::TextBoundaryType(boundary);
        int start = -5;
        int end = -5;
        const auto answer = [&](const QString& text) {
            return QStringLiteral("%1 %2 %3").arg(text).arg(start).arg(end);
        };
        QCOMPARE(answer(field->textAtOffset(offset, type, &start, &end)), at);
        QCOMPARE(answer(field->textBeforeOffset(offset, type, &start, &end)), before);
        QCOMPARE(answer(field->textAfterOffset(offset, type, &start, &end)), after);
    }

    // A magnifier follows the caret to the cell's place on screen.
    void fieldCellsHaveTheirPlaceOnScreen()
    {
        QAccessibleTextInterface* field
            = QAccessible::queryAccessibleInterface(ui->field)->textInterface();
        const QPoint origin = ui->field->mapToGlobal(QPoint(0, 0));
        // The first cell starts three pixels inside the field's left edge, and each next cell
        // starts right after the previous one.
        int lastRight = origin.x() + 2;
        for (int offset = 0; offset < 3; ++offset) {
            const QRect cell = field->characterRect(offset);
            QVERIFY(!cell.isEmpty());
            QCOMPARE(cell.left(), lastRight + (offset == 0 ? 1 : 0));
            QVERIFY(QRect(origin, ui->field->size()).contains(cell));
            // The cell's centre maps back to its offset.
            QCOMPARE(field->offsetAtPoint(cell.center()), offset);
            lastRight = cell.right() + 1;
        }
        QVERIFY(field->characterRect(-1).isNull());
        QVERIFY(field->characterRect(INT_MAX).isNull());
        // A point outside the field has no cell: -1.
        QCOMPARE(field->offsetAtPoint(origin - QPoint(5, 5)), -1);
    }

    void labelFollowsItsCaption_data()
    {
        QTest::addColumn<QString>("hidden");
        QTest::newRow("shown") << "";
        QTest::newRow("label hidden meanwhile") << "label";
        QTest::newRow("window hidden meanwhile") << "window";
    }

    // Also when the text is set through QLabel, whose setText is not virtual.
    void labelFollowsItsCaption()
    {
        QFETCH(QString, hidden);
        // Its size at the start, for the caption set by SampleForm.
        QCOMPARE(ui->caption->geometry(), QRect(50, 100, 96, 13));
        // Called through a QLabel pointer, so it is QLabel's setText that runs.
        QLabel* label = ui->caption;
        const std::map<QString, QWidget*> byName {
            {"", nullptr}, {"label", label}, {"window", &ui->form}};
        QWidget* hiding = byName.at(hidden);
        // The label or its window is hidden while the text changes, and shown again before the
        // size is checked.
        if (hiding)
            hiding->hide();
        label->setText(QStringLiteral("0 %"));
        if (hiding)
            hiding->show();
        // Left and top stay put while the size shrinks to the new text; QTRY waits in case the
        // resize comes later.
        QTRY_COMPARE(label->geometry(), QRect(50, 100, 17, 13));
    }

    void outlineFollowsDefaultMarkAndFocus()
    {
        ui->beta->markDefault();
        // Alfa has the focus: it carries the outline, the marked Beta does not.
        QVERIFY(ui->alfa->drawsOutline());
        // Beta is marked default but alfa has the focus, so beta's corner (0,0) shows white,
        // without the outline.
        QVERIFY(!ui->beta->drawsOutline());
        QImage beta = ui->beta->grab().toImage();
        QCOMPARE(QColor(beta.pixel(0, 0)), QColor(Qt::white));

        // With the focus off any button the default beta draws the outline: black at (0,0) and at
        // its far corner (88,24) on its 89×25 frame.
        ui->field->setFocus();
        QVERIFY(!ui->alfa->drawsOutline());
        beta = ui->beta->grab().toImage();
        QCOMPARE(QColor(beta.pixel(0, 0)), QColor(Qt::black));
        QCOMPARE(QColor(beta.pixel(88, 24)), QColor(Qt::black));

        // The mark stays while disabled.
        ui->beta->setEnabled(false);
        beta = ui->beta->grab().toImage();
        QCOMPARE(QColor(beta.pixel(0, 0)), QColor(Qt::black));
    }

    // A push button focused in another window, as the error box's OK, does not take the
    // outline from this window's default button.
    void outlineStaysWhileAnotherWindowsButtonIsFocused()
    {
        ui->beta->markDefault();
        ui->field->setFocus();
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Trivanel?"), QStringLiteral("No"),
            QMessageBox::Ok, &ui->form);
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        // The message box is another window; its focused OK button must not take the outline from
        // beta.
        box.button(QMessageBox::Ok)->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), box.button(QMessageBox::Ok));
        QVERIFY(ui->beta->drawsOutline());
        QCOMPARE(QColor(ui->beta->grab().toImage().pixel(0, 0)), QColor(Qt::black));
    }

    void focusRectangleIsFourPixelsInside()
    {
        const QImage alfa = ui->alfa->grab().toImage();
        // Four pixels in from each side of the 89×25 button: (4,4) and (84,20) are on the
        // rectangle.
        QCOMPARE(QColor(alfa.pixel(4, 4)), QColor(Qt::black));
        QCOMPARE(QColor(alfa.pixel(84, 20)), QColor(Qt::black));
        QCOMPARE(QColor(alfa.pixel(3, 8)), QColor(0xc0, 0xc0, 0xc0));
        // Grey at (5,4) beside the ink at (4,4) shows the line is dotted; (3,8) lies just outside
        // it.
        QCOMPARE(QColor(alfa.pixel(5, 4)), QColor(0xc0, 0xc0, 0xc0));
    }

    // The caption's ink inside the bevel: its top-left corner, in the given colour.
    static QPoint inkCorner(const QImage& image, QColor ink)
    {
        // Starts at (width,height), which is what it returns when no pixel has the ink.
        QPoint corner(image.width(), image.height());
        // A six-pixel margin skips the bevel, the outline and the focus rectangle drawn four
        // pixels in.
        for (int y = 6; y < image.height() - 6; ++y) {
            for (int x = 6; x < image.width() - 6; ++x) {
                if (QColor(image.pixel(x, y)) == ink) {
                    corner.setX(std::min(corner.x(), x));
                    corner.setY(std::min(corner.y(), y));
                }
            }
        }
        return corner;
    }

    void pressedCaptionMovesOnePixel()
    {
        ui->beta->setFocus();
        const QPoint up = inkCorner(ui->beta->grab().toImage(), Qt::black);
        // Pressed, the caption's ink moves one pixel right and down.
        ui->beta->setDown(true);
        const QPoint down = inkCorner(ui->beta->grab().toImage(), Qt::black);
        QCOMPARE(down, up + QPoint(1, 1));
    }

    void disabledCaptionIsEmbossed()
    {
        const QPoint enabled = inkCorner(ui->beta->grab().toImage(), Qt::black);
        ui->beta->setEnabled(false);
        const QImage image = ui->beta->grab().toImage();
        // Disabled: grey ink where the enabled black was, with a white copy one pixel right and
        // down.
        QCOMPARE(inkCorner(image, QColor(0x80, 0x80, 0x80)), enabled);
        QCOMPARE(inkCorner(image, Qt::white), enabled + QPoint(1, 1));
    }
};

// Creates the application and runs each private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(TestControls)
#include "test_controls.moc"
