// The window driven by a long random walk of keys, pastes and clicks. After every step the
// window must still show a phase of the game as the table has it, with its score equal to
// the rules' tallies. The seed is printed with any failure; TRIVANEL_WALK_SEED replays it.
#include "accessibility/Accessibility.h"
#include "controls/ErrorBox.h"
#include "controls/MaskEdit.h"
#include "desktop/SystemBeep.h"
#include "look/ClassicLook.h"
#include "window/Unit1.h"

#include "PhaseTable.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <array>
#include <climits>
#include <random>
#include <string_view>

class TestRandomWalk : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the walk, so the look and the accessibility support are in place before any
    // window exists and case 5 can get accessible interfaces for the form's children.
    void initTestCase()
    {
        useClassicLook();
        installAccessibility();
    }

    void anyInputKeepsTheGameSound()
    {
        // The fixed default makes every plain run walk the same path, and setting the variable
        // replays a printed seed; a negative value wraps when cast to unsigned.
        const auto seed = static_cast<unsigned>(qEnvironmentVariableIsSet("TRIVANEL_WALK_SEED")
                ? qEnvironmentVariableIntValue("TRIVANEL_WALK_SEED")
                : 20261215);
        // A zero or negative count skips the loop entirely, so only the final games-played check
        // runs.
        const int steps = qEnvironmentVariableIsSet("TRIVANEL_WALK_STEPS")
            ? qEnvironmentVariableIntValue("TRIVANEL_WALK_STEPS")
            : 50000;
        std::mt19937 random(seed);
        // Returns a uniform value in 0..n-1, so every caller must pass n of at least 1, including
        // the form's width and height.
        const auto pick
            = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        // Works on both the arrays and the string_view; the string_view's size excludes the
        // terminator, so each of its 15 characters can come up.
        const auto pickOf = [&](const auto& choices) {
            return choices[static_cast<std::size_t>(pick(static_cast<int>(std::size(choices))))];
        };

        QStringList errors;
        // Error boxes and beeps are caught rather than shown, so the walk never blocks on a modal
        // box; every message is checked after the step that raised it.
        ErrorBox::setSinkForTesting([&](const QString& message) { errors << message; });
        setBeepForTesting([] {});
        // Only conversion errors on digits and spaces are allowed; for example, the pasted " 5 "
        // yields "' 5 ' is not a valid integer value." and passes, while any message quoting "abc"
        // fails.
        const QRegularExpression conversionError(
            QStringLiteral("^'[0-9 ]*' is not a valid integer value\\.$"));

        // The form's random source takes the same seed as the walk, so one seed reproduces both
        // the inputs and the game's own choices.
        TForm1 form {RandomSource::fromSeed(seed)};
        form.show();
        // Key and mouse events go to the window handle, so the window must be active before the
        // first step.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QWindow* window = form.windowHandle();

        constexpr std::array keys {Qt::Key_Tab, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
            Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_Backspace, Qt::Key_Delete,
            Qt::Key_Escape, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter};
        constexpr std::array pastes {"", "7", "4x7", "12345", "abc", " 5 ", "999", "0"};
        constexpr std::string_view typed = "0123456789az+- ";

        const auto offset = [&] {
            // The extremes and the -1 probe offsets far outside any text as well as offsets around
            // its start.
            constexpr std::array offsets {-1, 0, 1, 2, 3, 4, INT_MIN, INT_MAX};
            return pickOf(offsets);
        };
        // Receive the attribute range from each query; the values are never read.
        int a0 = 0, b0 = 0;
        int accessibleSteps = 0;
        QString last;
        for (int step = 0; step < steps; ++step) {
            // Seven equal shares: 0 and 1 pick a random key, 2 presses Enter, 3 types a character,
            // 4 pastes, 5 acts as an assistive client, and 6 clicks.
            switch (pick(7)) {
            case 0: // Enter carries the game on; give it a larger share
            case 1: {
                const Qt::Key k = pickOf(keys);
                // Shift is applied only to Tab, on half of the Tab presses, so backward focus
                // moves are covered.
                const bool shifted = k == Qt::Key_Tab && pick(2) == 0;
                QTest::keyClick(window, k, shifted ? Qt::ShiftModifier : Qt::NoModifier);
                last = QStringLiteral("key %1%2").arg(shifted ? "shift+" : "").arg(int(k), 0, 16);
                break;
            }
            case 2:
                QTest::keyClick(window, Qt::Key_Return);
                last = QStringLiteral("Enter");
                break;
            case 3: {
                const char c = pickOf(typed);
                QTest::keyClick(window, c);
                last = QStringLiteral("typed '%1'").arg(c);
                break;
            }
            case 4: {
                QGuiApplication::clipboard()->setText(QString::fromLatin1(pickOf(pastes)));
                QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
                last = QStringLiteral("paste '%1'").arg(QGuiApplication::clipboard()->text());
                break;
            }
            case 5: {
                // An assistive client: any action on any control, text read at any offsets.
                const QObjectList& children = form.children();
                // The form's children can include any child object, not only controls, so a
                // missing interface just ends the step.
                QObject* target = children[pick(static_cast<int>(children.size()))];
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(target);
                last = QStringLiteral("accessible %1").arg(target->objectName());
                if (!accessible)
                    break;
                if (QAccessibleActionInterface* actions = accessible->actionInterface()) {
                    const QStringList names = actions->actionNames();
                    if (!names.isEmpty()) {
                        const QString& action = names[pick(static_cast<int>(names.size()))];
                        actions->doAction(action);
                        last += QStringLiteral(" %1").arg(action);
                    }
                }
                if (QAccessibleTextInterface* text = accessible->textInterface()) {
                    const int a = offset(), b = offset();
                    text->text(a, b);
                    text->characterRect(a);
                    text->attributes(a, &a0, &b0);
                    text->offsetAtPoint(QPoint(a, b));
                    last += QStringLiteral(" text %1,%2").arg(a).arg(b);
                }
                // Buttons pressed this way click a moment later; let those clicks land now and
                // then: a button is up again once its click has been made.
                if (++accessibleSteps % 700 == 0) {
                    const QList<QAbstractButton*> buttons = form.findChildren<QAbstractButton*>();
                    QTRY_VERIFY(std::ranges::none_of(buttons, &QAbstractButton::isDown));
                }
                break;
            }
            default: {
                const QPoint at(pick(form.width()), pick(form.height()));
                QTest::mouseClick(window, Qt::LeftButton, {}, at);
                last = QStringLiteral("click at %1,%2").arg(at.x()).arg(at.y());
            }
            }

            // Prefixes every failure with the seed, the step and the last input, which is enough
            // to replay the walk to that point.
            const QString where
                = QStringLiteral("seed %1, step %2 (%3): ").arg(seed).arg(step).arg(last);
            const QString phase = phaseMismatch(form, phaseOf(form));
            QVERIFY2(phase.isEmpty(), qPrintable(where + phase));
            const QString score = scoreMismatch(form);
            QVERIFY2(score.isEmpty(), qPrintable(where + score));
            // The list is cleared after each step, so every message is blamed on the step that
            // produced it.
            for (const QString& error : std::as_const(errors))
                QVERIFY2(conversionError.match(error).hasMatch(), qPrintable(where + error));
            errors.clear();
        }
        qInfo("%d steps, %d games played", steps, form.game().GamesPlayed());
        // Fails a walk that never finishes a game, since such a walk would not have reached the
        // later phases.
        QVERIFY(form.game().GamesPlayed() > 0);
    }
};

QTEST_MAIN(TestRandomWalk)
#include "test_random_walk.moc"
