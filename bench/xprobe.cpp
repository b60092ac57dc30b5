// Measures a Qt program from outside, through the X server it draws on:
//   xprobe startup RUNS GAME BASELINE   exec to window mapped, to first complete paint, and
//                                       peak resident memory, the two programs alternately
//   xprobe latency PRESSES GAME BASELINE from a real key press or click (XTEST) to the end of
//                                       the repaint it causes
// Paints are seen as XDamage reports on the program's window; run it on a bare Xvfb.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An empty list gives 0 rather than indexing past the end. For example {3, 1, 2} gives 2, and
    // {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class Server {
public:
    Server()
        : display_(XOpenDisplay(nullptr))
    {
        int error = 0;
        // The DAMAGE query also fills damageBase_, because the extension's event codes are offsets
        // from that base. Without a display or the extension the process exits with status 2.
        if (!display_ || !XDamageQueryExtension(display_, &damageBase_, &error)) {
            std::fprintf(stderr, "xprobe: needs an X server with the DAMAGE extension\n");
            std::exit(2);
        }
        // Listening on the root window for substructure changes delivers CreateNotify,
        // ConfigureNotify and MapNotify for every top-level window. This is how Program finds a
        // started program's window without knowing its id.
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    }
    ~Server() { XCloseDisplay(display_); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    Display* display() const { return display_; }
    bool isDamage(const XEvent& event) const { return event.type == damageBase_ + XDamageNotify; }

    // The next event, or false when none comes before the deadline.
    bool next(XEvent& event, Clock::time_point deadline)
    {
        // poll only waits for the connection to become readable; the next XPending reads the data.
        // The timeout is rounded up by 1 ms, so a fraction left before the deadline does not
        // become a zero-wait spin.
        while (XPending(display_) == 0) {
            const double left = millisecondsBetween(Clock::now(), deadline);
            if (left <= 0)
                return false;
            pollfd pending {ConnectionNumber(display_), POLLIN, 0};
            poll(&pending, 1, static_cast<int>(left) + 1);
        }
        XNextEvent(display_, &event);
        return true;
    }

private:
    Display* display_;
    int damageBase_ = 0;
};

// One started program, its top-level window and when it was first mapped and fully painted.
class Program {
public:
    Program(Server& server, const std::string& path)
        : server_(server)
    {
        // The clock starts before fork, so the startup times include fork and exec.
        started_ = Clock::now();
        pid_ = fork();
        if (pid_ == 0) {
            execl(path.c_str(), path.c_str(), nullptr);
            // _exit ends a child whose exec failed without running the parent's copied atexit
            // handlers or destructors.
            _exit(127);
        }
        const auto deadline = started_ + std::chrono::seconds(20);
        XEvent event;
        // Events are pumped until the window is fully painted or 20 s pass. The constructor
        // returns either way, so callers must check painted().
        while (!painted() && server_.next(event, deadline))
            handle(event);
    }

