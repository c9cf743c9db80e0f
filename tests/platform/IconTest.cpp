/*
 * Builds icon and image files in memory (PNG files, ICO directories holding bitmap or PNG entries
 * with colour and AND-mask rows), writes them under icons/ in the working directory, loads them
 * with Host::Internal::LoadIconSurface, and checks the size and RGBA bytes of every pixel. The
 * first test covers the formats that load and the choice of the larger entry. The second expects
 * nullptr for missing, empty, non-icon, truncated and inconsistent files.
 */
#include "platform/PlatformInternal.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <array>
#include <cstdint>

namespace {

using Bytes = std::vector<unsigned char>;
using RGBA = std::array<int, 4>;

// Little-endian: the low byte goes first, so 40 is written as 28 00.
void Put16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}
// The low half goes first, so a 32-bit value is also little-endian overall.
void Put32(Bytes& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Flattens each RGBA int quad into bytes and encodes a PNG with a stride of width × 4. The
// callback appends every chunk stb hands it.
Bytes Png(int width, int height, const std::vector<RGBA>& pixels)
{
    Bytes rgba;
    for (const RGBA& p : pixels)
        for (int c : p) rgba.push_back(static_cast<unsigned char>(c));
    Bytes png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<Bytes*>(context);
            out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
        },
        &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

// The bitmap of an icon entry: header, palette, colour rows bottom-up, mask rows.
Bytes Bitmap(int width, int height, int bits, const Bytes& palette, const std::vector<Bytes>& rowsTopDown,
             const std::vector<Bytes>& maskTopDown)
{
    Bytes out;
    // The 40-byte info header is 4 + 4 + 4 + 2 + 2 bytes plus six zero 4-byte fields.
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    // Icon bitmaps count the colour rows and the mask rows together, so a 2-row image declares 4.
    Put32(out, static_cast<std::uint32_t>(height * 2));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bits));
    // Compression, image size, both resolutions and the colour counts are all left at zero.
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    out.insert(out.end(), palette.begin(), palette.end());
    for (auto row = rowsTopDown.rbegin(); row != rowsTopDown.rend(); ++row) {
        Bytes padded = *row;
        // Rows are padded to 4-byte multiples: a 2-pixel 24-bit row of 6 bytes becomes 8.
        padded.resize((padded.size() + 3) / 4 * 4, 0);
        out.insert(out.end(), padded.begin(), padded.end());
    }
    for (auto row = maskTopDown.rbegin(); row != maskTopDown.rend(); ++row) {
        Bytes padded = *row;
        // A 1-bit mask row fits in 4 bytes for widths up to 32.
        padded.resize(4, 0);
        out.insert(out.end(), padded.begin(), padded.end());
    }
    return out;
}

struct Entry {
    int width;
    int height;
    int bits;
    Bytes data;
};

