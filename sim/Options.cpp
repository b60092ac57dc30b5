#include "sim/Options.h"

#include <QFileInfo>

namespace {

using Simulation::Strategy;

// A whole number of decimal digits only, within the bounds.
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

std::optional<std::vector<std::int32_t>> doorList(const QString& text)
{
    std::vector<std::int32_t> doors;
    for (const QString& item : text.split(u',')) {
        const QStringList ends = item.split(u'-');
        if (ends.size() > 2)
            return {};
        const auto from = wholeNumber(ends.front(), 2, maxDoors);
        const auto to = wholeNumber(ends.back(), 2, maxDoors);
        if (!from || !to || *from > *to)
            return {};
        for (std::int64_t n = *from; n <= *to; ++n)
            doors.push_back(static_cast<std::int32_t>(n));
    }
    return doors;
}

QString wrong(const QString& option, const QString& value, const QString& accepted)
{
    return QStringLiteral("trivanel-sim: %1 «%2» no vale: %3").arg(option, value, accepted);
}

} // namespace

std::variant<Options, QString> parseOptions(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        if (name == u"-h" || name == u"--help") {
            options.help = true;
            continue;
        }
        std::optional<QString> inlineValue;
        if (const qsizetype equals = name.indexOf(u'='); name.startsWith(u"--") && equals > 0) {
            inlineValue = name.mid(equals + 1);
            name.truncate(equals);
        }
        static const QStringList known {"--puertas", "--partidas", "--estrategia", "--eleccion",
            "--semilla", "--hilos", "--csv", "--grafico", "--tamano"};
        if (!known.contains(name))
            return QStringLiteral("trivanel-sim: opción desconocida «%1» (--help las explica)")
                .arg(name);
        if (!inlineValue && i + 1 >= arguments.size())
            return QStringLiteral("trivanel-sim: a %1 le falta su valor (--help lo explica)")
                .arg(name);
        const QString value = inlineValue ? *inlineValue : arguments[++i];

        if (name == u"--puertas") {
            const auto doors = doorList(value);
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
            if (value == u"quedarse")
                options.strategies = {Strategy::keep};
            else if (value == u"cambiar")
                options.strategies = {Strategy::switchDoor};
            else if (value == u"azar")
                options.strategies = {Strategy::random};
            else if (value == u"ambas")
                options.strategies = {Strategy::keep, Strategy::switchDoor};
            else
                return wrong(
                    name, value, QStringLiteral("se admite quedarse, cambiar, azar o ambas"));
        } else if (name == u"--eleccion") {
            const auto door = wholeNumber(value, 1, maxDoors);
            if (value != u"azar" && !door)
                return wrong(name, value, QStringLiteral("se admite un número de puerta o azar"));
            options.chosenDoor = door ? static_cast<std::int32_t>(*door) : 0;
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
        } else if (name == u"--tamano") {
            const QStringList sides = value.split(u'x');
            const auto width = sides.size() == 2 ? wholeNumber(sides[0], 300, 10000) : std::nullopt;
            const auto height
                = sides.size() == 2 ? wholeNumber(sides[1], 200, 10000) : std::nullopt;
            if (!width || !height)
                return wrong(name, value,
                    QStringLiteral("se admite ANCHOxALTO en píxeles, como 1200x800 (de 300x200 a "
                                   "10000x10000)"));
            options.chartSize = QSize(static_cast<int>(*width), static_cast<int>(*height));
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
        "  --semilla S            la misma semilla da la misma salida en cualquier máquina y con\n"
        "                         cualquier número de hilos; sin ella se siembra del reloj y se\n"
        "                         muestra la semilla usada\n"
        "  --hilos T              hilos de trabajo (por omisión, todos los núcleos)\n"
        "  --csv ARCHIVO          escribe la tabla en CSV (- para la salida estándar), con las\n"
        "                         tasas como fracciones con punto decimal\n"
        "  --grafico ARCHIVO      dibuja la tasa de aciertos según avanzan las partidas, con la\n"
        "                         esperada y su banda del 95 %, en .png o .svg\n"
        "  --tamano ANCHOxALTO    tamaño del gráfico en píxeles (por omisión 1200x800)\n"
        "  -h, --help             muestra esta ayuda\n"
        "\n"
        "La tabla da, por número de puertas y estrategia, las partidas, los aciertos, la tasa\n"
        "como la escribe el juego, la tasa esperada (1/N quedándose, (N-1)/N cambiando, 1/2 al\n"
        "azar), el intervalo del 95 % alrededor de la tasa observada y a cuántas desviaciones\n"
        "típicas está la observación de lo esperado.\n"
        "\n"
        "Ctrl+C detiene la simulación y muestra lo jugado hasta entonces.\n"
        "Estado de salida: 0 si todo fue bien, 2 si una opción no vale o no se puede escribir\n"
        "un archivo, 130 si se interrumpió.\n");
}
