/*
 * Reads the option values that belong to a lesson into Options, and checks them against the rest
 * of the options once all have been read. Each reader takes the option's name and its raw value,
 * stores what it parsed in one field of options, and returns a message only when the value is
 * refused. checkLessonOptions runs after every reader, from checkTogether and before the door
 * counts are trimmed for the host. It can refuse a combination, force the strategy list, empty
 * options.record or append notes, so later steps see the adjusted options.
 */
#include "sim/LessonOptions.h"

#include "sim/BarChart.h"
#include "sim/ExactOdds.h"
#include "sim/GameRecord.h"
#include "sim/OptionWords.h"

using Simulation::Strategy;

std::optional<QString> readSwitchPercent(
    const QString& name, const QString& value, Options& options)
{
    // The percent sign is optional and may follow a space: "30%", "30 %" and "30" all become "30".
    // wholeNumber then accepts only plain digits, so "-5" or "30,5" are refused.
    QString number = value.trimmed();
    if (number.endsWith(u'%'))
        number = number.chopped(1).trimmed();
    const auto percent = wholeNumber(number, 0, 100);
    if (!percent)
        return wrong(name, value,
            QStringLiteral("se admite un porcentaje entero de 0 a 100, como 30 o 30 %"));
    // The bound of 0 to 100 guarantees the value fits the 32-bit field.
    options.switchPercent = static_cast<std::int32_t>(*percent);
    return {};
}

std::optional<QString> readRecord(const QString& name, const QString& value, Options& options)
{
    // Only an empty name is refused; any other text is stored as the record path unchanged.
    if (value.isEmpty())
        return wrong(name, value, QStringLiteral("se admite un nombre de archivo"));
    options.record = value;
    return {};
}

std::optional<QString> readSheet(const QString& name, const QString& value, Options& options)
{
    // Only the suffix is checked, in any case, so "Datos.ODS" is accepted.
    if (!value.endsWith(QStringLiteral(".ods"), Qt::CaseInsensitive))
        return wrong(name, value, QStringLiteral("se admite un archivo .ods"));
    options.sheet = value;
    return {};
}

std::optional<QString> readRecordedGames(
    const QString& name, const QString& value, Options& options)
{
    // wholeNumber refuses anything but plain digits within 1 and maxRecordedGames.
    const auto games = wholeNumber(value, 1, maxRecordedGames);
    if (!games)
        return wrong(name, value, QStringLiteral("se admite un número entero de 1 a 1000000"));
    options.recordedGames = *games;
    return {};
}

std::optional<QString> readClassTally(const QString& name, const QString& value, Options& options)
{
    // classTallyOf does the parsing; an empty result means the text did not parse, and the generic
    // message is returned.
    const auto tally = classTallyOf(value);
    if (!tally)
        return wrong(name, value,
            QStringLiteral("se admiten los aciertos y las partidas de la clase como 27/80 "
                           "(27 aciertos de 80 partidas), de 1 a 1000000 partidas"));
    // A tally passes only with won not above played: 27/80 is kept, 81/80 is refused. The option's
    // name then picks the field, and any name other than --clase-quedarse fills classSwitch.
    if (tally->won > tally->played)
        return wrong(name, value,
            QStringLiteral("los aciertos (%1) no pueden pasar de las partidas (%2)")
                .arg(tally->won)
                .arg(tally->played));
    (name == u"--clase-quedarse" ? options.classKeep : options.classSwitch) = tally;
    return {};
}

std::optional<QString> readOdds(const QString& name, const QString& value, Options& options)
{
    // readOdds only ever stores 1 or more, so an oddsGames of 0 elsewhere means the option was not
    // given.
    const auto games = wholeNumber(value, 1, maxOddsGames);
    if (!games)
        return wrong(name, value, QStringLiteral("se admite un número de partidas de 1 a 1000"));
    options.oddsGames = static_cast<std::int32_t>(*games);
    return {};
}

