// Start-up and memory benchmark: the real game program, started under the display the
// benchmark runs in (Xvfb), measured from outside by a probe preloaded into it
// (bench/probe/FrameProbe.cpp: frame times, resident memory each frame, level loads),
// so that this build and an older one (--baseline) are measured the same way, side by
// side in one run. For each build:
//
// - start to the first frame of the main menu, with Enter pressed at frame 5 to skip
//   the splash, and without a key: wall time from the program's start and frames,
//   the median of several runs; resident memory two seconds after the menu shows;
// - Book 01 from the main menu to page 3, and Book 02 from the main menu to its boss
//   (the playthrough scripts of tests/game, replayed under the virtual clock), then the
//   pause menu's Quit back to the main menu: the peak of resident memory, and resident
//   memory two seconds after the menu is back;
// - the first leaf turn of Book 01 on the real clock (chosen from the menu as a player
//   does; the book's assets stream in meanwhile): the work of each frame (from its
//   first event poll to the end of its buffer swap, the software rasteriser's drawing
//   included, the pacing wait left out), 99th percentile and worst, over the five
//   seconds after the book's level change frame.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bin/bench_startup_memory --baseline DIR [--runs N] [--quick]
//
// DIR holds an older build's program (Talvenne, its library) and data (LumoraLib,
// Assets): bench/build_baseline.sh makes it from a commit (the main before the asset
// loader by default). Without --baseline only this build is measured.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Build {
    std::string name;
    fs::path folder; // the program, its library, LumoraLib and Assets
};

struct Frame {
    long long start = 0, end = 0;
    long rssKb = 0;
};

struct Probe {
    bool ok = false;
    long long launched = 0;
    std::vector<unsigned> levelFrames; // frame of each level load, in order
    std::vector<Frame> frames;         // frames[0] is frame 1
    const Frame& At(unsigned frame) const { return frames.at(std::min<std::size_t>(frame, frames.size()) - 1); }
    long PeakKb(unsigned from, unsigned to) const
    {
        long peak = 0;
        for (unsigned f = std::max(1u, from); f <= to && f <= frames.size(); ++f) peak = std::max(peak, At(f).rssKb);
        return peak;
    }
};

long long Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t at =
        std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
    return values[at];
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A data folder with the build's LumoraLib and Assets and the game's configuration as
// the playthrough tests write it (1280 x 720, 60 frames a second to the last digit, so
// that the recorded scripts replay exactly).
fs::path PrepareData(const Build& build, const fs::path& scratch)
{
    const fs::path data = scratch / ("data_" + build.name);
    fs::remove_all(data);
    fs::create_directories(data);
    fs::copy(build.folder / "LumoraLib", data / "LumoraLib", fs::copy_options::recursive);
    fs::copy(build.folder / "Assets", data / "Assets", fs::copy_options::recursive);
    fs::remove(data / "LumoraLib/EngineConfig.config");
    char fps[64];
    std::snprintf(fps, sizeof fps, "%.9g", static_cast<double>(1.0f / 60.0f));
    WriteText(data / "LumoraLib/GameConfig.config",
              std::string("<Serialiser type=\"GameConfig\">\n<Title type=\"std::string\">Talvenne</Title>\n") +
                  "<Resolution type=\"Vector2\">\n<X type=\"float\">1280.000000</X>\n<Y type=\"float\">720.000000</Y>\n"
                  "</Resolution>\n<WindowSize type=\"Vector2\">\n<X type=\"float\">1280.000000</X>\n<Y "
                  "type=\"float\">720.000000</Y>\n</WindowSize>\n<RunInBackground type=\"bool\">1</RunInBackground>\n"
                  "<RunInFullScreen type=\"bool\">0</RunInFullScreen>\n<FPS type=\"float\">" +
                  fps +
                  "</FPS>\n<DefaultLevel type=\"std::string\">Assets/Levels/Main Menu.lumora</DefaultLevel>\n"
                  "<GameIcon type=\"std::string\"></GameIcon>\n</Serialiser>");
    return data;
}

