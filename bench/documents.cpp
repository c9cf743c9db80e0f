// Document reading and writing against pugixml.
//
// A synthetic level of N game objects (each with a transform and two behaviours, in
// trees of depth 4) is generated as document text and read into live objects. Timed
// regions (best of 7 runs, wall clock):
//   read      the reader's construction (it copies the text, as pugixml's load_buffer
//             does), Element("Serialiser", level) and the reader's destruction:
//             parsing, object creation through the registry, back-references
//             (resolved as they are read) and the ownership pass of each game object.
//   creation  the registry part of reading alone: the same objects created through
//             the registered kinds' New with no text, so parse + fix-up = read -
//             creation (an estimate: the two interleave in the reader).
//   delete    deleting the level read (its objects and components); not part of read.
//   write     writing the level back to text (the generated text is the writer's).
//   pugixml   pugi::xml_document::load_buffer of the same text, the document's own
//             destruction included.
// Prints the breakdown per object at each size and the ratio of reading to pugixml's
// parsing.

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

// The best of several runs: the machine is shared, and the other programs' load only
// ever adds time.
double Best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// Best of `runs` timings of `work` in milliseconds.
double TimeIt(int runs, const std::function<void()>& work)
{
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        work();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Best(samples);
}

double Milliseconds(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct Row {
    int objects;
    double megabytes, readMs, creationMs, deleteMs, writeMs, pugiMs;
};

// The objects of one level made through the registry with no text: a game object, a
// transform and two behaviours per object, as in the generated level.
double TimeCreation(int objects)
{
    Reflection::Type::Value* kinds[] = {Reflection::typeTable.at("GameObject").GetValue(),
                                        Reflection::typeTable.at("Transform").GetValue(),
                                        Reflection::typeTable.at("Behaviour").GetValue(),
                                        Reflection::typeTable.at("Behaviour").GetValue()};
    std::vector<void*> made;
    made.reserve(static_cast<std::size_t>(objects) * 4);
    auto start = Clock::now();
    for (int i = 0; i < objects; ++i)
        for (Reflection::Type::Value* kind : kinds) made.push_back(kind->New());
    double ms = Milliseconds(start);
    for (std::size_t i = made.size(); i-- > 0;) kinds[i % 4]->Delete(made[i]);
    return ms;
}

Row Measure(int objects)
{
    const std::string text = MakeLevel(objects);
    Row row{objects, text.size() / 1e6, 0, 0, 0, 0, 0};
    const int runs = 7;

    std::vector<double> reads, deletes;
    for (int i = 0; i < runs; ++i) {
        Level* level = nullptr;
        auto start = Clock::now();
        {
            Serialisation::Serialiser reader(text);
            reader.Element("Serialiser", level);
        }
        reads.push_back(Milliseconds(start));
        start = Clock::now();
        delete level;
        deletes.push_back(Milliseconds(start));
    }
    row.readMs = Best(reads);
    row.deleteMs = Best(deletes);
    std::vector<double> creations;
    for (int i = 0; i < runs; ++i) creations.push_back(TimeCreation(objects));
    row.creationMs = Best(creations);

    Level* kept = nullptr;
    {
        Serialisation::Serialiser reader(text);
        reader.Element("Serialiser", kept);
    }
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

    std::printf("\nDocument reading (parse + object creation) against pugixml parsing; best of 7 runs"
                " (wall clock)\n\n");
    std::printf("| objects | MB | read ms | creation ms | parse + fix-up ms | delete ms | write ms | pugixml ms |"
                " read / pugixml | (read + delete) / pugixml | read ns/byte |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Row& row : rows)
        std::printf("| %d | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.2fx | %.2fx | %.2f |\n", row.objects,
                    row.megabytes, row.readMs, row.creationMs, row.readMs - row.creationMs, row.deleteMs, row.writeMs,
                    row.pugiMs, row.readMs / row.pugiMs, (row.readMs + row.deleteMs) / row.pugiMs,
                    row.readMs * 1e6 / (row.megabytes * 1e6));
    std::printf("\nPer object (us): read = creation + parse and fix-up; delete separate\n");
    for (const Row& row : rows) {
        const double scale = 1e3 / row.objects;
        std::printf("  %6d objects: read %.2f = creation %.2f + parse and fix-up %.2f; delete %.2f; pugixml %.2f\n",
                    row.objects, row.readMs * scale, row.creationMs * scale, (row.readMs - row.creationMs) * scale,
                    row.deleteMs * scale, row.pugiMs * scale);
    }
    double perByte10 = rows[0].readMs / rows[0].megabytes;
    double perByte40 = rows[1].readMs / rows[1].megabytes;
    std::printf("\nTime per byte at 40,000 objects / at 10,000: %.2fx (goal <= 1.3x)\n", perByte40 / perByte10);
    for (const Row& row : rows)
        std::printf("Reading / pugixml at %d objects: %.2fx (goal <= 2.0x)\n", row.objects, row.readMs / row.pugiMs);

    delete SystemEngine::system;
    SystemEngine::system = nullptr;
    return 0;
}
