#include "reflection/Document.h"
#include "reflection/DocumentBufferInternal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// The spare buffer is handed out empty, whatever it held; documents read through it
// are exactly their files, a smaller one after a larger one included.
TEST(DocumentBufferTest, RecycledBuffersComeBackEmptyAndFilesReadWhole)
{
    (void)Serialisation::TakeDocumentBuffer(1u << 20); // whatever spare there was is dropped
    std::string big(3u << 20, 'x');
    const char* data = big.data();
    Serialisation::RecycleDocumentBuffer(std::move(big));
    std::string taken = Serialisation::TakeDocumentBuffer(2u << 20);
    EXPECT_TRUE(taken.empty());
    EXPECT_GE(taken.capacity(), 2u << 20);
    EXPECT_EQ(taken.data(), data); // the spare itself, not a new allocation
    Serialisation::RecycleDocumentBuffer(std::move(taken));

    const std::string path = (std::filesystem::temp_directory_path() / "lumora_document_buffer_test.txt").string();
    for (std::size_t size : {std::size_t(4u << 20), std::size_t(1536u << 10), std::size_t(5), std::size_t(0)}) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + (i * 7 + size) % 26);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        EXPECT_EQ(Serialisation::ReadDocumentText(path), content) << size;
        // A reader that took the text offers it back when it goes.
        Serialisation::Serialiser reader(Serialisation::ReadDocumentText(path));
    }
    std::remove(path.c_str());
}
