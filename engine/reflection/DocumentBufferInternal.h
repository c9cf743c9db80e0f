#pragma once

#include <cstddef>
#include <string>

namespace Serialisation {

// Recycling of the large buffers that hold document texts. A level load reads a file
// into one, then writes the live copy into another; buffers of tens of megabytes come
// straight from the system each time (beyond the allocator's largest reuse size), and
// every page of them is then faulted in and zeroed, so large levels load slower per
// object than small ones. One spare buffer is kept instead: the largest of those given
// back, between 1 MB and 256 MB. Thread-safe.

// An empty string with room for `capacity` characters: the spare when it is large
// enough, else a new one.
std::string TakeDocumentBuffer(std::size_t capacity);
// Offers a buffer that is no longer needed (its content is dropped).
void RecycleDocumentBuffer(std::string&& buffer);

} // namespace Serialisation
