// Document reading and writing against pugixml.
//
// A synthetic level of N game objects (each with a transform and a few reflected
// components, in trees of depth 4) is generated as document text, read into live
// objects (parse and object creation through the registry), written back, and the
// same text is parsed by pugixml. Prints a table with the ratio of our reading to
// pugixml's parsing and the time per byte at each size.

#include "core/SystemEngine.h"
#include "reflection/Serialiser.h"
#include "scene/Level.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void AppendVector(std::string& out, const char* name, float x, float y, float z)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "<%s type=\"Vector3\">\n<X type=\"float\">%f</X>\n<Y type=\"float\">%f</Y>\n"
                  "<Z type=\"float\">%f</Z>\n</%s>\n",
                  name, x, y, z, name);
    out += buffer;
}

// One game object in the writer's exact form, with `depth` more levels of children.
void AppendObject(std::string& out, int& counter, int depth, int fanout, int total)
{
    int id = counter++;
    float x = static_cast<float>(id % 100), y = static_cast<float>(id / 100);
    out += "<Item type=\"GameObject\">\n<Name type=\"std::string\">Object ";
    out += std::to_string(id);
    out += "</Name>\n<Tag type=\"std::string\">Prop</Tag>\n<IsActive type=\"bool\">1</IsActive>\n<Childrens>";
    bool children = depth > 0 && counter < total;
    if (!children) {
        out += " </Childrens>\n";
    } else {
        out += "\n";
        for (int i = 0; i < fanout && counter < total; ++i) AppendObject(out, counter, depth - 1, fanout, total);
        out += "</Childrens>\n";
    }
    out += "<Components>\n<Item type=\"Transform\">\n<IsEnabled type=\"bool\">1</IsEnabled>\n";
    AppendVector(out, "LocalPosition", x, y, 0);
    AppendVector(out, "WorldPosition", x, y, 0);
    AppendVector(out, "LocalRotation", 0, 0, static_cast<float>(id % 360));
    AppendVector(out, "WorldRotation", 0, 0, static_cast<float>(id % 360));
    AppendVector(out, "LocalScale", 1, 1, 1);
    AppendVector(out, "WorldScale", 1, 1, 1);
    out += "</Item>\n<Item type=\"Behaviour\">\n<IsEnabled type=\"bool\">1</IsEnabled>\n</Item>\n"
           "<Item type=\"Behaviour\">\n<IsEnabled type=\"bool\">0</IsEnabled>\n</Item>\n</Components>\n</Item>\n";
}

std::string MakeLevel(int objects)
{
    std::string out = "<Serialiser type=\"Level\">\n<Root type=\"GameObject\">\n<Name type=\"std::string\">Bench"
                      "</Name>\n<Tag type=\"std::string\"></Tag>\n<IsActive type=\"bool\">1</IsActive>\n<Childrens>\n";
    int counter = 0;
    while (counter < objects) AppendObject(out, counter, 3, 4, objects);
    out += "</Childrens>\n<Components>\n<Item type=\"Transform\">\n<IsEnabled type=\"bool\">1</IsEnabled>\n";
    AppendVector(out, "LocalPosition", 0, 0, 0);
    AppendVector(out, "WorldPosition", 0, 0, 0);
    AppendVector(out, "LocalRotation", 0, 0, 0);
    AppendVector(out, "WorldRotation", 0, 0, 0);
    AppendVector(out, "LocalScale", 1, 1, 1);
    AppendVector(out, "WorldScale", 1, 1, 1);
    out += "</Item>\n</Components>\n</Root>\n</Serialiser>";
    return out;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median of `runs` timings of `work` in milliseconds.
double TimeIt(int runs, const std::function<void()>& work)
{
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        work();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(samples);
}

struct Row {
    int objects;
    double megabytes, readMs, writeMs, pugiMs;
};

Row Measure(int objects)
{
    const std::string text = MakeLevel(objects);
    Row row{objects, text.size() / 1e6, 0, 0, 0};
    const int runs = objects <= 10000 ? 7 : 3;

    Level* kept = nullptr;
    row.readMs = TimeIt(runs, [&] {
        Level* level = nullptr;
        Serialisation::Serialiser reader(text);
        reader.Element("Serialiser", level);
        if (kept) delete kept;
        kept = level;
    });
    // The generated text is in the writer's exact form: writing reproduces it.
    std::string written;
    row.writeMs = TimeIt(runs, [&] {
        Serialisation::Serialiser writer;
        writer.Element("Serialiser", kept);
        written = writer.GetText();
    });
    if (written != text) std::fprintf(stderr, "warning: written text differs from the generated level\n");
    delete kept;

    row.pugiMs = TimeIt(runs, [&] {
        pugi::xml_document document;
        pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
        if (!result) std::fprintf(stderr, "pugixml: %s\n", result.description());
    });
    return row;
}

} // namespace

int main()
{
    // Reading creates objects through the registry; no window or level is needed.
    SystemEngine::system = new SystemEngine();

    std::vector<Row> rows;
    for (int objects : {10000, 40000}) rows.push_back(Measure(objects));

    std::printf("\nDocument reading (parse + object creation) against pugixml parsing\n\n");
    std::printf("| objects | MB | read ms | write ms | pugixml ms | read / pugixml | read ns/byte |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Row& row : rows)
        std::printf("| %d | %.1f | %.1f | %.1f | %.1f | %.2fx | %.2f |\n", row.objects, row.megabytes, row.readMs,
                    row.writeMs, row.pugiMs, row.readMs / row.pugiMs, row.readMs * 1e6 / (row.megabytes * 1e6));
    double perByte10 = rows[0].readMs / rows[0].megabytes;
    double perByte40 = rows[1].readMs / rows[1].megabytes;
    std::printf("\nTime per byte at 40,000 objects / at 10,000: %.2fx (goal <= 1.3x)\n", perByte40 / perByte10);
    std::printf("Reading / pugixml at 10,000 objects: %.2fx (goal <= 3x)\n", rows[0].readMs / rows[0].pugiMs);

    delete SystemEngine::system;
    SystemEngine::system = nullptr;
    return 0;
}
