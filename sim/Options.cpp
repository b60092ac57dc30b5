/*
 * Turns the command-line arguments into Options, or into the first message that refuses them. Each
 * argument may carry "=value". Its name is folded to the table's spelling and looked up in
 * optionTable, whose reader parses the value, while entries without a reader are flags set by
 * setFlag. Naming an option twice, a missing value or an unknown name stops the parse at once, and
 * an unknown name gets a suggestion. After the loop, checkTogether checks the combination: chosen
 * door, chart limits, host, then checkLessonOptions, then keepDoorsTheHostCanPlay. Non-fatal
 * remarks are collected in options.notes along the way.
 */
#include "sim/Options.h"

#include "sim/LessonOptions.h"
#include "sim/OptionWords.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <bitset>

using Simulation::Strategy;

namespace {

// A whole number as Spain writes one, its figures grouped in threes by "." or a space
// ("1.000", "1 000 000"), or not grouped at all. "1,000" is refused: a comma is Spain's decimal.
std::optional<std::int64_t> groupedWholeNumber(
    const QString& text, std::int64_t low, std::int64_t high)
{
    // The backreference \1 forces every separator to be the one first used, so "1.000.000" and "1
    // 000 000" match but "1.000 000" does not. A leading group of 1 to 3 digits with no leading
    // zero refuses "01.000".
    static const QRegularExpression grouped(
        QStringLiteral("^[1-9][0-9]{0,2}(?:([. \u00A0])[0-9]{3})(?:\\1[0-9]{3})*$"));
    // Text that is not grouped goes straight to wholeNumber, so "1000000" passes and "1,000" fails
    // both tests.
    if (!grouped.match(text).hasMatch())
        return wholeNumber(text, low, high);
    QString digits = text;
    // Removing every separator turns "1.000.000" into "1000000" before the bounds are checked.
    digits.remove(QRegularExpression(QStringLiteral("[. \u00A0]")));
    return wholeNumber(digits, low, high);
}

// The door counts of a list of counts and ranges, each once however often it is named (a set
// of 998 at most, whatever the length of the list); the ones named again are said.
std::optional<std::vector<std::int32_t>> doorList(const QString& text, QStringList& notes)
{
    // Two bitsets indexed by door count bound the work and the result by maxDoors, however long or
    // repetitive the list is.
    std::bitset<maxDoors + 1> chosen;
    std::bitset<maxDoors + 1> repeated;
    for (const QString& item : text.split(u',')) {
        // "2-20" splits into "2" and "20", and "5" into "5" alone, for which front and back are
        // the same item. "2-3-4" is refused here, and "-5" later, because its empty front fails
        // wholeNumber.
        const QStringList ends = item.split(u'-');
        if (ends.size() > 2)
            return {};
        const auto from = wholeNumber(ends.front(), 2, maxDoors);
        const auto to = wholeNumber(ends.back(), 2, maxDoors);
        // A reversed range such as "20-2" is refused rather than swapped.
        if (!from || !to || *from > *to)
            return {};
        for (auto n = static_cast<std::size_t>(*from); n <= static_cast<std::size_t>(*to); ++n) {
            // Overlaps count as repeats: "2-5,4" marks 4.
            if (chosen[n])
                repeated[n] = true;
            chosen[n] = true;
        }
    }
    std::vector<std::int32_t> doors;
    QStringList again;
    // Walking the bitset returns the counts in ascending order whatever the input order, so the
    // first element is the smallest. keepDoorsTheHostCanPlay relies on this order.
    for (std::size_t n = 2; n <= maxDoors; ++n) {
        if (chosen[n])
            doors.push_back(static_cast<std::int32_t>(n));
        if (repeated[n])
            again << QString::number(n);
    }
    if (!again.isEmpty()) {
        notes << QStringLiteral("--puertas nombra más de una vez %1; se juega una vez cada una")
                     .arg(again.size() > 10 ? again.mid(0, 10).join(u',') + QStringLiteral("…")
                                            : again.join(u','));
    }
    return doors;
}

// Without accents and in lower case, as people type a Spanish word either way.
QString folded(const QString& text)
{
    QString plain;
    // Decomposition splits "ñ" into "n" plus a combining tilde, and dropping the non-spacing marks
    // leaves "n". So "--Tamaño" folds to "--tamano".
    for (QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c.toLower();
    }
    return plain;
}

int editDistance(const QString& a, const QString& b)
{
    // This is edit distance kept in a single row. diagonal carries the previous row's value at
    // j-1, so "--puerta" against "--puertas" gives 1.
    std::vector<int> row(static_cast<std::size_t>(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j)
        row[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const auto at = static_cast<std::size_t>(j);
            const int substituted = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            diagonal = row[at];
            // These are deletion, insertion and substitution (or a match) in that order.
            row[at] = std::min({row[at] + 1, row[at - 1] + 1, substituted});
        }
    }
    return row.back();
}

using Message = std::optional<QString>; // what is wrong; none: the value was taken

Message readDoors(const QString& name, const QString& value, Options& options)
{
    // doorList adds its repeat note only when the whole list parses, so a refused list leaves no
    // note.
    const auto doors = doorList(value, options.notes);
    if (!doors)
        return wrong(name, value,
            QStringLiteral("se admiten de 2 a 999 puertas, en listas como 3,10,100 y rangos como "
                           "2-20"));
    options.doors = *doors;
    return {};
}

Message readGames(const QString& name, const QString& value, Options& options)
{
    // Grouped digits are accepted here only; the other numeric options take plain digits.
    const auto games = groupedWholeNumber(value, 1, maxGames);
    if (!games)
        return wrong(name, value,
            QStringLiteral("se admite un número entero de 1 a 1000000000000, con sus cifras "
                           "seguidas o de tres en tres (1000, 1.000 o 1 000)"));
    options.games = *games;
    return {};
}

Message readStrategy(const QString& name, const QString& value, Options& options)
{
    // Folding lets "Cambiar" and "AMBAS" match; "ambas" plays both strategies.
    const QString word = folded(value);
    if (word == u"quedarse")
        options.strategies = {Strategy::keep};
    else if (word == u"cambiar")
        options.strategies = {Strategy::switchDoor};
    else if (word == u"azar")
        options.strategies = {Strategy::random};
    else if (word == u"ambas")
        options.strategies = {Strategy::keep, Strategy::switchDoor};
    else
        return wrong(name, value, QStringLiteral("se admite quedarse, cambiar, azar o ambas"));
    return {};
}

Message readChosenDoor(const QString& name, const QString& value, Options& options)
{
    // "azar" stores 0, and 0 is never a valid door, since wholeNumber's low bound is 1, so "0" is
    // refused.
    const auto door = wholeNumber(value, 1, maxDoors);
    if (folded(value) != u"azar" && !door)
        return wrong(name, value, QStringLiteral("se admite un número de puerta o azar"));
    options.chosenDoor = door ? static_cast<std::int32_t>(*door) : 0;
    return {};
}

Message readHost(const QString& name, const QString& value, Options& options)
{
    const QString word = folded(value);
    if (word != u"sabe" && word != u"no-sabe")
        return wrong(name, value, QStringLiteral("se admite sabe o no-sabe"));
    options.host.knows = word == u"sabe";
    return {};
}

Message readOpens(const QString& name, const QString& value, Options& options)
{
    // Only the absolute range is checked here; whether a given door count leaves room for K is
    // decided in keepDoorsTheHostCanPlay.
    const auto opens = wholeNumber(value, 1, maxDoors - 2);
    if (!opens)
        return wrong(name, value, QStringLiteral("se admite un número de puertas de 1 a N-2"));
    options.host.opens = static_cast<std::int32_t>(*opens);
    return {};
}

Message readSeed(const QString& name, const QString& value, Options& options)
{
    // The seed covers the full unsigned 64-bit range, beyond wholeNumber's 18-digit limit.
    // toULongLong clears ok on overflow, so 18446744073709551616 is refused.
    bool ok = !value.isEmpty() && value.size() <= 20
        && std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const quint64 seed = ok ? value.toULongLong(&ok) : 0;
    if (!ok)
        return wrong(
            name, value, QStringLiteral("se admite un número entero de 0 a 18446744073709551615"));
    options.seed = seed;
    return {};
}

Message readThreads(const QString& name, const QString& value, Options& options)
{
    // The thread count must lie between 1 and 1024.
    const auto threads = wholeNumber(value, 1, 1024);
    if (!threads)
        return wrong(name, value, QStringLiteral("se admite un número de hilos de 1 a 1024"));
    options.threads = static_cast<int>(*threads);
    return {};
}

Message readCsv(const QString& name, const QString& value, Options& options)
{
    if (value.isEmpty())
        return wrong(name, value,
            QStringLiteral("se admite un nombre de archivo, o - para la salida estándar"));
    options.csv = value;
    return {};
}

Message readChart(const QString& name, const QString& value, Options& options)
{
    // The suffix is compared in lower case, so "grafico.PNG" is accepted.
    const QString suffix = QFileInfo(value).suffix().toLower();
    if (suffix != u"png" && suffix != u"svg")
        return wrong(name, value, QStringLiteral("se admite un archivo .png o .svg"));
    options.chart = value;
    return {};
}

Message readChartKind(const QString& name, const QString& value, Options& options)
{
    const QString word = folded(value);
    if (word == u"convergencia")
        options.chartKind = ChartKind::convergence;
    else if (word == u"puertas")
        options.chartKind = ChartKind::doors;
    else if (word == u"barras")
        options.chartKind = ChartKind::bars;
    else
        return wrong(name, value, QStringLiteral("se admite convergencia, puertas o barras"));
    return {};
}

Message readChartSize(const QString& name, const QString& value, Options& options)
{
    // Folding lowercases an "X", so "1200X800" splits like "1200x800". Anything but exactly two
    // sides is refused.
    const QStringList sides = folded(value).split(u'x');
    const auto width
        = sides.size() == 2 ? wholeNumber(sides[0], minChartWidth, 10000) : std::nullopt;
    const auto height
        = sides.size() == 2 ? wholeNumber(sides[1], minChartHeight, 10000) : std::nullopt;
    if (!width || !height)
        return wrong(name, value,
            QStringLiteral("se admite ANCHOxALTO en píxeles, como 1200x800 (de 800x600 a "
                           "10000x10000)"));
    options.chartSize = QSize(static_cast<int>(*width), static_cast<int>(*height));
    return {};
}

void setFlag(const QString& name, Options& options)
{
    // Each flag is or-ed in, so setting one never clears another. "--help" has already been
    // renamed to "--ayuda" by canonicalName.
    options.help = options.help || name == u"--ayuda";
    options.version = options.version || name == u"--version";
    options.regionalCsv = options.regionalCsv || name == u"--csv-regional";
}

// One option of the command line: its name without accents, and how the value that follows
// it is read into the options; none for a flag, which takes no value.
struct OptionEntry {
    const char* name;
    // A null read marks a flag, which takes no value.
    Message (*read)(const QString& name, const QString& value, Options& options);
};

// Every option the simulator takes, in the order the nearest name is suggested from: a new
// option is one more entry here, its reader above and its lines in helpText().
const auto optionTable = std::to_array<OptionEntry>({
    {"--puertas", readDoors},
    {"--partidas", readGames},
    {"--estrategia", readStrategy},
    {"--eleccion", readChosenDoor},
    {"--semilla", readSeed},
    {"--hilos", readThreads},
    {"--csv", readCsv},
    {"--grafico", readChart},
    {"--tipo-grafico", readChartKind},
    {"--tamano", readChartSize},
    {"--presentador", readHost},
    {"--abre", readOpens},
    {"--cambia", readSwitchPercent},
    {"--registro", readRecord},
    {"--registro-partidas", readRecordedGames},
    {"--clase-quedarse", readClassTally},
    {"--clase-cambiar", readClassTally},
    {"--probabilidades", readOdds},
    {"--hoja", readSheet},
    {"--csv-regional", nullptr},
    {"--ayuda", nullptr},
    {"--help", nullptr}, // read as --ayuda
    {"--version", nullptr},
});

const OptionEntry* entryOf(const QString& name)
{
    // An exact match on the canonical name is required.
    const auto found = std::find_if(optionTable.begin(), optionTable.end(),
        [&](const OptionEntry& entry) { return name == QLatin1String(entry.name); });
    return found == optionTable.end() ? nullptr : &*found;
}

// What someone used to English tools types first, and its Spanish name here.
const std::array<std::pair<const char*, const char*>, 12> englishNames {
    {{"--doors", "--puertas"}, {"--games", "--partidas"}, {"--strategy", "--estrategia"},
        {"--choice", "--eleccion"}, {"--door", "--eleccion"}, {"--seed", "--semilla"},
        {"--threads", "--hilos"}, {"--chart", "--grafico"}, {"--chart-type", "--tipo-grafico"},
        {"--size", "--tamano"}, {"--host", "--presentador"}, {"--opens", "--abre"}}};

QString unknown(const QString& name)
{
    // English names are tried before the edit distance, so "--doors" is answered with its Spanish
    // name even though it is far from "--puertas".
    for (const auto& [english, spanish] : englishNames) {
        if (folded(name) == QLatin1String(english))
            return QStringLiteral("trivanel-sim: opción desconocida «%1»; en español es %2 "
                                  "(--ayuda las explica)")
                .arg(name, QLatin1String(spanish));
    }
    QString nearest;
    // The strict < keeps the earliest entry on a tie, which is why the table's order matters.
    // "--partida" is one edit from "--partidas" and is suggested.
    int best = 4; // farther than three edits is no longer a slip of the keyboard
    for (const OptionEntry& entry : optionTable) {
        const QString known = QLatin1String(entry.name);
        if (const int distance = editDistance(folded(name), known); distance < best) {
            best = distance;
            nearest = known;
        }
    }
    return nearest.isEmpty()
        ? QStringLiteral("trivanel-sim: opción desconocida «%1» (--ayuda las explica)").arg(name)
        : QStringLiteral("trivanel-sim: opción desconocida «%1»; ¿quiso decir %2?")
              .arg(name, nearest);
}

// An option's name as the table has it: without accents, in lower case, -h and --help as
// --ayuda.
QString canonicalName(const QString& spelled)
{
    // "-h" does not start with "--", so it is mapped before folding. "--HELP" folds to "--help"
    // and is then mapped as well.
    const QString name = spelled == u"-h" ? QStringLiteral("--ayuda") : folded(spelled);
    return name == u"--help" ? QStringLiteral("--ayuda") : name;
}

// The door counts that this host can play: those too few are left out with a note while
// others remain; if none remain, the message.
Message keepDoorsTheHostCanPlay(Options& options)
{
    // Because doors is ascending, every count before the first playable one is too few.
    const std::int32_t fewest = options.host.fewestDoors();
    const auto playable = std::find_if(
        options.doors.begin(), options.doors.end(), [&](std::int32_t n) { return n >= fewest; });
    const QString hostOption = options.host.knows
        ? QStringLiteral("--abre %1").arg(options.host.opens)
        : QStringLiteral("--presentador no-sabe");
    if (playable == options.doors.end()) {
        const std::int32_t doors = options.doors.back();
        // The last count is the largest. If even that is 2, the host has no door left to open.
        if (doors == 2)
            return QStringLiteral("trivanel-sim: %1 no vale con 2 puertas: no queda ninguna "
                                  "puerta que abrir")
                .arg(hostOption);
        return QStringLiteral("trivanel-sim: %1 no vale con %2 puertas: el presentador abre "
                              "%3; con %2 puertas, --abre %4 como mucho")
            .arg(hostOption)
            .arg(doors)
            .arg(options.host.opens == 1 ? QStringLiteral("1 puerta")
                                         : QStringLiteral("%1 puertas").arg(options.host.opens))
            .arg(doors - 2);
    }
    if (playable != options.doors.begin()) {
        options.notes << QStringLiteral("%1 necesita %2 puertas o más; se empieza en %3")
                             .arg(hostOption)
                             .arg(fewest)
                             .arg(*playable);
        // Only the leading counts that are too few are dropped, and the note names the first count
        // kept.
        options.doors.erase(options.doors.begin(), playable);
    }
    return {};
}

// Once every option is read: what does not go together, and notes on what changes nothing.
Message checkTogether(Options& options, const QStringList& given)
{
    // A chosenDoor of 0 (azar) never exceeds a count, so it always passes.
    for (std::int32_t doors : options.doors) {
        if (options.chosenDoor > doors) {
            return QStringLiteral("trivanel-sim: --eleccion %1 no vale con %2 puertas: la puerta "
                                  "debe estar entre 1 y el número de puertas")
                .arg(options.chosenDoor)
                .arg(doors);
        }
    }
    if (options.chart.isEmpty()) {
        for (const char* option : {"--tamano", "--tipo-grafico"}) {
            if (given.contains(QLatin1String(option)))
                options.notes << QStringLiteral("%1 no cambia nada sin --grafico").arg(option);
        }
    }
    // Panels for more counts would be too thin to read: the other chart holds any number.
    if (options.chartKind == ChartKind::convergence && options.doors.size() > maxConvergencePanels)
        return QStringLiteral("trivanel-sim: --tipo-grafico convergencia dibuja hasta %1 números "
                              "de puertas, y se pidieron %2; con más, --tipo-grafico puertas")
            .arg(maxConvergencePanels)
            .arg(options.doors.size());
    // The record is written as CSV too, so --csv-regional has an effect with --registro alone.
    if (options.csv.isEmpty() && options.record.isEmpty() && options.regionalCsv)
        options.notes << QStringLiteral("--csv-regional no cambia nada sin --csv");
    // A positive opens is refused when the host does not know.
    if (!options.host.knows && options.host.opens > 0)
        return QStringLiteral("trivanel-sim: --abre solo vale con el presentador que sabe");
    // The lesson checks run before the doors are trimmed, and they may empty record or force the
    // strategies first.
    if (auto message = checkLessonOptions(options, given))
        return message;
    // Door counts are trimmed last, after every other combination has been accepted.
    return keepDoorsTheHostCanPlay(options);
}

} // namespace