// Runs the build's program with the probe; `stop` is the probe's "<level>:<frames>".
Probe Run(const Build& build, const fs::path& data, const fs::path& scratch, std::vector<std::string> arguments,
          const std::string& stop)
{
    Probe probe;
    const fs::path out = scratch / ("probe_" + build.name + ".txt");
    fs::remove(out);
    fs::remove(data / "LumoraLib/LumoraEngine.log");
    const std::string program = (build.folder / "Talvenne").string();
    arguments.insert(arguments.begin(), {program, "--data", data.string()});
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"LD_PRELOAD=" + std::string(LUMORA_PROBE_LIBRARY),
                                    "LUMORA_PROBE_OUT=" + out.string(),
                                    "LUMORA_PROBE_STOP=" + stop,
                                    "SDL_AUDIODRIVER=dummy",
                                    "XDG_CONFIG_HOME=" + (scratch / "config").string(),
                                    "XDG_DATA_HOME=" + (scratch / "share").string()};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        if (key != "LD_PRELOAD" && key != "LUMORA_PROBE_OUT" && key != "LUMORA_PROBE_STOP" &&
            key != "SDL_AUDIODRIVER" && key != "XDG_CONFIG_HOME" && key != "XDG_DATA_HOME")
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    probe.launched = Now();
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        return probe;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::istringstream lines(ReadText(out));
    std::string kind;
    while (lines >> kind) {
        if (kind == "level") {
            unsigned n = 0, frame = 0;
            long long at = 0;
            lines >> n >> frame >> at;
            probe.levelFrames.push_back(frame);
        } else if (kind == "frame") {
            unsigned n = 0;
            Frame frame;
            lines >> n >> frame.start >> frame.end >> frame.rssKb;
            probe.frames.push_back(frame);
        } else {
            std::getline(lines, kind);
        }
    }
    probe.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !probe.frames.empty();
    if (!probe.ok)
        std::fprintf(stderr, "%s: %s %s ended badly (status %d)\n", build.name.c_str(), program.c_str(),
                     arguments.size() > 3 ? arguments[3].c_str() : "", status);
    return probe;
}

// The lines of a playthrough script up to `lastFrame`, then Escape, two steps right
// in the pause menu (How, Resume, Quit) and Enter once it has faded in.
std::string ScriptToThenQuit(const fs::path& script, unsigned lastFrame)
{
    std::istringstream in(ReadText(script));
    std::string line, text;
    while (std::getline(in, line)) {
        unsigned frame = 0;
        if (std::sscanf(line.c_str(), "%u", &frame) == 1 && frame > lastFrame) continue;
        if (!line.empty() && line[0] == '#') continue;
        text += line + "\n";
    }
    const unsigned f = lastFrame + 1;
    for (const auto& [offset, key] : std::vector<std::pair<unsigned, int>>{{0, 27}, {40, 39}, {44, 39}, {48, 13}}) {
        text += std::to_string(f + offset) + " key " + std::to_string(key) + " down\n";
        text += std::to_string(f + offset + 1) + " key " + std::to_string(key) + " up\n";
    }
    return text;
}

std::string ScriptTo(const fs::path& script, unsigned lastFrame)
{
    std::istringstream in(ReadText(script));
    std::string line, text;
    while (std::getline(in, line)) {
        unsigned frame = 0;
        if (std::sscanf(line.c_str(), "%u", &frame) == 1 && frame <= lastFrame) text += line + "\n";
    }
    return text;
}

struct Figures {
    std::vector<double> skipSeconds, skipFrames, menuMb, plainSeconds, plainFrames;
    double book1PeakMb = 0, book1ReturnMb = 0, book2PeakMb = 0, book2ReturnMb = 0;
    std::vector<double> turnP99, turnWorst, turnLoadFrame;
};

double Mb(long kb) { return static_cast<double>(kb) / 1024.0; }

