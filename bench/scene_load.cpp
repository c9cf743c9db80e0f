// Scene loading benchmark: levels of 10,000 and 40,000 objects in trees of depth 5
// (every object with a transform and a behaviour whose Update does almost nothing).
// Timed regions (best of 7 runs each, wall clock); load = parse + copy:
//   parse    LevelManager::LoadLevel: deleting the pending level left by the previous
//            run (a template of the same size: an untimed load comes first), reading the
//            file and reading the document into the pending level.
//   copy     the next engine.Update(): UnloadAll (nothing is loaded), Level::Load (the
//            template written to text and read back into the live copy, whose objects
//            are awakened and entered in the name index) and the start pass.
//   frame    one logic frame; destroy: UnloadAll of the live level.
// The breakdown of load repeats its parts one by one outside those regions (deleting a
// template, reading the file, parsing it, writing the template, reading that text
// back; awakening + start is what the copy leaves). Prints a table with objects per
// second and the per-object load cost at 40,000 against 10,000.

#include "core/SystemEngine.h"
#include "reflection/Document.h"
#include "reflection/Serialiser.h"
#include "scene/Behaviour.h"
#include "scene/GameObject.h"
#include "scene/Level.h"
#include "scene/LevelManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

class BenchTicker : public Behaviour {
    LUMORA_OBJECT(BenchTicker, "BenchTicker")

public:
    BenchTicker() = default;
    BenchTicker(const BenchTicker&) = default;
    static long updates;

protected:
    void Update() override { ++updates; }
};

long BenchTicker::updates = 0;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

const char* kVector[] = {"LocalPosition", "WorldPosition", "LocalRotation",
                         "WorldRotation", "LocalScale",    "WorldScale"};

void WriteObject(std::string& text, int& serial, int depth, int fanOut, float parentX)
{
    const int id = serial++;
    const float x = static_cast<float>(id % 17);
    text += "<Item type=\"GameObject\">\n<Name type=\"std::string\">Object " + std::to_string(id) +
            "</Name>\n<Tag type=\"std::string\"></Tag>\n<IsActive type=\"bool\">1</IsActive>\n";
    if (depth > 1) {
        text += "<Childrens>\n";
        for (int i = 0; i < fanOut; ++i) WriteObject(text, serial, depth - 1, fanOut, parentX + x);
        text += "</Childrens>\n";
    } else {
        text += "<Childrens> </Childrens>\n";
    }
    text += "<Components>\n<Item type=\"Transform\">\n<IsEnabled type=\"bool\">1</IsEnabled>\n";
    for (int v = 0; v < 6; ++v) {
        const bool scale = v >= 4;
        const float first = v == 0 ? x : (v == 1 ? parentX + x : (scale ? 1.0f : 0.0f));
        char values[160];
        std::snprintf(values, sizeof values,
                      "<X type=\"float\">%f</X>\n<Y type=\"float\">%f</Y>\n<Z type=\"float\">%f</Z>\n",
                      static_cast<double>(first), scale ? 1.0 : 0.0, scale ? 1.0 : 0.0);
        text += std::string("<") + kVector[v] + " type=\"Vector3\">\n" + values + "</" + kVector[v] + ">\n";
    }
    text += "</Item>\n<Item type=\"BenchTicker\">\n<IsEnabled "
            "type=\"bool\">1</IsEnabled>\n</Item>\n</Components>\n</Item>\n";
}

// Trees of depth 5 and fan-out 3 (121 objects each), enough of them for `objects`.
int WriteLevel(const std::string& path, int objects)
{
    const int perTree = 1 + 3 + 9 + 27 + 81;
    const int trees = (objects + perTree - 1) / perTree;
    std::string text =
        "<Serialiser type=\"Level\">\n<Root type=\"GameObject\">\n<Name type=\"std::string\">Bench</Name>\n"
        "<Tag type=\"std::string\"></Tag>\n<IsActive type=\"bool\">1</IsActive>\n<Childrens>\n";
    int serial = 0;
    for (int t = 0; t < trees; ++t) WriteObject(text, serial, 5, 3, 0.0f);
    text += "</Childrens>\n<Components>\n<Item type=\"Transform\">\n<IsEnabled type=\"bool\">1</IsEnabled>\n";
    for (const char* name : kVector) {
        const bool scale = std::string(name).find("Scale") != std::string::npos;
        text += std::string("<") + name + " type=\"Vector3\">\n<X type=\"float\">" + (scale ? "1.000000" : "0.000000") +
                "</X>\n<Y type=\"float\">" + (scale ? "1.000000" : "0.000000") + "</Y>\n<Z type=\"float\">" +
                (scale ? "1.000000" : "0.000000") + "</Z>\n</" + name + ">\n";
    }
    text += "</Item>\n</Components>\n</Root>\n</Serialiser>";
    std::ofstream(path, std::ios::binary) << text;
    return serial;
}

struct Result {
    int objects = 0;
    double parse = 0, copyAwakeStart = 0, frame = 0, destroy = 0;
    // Breakdown of load (the same work repeated part by part).
    double deleteTemplate = 0, fileRead = 0, parseOnly = 0, write = 0, readBack = 0;
    double Load() const { return parse + copyAwakeStart; }
};

// The best of several runs: the machine is shared, and the other programs' load only
// ever adds time.
double Best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

