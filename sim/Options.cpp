#include "sim/Options.h"

#include "sim/LessonOptions.h"

#include <QFileInfo>

#include <algorithm>
#include <bitset>

using Simulation::Strategy;

std::optional<std::int64_t> wholeNumber(const QString& text, std::int64_t low, std::int64_t high)
{
    if (text.isEmpty() || text.size() > 18)
        return {};
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return {};
    }
    const std::int64_t value = text.toLongLong();
    if (value < low || value > high)
        return {};
    return value;
}

QString wrong(const QString& option, const QString& value, const QString& accepted)
{
    return QStringLiteral("trivanel-sim: %1 «%2» no vale: %3").arg(option, value, accepted);
}

namespace {

// The door counts of a list of counts and ranges, each once however often it is named (a set
// of 998 at most, whatever the length of the list); the ones named again are said.
std::optional<std::vector<std::int32_t>> doorList(const QString& text, QStringList& notes)
{
    std::bitset<maxDoors + 1> chosen;
    std::bitset<maxDoors + 1> repeated;
    for (const QString& item : text.split(u',')) {
        const QStringList ends = item.split(u'-');
        if (ends.size() > 2)
            return {};
        const auto from = wholeNumber(ends.front(), 2, maxDoors);
        const auto to = wholeNumber(ends.back(), 2, maxDoors);
        if (!from || !to || *from > *to)
            return {};
        for (auto n = static_cast<std::size_t>(*from); n <= static_cast<std::size_t>(*to); ++n) {
            if (chosen[n])
                repeated[n] = true;
            chosen[n] = true;
        }
    }
    std::vector<std::int32_t> doors;
    QStringList again;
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
    for (QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c.toLower();
    }
    return plain;
}

int editDistance(const QString& a, const QString& b)
{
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
            row[at] = std::min({row[at] + 1, row[at - 1] + 1, substituted});
        }
    }
    return row.back();
}

const QStringList withValue {"--puertas", "--partidas", "--estrategia", "--eleccion", "--semilla",
    "--hilos", "--csv", "--grafico", "--tipo-grafico", "--tamano", "--presentador", "--abre",
    "--cambia", "--registro", "--registro-partidas", "--clase-quedarse", "--clase-cambiar",
    "--probabilidades"};
const QStringList flags {"--csv-regional", "--ayuda", "--help", "--version"};