void MeasureStart(const Build& build, const fs::path& data, const fs::path& scratch, bool skip, Figures& figures)
{
    std::vector<std::string> arguments = {"--frames", "5000"};
    if (skip) {
        WriteText(scratch / "skip.txt", "5 key 13 down\n6 key 13 up\n");
        arguments.push_back("--input");
        arguments.push_back((scratch / "skip.txt").string());
    }
    const Probe probe = Run(build, data, scratch, arguments, "2:120");
    if (!probe.ok || probe.levelFrames.size() < 2) return;
    // The menu's level is loaded in the frame after it is asked for and drawn in the next.
    const unsigned menu = probe.levelFrames[1] + 1;
    const double seconds = static_cast<double>(probe.At(menu).end - probe.launched) / 1e9;
    (skip ? figures.skipSeconds : figures.plainSeconds).push_back(seconds);
    (skip ? figures.skipFrames : figures.plainFrames).push_back(static_cast<double>(menu));
    if (skip) figures.menuMb.push_back(Mb(probe.At(menu + 119).rssKb));
}

void MeasureBook(const Build& build, const fs::path& data, const fs::path& scratch, int book, unsigned lastFrame,
                 Figures& figures)
{
    // An older build replays the recordings of its own commit when its folder holds them
    // (bench/build_baseline.sh copies them): the recordings change with the game.
    const std::string name = book == 1 ? "book01.input" : "book02.input";
    fs::path script = build.folder / name;
    if (!fs::exists(script)) script = fs::path(LUMORA_SOURCE_DIR) / "tests/game" / name;
    const fs::path input = scratch / ("book" + std::to_string(book) + "_then_quit.input");
    WriteText(input, ScriptToThenQuit(script, lastFrame));
    const Probe probe = Run(build, data, scratch,
                            {"--deterministic", "--level", "Assets/Levels/Main Menu.lumora", "--input", input.string(),
                             "--frames", std::to_string(lastFrame + 2000)},
                            "3:120");
    if (!probe.ok || probe.levelFrames.size() < 3) {
        std::fprintf(stderr, "%s: Book %d did not come back to the menu\n", build.name.c_str(), book);
        return;
    }
    const long peak = probe.PeakKb(1, probe.levelFrames[2] - 1);
    const long back = probe.At(probe.levelFrames[2] + 120).rssKb;
    (book == 1 ? figures.book1PeakMb : figures.book2PeakMb) = Mb(peak);
    (book == 1 ? figures.book1ReturnMb : figures.book2ReturnMb) = Mb(back);
}

void MeasureTurn(const Build& build, const fs::path& data, const fs::path& scratch, Figures& figures)
{
    // From the menu: New Game, the first book's cover, Enter; the book turns its cover
    // over as it starts.
    const fs::path script = fs::path(LUMORA_SOURCE_DIR) / "tests/game/book01.input";
    const fs::path input = scratch / "turn.input";
    WriteText(input, ScriptTo(script, 200));
    const Probe probe =
        Run(build, data, scratch,
            {"--level", "Assets/Levels/Main Menu.lumora", "--input", input.string(), "--frames", "2000"}, "2:300");
    if (!probe.ok || probe.levelFrames.size() < 2) return;
    std::vector<double> work;
    const unsigned change = probe.levelFrames[1];
    for (unsigned f = change + 1; f <= change + 300 && f <= probe.frames.size(); ++f)
        work.push_back(static_cast<double>(probe.At(f).end - probe.At(f).start) / 1e6);
    figures.turnP99.push_back(Percentile(work, 0.99));
    figures.turnWorst.push_back(*std::max_element(work.begin(), work.end()));
    figures.turnLoadFrame.push_back(static_cast<double>(probe.At(change).end - probe.At(change).start) / 1e6);
}

std::string Cell(const std::vector<double>& values, const char* format)
{
    if (values.empty()) return "-";
    char text[64];
    std::snprintf(text, sizeof text, format, Median(values));
    if (values.size() > 1) {
        char range[64];
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        std::snprintf(range, sizeof range, format, *low);
        std::string lowText = range;
        std::snprintf(range, sizeof range, format, *high);
        return std::string(text) + " (" + lowText + "-" + range + ")";
    }
    return text;
}

