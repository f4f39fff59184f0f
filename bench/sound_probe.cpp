// Measures how the window program sounds through a sound server paced in real time: the gap
// between data blocks, silence lengths, the CPU spent idle, playing and timing silences, start, stop
// and pause latency, pitch, speed and aliasing at rates the device may not take, and what a long
// recording loses.
// Run by bench/sound_bench.sh, which starts a private PulseAudio server with a null sink and
// makes ALSA's default device its pulse plugin; see there for the clocks and the goals.
//
// The program runs in-process on the offscreen platform and is driven only by WM_COMMAND (Play,
// Stop, Record, Start) on documents installed through the test helpers, so its own PlayData and
// device message handlers run unchanged. Its UI thread waits in a Qt event loop, as in the
// program's message loop. A thread reads the sink's monitor through parec.
#include "audio/wave_seam.h"
#include "platform/application.h"
#include "platform/msgbox.h"
#include "platform/qt/test_seam.h"
#include "shell/shell.h"
#include "shell/sound.h"
#include "shell/state.h"
#include "shell/window_globals.h"
#include "tests/support/test_support.h"
#include "voice/image.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Seconds on the monotonic clock (steady_clock is CLOCK_MONOTONIC on Linux, the clock the
// server paces its null sink by).
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double CpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Options {
    int rate = 10000;  // the sink's rate: the data blocks below play at it without conversion
    std::string sink = "bench";
    int recordSeconds = 60;
    std::string only;  // comma-separated parts to run (gap, silence, latency, pitch, aliasing, recording); empty: all
    bool Runs(const std::string& part) const
    {
        return only.empty() || ("," + only + ",").find("," + part + ",") != std::string::npos;
    }
};
Options options;

bool measured = true;  // false once a figure could not be measured

void CannotMeasure(const std::string& why)
{
    std::printf("cannot measure: %s\n", why.c_str());
    measured = false;
}