    ~Program()
    {
        // finish sets pid_ to -1, so a finished program is not killed or waited for a second time.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // A default time_point marks "not yet"; mappedAt_ and paintedAt_ use the same test.
    bool painted() const { return paintedAt_ != Clock::time_point {}; }
    double msToMap() const { return millisecondsBetween(started_, mappedAt_); }
    double msToPaint() const { return millisecondsBetween(started_, paintedAt_); }
    Window window() const { return window_; }

    // Ends the program and returns its peak resident memory in KiB.
    long finish()
    {
        kill(pid_, SIGTERM);
        int status = 0;
        rusage usage {};
        // wait4 reaps the child and returns its resource use; on Linux ru_maxrss is in KiB.
        wait4(pid_, &status, 0, &usage);
        pid_ = -1;
        return usage.ru_maxrss;
    }

    // Sends input and waits for the repaint it causes to end; returns the milliseconds from
    // sending to the last damage report, or a negative number when nothing was repainted.
    template <typename Send> double timeRepaint(Send send)
    {
        XEvent event;
        // Queued events are drained first, so damage left over from earlier input is not counted
        // for this one.
        while (XPending(server_.display()) > 0)
            XNextEvent(server_.display(), &event);
        const auto sent = Clock::now();
        send(server_.display());
        XFlush(server_.display());
        Clock::time_point last {};
        // The first damage report may take up to 1 s. After that, each report moves the deadline
        // to 25 ms past itself, so the repaint counts as ended after 25 ms of quiet. For example,
        // reports at 3 ms and 5 ms end the wait at 30 ms and return 5.
        auto deadline = sent + std::chrono::seconds(1);
        while (server_.next(event, deadline)) {
            if (server_.isDamage(event)
                && reinterpret_cast<XDamageNotifyEvent&>(event).drawable == window_) {
                last = Clock::now();
                deadline = last + std::chrono::milliseconds(25);
            }
        }
        return last == Clock::time_point {} ? -1 : millisecondsBetween(sent, last);
    }

private:
    void handle(XEvent& event)
    {
        // The first non-override-redirect window at least 100 pixels wide is taken as the
        // program's top-level window. Menus, tooltips and small helper windows are skipped.
        if (event.type == CreateNotify && window_ == 0 && !event.xcreatewindow.override_redirect
            && event.xcreatewindow.width >= 100) {
            window_ = event.xcreatewindow.window;
            resize(event.xcreatewindow.width, event.xcreatewindow.height);
            // Raw-rectangle reporting sends an event for every damaged rectangle, and each one
            // feeds cover().
            XDamageCreate(server_.display(), window_, XDamageReportRawRectangles);
        } else if (event.type == ConfigureNotify && event.xconfigure.window == window_) {
            // A resize resets coverage in resize(), so paint done before the new size does not
            // count toward a complete paint.
            resize(event.xconfigure.width, event.xconfigure.height);
        } else if (event.type == MapNotify && event.xmap.window == window_) {
            mappedAt_ = Clock::now();
        } else if (server_.isDamage(event)) {
            const auto& damage = reinterpret_cast<XDamageNotifyEvent&>(event);
            if (damage.drawable == window_)
                cover(damage.area);
        }
    }

    void resize(int width, int height)
    {
        width_ = width;
        height_ = height;
        // Coverage is kept as one byte per pixel of the current window size.
        covered_.assign(static_cast<std::size_t>(width * height), 0);
        coveredCount_ = 0;
    }

    void cover(const XRectangle& area)
    {
        // Each rectangle is clipped to the window. XRectangle fields are short, so int{area.y} and
        // the promoted sums keep the comparisons in int.
        for (int y = std::max(0, int {area.y}); y < std::min(height_, area.y + area.height); ++y) {
            for (int x = std::max(0, int {area.x}); x < std::min(width_, area.x + area.width);
                 ++x) {
                auto& pixel = covered_[static_cast<std::size_t>(y * width_ + x)];
                coveredCount_ += pixel == 0 ? 1 : 0;
                pixel = 1;
            }
        }
        // A paint counts as complete only once the window is mapped and every pixel has been
        // damaged at least once.
        if (mappedAt_ != Clock::time_point {} && coveredCount_ == width_ * height_)
            paintedAt_ = Clock::now();
    }

    Server& server_;
    pid_t pid_ = -1;
    Window window_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned char> covered_;
    int coveredCount_ = 0;
    Clock::time_point started_, mappedAt_, paintedAt_;
};

void key(Display* display, KeySym symbol)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    // A press followed at once by its release, both with zero delay.
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
}

void focus(Server& server, const Program& program)
{
    // Focus is set directly because no other client on the server moves it. XSync waits until the
    // request is processed, and the 100 ms sleep gives the program time to react before the first
    // input.
    XSetInputFocus(server.display(), program.window(), RevertToParent, CurrentTime);
    XSync(server.display(), False);
    usleep(100000);
}