QString unknown(const QString& name)
{
    QString nearest;
    int best = 4; // farther than three edits is no longer a slip of the keyboard
    for (const QString& known : withValue + flags) {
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

} // namespace

std::variant<Options, QString> parseOptions(const QStringList& arguments)
{
    Options options;
    QStringList given;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        std::optional<QString> inlineValue;
        if (const qsizetype equals = name.indexOf(u'='); name.startsWith(u"--") && equals > 0) {
            inlineValue = name.mid(equals + 1);
            name.truncate(equals);
        }
        const QString spelled = name;
        name = name == u"-h" ? QStringLiteral("--ayuda") : folded(name);
        if (name == u"--help")
            name = QStringLiteral("--ayuda");
        if (!withValue.contains(name) && !flags.contains(name))
            return unknown(spelled);
        if (given.contains(name))
            return QStringLiteral("trivanel-sim: %1 se dio más de una vez; dé cada opción una sola "
                                  "vez")
                .arg(name);
        given << name;
        if (flags.contains(name)) {
            if (inlineValue)
                return QStringLiteral("trivanel-sim: %1 no lleva valor").arg(name);
            options.help = options.help || name == u"--ayuda";
            options.version = options.version || name == u"--version";
            options.regionalCsv = options.regionalCsv || name == u"--csv-regional";
            continue;
        }
        if (!inlineValue && i + 1 >= arguments.size())
            return QStringLiteral("trivanel-sim: a %1 le falta su valor (--ayuda lo explica)")
                .arg(name);
        const QString value = inlineValue ? *inlineValue : arguments[++i];
        const QString word = folded(value);

        if (name == u"--puertas") {
            const auto doors = doorList(value, options.notes);
            if (!doors)
                return wrong(name, value,
                    QStringLiteral("se admiten de 2 a 999 puertas, en listas como 3,10,100 y "
                                   "rangos como 2-20"));
            options.doors = *doors;
        } else if (name == u"--partidas") {
            const auto games = wholeNumber(value, 1, maxGames);
            if (!games)
                return wrong(
                    name, value, QStringLiteral("se admite un número entero de 1 a 1000000000000"));
            options.games = *games;
        } else if (name == u"--estrategia") {
            if (word == u"quedarse")
                options.strategies = {Strategy::keep};
            else if (word == u"cambiar")
                options.strategies = {Strategy::switchDoor};
            else if (word == u"azar")
                options.strategies = {Strategy::random};
            else if (word == u"ambas")
                options.strategies = {Strategy::keep, Strategy::switchDoor};
            else
                return wrong(
                    name, value, QStringLiteral("se admite quedarse, cambiar, azar o ambas"));
        } else if (name == u"--eleccion") {
            const auto door = wholeNumber(value, 1, maxDoors);
            if (word != u"azar" && !door)
                return wrong(name, value, QStringLiteral("se admite un número de puerta o azar"));
            options.chosenDoor = door ? static_cast<std::int32_t>(*door) : 0;
        } else if (name == u"--presentador") {
            if (word != u"sabe" && word != u"no-sabe")
                return wrong(name, value, QStringLiteral("se admite sabe o no-sabe"));
            options.host.knows = word == u"sabe";
        } else if (name == u"--abre") {
            const auto opens = wholeNumber(value, 1, maxDoors - 2);
            if (!opens)
                return wrong(
                    name, value, QStringLiteral("se admite un número de puertas de 1 a N-2"));
            options.host.opens = static_cast<std::int32_t>(*opens);
        } else if (name == u"--semilla") {
            bool ok = false;
            const quint64 seed = value.toULongLong(&ok);
            if (!ok || value.startsWith(u'+') || value.startsWith(u' '))
                return wrong(name, value,
                    QStringLiteral("se admite un número entero de 0 a 18446744073709551615"));
            options.seed = seed;
        } else if (name == u"--hilos") {
            const auto threads = wholeNumber(value, 1, 1024);
            if (!threads)
                return wrong(
                    name, value, QStringLiteral("se admite un número de hilos de 1 a 1024"));
            options.threads = static_cast<int>(*threads);
        } else if (name == u"--csv") {
            if (value.isEmpty())
                return wrong(name, value,
                    QStringLiteral("se admite un nombre de archivo, o - para la salida estándar"));
            options.csv = value;
        } else if (name == u"--grafico") {
            const QString suffix = QFileInfo(value).suffix().toLower();
            if (suffix != u"png" && suffix != u"svg")
                return wrong(name, value, QStringLiteral("se admite un archivo .png o .svg"));
            options.chart = value;
        } else if (name == u"--tipo-grafico") {
            if (word == u"convergencia")
                options.chartKind = ChartKind::convergence;
            else if (word == u"puertas")
                options.chartKind = ChartKind::doors;
            else if (word == u"barras")
                options.chartKind = ChartKind::bars;
            else
                return wrong(
                    name, value, QStringLiteral("se admite convergencia, puertas o barras"));
        } else if (name == u"--tamano") {
            const QStringList sides = word.split(u'x');
            const auto width = sides.size() == 2 ? wholeNumber(sides[0], 300, 10000) : std::nullopt;
            const auto height
                = sides.size() == 2 ? wholeNumber(sides[1], 200, 10000) : std::nullopt;
            if (!width || !height)
                return wrong(name, value,
                    QStringLiteral("se admite ANCHOxALTO en píxeles, como 1200x800 (de 300x200 a "
                                   "10000x10000)"));
            options.chartSize = QSize(static_cast<int>(*width), static_cast<int>(*height));
        } else if (auto message = readLessonOption(name, value, options)) {
            return *message;
        }
    }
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
    if (options.csv.isEmpty() && options.record.isEmpty() && options.regionalCsv)
        options.notes << QStringLiteral("--csv-regional no cambia nada sin --csv");
    if (!options.host.knows && options.host.opens > 0)
        return QStringLiteral("trivanel-sim: --abre solo vale con el presentador que sabe");
    if (auto message = checkLessonOptions(options, given))
        return *message;
    for (std::int32_t doors : options.doors) {
        if (doors >= options.host.fewestDoors())
            continue;
        if (doors == 2) {
            return QStringLiteral("trivanel-sim: %1 no vale con 2 puertas: no queda ninguna "
                                  "puerta que abrir")
                .arg(options.host.knows ? QStringLiteral("--abre %1").arg(options.host.opens)
                                        : QStringLiteral("--presentador no-sabe"));
        }
        return QStringLiteral("trivanel-sim: --abre %1 no vale con %2 puertas: el "
                              "presentador abre de 1 a %3")
            .arg(options.host.opens)
            .arg(doors)
            .arg(doors - 2);
    }
    return options;
}