Result Measure(int requested, int repeats)
{
    const std::string path = "LumoraLib/bench_" + std::to_string(requested) + ".lumora";
    Result result;
    result.objects = WriteLevel(path, requested);
    std::vector<double> parse, copy, frame, destroy;
    // Every timed load replaces a pending level of its own size.
    LevelManager::LoadLevel(path);
    for (int r = 0; r < repeats; ++r) {
        SystemEngine& engine = *SystemEngine::system;
        auto start = Clock::now();
        LevelManager::LoadLevel(path);
        parse.push_back(Seconds(start));
        start = Clock::now();
        engine.Update(); // unload (nothing), live copy, awaken, start pass
        copy.push_back(Seconds(start));

        engine.Update(); // warm the frame path
        const long before = BenchTicker::updates;
        constexpr int kFrames = 10;
        start = Clock::now();
        for (int f = 0; f < kFrames; ++f) engine.Update();
        frame.push_back(Seconds(start) / kFrames);
        if (BenchTicker::updates - before != static_cast<long>(kFrames) * result.objects)
            std::fprintf(stderr, "unexpected update count\n");

        start = Clock::now();
        engine.UnloadAll();
        destroy.push_back(Seconds(start));
    }
    result.parse = Best(parse);
    result.copyAwakeStart = Best(copy);
    result.frame = Best(frame);
    result.destroy = Best(destroy);

    std::vector<double> deleteTemplate, fileRead, parseOnly, write, readBack;
    for (int r = 0; r < repeats; ++r) {
        SystemEngine& engine = *SystemEngine::system;
        auto start = Clock::now();
        LevelManager::UnloadLevel(engine.currentLevel);
        deleteTemplate.push_back(Seconds(start));
        start = Clock::now();
        std::string text = Serialisation::ReadDocumentText(path);
        fileRead.push_back(Seconds(start));
        const std::size_t size = text.size();
        Level* level = nullptr;
        start = Clock::now();
        {
            Serialisation::Serialiser reader(std::move(text));
            reader.Element("Serialiser", level);
        }
        parseOnly.push_back(Seconds(start));
        engine.currentLevel = level;
        start = Clock::now();
        Serialisation::Serialiser writer; // as Level::Load writes the live copy
        writer.Reserve(size + size / 16);
        writer.Element("Serialiser", level);
        std::string copyText = std::move(writer).GetText();
        write.push_back(Seconds(start));
        Level* copy = nullptr;
        start = Clock::now();
        {
            Serialisation::Serialiser reader(std::move(copyText));
            reader.Element("Serialiser", copy);
        }
        readBack.push_back(Seconds(start));
        delete copy;
    }
    result.deleteTemplate = Best(deleteTemplate);
    result.fileRead = Best(fileRead);
    result.parseOnly = Best(parseOnly);
    result.write = Best(write);
    result.readBack = Best(readBack);
    std::filesystem::remove(path);
    return result;
}

} // namespace

LUMORA_OBJECT_IMPL(BenchTicker)
void BenchTicker::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }
void BenchTicker::InitReflection(Reflection::Type&) {}

int main()
{
    std::filesystem::create_directories("LumoraLib");
    Reflection::RegisterType<BenchTicker>("BenchTicker");
    SystemEngine::system = new SystemEngine();

    const int sizes[] = {10000, 40000};
    std::vector<Result> results;
    for (int size : sizes) results.push_back(Measure(size, 7));

    std::printf("%-8s | %-10s | %-18s | %-10s | %-12s | %-10s | %-14s | %-14s | %-14s\n", "objects", "parse ms",
                "copy+awake+start", "load ms", "load obj/s", "frame ms", "frame obj/s", "destroy ms", "destroy obj/s");
    for (const Result& r : results) {
        std::printf("%-8d | %10.2f | %15.2f ms | %10.2f | %12.0f | %10.3f | %14.0f | %14.2f | %14.0f\n", r.objects,
                    r.parse * 1e3, r.copyAwakeStart * 1e3, r.Load() * 1e3, r.objects / r.Load(), r.frame * 1e3,
                    r.objects / r.frame, r.destroy * 1e3, r.objects / r.destroy);
    }
    std::printf("\nload per object (us) = parse [template delete + file read + document read] + copy [write +"
                " read back + awake and start]\n");
    for (const Result& r : results) {
        const double us = 1e6 / r.objects;
        const double awake = r.copyAwakeStart - r.write - r.readBack;
        std::printf("  %6d objects: %.2f = %.2f [%.2f + %.2f + %.2f] + %.2f [%.2f + %.2f + %.2f]\n", r.objects,
                    r.Load() * us, r.parse * us, r.deleteTemplate * us, r.fileRead * us, r.parseOnly * us,
                    r.copyAwakeStart * us, r.write * us, r.readBack * us, awake * us);
    }
    const double small = results[0].Load() / results[0].objects;
    const double large = results[1].Load() / results[1].objects;
    std::printf("load time per object: %.3f us at %d, %.3f us at %d; ratio %.2f (goal <= 1.15; the program fails"
                " above 1.30)\n",
                small * 1e6, results[0].objects, large * 1e6, results[1].objects, large / small);

    delete SystemEngine::system;
    SystemEngine::system = nullptr;
    return large / small <= 1.3 ? 0 : 1;
}