// By hand rather than with QCommandLineParser: its help and its errors are English, it knows
// nothing of names typed with or without accents (--tamaño, --tamano), of Spain's digit
// grouping in a value (1.000.000) or of suggesting the nearest name for a slip.
std::variant<Options, QString> parseOptions(const QStringList& arguments)
{
    Options options;
    QStringList given;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString spelled = arguments[i];
        std::optional<QString> inlineValue;
        // Only a "--name=value" argument with something before "=" is split; "-h=x" stays whole
        // and is reported as unknown.
        if (const qsizetype equals = spelled.indexOf(u'=');
            spelled.startsWith(u"--") && equals > 0) {
            inlineValue = spelled.mid(equals + 1);
            spelled.truncate(equals);
        }
        // Duplicates and lookups use the canonical name, so "--tamaño" after "--tamano", or
        // "--help" after "-h", counts as the same option twice. Messages for unknown names quote
        // the spelling as typed.
        const QString name = canonicalName(spelled);
        const OptionEntry* entry = entryOf(name);
        if (entry == nullptr)
            return unknown(spelled);
        if (given.contains(name))
            return QStringLiteral("trivanel-sim: %1 se dio más de una vez; dé cada opción una sola "
                                  "vez")
                .arg(name);
        given << name;
        // A flag refuses "=value" but never consumes the next argument.
        if (entry->read == nullptr) {
            if (inlineValue)
                return QStringLiteral("trivanel-sim: %1 no lleva valor").arg(name);
            setFlag(name, options);
            continue;
        }
        if (!inlineValue && i + 1 >= arguments.size())
            return QStringLiteral("trivanel-sim: a %1 le falta su valor (--ayuda lo explica)")
                .arg(name);
        // The next argument is taken as the value even when it starts with "--": in "--semilla
        // --hilos", "--hilos" is read as a seed and refused. ++i makes the loop skip the consumed
        // value.
        if (auto message = entry->read(name, inlineValue ? *inlineValue : arguments[++i], options))
            return *message;
    }
    // Combinations are checked only once every option has been read, so the order of the options
    // never changes the outcome.
    if (auto message = checkTogether(options, given))
        return *message;
    return options;
}