namespace {

// The options that mean nothing where the games are not simulated.
void noteUnused(
    Options& options, const QStringList& given, const QStringList& unused, const QString& where)
{
    // A note is added only for each unused option that was actually on the command line, never for
    // defaults.
    for (const QString& option : unused) {
        if (given.contains(option))
            options.notes << QStringLiteral("%1 no cambia nada %2").arg(option, where);
    }
}

} // namespace

std::optional<QString> checkLessonOptions(Options& options, const QStringList& given)
{
    // With --estrategia also given, it must have been azar alone. Without it, the strategies are
    // replaced by random, so "--cambia 30" on its own turns the default both-strategies run into
    // the random one.
    if (given.contains(QStringLiteral("--cambia"))) {
        if (given.contains(QStringLiteral("--estrategia"))
            && options.strategies != std::vector {Strategy::random})
            return QStringLiteral("trivanel-sim: --cambia solo vale con --estrategia azar: es el "
                                  "porcentaje de partidas en que cambia quien juega al azar");
        options.strategies = {Strategy::random};
    }
    // Bar charts are capped at maxBarGroups door counts; the message names how many --puertas
    // gave.
    if (options.chartKind == ChartKind::bars && options.doors.size() > maxBarGroups)
        return QStringLiteral("trivanel-sim: --tipo-grafico barras dibuja hasta %1 números de "
                              "puertas, y --puertas nombra %2; para más, --tipo-grafico puertas")
            .arg(maxBarGroups)
            .arg(options.doors.size());
    // The class tallies are for one fixed game, so each of these combinations is refused in turn,
    // and the first that fails gives the message.
    if (options.classGames()) {
        if (options.doors.size() != 1)
            return QStringLiteral("trivanel-sim: las partidas de la clase se dan para un solo "
                                  "número de puertas; --puertas nombra %1")
                .arg(options.doors.size());
        if (!options.host.isTheGames())
            return QStringLiteral("trivanel-sim: las partidas de la clase se juegan en la ventana "
                                  "del juego, con su presentador; --presentador y --abre no valen "
                                  "con --clase-quedarse ni --clase-cambiar");
        if (options.chartKind == ChartKind::convergence)
            return QStringLiteral("trivanel-sim: de las partidas de la clase solo se conocen los "
                                  "totales, no su curso; --tipo-grafico convergencia no vale con "
                                  "ellas (barras o puertas sí)");
        // --probabilidades is refused beside the class tallies rather than ignored.
        if (options.oddsGames > 0)
            return QStringLiteral("trivanel-sim: --probabilidades va sin --clase-quedarse ni "
                                  "--clase-cambiar; la prueba exacta de la clase ya sale con "
                                  "ambas");
        noteUnused(options, given,
            {"--partidas", "--estrategia", "--eleccion", "--semilla", "--hilos", "--cambia",
                "--registro", "--registro-partidas"},
            QStringLiteral("con las partidas de la clase"));
        // Emptying record means that any code reading options.record after this sees no record
        // file.
        options.record.clear();
    }
    if (options.oddsGames > 0) {
        if (options.doors.size() != 1)
            return QStringLiteral("trivanel-sim: --probabilidades se calcula para un solo número "
                                  "de puertas; --puertas nombra %1")
                .arg(options.doors.size());
        // A host who does not know spoils some games, so the number of games that count is not
        // fixed in advance.
        if (!options.host.knows)
            return QStringLiteral("trivanel-sim: --probabilidades no vale con --presentador "
                                  "no-sabe: sus partidas estropeadas no cuentan, y nadie sabe de "
                                  "antemano cuántas serán");
        noteUnused(options, given,
            {"--partidas", "--tipo-grafico", "--registro", "--registro-partidas"},
            QStringLiteral("con --probabilidades"));
        options.record.clear();
    }
    // The classGames and oddsGames conditions avoid a second note, because both earlier branches
    // already list --registro-partidas among their unused options.
    if (options.record.isEmpty() && given.contains(QStringLiteral("--registro-partidas"))
        && !options.classGames() && options.oddsGames == 0)
        options.notes << QStringLiteral("--registro-partidas no cambia nada sin --registro");
    return {};
}