std::string Cell(double value, const char* format)
{
    if (value <= 0.0) return "-";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

double LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    double one = 0.0;
    in >> one;
    return one;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Build> builds = {{"this build", fs::path(LUMORA_RUNTIME_DIR)}};
    int runs = 5;
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--baseline" && i + 1 < argc) builds.insert(builds.begin(), {"baseline", fs::path(argv[++i])});
        else if (option == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (option == "--quick") quick = true;
        else {
            std::fprintf(stderr, "usage: %s [--baseline DIR] [--runs N] [--quick]\n", argv[0]);
            return 2;
        }
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "no display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"\n");
        return 2;
    }
    for (const Build& build : builds)
        if (!fs::exists(build.folder / "Talvenne") || !fs::exists(build.folder / "Assets")) {
            std::fprintf(stderr, "%s: no Talvenne and Assets in %s\n", build.name.c_str(), build.folder.c_str());
            return 2;
        }
    const fs::path scratch = fs::temp_directory_path() / ("lumora_bench_startup_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    std::map<std::string, fs::path> data;
    std::map<std::string, Figures> figures;
    for (const Build& build : builds) data[build.name] = PrepareData(build, scratch);

    const double loadBefore = LoadAverage();
    // The builds take turns, run by run, so that a change in the machine's load falls
    // on both.
    for (int run = 0; run < runs; ++run)
        for (const Build& build : builds) {
            std::fprintf(stderr, "start-up run %d of %d: %s\n", run + 1, runs, build.name.c_str());
            MeasureStart(build, data[build.name], scratch, true, figures[build.name]);
            if (run < (quick ? 1 : 3)) {
                MeasureStart(build, data[build.name], scratch, false, figures[build.name]);
                MeasureTurn(build, data[build.name], scratch, figures[build.name]);
            }
        }
    for (const Build& build : builds) {
        std::fprintf(stderr, "books: %s\n", build.name.c_str());
        MeasureBook(build, data[build.name], scratch, 1, 4100, figures[build.name]);
        if (!quick) MeasureBook(build, data[build.name], scratch, 2, 19200, figures[build.name]);
    }
    const double loadAfter = LoadAverage();

    std::printf("\nStart-up and memory of the game (1280 x 720, Mesa's software rasteriser), median (range) of "
                "%d runs; load average %.1f before, %.1f after\n\n",
                runs, loadBefore, loadAfter);
    std::printf("| Figure |");
    for (const Build& build : builds) std::printf(" %s |", build.name.c_str());
    std::printf(" Goal |\n|---|");
    for (std::size_t i = 0; i < builds.size(); ++i) std::printf("---|");
    std::printf("---|\n");
    auto row = [&](const char* label, const char* goal, auto cell) {
        std::printf("| %s |", label);
        for (const Build& build : builds) std::printf(" %s |", cell(figures[build.name]).c_str());
        std::printf(" %s |\n", goal);
    };
    row("main menu after start, splash skipped at frame 5 (s)", "<= 1.0",
        [](const Figures& f) { return Cell(f.skipSeconds, "%.2f"); });
    row("  its frame (the key at 5)", "<= 65", [](const Figures& f) { return Cell(f.skipFrames, "%.0f"); });
    row("main menu after start, splash not skipped (s)", "-",
        [](const Figures& f) { return Cell(f.plainSeconds, "%.2f"); });
    row("  its frame", "-", [](const Figures& f) { return Cell(f.plainFrames, "%.0f"); });
    row("resident memory at the main menu (MB)", "<= 250", [](const Figures& f) { return Cell(f.menuMb, "%.0f"); });
    row("peak, Book 01 from the menu to page 3 (MB)", "<= 300",
        [](const Figures& f) { return Cell(f.book1PeakMb, "%.0f"); });
    row("  back at the main menu (MB)", "-", [](const Figures& f) { return Cell(f.book1ReturnMb, "%.0f"); });
    row("peak, Book 02 from the menu to its boss (MB)", "<= 300",
        [](const Figures& f) { return Cell(f.book2PeakMb, "%.0f"); });
    row("  back at the main menu (MB)", "-", [](const Figures& f) { return Cell(f.book2ReturnMb, "%.0f"); });
    row("first leaf turn of Book 01: frame work p99 (ms)", "<= 8.3",
        [](const Figures& f) { return Cell(f.turnP99, "%.1f"); });
    row("  worst frame (ms)", "-", [](const Figures& f) { return Cell(f.turnWorst, "%.1f"); });
    row("  the level change frame before it (ms)", "-", [](const Figures& f) { return Cell(f.turnLoadFrame, "%.0f"); });
    fs::remove_all(scratch);
    return 0;
}
