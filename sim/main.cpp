// trivanel-sim: many games on the game's rules or a variant host's, the strategies side by side.
#include "game/DoorGame.h"
#include "process/StandardDescriptors.h"
#include "sim/BarChart.h"
#include "sim/Chart.h"
#include "sim/ClassOdds.h"
#include "sim/GameRecord.h"
#include "sim/OddsChart.h"
#include "sim/OdsDocument.h"
#include "sim/Options.h"
#include "sim/OutputFile.h"
#include "sim/ProgressBar.h"
#include "sim/Report.h"
#include "sim/RunSheets.h"
#include "sim/SwitchShare.h"
#include "sim/Table.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

constexpr int badInput = 2;

// Standard output and error, whose first failed write is remembered: a full disk is said at
// the end, a closed pipe ends the program as a closed pipe does, once the files are written.
struct Stream {
    std::FILE* file;
    int error = 0;

    void print(const QString& text)
    {
        const QByteArray bytes = text.toLocal8Bit();
        if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file)
                != static_cast<std::size_t>(bytes.size())
            && error == 0)
            error = errno;
    }

    bool flush()
    {
        if (std::fflush(file) != 0 && error == 0)
            error = errno;
        return error == 0;
    }
};

Stream out {stdout};
Stream err {stderr};

QString regionalSeparator()
{
    return QString::fromStdString(
        DecimalSeparatorOf(QLocale::system().decimalPoint().toStdString()));
}

// A signal handler reaches only what is global: the progress of the run it stops, and which
// signal came first.
std::atomic<Simulation::Progress*> watched {nullptr};
volatile std::sig_atomic_t caught = 0;

// The first signal stops the games; what was played is then written whatever else comes, so
// later ones only say so (Ctrl+\ still ends the program at once, saving nothing).
void onSignal(int number)
{
    if (caught != 0) {
        static constexpr std::string_view saving
            = "\ntrivanel-sim: ya se está guardando lo jugado; Ctrl+\\ lo corta sin guardar\n";
        [[maybe_unused]] const ssize_t said = ::write(STDERR_FILENO, saving.data(), saving.size());
        return;
    }
    caught = number;
    if (Simulation::Progress* running = watched.load())
        running->stop.store(true);
}

