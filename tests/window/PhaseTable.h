#pragma once

// What each phase of a game shows and enables, and a check of the window against it that
// the window tests share.
#include "controls/BitBtn.h"
#include "window/Unit1.h"

#include <QLabel>
#include <QString>

#include <array>

enum class Phase { setup, choosing, deciding, result };

struct PhaseRow {
    const char* control;
    std::array<const char*, 4>
        states; // per phase: "S" shown and enabled, "D" shown and disabled, "-" hidden
};

// The controls not listed here (dondeesta) follow the check box instead.
inline constexpr auto phaseTable = std::to_array<PhaseRow>({
    {"Portes", {"S", "D", "D", "D"}},
    {"iniciar", {"S", "D", "D", "D"}},
    {"eligepuerta", {"-", "S", "S", "S"}},
    {"Eleccio", {"-", "S", "D", "D"}},
    {"Descarta", {"-", "S", "-", "-"}},
    {"alternativa", {"-", "-", "S", "-"}},
    {"elecciomeva", {"-", "-", "S", "-"}},
    {"elecciopresentador", {"-", "-", "S", "-"}},
    {"haencertat", {"-", "-", "S", "-"}},
    {"Resultat", {"-", "-", "-", "S"}},
    {"unaltrepartida", {"-", "-", "-", "S"}},
    {"Label1", {"S", "S", "S", "S"}},
    {"Label3", {"S", "S", "S", "S"}},
    {"Aciertos", {"S", "S", "S", "S"}},
    {"Label4", {"S", "S", "S", "S"}},
    {"Partidas", {"S", "S", "S", "S"}},
    {"percentatge", {"S", "S", "S", "S"}},
    {"verdondeesta", {"S", "S", "S", "S"}},
});

inline QWidget* controlOf(const TForm1& form, const char* name)
{
    return form.findChild<QWidget*>(QString::fromLatin1(name));
}

// The phase as the one pressable button tells it.
inline Phase phaseOf(const TForm1& form)
{
    if (controlOf(form, "unaltrepartida")->isVisible())
        return Phase::result;
    if (controlOf(form, "haencertat")->isVisible())
        return Phase::deciding;
    if (controlOf(form, "Descarta")->isVisible())
        return Phase::choosing;
    return Phase::setup;
}

// Empty when the window shows the phase as the table says, with exactly one push button
// shown and enabled, made default so Enter reaches it; else what differs.
inline QString phaseMismatch(const TForm1& form, Phase phase)
{
    QString differences;
    for (const PhaseRow& row : phaseTable) {
        const QWidget* w = controlOf(form, row.control);
        const char* state = !w->isVisible() ? "-" : w->isEnabled() ? "S" : "D";
        if (qstrcmp(state, row.states[static_cast<std::size_t>(phase)]) != 0)
            differences += QStringLiteral("%1 is %2; ").arg(row.control, state);
    }
    int pressable = 0;
    for (const auto* button : form.findChildren<TBitBtn*>())
        pressable
            += button->isVisible() && button->isEnabled() && button->isMarkedDefault() ? 1 : 0;
    if (pressable != 1)
        differences += QStringLiteral("%1 default buttons can be pressed; ").arg(pressable);
    return differences;
}

// Empty when the score labels show the rules' tallies.
inline QString scoreMismatch(const TForm1& form)
{
    const TDoorGame& game = form.game();
    const auto label
        = [&](const char* name) { return static_cast<QLabel*>(controlOf(form, name))->text(); };
    if (game.GamesWon() > game.GamesPlayed())
        return QStringLiteral("more games won than played");
    if (game.GamesPlayed() == 0)
        return label("percentatge") == u"0 %" ? QString() : QStringLiteral("rate shown early");
    if (label("Partidas") != QString::number(game.GamesPlayed())
        || label("Aciertos") != QString::number(game.GamesWon())
        || label("percentatge") != QString::fromStdString(game.RateText()))
        return QStringLiteral("score labels differ from the tallies");
    return {};
}