// The option list here is kept in step with optionTable by hand; nothing in the code compares the
// two.
QString helpText()
{
    return QStringLiteral(
        "Uso: trivanel-sim [opciones]\n"
        "Juega muchas partidas del juego de las puertas con las reglas de Trivanel y\n"
        "compara lo que gana quien se queda con su puerta y quien coge la del\n"
        "presentador.\n"
        "\n"
        "  --puertas LISTA      de 2 a 999 puertas: una lista como 3,10,100 o un rango\n"
        "                       como 2-20 (por omisión 3)\n"
        "  --partidas N         partidas por número de puertas, de 1 a 10^12; se admite\n"
        "                       1000, 1.000 o 1 000 (por omisión 10000)\n"
        "  --estrategia E       quedarse, cambiar, azar (una moneda en cada partida) o\n"
        "                       ambas: quedarse y cambiar sobre los mismos repartos\n"
        "                       (por omisión ambas)\n"
        "  --eleccion N|azar    la puerta del jugador, fija o al azar (por omisión azar)\n"
        "  --presentador P      sabe (el del juego) o no-sabe: abre al azar N-2 puertas,\n"
        "                       y si abre la del coche, la partida se estropea\n"
        "  --abre K             el presentador que sabe abre solo K puertas, de 1 a N-2;\n"
        "                       quien cambia coge al azar otra de las cerradas\n"
        "  --semilla S          la misma semilla da la misma salida con cualquier número\n"
        "                       de hilos; sin ella se toma una del reloj y se muestra\n"
        "  --hilos T            hilos de trabajo (por omisión, todos los núcleos)\n"
        "  --csv ARCHIVO        la tabla en CSV (\",\" entre campos, \".\" decimal), con la\n"
        "                       semilla y el presentador; con - va a la salida estándar\n"
        "  --csv-regional       el CSV como lo abre una hoja de cálculo donde el decimal\n"
        "                       es la coma: \";\" entre campos y \",\" decimal\n"
        "  --hoja ARCHIVO.ods   la tabla, y con --registro las partidas, en una hoja de\n"
        "                       cálculo que LibreOffice, Gnumeric y Excel abren con los\n"
        "                       números como números; el CSV queda para los programas\n"
        "  --grafico ARCHIVO    el gráfico en .png o .svg: con hasta 4 números de\n"
        "                       puertas, la tasa según avanzan las partidas; con más,\n"
        "                       según las puertas; con lo esperado y su banda del 95 %\n"
        "  --tipo-grafico T     convergencia, puertas o barras: la tasa de cada\n"
        "                       estrategia con su intervalo y lo esperado\n"
        "  --tamano ANCHOxALTO  el gráfico en píxeles, de 800x600 a 10000x10000 (por\n"
        "                       omisión 1200x800)\n"
        "  --cambia P           con --estrategia azar, en qué porcentaje de las partidas\n"
        "                       cambia, de 0 a 100 (por omisión 50)\n"
        "  --registro ARCHIVO   las primeras partidas en CSV, una fila cada una: coche,\n"
        "                       elegida, la otra puerta, final, si gana\n"
        "  --registro-partidas N\n"
        "                       cuántas registra, de 1 a 1000000 (por omisión 100)\n"
        "  --clase-quedarse A/P, --clase-cambiar A/P\n"
        "                       los A aciertos de P partidas de la clase, quedándose o\n"
        "                       cambiando (27/80): la tabla y el gráfico; con ambas,\n"
        "                       la prueba exacta de Fisher\n"
        "  --probabilidades N   probabilidades exactas de una clase de N partidas (hasta\n"
        "                       1000), junto a 1000 clases simuladas\n"
        "  -h, --ayuda          esta ayuda;  --version  la versión\n"
        "\n"
        "Las opciones van con tilde o sin ella (--tamaño, --gráfico) y los valores, en\n"
        "mayúsculas o minúsculas. La tabla se ajusta al ancho de la terminal; las\n"
        "columnas que no caben se nombran debajo, y el CSV las tiene todas.\n"
        "Ctrl+C (o TERM, HUP) detiene la simulación, y la tabla, el CSV y el gráfico\n"
        "muestran lo jugado.\n"
        "Estado de salida: 0 bien; 2 una opción o un archivo no vale; 130, 143 o 129 si\n"
        "se interrumpió. Más en «man trivanel-sim».\n"
        "\n"
        "Ejemplos:\n"
        "  trivanel-sim --partidas 1000\n"
        "  trivanel-sim --partidas 1.000.000 --semilla 2026 --grafico convergencia.png\n"
        "  trivanel-sim --puertas 2-50 --semilla 2026 --grafico tasa-por-puertas.png\n"
        "  trivanel-sim --puertas 3 --presentador no-sabe --partidas 1000\n"
        "  trivanel-sim --puertas 2-20 --hoja datos.ods\n"
        "  trivanel-sim --clase-quedarse 27/80 --clase-cambiar 112/170\n");
}
