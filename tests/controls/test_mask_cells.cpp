/*
 * Exercises MaskCells, a field of three digit positions, through data-driven QTest cases. The run
 * helper replays a script of steps (legend below) on a fresh MaskCells that starts from a given
 * text. It collects the display text, the caret, the number of refused keys and the number of
 * escapes that took effect. Each test slot is paired with a _data slot whose rows are fetched by
 * column name, so the column names and their order must match between the two.
 */
#include "controls/MaskCells.h"

#include <QTest>

// A script is a string of steps: a character is typed, except
//   K focus in by keyboard   M focus in by mouse   < > Left, Right   H E Home, End
//   B Backspace   D Delete   X Escape   [..] paste the bracketed text   0-9@ digits, a caret at @
namespace {

// Outcome of one script: the display text and caret are read after the last step, while refused
// and escapesUsed are tallied as the steps run.
struct Result {
    QString shown;
    int caret;
    int refused;
    int escapesUsed;
};

// Applies each script character in order to one MaskCells seeded by setText, so every step sees
// the state the steps before it left.
Result run(const QString& initial, const QString& script)
{
    MaskCells cells;
    cells.setText(initial.toStdU32String());
    // Both counters start at zero, and the caret stays zero until it is read at the end.
    Result result {{}, 0, 0, 0};
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar step = script[i];
        // Only the listed letters and symbols are commands; every other character, including
        // digits, lower-case letters, space and signs, falls to default and is typed.
        switch (step.unicode()) {
        case 'K':
            cells.focusIn(true);
            break;
        case 'M':
            cells.focusIn(false);
            break;
        case '<':
            cells.moveLeft();
            break;
        case '>':
            cells.moveRight();
            break;
        case 'H':
            cells.moveHome();
            break;
        case 'E':
            cells.moveEnd();
            break;
        case 'B':
            cells.backspace();
            break;
        case 'D':
            cells.deleteForward();
            break;
        case 'X':
            result.escapesUsed += cells.escape() ? 1 : 0;
            break;
        // The text between this bracket and the next closing bracket is pasted. For "MH[98]", i is
        // 2, end is 5, sliced(3, 2) gives "98", and setting i to 5 resumes the loop after the
        // bracket. "[]" pastes an empty string.
        case '[': {
            const qsizetype end = script.indexOf(u']', i);
            cells.paste(script.sliced(i + 1, end - i - 1).toStdU32String());
            i = end;
            break;
        }
        default:
            // Only a refused outcome is counted; any other Typed result leaves the tally
            // unchanged.
            if (cells.type(step.unicode()) == MaskCells::Typed::refused)
                ++result.refused;
        }
    }
    // displayText shows blank positions as underscores, where text() holds spaces, as the reading
    // rows show.
    result.shown = QString::fromStdString(cells.displayText());
    result.caret = cells.caret();
    return result;
}

} // namespace

