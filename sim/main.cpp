// trivanel-sim: many games on the game's own rules, keep and switch side by side.
#include "game/DoorGame.h"
#include "sim/Chart.h"
#include "sim/Options.h"
#include "sim/Report.h"

#include <QGuiApplication>
#include <QLocale>
#include <QSaveFile>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

constexpr int badInput = 2;
constexpr int interrupted = 130;

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The same rule as the game's: one character, else ".".
QString regionalSeparator()
{
    const QString symbol = QLocale::system().decimalPoint();
    return symbol.toUcs4().size() == 1 ? symbol : QStringLiteral(".");
}

void stopOnInterrupt()
{
    Simulation::stopRequested(); // made before the handler may touch it
    struct sigaction action { };
    action.sa_handler = [](int) { Simulation::stopRequested().store(true); };
    action.sa_flags = static_cast<int>(SA_RESETHAND); // a second Ctrl+C ends the program at once
    sigaction(SIGINT, &action, nullptr);
}

// A bar on standard error once a run lasts longer than a second, if that is a terminal.
class ProgressBar {
public:
    explicit ProgressBar(std::int64_t total)
    {
        if (isatty(STDERR_FILENO) == 0)
            return;
        thread_ = std::thread([this, total] {
            using namespace std::chrono;
            const auto start = steady_clock::now();
            while (!finished_.load()) {
                std::this_thread::sleep_for(milliseconds(100));
                if (steady_clock::now() - start < seconds(1))
                    continue;
                const double done = static_cast<double>(Simulation::gamesDone().load())
                    / static_cast<double>(total);
                const int filled = static_cast<int>(done * 40);
                std::fprintf(stderr, "\r[%-40.*s] %3d %%", filled,
                    "########################################", static_cast<int>(done * 100));
                shown_ = true;
            }
        });
    }

    ~ProgressBar()
    {
        finished_ = true;
        if (thread_.joinable())
            thread_.join();
        if (shown_)
            std::fputs("\r\033[K", stderr);
    }

    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

private:
    std::atomic<bool> finished_ {false};
    bool shown_ = false;
    std::thread thread_;
};

// Output files are opened before the run, so a name that cannot be written costs no time,
// and written whole or not at all.
std::unique_ptr<QSaveFile> openForWriting(
    const QString& option, const QString& name, QString& error)
{
    auto file = std::make_unique<QSaveFile>(name);
    if (!file->open(QIODevice::WriteOnly)) {
        error = QStringLiteral("trivanel-sim: %1 «%2» no se puede escribir: %3")
                    .arg(option, name, file->errorString());
        return nullptr;
    }
    return file;
}

int runSimulator(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    auto parsed = parseOptions(arguments);
    if (const auto* message = std::get_if<QString>(&parsed)) {
        print(stderr, *message + u'\n');
        return badInput;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.help) {
        print(stdout, helpText());
        return 0;
    }

    QString error;
    std::unique_ptr<QSaveFile> csvFile;
    std::unique_ptr<QSaveFile> chartFile;
    if (!options.csv.isEmpty() && options.csv != u"-"
        && !(csvFile = openForWriting(QStringLiteral("--csv"), options.csv, error))) {
        print(stderr, error + u'\n');
        return badInput;
    }
    if (!options.chart.isEmpty()
        && !(chartFile = openForWriting(QStringLiteral("--grafico"), options.chart, error))) {
        print(stderr, error + u'\n');
        return badInput;
    }

    // Without a seed, one from the clock, as the game seeds itself; printed so a run can be
    // replayed.
    const std::uint64_t seed = options.seed ? *options.seed : RandomSource().next();
    const int threads = options.threads > 0
        ? options.threads
        : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));

    stopOnInterrupt();
    std::vector<ReportRow> rows;
    std::vector<ChartPanel> panels;
    {
        ProgressBar bar(options.games * static_cast<std::int64_t>(options.doors.size()));
        for (std::int32_t doors : options.doors) {
            if (Simulation::stopRequested())
                break;
            auto tallies = Simulation::run(
                {doors, options.games, options.strategies, options.chosenDoor, seed, threads});
            for (const auto& tally : tallies)
                rows.push_back(reportRow(doors, tally));
            panels.push_back({doors, std::move(tallies)});
        }
    }
    const bool stopped = Simulation::stopRequested();

    const QString separator = regionalSeparator();
    print(stdout, QStringLiteral("Semilla: %1\n").arg(seed) + tableText(rows, separator));
    if (stopped) {
        print(stderr,
            QStringLiteral("trivanel-sim: interrumpido; la tabla cuenta las partidas jugadas hasta "
                           "entonces.\n"));
        return interrupted;
    }

    if (options.csv == u"-")
        print(stdout, csvText(rows));
    if (csvFile) {
        csvFile->write(csvText(rows).toUtf8());
        if (!csvFile->commit()) {
            print(stderr,
                QStringLiteral("trivanel-sim: --csv «%1» no se pudo escribir: %2\n")
                    .arg(options.csv, csvFile->errorString()));
            return badInput;
        }
    }
    if (chartFile) {
        // The chart needs fonts, not a display; Qt's notes on its surroundings are no news here.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& message) {
                if (type == QtCriticalMsg || type == QtFatalMsg)
                    print(stderr, message + u'\n');
            });
        int noArguments = 1;
        std::array<char, 13> name = {"trivanel-sim"};
        std::array<char*, 2> fixedArguments = {name.data(), nullptr};
        QGuiApplication application(noArguments, fixedArguments.data());
        const QString caption = QStringLiteral("%1 partidas por número de puertas, semilla %2")
                                    .arg(options.games)
                                    .arg(seed);
        if (!writeChart(*chartFile, options.chart, options.chartSize, panels, caption, separator)
            || !chartFile->commit()) {
            print(stderr,
                QStringLiteral("trivanel-sim: --grafico «%1» no se pudo escribir: %2\n")
                    .arg(options.chart, chartFile->errorString()));
            return badInput;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return runSimulator(argc, argv);
    } catch (const std::exception& error) { // such as running out of memory for the shares
        std::fprintf(stderr, "trivanel-sim: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