QString helpText()
{
    return QStringLiteral(
        "Uso: trivanel-sim [opciones]\n"
        "Juega muchas partidas del juego de las puertas con las reglas de Trivanel y compara\n"
        "lo que gana quien se queda con su puerta y quien coge la del presentador.\n"
        "\n"
        "  --puertas LISTA        número de puertas, de 2 a 999: una lista como 3,10,100 o un\n"
        "                         rango como 2-20 (por omisión 3)\n"
        "  --partidas N           partidas por número de puertas, de 1 a 10^12 (por omisión "
        "10000)\n"
        "  --estrategia E         quedarse, cambiar, azar (una moneda en cada partida) o ambas:\n"
        "                         quedarse y cambiar sobre los mismos repartos, así que sus\n"
        "                         aciertos suman las partidas (por omisión ambas)\n"
        "  --eleccion N|azar      la puerta que nombra el jugador, fija o al azar en cada partida\n"
        "                         (por omisión azar)\n"
        "  --presentador P        sabe (el del juego) o no-sabe: abre al azar N-2 de las otras\n"
        "                         puertas, y si abre la del coche la partida se estropea y no\n"
        "                         cuenta (por omisión sabe)\n"
        "  --abre K               el presentador que sabe abre solo K puertas, de 1 a N-2; quien\n"
        "                         cambia coge al azar una de las N-1-K otras cerradas\n"
        "  --semilla S            la misma semilla da la misma salida en cualquier máquina y con\n"
        "                         cualquier número de hilos; sin ella se siembra del reloj y se\n"
        "                         muestra la semilla usada\n"
        "  --hilos T              hilos de trabajo (por omisión, todos los núcleos)\n"
        "  --csv ARCHIVO          escribe la tabla en CSV, con comas entre campos y las tasas\n"
        "                         como fracciones con punto decimal; con - va a la salida\n"
        "                         estándar sola, y la semilla y la tabla, a la de errores\n"
        "  --csv-regional         el CSV como lo lee una hoja de cálculo de la configuración\n"
        "                         regional: donde el decimal es la coma, punto y coma entre\n"
        "                         campos y coma decimal\n"
        "  --grafico ARCHIVO      dibuja el gráfico en .png o .svg: hasta 4 números de puertas,\n"
        "                         la tasa de aciertos según avanzan las partidas; con más, la\n"
        "                         tasa según el número de puertas; ambos con lo esperado y su\n"
        "                         banda del 95 %\n"
        "  --tipo-grafico T       convergencia, puertas o barras: la tasa de cada\n"
        "                         estrategia con su intervalo y lo esperado\n"
        "  --tamano ANCHOxALTO    tamaño del gráfico en píxeles (por omisión 1200x800)\n"
        "  --cambia P             con --estrategia azar, en qué porcentaje de las\n"
        "                         partidas cambia, de 0 a 100 (por omisión 50)\n"
        "  --registro ARCHIVO     las primeras partidas en CSV, una fila cada una:\n"
        "                         coche, elegida, la otra puerta, final, si gana\n"
        "  --registro-partidas N  cuántas registra, de 1 a 1000000 (por omisión 100)\n"
        "  --clase-quedarse A/P   los A aciertos de P partidas de la clase (27/80)\n"
        "  --clase-cambiar A/P    quedándose o cambiando: la tabla y el gráfico;\n"
        "                         con ambas, la prueba exacta de Fisher\n"
        "  --probabilidades N     probabilidades exactas de una clase de N partidas\n"
        "                         (hasta 1000), junto a 1000 clases simuladas\n"
        "  -h, --ayuda, --help    muestra esta ayuda\n"
        "  --version              muestra la versión\n"
        "\n"
        "Las opciones se escriben con tilde o sin ella (--tamaño, --gráfico, --elección) y los\n"
        "valores, en mayúsculas o minúsculas.\n"
        "\n"
        "La tabla da, por número de puertas y estrategia, las partidas, los aciertos, la tasa\n"
        "como la escribe el juego, la tasa esperada (1/N quedándose, (N-1)/N cambiando, 1/2 al\n"
        "azar), el intervalo del 95 % alrededor de la tasa observada y a cuántas desviaciones\n"
        "típicas está la observación de lo esperado; con otro presentador, lo esperado con él,\n"
        "sobre las partidas que no estropea.\n"
        "\n"
        "Ctrl+C (o las señales TERM y HUP) detiene la simulación, y la tabla, el CSV y el\n"
        "gráfico muestran lo jugado hasta entonces.\n"
        "Estado de salida: 0 si todo fue bien, 2 si una opción no vale o no se pudo escribir\n"
        "la salida o un archivo, 130, 143 o 129 si se interrumpió (INT, TERM o HUP).\n");
}
