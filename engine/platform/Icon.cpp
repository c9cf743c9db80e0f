// Platform (platform/Platform.h), window icon: the configured image (or the built-in
// one) read and set on the game window.

#include "platform/PlatformInternal.h"

#include <stb_image.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace Host::Internal {

namespace {

using Bytes = std::vector<unsigned char>;

// Caps an icon bitmap's width and height, which bounds the buffer allocated for it.
constexpr std::uint64_t maxIconSide = 4096;

// Icon fields are little-endian: the low byte comes first.
std::uint32_t Read16(const unsigned char* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }
std::uint32_t Read32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Image {
    int width = 0;
    int height = 0;
    Bytes rgba; // top row first
};

// stb is asked for 4 channels, so the result is RGBA whatever the source holds. Sizes over
// INT32_MAX are rejected because stb takes an int length.
bool DecodeWithStb(const unsigned char* data, std::size_t size, Image& image)
{
    if (size == 0 || size > static_cast<std::size_t>(INT32_MAX)) return false;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
    if (pixels == nullptr) return false;
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return true;
}

// One device-independent bitmap of an icon file: the header, a palette for 1, 4 and
// 8 bits per pixel, the colour rows (bottom-up) and the 1-bit transparency mask.
bool DecodeIconBitmap(const unsigned char* data, std::size_t size, Image& image)
{
    // 40 bytes is the smallest header whose fields are read below.
    if (size < 40) return false;
    std::uint32_t headerSize = Read32(data);
    std::int32_t width = static_cast<std::int32_t>(Read32(data + 4));
    // The height field counts both the colour rows and the mask rows, so it is halved below.
    std::int32_t doubledHeight = static_cast<std::int32_t>(Read32(data + 8));
    std::uint32_t bits = Read16(data + 14);
    std::uint32_t compression = Read32(data + 16);
    std::uint32_t coloursUsed = Read32(data + 32);
    // Only uncompressed bitmaps are decoded.
    if (headerSize < 40 || headerSize > size || compression != 0) return false;
    if (width <= 0 || doubledHeight <= 0 || static_cast<std::uint64_t>(width) > maxIconSide) return false;
    std::int32_t height = doubledHeight / 2;
    if (height <= 0 || static_cast<std::uint64_t>(height) > maxIconSide) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;

    std::uint64_t paletteSize = 0;
    // The palette has coloursUsed entries, or 2 to the power bits when that is 0 (16 for 4-bit).
    // Each entry is 4 bytes, blue first.
    if (bits <= 8) paletteSize = coloursUsed != 0 ? coloursUsed : (1u << bits);
    if (paletteSize > 256) return false;
    const std::uint64_t w = static_cast<std::uint64_t>(width);
    const std::uint64_t h = static_cast<std::uint64_t>(height);
    // Rows are padded to 4 bytes. Width 20 at 4 bits gives (80 + 31) / 32 * 4 = 12 bytes, and its
    // 1-bit mask row gives 4 bytes.
    const std::uint64_t colourStride = (w * bits + 31) / 32 * 4;
    const std::uint64_t maskStride = (w + 31) / 32 * 4;
    const std::uint64_t paletteOffset = headerSize;
    const std::uint64_t colourOffset = paletteOffset + paletteSize * 4;
    const std::uint64_t maskOffset = colourOffset + colourStride * h;
    // The colour rows must fit in the data; the mask is optional, and hasMask is false when it
    // would run past the end.
    if (maskOffset > size) return false;
    const bool hasMask = maskOffset + maskStride * h <= size;

    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(w * h * 4), 0);
    bool anyAlpha = false;
    for (std::uint64_t y = 0; y < h; ++y) {
        // Rows are stored bottom-up, so output row y reads stored row h - 1 - y.
        const unsigned char* row = data + colourOffset + colourStride * (h - 1 - y);
        unsigned char* out = image.rgba.data() + y * w * 4;
        for (std::uint64_t x = 0; x < w; ++x, out += 4) {
            if (bits == 32 || bits == 24) {
                const unsigned char* p = row + x * (bits / 8);
                // Pixels are stored blue, green, red (then alpha) and reordered to RGBA.
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                out[3] = bits == 32 ? p[3] : 255;
                if (bits == 32 && p[3] != 0) anyAlpha = true;
            } else {
                // Packed pixels start at the high bits. At 4 bits, x = 2 takes the high nibble of
                // byte 1 and x = 3 takes its low nibble.
                std::uint64_t bit = x * bits;
                unsigned value = row[bit / 8];
                value = (value >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // An index beyond the palette falls back to entry 0.
                if (value >= paletteSize) value = 0;
                const unsigned char* entry = data + paletteOffset + value * 4;
                out[0] = entry[2];
                out[1] = entry[1];
                out[2] = entry[0];
                out[3] = 255;
            }
        }
    }
    // The mask marks transparent pixels, unless 32-bit colour already carries alpha.
    if (hasMask && !(bits == 32 && anyAlpha)) {
        for (std::uint64_t y = 0; y < h; ++y) {
            const unsigned char* row = data + maskOffset + maskStride * (h - 1 - y);
            for (std::uint64_t x = 0; x < w; ++x) {
                bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
                image.rgba[static_cast<std::size_t>((y * w + x) * 4 + 3)] = transparent ? 0 : 255;
            }
        }
    } else if (bits == 32 && !anyAlpha) {
        // A 32-bit image whose alpha is zero everywhere, with no mask, is made fully opaque.
        for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    }
    return true;
}

// Windows icon file: a directory of images; the largest (then deepest) one is used.
bool DecodeIconFile(const Bytes& file, Image& image)
{
    // An icon file starts with a reserved 0 and then type 1.
    if (file.size() < 6 || Read16(file.data()) != 0 || Read16(file.data() + 2) != 1) return false;
    std::uint32_t count = Read16(file.data() + 4);
    if (count == 0 || 6 + static_cast<std::uint64_t>(count) * 16 > file.size()) return false;

    int best = -1;
    std::uint64_t bestArea = 0;
    std::uint32_t bestBits = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* entry = file.data() + 6 + i * 16;
        // A stored width or height of 0 stands for 256.
        std::uint64_t width = entry[0] == 0 ? 256 : entry[0];
        std::uint64_t height = entry[1] == 0 ? 256 : entry[1];
        std::uint32_t bits = Read16(entry + 6);
        std::uint64_t size = Read32(entry + 8);
        std::uint64_t offset = Read32(entry + 12);
        // Entries whose data would run past the end of the file are skipped.
        if (size == 0 || offset + size > file.size()) continue;
        std::uint64_t area = width * height;
        // The larger area wins, then more bits per pixel; on a full tie the earlier entry is kept.
        if (best < 0 || area > bestArea || (area == bestArea && bits > bestBits)) {
            best = static_cast<int>(i);
            bestArea = area;
            bestBits = bits;
        }
    }
    if (best < 0) return false;
    const unsigned char* entry = file.data() + 6 + best * 16;
    const unsigned char* data = file.data() + Read32(entry + 12);
    std::size_t size = Read32(entry + 8);
    static const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // PNG-compressed entries are decoded by stb; the rest are read as bitmaps.
    if (size >= 8 && std::memcmp(data, pngSignature, 8) == 0) return DecodeWithStb(data, size, image);
    return DecodeIconBitmap(data, size, image);
}

} // namespace

SDL_Surface* LoadIconSurface(const std::string& path)
{
    // A file that cannot be opened gives null.
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    if (!in) return nullptr;
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    Image image;
    // The icon format is tried first; any other file, or an icon that fails, goes to stb.
    bool decoded = DecodeIconFile(file, image) || DecodeWithStb(file.data(), file.size(), image);
    if (!decoded || image.width <= 0 || image.height <= 0) return nullptr;

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    // Rows are copied one at a time because the surface pitch may be wider than width * 4.
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(static_cast<unsigned char*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch,
                    image.rgba.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    }
    // The surface is newly created here and passes to the caller.
    return surface;
}

} // namespace Host::Internal