// One figure: its text, the goal and whether it is met.
void Figure(const std::string& text, const std::string& goal, bool met)
{
    std::printf("%-78s goal: %-26s %s\n", text.c_str(), goal.c_str(), met ? "met" : "MISSED");
    std::fflush(stdout);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Starts a program with standard input and output from these descriptors (-1: the probe's own).
pid_t Spawn(const std::vector<std::string>& args, int in, int out)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, 0);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void End(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// The sink's monitor as parec delivers it, each sample with its time. Sample i is given the time
// t0 + i / rate, where t0 is the least of (read time - samples read so far / rate) over all reads:
// the null sink is paced by the monotonic clock and never skips, so the samples are evenly spaced
// on that clock, and the read that came soonest after its samples were rendered fixes the offset.
class Monitor {
public:
    bool Start()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        pid_ = Spawn({"parec", "--device=" + options.sink + ".monitor", "--format=s16le",
                      "--rate=" + std::to_string(options.rate), "--channels=1", "--raw", "--latency-msec=5"},
                     -1, fds[1]);
        close(fds[1]);
        fd_ = fds[0];
        if (pid_ < 0) {
            Stop();
            return false;
        }
        reader_ = std::thread([this] { Read(); });
        if (WaitUntilCovered(Now() + 0.2))
            return true;
        Stop();
        return false;
    }
    void Stop()
    {
        End(pid_);
        pid_ = -1;
        if (reader_.joinable())
            reader_.join();
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    // The reading thread's own CPU time, left out of the program's.
    double ReaderCpu() const { return readerCpu_.load(); }

    double TimeOf(double index) const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return t0_ + index / options.rate;
    }
    // Waits until the samples up to time t have arrived; false after 5 s more.
    bool WaitUntilCovered(double t) const
    {
        double limit = std::max(Now(), t) + 5;
        while (Now() < limit) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (!samples_.empty() && t0_ + double(samples_.size()) / options.rate > t)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The samples from time `from` to `to`, and the index of the first.
    std::vector<std::int16_t> Between(double from, double to, std::size_t* first) const
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto index = [&](double t) {
            double i = (t - t0_) * options.rate;
            return std::size_t(std::clamp(i, 0.0, double(samples_.size())));
        };
        *first = index(from);
        return std::vector<std::int16_t>(samples_.begin() + long(*first), samples_.begin() + long(index(to)));
    }

private:
    void Read()
    {
        std::vector<char> buffer(1 << 16);
        std::size_t carried = 0;  // a sample split between two reads
        for (;;) {
            ssize_t n = read(fd_, buffer.data() + carried, buffer.size() - carried);
            if (n <= 0)
                break;
            double t = Now();
            std::size_t bytes = carried + std::size_t(n);
            {
                std::lock_guard<std::mutex> guard(lock_);
                for (std::size_t i = 0; i + 1 < bytes; i += 2)
                    samples_.push_back(std::int16_t(std::uint8_t(buffer[i]) | (std::uint8_t(buffer[i + 1]) << 8)));
                t0_ = std::min(t0_, t - double(samples_.size()) / options.rate);
            }
            carried = bytes % 2;
            if (carried)
                buffer[0] = buffer[bytes - 1];
            readerCpu_ = CpuSeconds(RUSAGE_THREAD);
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    mutable std::mutex lock_;
    std::vector<std::int16_t> samples_;
    double t0_ = 1e300;
    std::atomic<double> readerCpu_{0};
};
Monitor monitor;

// While a wait runs without polling, the message observer of the measurement calls this at each
// message the window gets (WatchSilence does).
std::function<void()> recheck;

// Runs the program's event loop until done() holds; false after `seconds` without it. done() is
// checked every 20 ms, or, unpolled, through `recheck`, so that the probe adds no wake-ups of its
// own to the CPU measured over the wait.
bool RunUntil(const std::function<bool()>& done, double seconds, bool polled = true)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    const double limit = Now() + seconds;
    bool ok = false;
    auto check = [&] {
        if (done()) {
            ok = true;
            loop.quit();
        } else if (Now() > limit) {
            loop.quit();
        }
    };
    if (polled) {
        QObject::connect(&poll, &QTimer::timeout, check);
        poll.start(20);
    } else {
        QObject::connect(&poll, &QTimer::timeout, &loop, &QEventLoop::quit);
        poll.setSingleShot(true);
        poll.start(int(seconds * 1000));
        recheck = check;
    }
    loop.exec();
    recheck = nullptr;
    return ok;
}
// Without polling: the CPU measured over it is the program's alone.
void RunFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// Device errors the program showed (unattended message boxes are logged, not shown).
bool NoMessages(const char* phase)
{
    if (MessageBoxLog().empty())
        return true;
    CannotMeasure(std::string(phase) + ": the program said \"" + MessageBoxLog().back().text + "\"");
    ClearMessageBoxLog();
    return false;
}

BYTE TimeConstant(int rate) { return BYTE(256 - 1000000 / rate); }
std::int16_t Sample(BYTE b) { return std::int16_t((b - 128) * 256); }

// n pseudo-random samples, none of them silence (128).
Bytes Noise(std::size_t n, std::uint32_t seed)
{
    Bytes b(n);
    std::uint32_t x = seed * 2654435761u + 1;
    for (BYTE& v : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v = BYTE(x >> 24);
        if (v == 128)
            v = 129;
    }
    return b;
}

// A sine of `frequency` sampled at `rate` for `seconds`, its peaks 100 from silence.
Bytes Tone(double frequency, int rate, double seconds)
{
    Bytes b(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = BYTE(std::lround(128 + 100 * std::sin(2 * M_PI * frequency * double(i) / rate)));
    return b;
}

// The sample formats of the streams playing into the server now ("s16le 1ch 48000Hz").
std::string StreamFormat()
{
    FILE* f = popen("pactl list short sink-inputs 2>/dev/null", "r");
    if (!f)
        return "?";
    std::string formats;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        const char* sampleFormat = std::strstr(line, "s16le");
        if (!sampleFormat)
            sampleFormat = std::strstr(line, "float32le");
        if (sampleFormat) {
            std::string text(sampleFormat);
            text.erase(text.find_last_not_of(" \t\n") + 1);
            formats += (formats.empty() ? "" : ", ") + text;
        }
    }
    pclose(f);
    return formats.empty() ? "none" : formats;
}

// Plays `image` from its first block until playback ends and the stream kept alive has played
// out; the time of the Play command, or a negative time when the program did not end it.
// `format`, when given, is the sample format of the program's stream in the server, as the server
// reports it half a second into the playback.
// With `keep`, the stream is left open for the next play at once.
double PlayToEnd(const Bytes& image, double limit, std::string* format = nullptr, bool keep = false, bool polled = true)
{
    InstallImage(image);
    const double sent = Now();
    SendMessage(hWnd, WM_COMMAND, CMD_PLAY, 0);
    if (format) {
        RunUntil([sent] { return !bPlay || Now() >= sent + 0.5; }, 1);
        *format = StreamFormat();
    }
    if (!RunUntil([] { return !bPlay; }, limit, polled)) {
        SendMessage(hWnd, WM_COMMAND, CMD_STOP, 0);
        RunUntil([] { return !bPlay; }, 5);
        return -1;
    }
    if (keep)
        return sent;
    // Playback ends when the last buffer is reported, before its end has sounded; closing the
    // stream at once would cut what the device still holds.
    RunFor(0.5);
    CloseIdleWaveStreams();
    return sent;
}

// How `expected` comes out in the monitor, from the first sample that is not silence in `heard`
// at or after `from`: how many of its samples come out as written, then how much silence.
struct Heard {
    std::size_t at = 0, same = 0, silent = 0;
    bool whole = false;
    std::string why;
};
Heard ComesOut(const std::vector<std::int16_t>& heard, std::size_t from, const Bytes& expected)
{
    Heard h;
    std::size_t i = from;
    while (i < heard.size() && heard[i] == 0)
        ++i;
    h.at = i;
    while (h.same < expected.size() && i + h.same < heard.size() && heard[i + h.same] == Sample(expected[h.same]))
        ++h.same;
    while (i + h.same + h.silent < heard.size() && heard[i + h.same + h.silent] == 0)
        ++h.silent;
    h.whole = h.same == expected.size();
    if (!h.whole)
        h.why = Format("its first %zu of %zu samples came out, then %zu of silence", h.same, expected.size(), h.silent);
    return h;
}

void Info(const std::string& text) { std::printf("%-78s (no goal)\n", text.c_str()); }

// What the monitor heard of a play that PlayToEnd began at `sent`, from just before it to half a
// second after now, and the monitor's index of its first sample. False, with the reason said,
// when the play did not end or the program showed a message.
bool HeardOfPlay(double sent, const std::string& what, std::vector<std::int16_t>* heard, std::size_t* first)
{
    if (sent < 0 || !NoMessages(what.c_str())) {
        if (sent < 0)
            CannotMeasure(what + ": playback did not end");
        return false;
    }
    const double end = Now();
    monitor.WaitUntilCovered(end + 0.5);
    *heard = monitor.Between(sent - 0.05, end + 0.5, first);
    return true;
}

// `blocks` data blocks of `ms` milliseconds each, one after the other at the sink's rate, on a
// newly opened stream or (`warm`) on the one kept from a play just before.
void MeasureGap(int blocks, int ms, bool warm)
{
    const BYTE tc = TimeConstant(options.rate);
    if (warm && PlayToEnd(ImageBuilder().Data(tc, 0, Repeated(128, 200)).End().Build(), 5, nullptr, true) < 0) {
        CannotMeasure("gap: the play before did not end");
        return;
    }
    std::vector<Bytes> data;
    ImageBuilder image;
    for (int k = 0; k < blocks; ++k) {
        data.push_back(Noise(std::size_t(options.rate * ms / 1000), 10 + k));
        image.Data(tc, 0, data.back());
    }
    std::vector<std::int16_t> heard;
    std::size_t first;
    if (!HeardOfPlay(PlayToEnd(image.End().Build(), 20), "gap", &heard, &first))
        return;
    std::size_t at = 0, pos = 0;
    std::string gaps;
    long worst = 0;
    for (int k = 0; k < blocks; ++k) {
        const Heard h = ComesOut(heard, pos, data[k]);
        at = h.at;
        if (!h.whole) {
            CannotMeasure(Format("gap: block %d of %d does not come out as written: %s", k + 1, blocks, h.why.c_str()));
            return;
        }
        if (k > 0) {
            gaps += Format(" %ld", long(at - pos));
            worst = std::max(worst, long(at - pos));
        }
        pos = at + data[k].size();
    }
    if (gaps.size() > 30)
        gaps = gaps.substr(0, 27) + "...";
    Figure(Format("gap between data blocks of %d ms at %d Hz, %s: %ld samples (each:%s)", ms, options.rate,
                  warm ? "stream kept" : "new stream", worst, gaps.c_str()),
           "0 samples", worst == 0);
}

// A data block followed by one at twice its rate: the device opens another stream for the second.
void MeasureRateChange()
{
    const Bytes a = Noise(std::size_t(options.rate) * 3 / 10, 51);
    const int second = options.rate * 2;
    const double sent = PlayToEnd(ImageBuilder()
                                      .Data(TimeConstant(options.rate), 0, a)
                                      .Data(TimeConstant(second), 0, Tone(1000, second, 0.3))
                                      .End()
                                      .Build(),
                                  20);
    std::vector<std::int16_t> heard;
    std::size_t first;
    if (!HeardOfPlay(sent, "rate change", &heard, &first))
        return;
    const Heard h = ComesOut(heard, 0, a);
    Info(Format("data block at %d Hz, then one at %d Hz: %zu of its last samples cut, then %.1f ms of silence",
                options.rate, second, a.size() - h.same, double(h.silent) * 1000 / options.rate));
}

// The CPU the program uses over `seconds` of its event loop, less the monitor thread's own, in
// percent of one core; `ui` gets the window thread's share of it.
double CpuOver(double seconds, double* ui)
{
    const double wall = Now(), cpu = CpuSeconds(RUSAGE_SELF), reader = monitor.ReaderCpu();
    const double thread = CpuSeconds(RUSAGE_THREAD);
    RunFor(seconds);
    const double elapsed = Now() - wall;
    *ui = 100 * (CpuSeconds(RUSAGE_THREAD) - thread) / elapsed;
    return 100 * (CpuSeconds(RUSAGE_SELF) - cpu - (monitor.ReaderCpu() - reader)) / elapsed;
}

// The CPU the program uses with a document loaded and nothing playing.
void MeasureIdleCpu()
{
    InstallImage(
        ImageBuilder().Data(TimeConstant(options.rate), 0, Noise(std::size_t(options.rate), 62)).End().Build());
    RunFor(0.5);
    double ui;
    const double percent = CpuOver(3.0, &ui);
    Figure(Format("CPU while idle: %.2f%% of one core (window thread %.2f%%)", percent, ui), "0.0% of one core",
           percent < 0.05);
}

// The CPU the program uses while a data block plays.
void MeasurePlayingCpu()
{
    const Bytes data = Noise(std::size_t(options.rate) * 3, 61);
    InstallImage(ImageBuilder().Data(TimeConstant(options.rate), 0, data).End().Build());
    SendMessage(hWnd, WM_COMMAND, CMD_PLAY, 0);
    RunFor(0.5);
    double ui;
    const double percent = CpuOver(2.0, &ui);
    SendMessage(hWnd, WM_COMMAND, CMD_STOP, 0);
    RunUntil([] { return !bPlay; }, 5);
    RunFor(0.5);
    CloseIdleWaveStreams();
    Figure(Format("CPU while a data block plays: %.1f%% of one core (window thread %.1f%%)", percent, ui),
           "<= 2% of one core", percent <= 2);
}

// The silence being timed, as the window meets it: from the first device open with the silence
// flag set to the first open after it is cleared.
struct SilenceWatch {
    bool on = false, done = false;
    int cycles = 0;                                // device opens while it is timed
    double wall = 0, cpu = 0, reader = 0, ui = 0;  // at the start, then the differences
} silenceWatch;

void WatchSilence(UINT message, WPARAM, LPARAM)
{
    if (recheck)
        recheck();
    if (message != MM_WOM_OPEN)
        return;
    SilenceWatch& w = silenceWatch;
    if (w.on)
        ++w.cycles;
    if (bRest && !w.on && !w.done) {
        w.on = true;
        w.wall = Now();
        w.cpu = CpuSeconds(RUSAGE_SELF);
        w.reader = monitor.ReaderCpu();
        w.ui = CpuSeconds(RUSAGE_THREAD);  // the window thread, which the device messages reach
    } else if (!bRest && w.on) {
        w.on = false;
        w.done = true;
        w.wall = Now() - w.wall;
        w.cpu = CpuSeconds(RUSAGE_SELF) - w.cpu;
        w.reader = monitor.ReaderCpu() - w.reader;
        w.ui = CpuSeconds(RUSAGE_THREAD) - w.ui;
    }
}

// What stands between the data block and the silence after it.
enum class Before { Data, Marker, RepeatEnd };
const char* BeforeName(Before b)
{
    return b == Before::Data ? "a data block" : b == Before::Marker ? "a marker" : "a repeat end";
}

// The median and the worst (farthest from `goal`; the largest for a latency, whose goal is
// -infinity) of `v`.
std::pair<double, double> MedianAndWorst(std::vector<double> v, double goal)
{
    std::sort(v.begin(), v.end());
    const double worst = std::fabs(v.front() - goal) > std::fabs(v.back() - goal) ? v.front() : v.back();
    return {v[v.size() / 2], worst};
}

// A silence of `ms` between two data blocks, right after the first or after a marker or a repeat
// end that follows it, played `runs` times; its length heard at the monitor. The CPU while the
// program times it is given for a silence right after a data block, median and worst of the runs.
void MeasureSilence(int ms, Before before, int runs)
{
    const std::size_t n = std::size_t(options.rate) * 3 / 10;
    const Bytes first = Noise(n, 21), next = Noise(n, 22);
    const BYTE tc = TimeConstant(options.rate);
    const WORD units = WORD(ms * options.rate / 1000);
    ImageBuilder image;
    if (before == Before::RepeatEnd)
        image.RepeatStart(0);
    image.Data(tc, 0, first);
    if (before == Before::Marker)
        image.Marker(1);
    if (before == Before::RepeatEnd)
        image.RepeatEnd();
    const Bytes built = image.Silence(units, tc).Data(tc, 0, next).End().Build();
    std::vector<double> lengths, cpu, ui;  // cpu and ui: percent of one core, the process's and the window thread's
    int cycles = 0;
    double wall = 0;
    for (int run = 0; run < runs; ++run) {
        silenceWatch = {};
        ObserveMessages(WatchSilence);
        const double sent = PlayToEnd(built, 20, nullptr, false, false);
        ObserveMessages(nullptr);
        std::vector<std::int16_t> heard;
        std::size_t at;
        if (!HeardOfPlay(sent, "silence", &heard, &at))
            return;
        const Heard x = ComesOut(heard, 0, first);
        const Heard y = ComesOut(heard, x.at + first.size(), next);
        if (!x.whole || !y.whole) {
            CannotMeasure(Format("silence of %d ms after %s: the data around it does not come out as written: %s", ms,
                                 BeforeName(before), (x.whole ? y : x).why.c_str()));
            return;
        }
        lengths.push_back(double(y.at - x.at - first.size()) * 1000 / options.rate);
        if (before != Before::Data)
            continue;
        const SilenceWatch& w = silenceWatch;
        if (!w.done || w.wall <= 0) {
            CannotMeasure("silence: the program's timing of it was not seen");
            return;
        }
        cpu.push_back(100 * (w.cpu - w.reader) / w.wall);
        ui.push_back(100 * w.ui / w.wall);
        cycles = w.cycles;
        wall = w.wall;
    }
    if (!cpu.empty()) {
        const auto [cpuMedian, cpuWorst] = MedianAndWorst(cpu, 0);
        Figure(Format("CPU while the %d ms silence is timed: median %.1f%%, worst %.1f%% of one core (window thread "
                      "median %.1f%%; %d device cycles in %.0f ms; %d runs)",
                      ms, cpuMedian, cpuWorst, MedianAndWorst(ui, 0).first, cycles, wall * 1000, runs),
               "<= 3% of one core", cpuWorst <= 3);
    }
    const auto [median, worst] = MedianAndWorst(lengths, ms);
    Figure(Format("silence block of %d ms after %s: median %.1f ms, worst %.1f ms (%d runs)", ms, BeforeName(before),
                  median, worst, runs),
           Format("%d ms +-10 ms", ms), std::fabs(worst - ms) <= 10);
}

// The null sink's latency as the server reports it: how far ahead of its clock it has mixed,
// so how early the monitor has a sample; -1 when not known.
double SinkLatency()
{
    const std::string command =
        "pactl list sinks 2>/dev/null | grep -A40 'Name: " + options.sink + "$' | grep -m1 'Latency:'";
    FILE* f = popen(command.c_str(), "r");
    if (!f)
        return -1;
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, f) != nullptr;
    pclose(f);
    double usec;
    return got && std::sscanf(line, " Latency: %lf usec", &usec) == 1 ? usec / 1e6 : -1;
}

void MeasureStartStop()
{
    const Bytes data = Noise(std::size_t(options.rate) * 3, 31);
    const Bytes image = ImageBuilder().Data(TimeConstant(options.rate), 0, data).End().Build();
    std::vector<double> starts[2], stops[2];  // [0] a newly opened stream, [1] one kept alive
    double latency = -1;
    for (int trial = 0; trial < 8; ++trial) {
        const bool warm = trial >= 5;
        if (!warm) {
            CloseIdleWaveStreams();
            RunFor(0.3);
        }
        InstallImage(image);
        const double sent = Now();
        SendMessage(hWnd, WM_COMMAND, CMD_PLAY, 0);
        RunFor(0.5);
        if (trial == 0)
            latency = SinkLatency();
        RunFor(0.5);
        const double stopped = Now();
        SendMessage(hWnd, WM_COMMAND, CMD_STOP, 0);
        if (!RunUntil([] { return !bPlay; }, 5) || !NoMessages("start and stop")) {
            CannotMeasure("start and stop: playback did not stop");
            return;
        }
        monitor.WaitUntilCovered(stopped + 1.0);
        std::size_t first;
        const std::vector<std::int16_t> heard = monitor.Between(sent - 0.05, stopped + 1.0, &first);
        auto loud = [](std::int16_t x) { return x != 0; };
        auto begin = std::find_if(heard.begin(), heard.end(), loud);
        auto last = std::find_if(heard.rbegin(), heard.rend(), loud);
        if (begin == heard.end()) {
            CannotMeasure("start and stop: no sound came out");
            return;
        }
        const double on = monitor.TimeOf(double(first + std::size_t(begin - heard.begin())));
        const double off = monitor.TimeOf(double(first + heard.size() - std::size_t(last - heard.rbegin())));
        starts[warm].push_back(on - sent);
        stops[warm].push_back(off - stopped);
        RunFor(0.2);
    }
    const double correction = std::max(latency, 0.0);
    auto report = [correction](const char* what, const char* kind, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const double median = v[v.size() / 2] + correction, worst = v.back() + correction;
        Figure(Format("%s latency, %s: median %.1f ms, worst %.1f ms (%zu runs)", what, kind, median * 1000,
                      worst * 1000, v.size()),
               "< 50 ms", worst < 0.05);
    };
    std::printf(
        "(latencies include the sink's reported latency of %.1f ms: the monitor has a sample that much "
        "before the sink's clock plays it)\n",
        correction * 1000);
    report("start", "new stream", starts[0]);
    report("start", "stream kept from the play before", starts[1]);
    report("stop", "new stream", stops[0]);
    report("stop", "stream kept from the play before", stops[1]);
}

// Pause half a second into a data block, resume half a second later: how soon the sound stops and
// comes back, and whether it comes back at the sample where it held. Stop is timed the same way
// beside it, for comparison.
void MeasurePause(int runs)
{
    const Bytes data = Noise(std::size_t(options.rate) * 3, 33);
    const Bytes image = ImageBuilder().Data(TimeConstant(options.rate), 0, data).End().Build();
    const double latency = std::max(SinkLatency(), 0.0);
    std::vector<double> holds, resumes, stops, shifts;  // shifts: samples skipped (< 0: played again)
    for (int run = 0; run < runs; ++run) {
        InstallImage(image);
        const double sent = Now();
        SendMessage(hWnd, WM_COMMAND, CMD_PLAY, 0);
        RunFor(0.5);
        const double paused = Now();
        SendMessage(hWnd, WM_COMMAND, CMD_PAUSE, 0);
        RunFor(0.5);
        const double resumed = Now();
        SendMessage(hWnd, WM_COMMAND, CMD_PAUSE, 0);
        RunFor(0.5);
        const double stopped = Now();
        SendMessage(hWnd, WM_COMMAND, CMD_STOP, 0);
        if (!RunUntil([] { return !bPlay; }, 5) || !NoMessages("pause")) {
            CannotMeasure("pause: playback did not stop");
            return;
        }
        monitor.WaitUntilCovered(stopped + 1.0);
        std::size_t first;
        const std::vector<std::int16_t> heard = monitor.Between(sent - 0.05, stopped + 1.0, &first);
        const Heard before = ComesOut(heard, 0, data);
        const std::size_t held = before.at + before.same;  // the first silent sample of the pause
        std::size_t back = held;
        while (back < heard.size() && heard[back] == 0)
            ++back;
        // Where the sound came back in the data: the first run of 8 samples that matches.
        long from = -1;
        for (std::size_t k = 0; back + 8 <= heard.size() && k + 8 <= data.size() && from < 0; ++k)
            if (std::equal(heard.begin() + long(back), heard.begin() + long(back) + 8, data.begin() + long(k),
                           [](std::int16_t h, BYTE d) { return h == Sample(d); }))
                from = long(k);
        auto last = std::find_if(heard.rbegin(), heard.rend(), [](std::int16_t x) { return x != 0; });
        if (before.same == 0 || from < 0 || last == heard.rend()) {
            CannotMeasure("pause: the sound did not hold and come back");
            return;
        }
        holds.push_back(monitor.TimeOf(double(first + held)) - paused + latency);
        resumes.push_back(monitor.TimeOf(double(first + back)) - resumed + latency);
        stops.push_back(monitor.TimeOf(double(first + heard.size() - std::size_t(last - heard.rbegin()))) - stopped +
                        latency);
        shifts.push_back(double(from - long(before.same)));
        RunFor(0.2);
        CloseIdleWaveStreams();
    }
    const auto [stopMedian, stopWorst] = MedianAndWorst(stops, -INFINITY);
    const auto [holdMedian, holdWorst] = MedianAndWorst(holds, -INFINITY);
    Figure(Format("pause heard after the click: median %.1f ms, worst %.1f ms (%d runs)", holdMedian * 1000,
                  holdWorst * 1000, runs),
           "within 10 ms of Stop's median", holdWorst <= stopMedian + 0.010);
    Figure(Format("stop heard after the click, beside the pause: median %.1f ms, worst %.1f ms (%d runs)",
                  stopMedian * 1000, stopWorst * 1000, runs),
           "< 50 ms", stopWorst < 0.05);
    const auto [resumeMedian, resumeWorst] = MedianAndWorst(resumes, -INFINITY);
    Info(
        Format("resume heard after the click: median %.1f ms, worst %.1f ms", resumeMedian * 1000, resumeWorst * 1000));
    const auto [shiftMedian, shiftWorst] = MedianAndWorst(shifts, 0);
    Figure(Format("resume from the sample where the pause held: median %+.0f, worst %+.0f samples (< 0: again)",
                  shiftMedian, shiftWorst),
           "0 samples", shiftWorst == 0);
}

// A tone of 1000 Hz for 2 s at `rate`: its frequency and length at the monitor.
void MeasurePitch(int rate, double forcedDeviceRate, const char* how)
{
    const double frequency = 1000, seconds = 2;
    ForceDeviceShape(forcedDeviceRate, forcedDeviceRate > 0 ? 1 : 0);
    std::string format;
    const double sent = PlayToEnd(
        ImageBuilder().Data(TimeConstant(rate), 0, Tone(frequency, rate, seconds)).End().Build(), 20, &format);
    ForceDeviceShape(0, 0);
    std::vector<std::int16_t> heard;
    std::size_t first;
    if (!HeardOfPlay(sent, Format("pitch at %d Hz", rate), &heard, &first))
        return;
    auto loud = [](std::int16_t x) { return std::abs(x) > 8000; };
    auto a = std::find_if(heard.begin(), heard.end(), loud);
    auto z = std::find_if(heard.rbegin(), heard.rend(), loud);
    if (a == heard.end()) {
        CannotMeasure(Format("pitch at %d Hz: no tone came out", rate));
        return;
    }
    const std::size_t from = std::size_t(a - heard.begin()), to = heard.size() - std::size_t(z - heard.rbegin());
    const double length = double(to - from) / options.rate;
    // Rising zero crossings over the middle 80%, placed between samples by interpolation.
    const std::size_t margin = (to - from) / 10;
    double firstCross = -1, lastCross = -1;
    int crossings = 0;
    for (std::size_t i = from + margin + 1; i < to - margin; ++i) {
        if (heard[i - 1] < 0 && heard[i] >= 0) {
            double x = double(i - 1) + double(-heard[i - 1]) / double(heard[i] - heard[i - 1]);
            if (firstCross < 0)
                firstCross = x;
            lastCross = x;
            ++crossings;
        }
    }
    if (crossings < 10) {
        CannotMeasure(Format("pitch at %d Hz: the tone came out without its cycles", rate));
        return;
    }
    const double heardFrequency = (crossings - 1) * double(options.rate) / (lastCross - firstCross);
    const double cents = 1200 * std::log2(heardFrequency / frequency);
    std::printf("(the program's stream at %d Hz reached the server as %s)\n", rate, format.c_str());
    Figure(
        Format("pitch at %d Hz (%s): %.3f Hz for %.0f Hz (%+.1f cents)", rate, how, heardFrequency, frequency, cents),
        "1000 Hz +-0.3% (5 cents)", std::fabs(heardFrequency / frequency - 1) <= 0.003);
    Figure(Format("speed at %d Hz (%s): %.3f s for %.3f s", rate, how, length, seconds), "2.000 s +-10 ms",
           std::fabs(length - seconds) <= 0.010);
}

// The samples of `recorded` placed in `sent`: how many the program lost (or repeated) and where
// the run broke. Windows of 8 samples of the noise are unique in it.
struct Placement {
    long lost = 0;  // samples the device delivered between the first and last placed that are missing
    int breaks = 0;
    std::size_t unplaced = 0;  // samples that are not in `sent` at all
    bool found = false;
};
Placement Place(const Bytes& recorded, const Bytes& sent)
{
    constexpr std::size_t W = 8;
    auto key = [](const BYTE* p) {
        std::uint64_t k;
        std::memcpy(&k, p, W);
        return k;
    };
    std::unordered_map<std::uint64_t, std::size_t> where;
    where.reserve(sent.size());
    for (std::size_t i = 0; i + W <= sent.size(); ++i)
        where.emplace(key(&sent[i]), i);
    Placement p;
    std::size_t i = 0, expected = 0;
    auto resync = [&](std::size_t* pos) {
        for (; i + W <= recorded.size(); ++i) {
            auto it = where.find(key(&recorded[i]));
            if (it != where.end()) {
                *pos = it->second;
                return true;
            }
            ++p.unplaced;
        }
        p.unplaced += recorded.size() - i;
        i = recorded.size();
        return false;
    };
    if (!resync(&expected))
        return p;
    p.found = true;
    while (i < recorded.size()) {
        if (expected < sent.size() && recorded[i] == sent[expected]) {
            ++i;
            ++expected;
            continue;
        }
        const std::size_t brokeAt = i;
        std::size_t next;
        if (!resync(&next))
            break;
        ++p.breaks;
        p.lost += long(next) - long(expected) - long(i - brokeAt);
        expected = next;
    }
    return p;
}

// Plays 16-bit `samples` into the sink through a separate pacat stream; its process, or -1.
pid_t Feed(const std::vector<std::int16_t>& samples)
{
    char path[] = "/tmp/tavro-sound-probe-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return -1;
    unlink(path);
    const ssize_t size = ssize_t(samples.size() * 2);
    pid_t feeder = -1;
    if (write(fd, samples.data(), std::size_t(size)) == size && lseek(fd, 0, SEEK_SET) == 0)
        feeder = Spawn({"pacat", "--playback", "--raw", "--device=" + options.sink, "--format=s16le",
                        "--rate=" + std::to_string(options.rate), "--channels=1"},
                       fd, -1);
    close(fd);
    return feeder;
}

// Records `seconds` at `rate` as the user does: Record, the rate set in record mode, Start, Stop.
// The samples recorded, and the times of Start and Stop; false when it could not.
bool Record(double seconds, int rate, Bytes* recorded, double* started, double* stopped)
{
    bDataSaved = 1;  // what was recorded before is not kept: no save question
    SendMessage(hWnd, WM_COMMAND, CMD_RECORD, 0);
    if (!bRecord || !NoMessages("record")) {
        CannotMeasure("recording: Record did not enter record mode");
        return false;
    }
    lSamplingRate = rate;  // as the data settings dialog sets it in record mode
    *started = Now();
    SendMessage(hWnd, WM_COMMAND, CMD_START, 0);
    RunFor(seconds);
    *stopped = Now();
    SendMessage(hWnd, WM_COMMAND, CMD_STOP, 0);
    if (!RunUntil([] { return !bRecord; }, 10) || !NoMessages("recording")) {
        CannotMeasure("recording: the device did not close");
        return false;
    }
    const BYTE* samples = ImageBytes() + 32;
    recorded->assign(samples, samples + dwDataLength);
    return true;
}

void MeasureRecording()
{
    const int seconds = options.recordSeconds;
    const Bytes sent = Noise(std::size_t(options.rate) * std::size_t(seconds + 20), 41);
    std::vector<std::int16_t> signal(sent.size());
    std::transform(sent.begin(), sent.end(), signal.begin(), Sample);
    // A separate stream plays the known signal into the sink; the program records its monitor.
    const pid_t feeder = Feed(signal);
    if (feeder < 0) {
        CannotMeasure("recording: pacat did not start");
        return;
    }
    RunFor(1.0);
    Bytes recorded;
    double started, stopped;
    const bool ok = Record(seconds, options.rate, &recorded, &started, &stopped);
    End(feeder);
    if (!ok)
        return;
    const Placement p = Place(recorded, sent);
    if (!p.found) {
        CannotMeasure("recording: the signal fed to the sink is not in what the program recorded");
        return;
    }
    const double expected = (stopped - started) * options.rate;
    Figure(Format("recording of %d s at %d Hz: %zu samples for %.0f from Start to Stop (%+.1f ms)", seconds,
                  options.rate, recorded.size(), expected, (double(recorded.size()) - expected) * 1000 / options.rate),
           "Start to Stop +-50 ms", std::fabs(double(recorded.size()) - expected) <= 0.05 * options.rate);
    Figure(Format("recording of %d s: %ld samples lost, %d discontinuities, %zu samples not from the signal", seconds,
                  p.lost, p.breaks, p.unplaced),
           "0 samples lost", p.lost == 0 && p.breaks == 0 && p.unplaced == 0);
}

// Level of `x` against a full tone of the probe's amplitude (100 of 8-bit, 25600 of 16-bit), in dB.
double LevelDb(const std::vector<double>& x)
{
    double sum = 0;
    for (double v : x)
        sum += v * v;
    const double rms = std::sqrt(sum / double(std::max<std::size_t>(x.size(), 1)));
    return 20 * std::log10(std::max(rms, 1e-3) / (25600 / std::sqrt(2.0)));
}

// The program's own rate conversion: a tone above half the rate it converts to should not come
// out (a low-pass filter takes it away); without one it comes out as an alias below.
void MeasureAliasing()
{
    // Played: 46000 Hz is above half of any device rate from 44100 to 48000, and its alias there
    // lands below half the sink's rate. At 1000000 Hz the program converts (the device does not
    // take the rate); at 250000 Hz the server does, for comparison.
    for (int rate : {1000000, 250000}) {
        std::string format;
        const double sent =
            PlayToEnd(ImageBuilder().Data(TimeConstant(rate), 0, Tone(46000, rate, 1.0)).End().Build(), 20, &format);
        if (sent < 0 || !NoMessages("aliasing")) {
            if (sent < 0)
                CannotMeasure("aliasing: playback did not end");
            return;
        }
        monitor.WaitUntilCovered(sent + 0.9);
        std::size_t first;
        const std::vector<std::int16_t> heard = monitor.Between(sent + 0.2, sent + 0.9, &first);
        Info(Format("a 46000 Hz tone played at %d Hz (in the server as %s): %.1f dB", rate, format.c_str(),
                    LevelDb(std::vector<double>(heard.begin(), heard.end()))));
    }

    // Recorded at 8000 Hz, a tone of 4800 Hz fed in: converted by the program from a device forced
    // to the sink's rate, and by the server for comparison.
    std::vector<std::int16_t> tone(std::size_t(options.rate) * 8);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::int16_t(std::lround(25600 * std::sin(2 * M_PI * 4800 * double(i) / options.rate)));
    const pid_t feeder = Feed(tone);
    if (feeder < 0) {
        CannotMeasure("aliasing: pacat did not start");
        return;
    }
    RunFor(0.5);
    for (bool forced : {true, false}) {
        ForceDeviceShape(forced ? options.rate : 0, forced ? 1 : 0);
        Bytes recorded;
        double started, stopped;
        const bool ok = Record(2, 8000, &recorded, &started, &stopped);
        ForceDeviceShape(0, 0);
        if (!ok || recorded.size() < 8000)
            break;
        std::vector<double> middle;
        for (std::size_t i = recorded.size() / 4; i < recorded.size() * 3 / 4; ++i)
            middle.push_back((double(recorded[i]) - 128) * 256);
        Info(Format("a 4800 Hz tone recorded at 8000 Hz, converted by the %s: %.1f dB",
                    forced ? "program (device forced to the sink's rate)" : "server", LevelDb(middle)));
    }
    End(feeder);
}

bool ParseOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rate" && i + 1 < argc)
            options.rate = std::atoi(argv[++i]);
        else if (a == "--sink" && i + 1 < argc)
            options.sink = argv[++i];
        else if (a == "--only" && i + 1 < argc)
            options.only = argv[++i];
        else if (a == "--record-seconds" && i + 1 < argc)
            options.recordSeconds = std::atoi(argv[++i]);
        else
            return false;
    }
    // The blocks must play at the sink's rate exactly, so that its monitor has their samples.
    return options.rate >= 3906 && 1000000 % options.rate == 0 && options.recordSeconds > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!ParseOptions(argc, argv)) {
        std::fprintf(stderr,
                     "usage: sound_probe [--rate HZ (a divisor of 1000000)] [--sink NAME]\n"
                     "                   [--record-seconds N]\n"
                     "                   [--only gap,silence,latency,pitch,aliasing,recording]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!monitor.Start()) {
        std::printf("cannot measure: parec does not deliver the monitor of sink \"%s\"\n", options.sink.c_str());
        return 2;
    }
    StartTestApplication();
    ResetProgramState();
    ResetWindowGlobals();
    if (!StartMainWindow(CurrentInstance(), nullptr)) {
        std::printf("cannot measure: the main window did not start\n");
        monitor.Stop();
        return 2;
    }
    // The first start's greeting plays the About sound: the device works when it ends.
    if (!RunUntil([] { return !bAbout; }, 10) || !NoMessages("start-up")) {
        std::printf("cannot measure: the greeting's sound did not end\n");
        monitor.Stop();
        return 2;
    }
    CloseIdleWaveStreams();
    ClearMessageBoxLog();

    if (options.Runs("gap")) {
        MeasureGap(5, 300, false);
        MeasureGap(30, 20, false);  // blocks shorter than the device's lead
        MeasureGap(30, 20, true);
        MeasureRateChange();
    }
    if (options.Runs("silence")) {
        MeasureIdleCpu();
        MeasurePlayingCpu();
        for (Before before : {Before::Data, Before::Marker, Before::RepeatEnd})
            MeasureSilence(2000, before, 5);
        MeasureSilence(500, Before::Data, 5);
    }
    if (options.Runs("latency")) {
        MeasureStartStop();
        MeasurePause(5);
    }
    if (options.Runs("pitch")) {
        MeasurePitch(11111, 0, "as the device takes it");
        MeasurePitch(11111, 48000, "device forced to 48000 Hz");
        MeasurePitch(3906, 0, "as the device takes it");
        MeasurePitch(1000000, 0, "above what the device takes");
    }
    if (options.Runs("aliasing"))
        MeasureAliasing();
    if (options.Runs("recording"))
        MeasureRecording();

    CloseIdleWaveStreams();
    if (IsWindow(hWnd))
        DestroyWindow(hWnd);
    RunFor(0.1);
    monitor.Stop();
    return measured ? 0 : 2;
}