int startup(int runs, const std::string& game, const std::string& baseline)
{
    Server server;
    std::map<std::string, std::vector<double>> map, paint, memory;
    for (int run = 0; run < runs; ++run) {
        // Game and baseline alternate within each run, so drift on the machine weighs on both
        // alike. The first program that fails to paint ends the measurement with status 1.
        for (const std::string* path : {&game, &baseline}) {
            Program program(server, *path);
            if (!program.painted()) {
                std::fprintf(stderr, "xprobe: %s did not paint its window\n", path->c_str());
                return 1;
            }
            map[*path].push_back(program.msToMap());
            paint[*path].push_back(program.msToPaint());
            memory[*path].push_back(static_cast<double>(program.finish()) / 1024.0);
        }
    }
    std::printf("start-up over %d runs each (medians)   game   baseline   game/baseline\n", runs);
    // The maps are taken by non-const reference because operator[] may insert; a path with no
    // values would give an empty list and a median of 0.
    const auto row = [&](const char* what, auto& values) {
        const double a = median(values[game]);
        const double b = median(values[baseline]);
        std::printf("  %-33s %8.1f %9.1f %12.2f\n", what, a, b, a / b);
    };
    row("window mapped (ms)", map);
    row("first complete paint (ms)", paint);
    row("peak resident memory (MiB)", memory);
    return 0;
}

void latencyRow(const char* what, const std::vector<double>& values)
{
    std::printf("  %-40s %8.2f %8.2f %6zu\n", what, median(values),
        values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()), values.size());
}

int latency(int presses, const std::string& game, const std::string& baseline)
{
    Server server;
    const char* phases[] = {"Enter: start (Setup)", "Enter: discard (Choosing)",
        "Enter: settle (Deciding)", "Enter: next game (Result)"};
    std::map<int, std::vector<double>> byPhase;
    std::vector<double> digits, clicks;
    {
        Program program(server, game);
        focus(server, program);
        for (int i = 0; i < presses; ++i) {
            const double ms = program.timeRepaint([](Display* d) { key(d, XK_Return); });
            if (ms >= 0)
                byPhase[i == 0 ? 0 : 1 + (i - 1) % 3].push_back(ms);
        }
    }
    {
        Program program(server, game);
        focus(server, program);
        // One Tab is sent before the loop, and its repaint time is discarded. In each round Home
        // is pressed first and only the repaint from the following "5" is timed.
        program.timeRepaint([](Display* d) { key(d, XK_Tab); });
        for (int i = 0; i < presses; ++i) {
            program.timeRepaint([](Display* d) { key(d, XK_Home); });
            const double ms = program.timeRepaint([](Display* d) { key(d, XK_5); });
            if (ms >= 0)
                digits.push_back(ms);
        }
    }
    {
        Program program(server, baseline);
        focus(server, program);
        // The baseline's "Iniciar juego", at 208,8 in a window placed at 239,107.
        const int x = 239 + 208 + 52;
        const int y = 107 + 8 + 12;
        for (int i = 0; i < presses; ++i) {
            const double ms = program.timeRepaint([&](Display* d) {
                // A screen of -1 makes XTest use the current screen.
                XTestFakeMotionEvent(d, -1, x, y, 0);
                XTestFakeButtonEvent(d, 1, True, 0);
                XTestFakeButtonEvent(d, 1, False, 0);
            });
            if (ms >= 0)
                clicks.push_back(ms);
        }
    }
    std::printf("input to end of repaint (ms)              median    worst  count\n");
    for (const auto& [phase, values] : byPhase)
        latencyRow(phases[phase], values);
    latencyRow("digit typed in the door-count field", digits);
    latencyRow("baseline: push button clicked", clicks);
    std::vector<double> all;
    for (const auto& [phase, values] : byPhase)
        all.insert(all.end(), values.begin(), values.end());
    all.insert(all.end(), digits.begin(), digits.end());
    // 16.7 ms is one frame at 60 Hz. The game's median pools every Enter phase with the digits,
    // and the baseline clicks serve as the divisor.
    std::printf("  game median / one 60 Hz frame: %.2f; game median / baseline click: %.2f\n",
        median(all) / 16.7, median(all) / median(clicks));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: xprobe startup|latency COUNT GAME BASELINE\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int count = std::atoi(argv[2]);
    // Any mode other than "startup" runs the latency measurement.
    return mode == "startup" ? startup(count, argv[3], argv[4]) : latency(count, argv[3], argv[4]);
}