void stopOnSignals(Simulation::Progress& progress)
{
    watched = &progress;
    struct sigaction action { };
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        // One ignored from the start stays ignored, as nohup and a background job expect.
        struct sigaction inherited { };
        if (sigaction(number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        sigaction(number, &action, nullptr);
    }
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat first { };
    struct stat second { };
    if (::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// The chart of the run, of the class's games, or of the repeated classes when odds are given.
QByteArray drawChart(const Options& options, const std::vector<ReportRow>& rows,
    const Courses& courses, const ClassOdds* odds, std::uint64_t seed, const QString& interruption)
{
    // The chart needs fonts, not a display; Qt's notes on its surroundings are no news here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            err.print(message + u'\n');
    });
    int noArguments = 1;
    std::array<char, 13> name = {"trivanel-sim"};
    std::array<char*, 2> fixedArguments = {name.data(), nullptr};
    QGuiApplication application(noArguments, fixedArguments.data());
    const ChartKind kind = options.chartKind.value_or(options.classGames() ? ChartKind::bars
            : options.doors.size() > maxConvergencePanels                  ? ChartKind::doors
                                                          : ChartKind::convergence);
    const bool svg = QFileInfo(options.chart).suffix().toLower() == u"svg";
    if (odds != nullptr)
        return oddsChart({kind, svg, options.chartSize,
                             QStringLiteral("%1 clases de %2 con %3 puertas, semilla %4")
                                 .arg(groupedNumber(odds->classes), gamesText(odds->games))
                                 .arg(odds->doors)
                                 .arg(seed),
                             regionalSeparator()},
            *odds);
    QString caption = options.classGames()
        ? QStringLiteral("Partidas de la clase con %1 puertas").arg(options.doors.front())
        : QStringLiteral("%1 por número de puertas, semilla %2")
              .arg(gamesText(options.games))
              .arg(seed);
    if (!options.host.isTheGames())
        caption += QStringLiteral(", ") + hostCaption(options.host);
    if (!interruption.isEmpty())
        caption += QStringLiteral("; ") + interruption;
    const ChartRequest request {kind, svg, options.chartSize, caption, regionalSeparator()};
    return kind == ChartKind::bars ? barChart(request, rows) : chartImage(request, rows, courses);
}

// --ayuda or --version: printed on standard output; the exit status.
int printHelpOrVersion(const Options& options)
{
    out.print(options.help ? helpText() : QStringLiteral("trivanel-sim " TRIVANEL_VERSION "\n"));
    if (out.flush())
        return 0;
    if (out.error == EPIPE)
        return 128 + SIGPIPE;
    err.print(QStringLiteral("trivanel-sim: no se pudo escribir en la salida estándar: %1\n")
                  .arg(systemErrorText(out.error)));
    return badInput;
}

// The files the run writes, opened before it.
struct Outputs {
    OutputFile csv;
    OutputFile chart;
    OutputFile record;
    OutputFile sheet;
};

bool csvToFile(const Options& options)
{
    return !options.csv.isEmpty() && options.csv != u"-";
}

// Opens the files named, each its own: the message if two name the same file or one cannot
// be written.
std::optional<QString> openOutputs(const Options& options, Outputs& files)
{
    const std::array outputs {std::tuple {"--registro", options.record, &files.record},
        std::tuple {"--csv", csvToFile(options) ? options.csv : QString(), &files.csv},
        std::tuple {"--grafico", options.chart, &files.chart},
        std::tuple {"--hoja", options.sheet, &files.sheet}};
    for (auto first = outputs.begin(); first != outputs.end(); ++first) {
        for (auto second = first + 1; second != outputs.end(); ++second) {
            const QString& name = std::get<1>(*first);
            if (!name.isEmpty() && !std::get<1>(*second).isEmpty()
                && sameFile(name, std::get<1>(*second)))
                return QStringLiteral("trivanel-sim: %1 y %2 nombran el mismo archivo «%3»; "
                                      "dé a cada uno el suyo")
                    .arg(QLatin1String(std::get<0>(*first)), QLatin1String(std::get<0>(*second)),
                        std::get<1>(*second));
        }
    }
    for (const auto& [option, name, file] : outputs) {
        if (!name.isEmpty() && !file->open(name))
            return QStringLiteral("trivanel-sim: %1 «%2» no se puede escribir: %3")
                .arg(QLatin1String(option), name, file->error());
    }
    return {};
}

// What was played: one row per door count and strategy, for the table, the CSV and the chart
// alike, with each row's course; the first games; a class's odds.
struct Played {
    std::vector<ReportRow> rows;
    Courses courses;
    std::vector<RecordedGame> record;
    std::optional<ClassOdds> odds;
    std::int64_t games = 0;
    std::int64_t asked = 0; // games the simulated runs were to deal; a class's are given
};

Played play(const Options& options, std::uint64_t seed, Simulation::Progress& progress)
{
    Played played;
    if (options.classGames()) {
        for (const auto& tally : classTallies(options.classKeep, options.classSwitch)) {
            played.rows.push_back(reportRow(options.doors.front(), tally));
            played.courses.push_back(tally.course);
        }
        return played;
    }
    if (options.oddsGames > 0) {
        played.odds = classOdds({options.doors.front(), options.oddsGames, options.strategies,
            options.chosenDoor, seed, 1, options.host, nullptr, options.switchPercent});
        return played;
    }
    const int threads = options.threads > 0
        ? options.threads
        : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    played.asked = options.games * static_cast<std::int64_t>(options.doors.size());
    ProgressBar bar(progress, played.asked);
    for (std::int32_t doors : options.doors) {
        if (progress.stop)
            break;
        const Simulation::Request request {doors, options.games, options.strategies,
            options.chosenDoor, seed, threads, options.host, &progress, options.switchPercent};
        auto tallies = Simulation::run(request);
        const std::int64_t dealt = tallies.front().played + tallies.front().spoiled;
        played.games += dealt;
        if (!options.record.isEmpty()) {
            // The games the run dealt, as far as it played.
            auto first = recordGames(request, std::min(options.recordedGames, dealt));
            played.record.insert(played.record.end(), first.begin(), first.end());
        }
        for (auto& tally : tallies) {
            played.rows.push_back(reportRow(doors, tally));
            played.rows.back().cutShort = dealt < options.games;
            played.courses.push_back(std::move(tally.course));
        }
    }
    return played;
}

// The table, or the class's, or the odds, on standard output; on standard error when the CSV
// goes to standard output, so that nothing else goes there.
void printTable(const Options& options, const Played& played, std::uint64_t seed,
    const QString& separator, const QString& interruption)
{
    Stream& tableStream = options.csv == u"-" ? err : out;
    const int width = tableWidthFor(::fileno(tableStream.file));
    if (options.classGames()) {
        tableStream.print(
            QStringLiteral("Partidas de la clase:\n") + tableText(played.rows, separator, width));
        if (options.classKeep && options.classSwitch)
            tableStream.print(fisherText(*options.classKeep, *options.classSwitch, separator));
    } else if (played.odds) {
        tableStream.print(QStringLiteral("Semilla: %1\n").arg(seed)
            + wrapped(hostSentence(options.host), width) + oddsText(*played.odds, separator));
    } else {
        tableStream.print(QStringLiteral("Semilla: %1\n").arg(seed)
            + wrapped(hostSentence(options.host), width)
            + wrapped(
                switchShareSentence(options.switchPercent, options.doors, options.host, separator),
                width)
            + tableText(played.rows, separator, width));
    }
    if (!interruption.isEmpty())
        tableStream.print(QStringLiteral("Interrumpido tras %1.\n").arg(gamesText(played.games)));
}

// The CSV, the record and the chart, each said if it failed; the exit status.
int writeFiles(const Options& options, Outputs& files, const Played& played, std::uint64_t seed,
    const QString& separator, const QString& interruption)
{
    int status = 0;
    const auto failed = [&](const char* option, const QString& name, const QString& why) {
        err.print(QStringLiteral("trivanel-sim: %1 «%2» no se pudo escribir: %3; lo jugado no "
                                 "está en él\n")
                      .arg(QLatin1String(option), name, why));
        status = badInput;
    };
    const CsvFormat csvFormat = options.regionalCsv ? CsvFormat::regional(separator) : CsvFormat {};
    // Each sheet made once, for its CSV and for the spreadsheet.
    std::optional<Sheet> table;
    if (!options.csv.isEmpty() || !options.sheet.isEmpty())
        table = played.odds ? oddsSheet(*played.odds, seed) : tableSheet(played.rows, seed);
    std::optional<Sheet> record;
    if (!options.record.isEmpty())
        record = recordSheet(played.record, options.host, options.switchPercent, seed);
    if (table && !options.csv.isEmpty()) {
        const QString csv = csvText(*table, csvFormat);
        if (options.csv == u"-")
            out.print(csv);
        else if (!files.csv.commit(csv.toUtf8()))
            failed("--csv", options.csv, files.csv.error());
    }
    if (record && !files.record.commit(csvText(*record, csvFormat).toUtf8()))
        failed("--registro", options.record, files.record.error());
    if (table && !options.sheet.isEmpty()) {
        std::vector sheets {std::move(*table)};
        if (record)
            sheets.push_back(std::move(*record));
        const QByteArray document = odsDocument(sheets);
        if (document.isEmpty())
            failed("--hoja", options.sheet, QStringLiteral("no se pudo componer"));
        else if (!files.sheet.commit(document))
            failed("--hoja", options.sheet, files.sheet.error());
    }
    if (!options.chart.isEmpty()) {
        const QByteArray chart = drawChart(options, played.rows, played.courses,
            played.odds ? &*played.odds : nullptr, seed, interruption);
        if (chart.isEmpty())
            failed("--grafico", options.chart, QStringLiteral("no se pudo dibujar"));
        else if (!files.chart.commit(chart))
            failed("--grafico", options.chart, files.chart.error());
    }
    return status;
}

// After the files: a failed standard output said, a closed one ended as a closed pipe ends a
// program, a stop by a signal said and answered with its status.
int finish(int status, const QString& interruption)
{
    const int signal = caught;
    if (!out.flush() && out.error != EPIPE && signal == 0) {
        err.print(QStringLiteral("trivanel-sim: no se pudo escribir en la salida estándar: %1\n")
                      .arg(systemErrorText(out.error)));
        status = badInput;
    }
    if (status != 0)
        return status;
    if (out.error == EPIPE) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    if (!interruption.isEmpty()) {
        err.print(wrapped(QStringLiteral("trivanel-sim: %1; la tabla y los archivos cuentan "
                                         "lo jugado hasta entonces")
                              .arg(interruption),
                      tableWidthFor(STDERR_FILENO))
            + u'\n');
    }
    if (signal != 0)
        return 128 + signal;
    return 0;
}

int runSimulator(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    auto parsed = parseOptions(arguments);
    if (const auto* message = std::get_if<QString>(&parsed)) {
        err.print(*message + u'\n');
        return badInput;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.help || options.version)
        return printHelpOrVersion(options);
    for (const QString& note : options.notes)
        err.print(QStringLiteral("trivanel-sim: ") + note + u'\n');
    // Where the decimal is the point the regional form is the usual one: said, not done silently.
    if (options.regionalCsv && (!options.csv.isEmpty() || !options.record.isEmpty())
        && regionalSeparator() != u",")
        err.print(wrapped(QStringLiteral("trivanel-sim: --csv-regional no cambia nada: aquí el "
                                         "decimal es el punto, y el CSV sale como siempre; --hoja "
                                         "ARCHIVO.ods da una hoja de cálculo con los números "
                                         "como números"),
                      tableWidthFor(STDERR_FILENO))
            + u'\n');
    Outputs files;
    if (const auto message = openOutputs(options, files)) {
        err.print(*message + u'\n');
        return badInput;
    }

    // Without a seed, one from the clock, as the game seeds itself; printed so a run can be
    // replayed, and short enough to write on the board.
    constexpr std::uint64_t clockSeeds = 1'000'000;
    const std::uint64_t seed = options.seed ? *options.seed : RandomSource().next() % clockSeeds;
    Simulation::Progress progress;
    stopOnSignals(progress);
    const Played played = play(options, seed, progress);
    const bool cutShort = caught != 0 && played.games < played.asked;
    const QString interruption = cutShort
        ? QStringLiteral("interrumpido tras %1").arg(gamesText(played.games))
        : QString();

    const QString separator = regionalSeparator();
    printTable(options, played, seed, separator, interruption);
    out.flush(); // before the files, one of which may be standard output too (/dev/stdout)
    return finish(writeFiles(options, files, played, seed, separator, interruption), interruption);
}

} // namespace

int main(int argc, char** argv)
{
    if (!openMissingStandardDescriptors())
        return EXIT_FAILURE;
    // A closed standard output is seen as a failed write, so that the files still get written.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return runSimulator(argc, argv);
    } catch (const std::exception& error) { // such as running out of memory for the shares
        std::fprintf(stderr, "trivanel-sim: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