class TestMaskCells : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the string passed to setText, the expected text() and the expected
    // displayText(). Input is fitted to three positions: "7" is padded to "7  ", "1234" is cut to
    // "123", and a non-digit such as the x in "4x7" becomes a blank in place.
    void reading_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("door count") << "20 "
                                    << "20 "
                                    << "20_";
        QTest::newRow("short text is padded") << "7"
                                              << "7  "
                                              << "7__";
        QTest::newRow("long text is cut") << "1234"
                                          << "123"
                                          << "123";
        QTest::newRow("inner blank keeps its place") << "2 3"
                                                     << "2 3"
                                                     << "2_3";
        QTest::newRow("blank on both sides") << " 5 "
                                             << " 5 "
                                             << "_5_";
        QTest::newRow("empty") << ""
                               << "   "
                               << "___";
        QTest::newRow("non-digit is a blank") << "4x7"
                                              << "4 7"
                                              << "4_7";
    }

    void reading()
    {
        QFETCH(QString, set);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        MaskCells cells;
        cells.setText(set.toStdU32String());
        QCOMPARE(QString::fromStdString(cells.text()), text);
        QCOMPARE(QString::fromStdString(cells.displayText()), shown);
    }

    // The caret is a position from 0 to 3. For "MH45" on "123", mouse focus keeps the text and
    // Home puts the caret at 0. Then 4 overwrites position 0 and 5 overwrites position 1, which
    // leaves "453" with the caret at 2.
    void editing_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("refused");

        // Keyboard focus selects everything, so the first digit replaces the whole selection and
        // leaves the caret just after it.
        QTest::newRow("keyboard entry selects all, a digit blanks it") << "20 "
                                                                       << "K5"
                                                                       << "5__" << 1 << 0;
        QTest::newRow("mouse entry keeps the text") << "20 "
                                                    << "ME9"
                                                    << "20_" << 3 << 0;
        QTest::newRow("overwrite moves on") << "123"
                                            << "MH45"
                                            << "453" << 2 << 0;
        QTest::newRow("digits after the third are ignored") << "   "
                                                            << "MH12345"
                                                            << "123" << 3 << 0;
        QTest::newRow("letters, space and signs are refused") << "20 "
                                                              << "MHa +-"
                                                              << "20_" << 0 << 4;
        // The refused x leaves the selection in place, so the following 7 still replaces all three
        // positions.
        QTest::newRow("refusal keeps the selection") << "20 "
                                                     << "Kx7"
                                                     << "7__" << 1 << 1;
        QTest::newRow("backspace blanks the position before") << "123"
                                                              << "MH>>B"
                                                              << "1_3" << 1 << 0;
        QTest::newRow("backspace at the start does nothing") << "123"
                                                             << "MHB"
                                                             << "123" << 0 << 0;
        QTest::newRow("delete blanks the position at the caret") << "123"
                                                                 << "MH>D"
                                                                 << "1_3" << 1 << 0;
        QTest::newRow("delete at the end does nothing") << "123"
                                                        << "MED"
                                                        << "123" << 3 << 0;
        QTest::newRow("delete on a selection blanks all") << "123"
                                                          << "KD"
                                                          << "___" << 0 << 0;
        QTest::newRow("left and right stop at the ends") << "123"
                                                         << "MH<<<>>>>>"
                                                         << "123" << 3 << 0;
        QTest::newRow("paste fills successive positions") << "123"
                                                          << "MH[98]"
                                                          << "983" << 2 << 0;
        QTest::newRow("pasted non-digit becomes a blank") << "123"
                                                          << "MH[4x7]"
                                                          << "4_7" << 3 << 0;
        // M, H and > put the caret at 1. The pasted a blanks position 1 and 5 fills position 2,
        // then the caret reaches 3 and the rest of the paste is dropped.
        QTest::newRow("paste stops at the last position") << "123"
                                                          << "MH>[a5678]"
                                                          << "1_5" << 3 << 0;
        QTest::newRow("paste from the caret") << "123"
                                              << "MH[a5]"
                                              << "_53" << 2 << 0;
        QTest::newRow("paste over a selection") << "123"
                                                << "K[7]"
                                                << "7__" << 1 << 0;
        // An empty paste changes nothing and keeps the selection, so the text stays whole with the
        // caret at 0.
        QTest::newRow("an empty paste keeps a selection whole") << "123"
                                                                << "K[]"
                                                                << "123" << 0 << 0;
        QTest::newRow("escape restores the text of focus-in") << "20 "
                                                              << "K5X"
                                                              << "20_" << 0 << 0;
        // Escape returns to the text held at focus-in, even after a paste and two backspaces, and
        // puts the caret at 0.
        QTest::newRow("escape after several edits") << "20 "
                                                    << "M[999]BBX"
                                                    << "20_" << 0 << 0;
    }

    void editing()
    {
        QFETCH(QString, initial);
        QFETCH(QString, script);
        QFETCH(QString, shown);
        QFETCH(int, caret);
        QFETCH(int, refused);
        const Result result = run(initial, script);
        QCOMPARE(result.shown, shown);
        QCOMPARE(result.caret, caret);
        QCOMPARE(result.refused, refused);
    }

    // escape() returns true only when it has something to restore. Each row therefore expects at
    // most one counted escape.
    void escapeIsUsedOnlyAfterAChange_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("escapesUsed");
        QTest::newRow("unchanged field") << "KX" << 0;
        QTest::newRow("caret moves are no change") << "M<>HEX" << 0;
        QTest::newRow("a change") << "K1X" << 1;
        // The first X restores the text, so the second finds no change and is not counted.
        QTest::newRow("second escape after restoring") << "K1XX" << 1;
        QTest::newRow("refused keys are no change") << "KaX" << 0;
        // Focusing again after typing 1 makes the edited text the new baseline, so the later
        // escape has nothing to restore.
        QTest::newRow("new focus forgets old changes") << "K1MX" << 0;
    }

    void escapeIsUsedOnlyAfterAChange()
    {
        QFETCH(QString, script);
        QFETCH(int, escapesUsed);
        // Every row starts from "20 ", the same starting text the editing rows use for focus
        // cases.
        QCOMPARE(run("20 ", script).escapesUsed, escapesUsed);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication. Including the moc output is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMaskCells)
#include "test_mask_cells.moc"