Bytes Icon(const std::vector<Entry>& entries)
{
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(entries.size()));
    // Image data starts after the 6-byte header and 16 bytes per directory entry, so for one entry
    // it starts at 22.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const Entry& e : entries) {
        out.push_back(static_cast<unsigned char>(e.width));
        out.push_back(static_cast<unsigned char>(e.height));
        // Colour count and reserved byte are zero.
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);
        Put16(out, static_cast<unsigned>(e.bits));
        Put32(out, static_cast<std::uint32_t>(e.data.size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(e.data.size());
    }
    // Data is appended in directory order, so each offset recorded above matches its bytes.
    for (const Entry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

// Writes the bytes to icons/<name> under the working directory and returns that path for the
// loader.
std::string Save(const std::string& name, const Bytes& bytes)
{
    std::filesystem::path path = std::filesystem::current_path() / "icons" / name;
    TestSupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path.string();
}

RGBA PixelAt(SDL_Surface* surface, int x, int y)
{
    // Reads 4 bytes per pixel using the surface pitch; the expectations show byte order R, G, B,
    // A.
    const unsigned char* p = static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(PlatformIcon, LoadsIconFilesAndImages)
{
    const RGBA red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 128}, clear{0, 0, 0, 0};
    const RGBA white{255, 255, 255, 255}, grey{128, 128, 128, 255}, yellow{255, 255, 0, 255};

    // 32-bit entry with alpha, beside a smaller one that must not be chosen.
    Bytes bgra32 = Bitmap(2, 2, 32, {}, {{0, 0, 255, 255, 0, 255, 0, 255}, {255, 0, 0, 128, 0, 0, 0, 0}}, {{0}, {0}});
    // The one-pixel entry comes first in the directory, but the expected 2×2 result shows that the
    // larger entry is loaded.
    Bytes small = Bitmap(1, 1, 32, {}, {{255, 255, 255, 255}}, {{0}});
    // 24-bit entry: the mask makes the top-right pixel transparent.
    Bytes bgr24 = Bitmap(2, 2, 24, {}, {{0, 0, 255, 0, 255, 0}, {255, 255, 255, 128, 128, 128}}, {{0x40}, {0x00}});
    // 4-bit paletted entry, three pixels in one row.
    Bytes palette4 = {0, 0, 255, 0, 0, 255, 255, 0, 255, 255, 255, 0};
    // The palette is stored as B, G, R, 0: index 0 is red, 1 is yellow, 2 is white. Nibbles 1, 0,
    // 2 give yellow, red, white; the fourth nibble is padding.
    Bytes paletted = Bitmap(3, 1, 4, palette4, {{0x10, 0x20}}, {{0}});
    // Offset 32 of the info header is the colour-count field; a 4-bit bitmap otherwise implies a
    // 16-entry palette.
    paletted[32] = 3; // colours used

    struct Case {
        std::string name;
        Bytes file;
        int width;
        int height;
        std::vector<RGBA> pixels; // top row first
    };
    // Row four: mask bit 0x40 marks the second pixel of the top row, so green comes out with alpha
    // 0 and its colour kept.
    const std::vector<Case> cases = {
        {"plain.png", Png(2, 1, {red, blue}), 2, 1, {red, blue}},
        {"png-entry.ico", Icon({{2, 1, 32, Png(2, 1, {green, red})}}), 2, 1, {green, red}},
        {"bitmap32.ico", Icon({{1, 1, 32, small}, {2, 2, 32, bgra32}}), 2, 2, {red, green, blue, clear}},
        {"bitmap24.ico", Icon({{2, 2, 24, bgr24}}), 2, 2, {red, RGBA{0, 255, 0, 0}, white, grey}},
        {"paletted.ico", Icon({{3, 1, 4, paletted}}), 3, 1, {yellow, red, white}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is written to disk first, because the loader takes a path.
        SDL_Surface* surface = Host::Internal::LoadIconSurface(Save(c.name, c.file));
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->w, c.width);
        EXPECT_EQ(surface->h, c.height);
        // Index i maps to x = i % width and y = i / width, matching the top-row-first expected
        // list.
        for (int i = 0; i < c.width * c.height; ++i)
            EXPECT_EQ(PixelAt(surface, i % c.width, i / c.width), c.pixels[i]) << "pixel " << i;
        SDL_FreeSurface(surface);
    }
}

TEST(PlatformIcon, MissingOrBrokenFilesGiveNoIcon)
{
    // An all-zero 2×2 32-bit bitmap serves as the valid base for each broken variant.
    Bytes bitmap = Bitmap(2, 2, 32, {}, {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}, {{0}, {0}});
    Bytes truncated = Icon({{2, 2, 32, bitmap}});
    truncated.erase(truncated.end() - 10, truncated.end()); // the last ten bytes cut off
    Bytes hugeBitmap = bitmap;
    hugeBitmap[5] = 0x01; // 258 pixels wide: far more than the data holds
    Bytes badBits = bitmap;
    // Offset 14 is the bit-count field, so the bitmap claims 7 bits per pixel while the directory
    // says 32.
    badBits[14] = 7;

    // This path is never written, so the file does not exist.
    EXPECT_EQ(Host::Internal::LoadIconSurface("icons/no-such-icon.ico"), nullptr);
    EXPECT_EQ(Host::Internal::LoadIconSurface(Save("empty.ico", {})), nullptr);
    EXPECT_EQ(Host::Internal::LoadIconSurface(Save("text.ico", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'c', 'o'})),
              nullptr);
    EXPECT_EQ(Host::Internal::LoadIconSurface(Save("truncated.ico", truncated)), nullptr);
    EXPECT_EQ(Host::Internal::LoadIconSurface(Save("huge.ico", Icon({{2, 2, 32, hugeBitmap}}))), nullptr);
    EXPECT_EQ(Host::Internal::LoadIconSurface(Save("bits.ico", Icon({{2, 2, 32, badBits}}))), nullptr);
}
