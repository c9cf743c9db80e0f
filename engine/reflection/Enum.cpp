/*
 * Holds an enumeration value as an index into a list of names that concrete enumerations fill
 * through Split. Split parses each distinct declaration list once and serves later constructions
 * from a process-wide cache guarded by a shared mutex. Documents see only the index, written as
 * the element "Value", and instances are allocated through the tracked allocator under the tag
 * "Enum".
 */
#include "reflection/Enum.h"

#include "reflection/Serialiser.h"

#include <regex>
#include <shared_mutex>

namespace Reflection {

void Enum::Serialise(Serialisation::Serialiser& serialiser) { serialiser.Element("Value", index); }

Enum* Enum::Clone() const { return new Enum(*this); }
std::string Enum::GetTypeName() const { return "Enum"; }
// The view of an enumeration has no members and enumeration kinds print nothing.
std::string Enum::ToString() const { return GetType().ToString(); }
Type Enum::GetType() const { return Type(*this); }
std::intptr_t Enum::GetInstanceID() { return reinterpret_cast<std::intptr_t>(this); }

bool Enum::Equal(const Enum& other) const
{
    return std::memcmp(static_cast<const void*>(this), static_cast<const void*>(&other), sizeof(Enum)) == 0;
}

Enum& Enum::operator=(unsigned int i)
{
    index = i;
    return *this;
}

Enum& Enum::operator=(const Enum& other)
{
    index = other.index;
    names = other.names;
    return *this;
}

void* Enum::operator new(std::size_t size) { return TrackedAllocate(size, "Enum"); }
void Enum::operator delete(void* block) noexcept { TrackedFree(block); }

unsigned int Enum::Split(const std::string& list)
{
    // Declaration lists are few and fixed; their matches are computed once each.
    static std::shared_mutex cacheMutex;
    static std::unordered_map<std::string, std::vector<std::string>> cache;
    {
        std::shared_lock<std::shared_mutex> lock(cacheMutex);
        auto found = cache.find(list);
        if (found != cache.end()) {
            names.insert(names.end(), found->second.begin(), found->second.end());
            // The count includes any names the instance already held, since Split appends rather
            // than replaces.
            return static_cast<unsigned int>(names.size());
        }
    }
    static const std::regex pattern("([A-z]+\\d?)", std::regex::ECMAScript);
    std::vector<std::string> matches;
    // For "Static, Dynamic, Kinematic" the matches are the three names; commas and spaces only
    // separate them.
    for (auto it = std::sregex_iterator(list.begin(), list.end(), pattern); it != std::sregex_iterator(); ++it)
        matches.push_back(it->str(0));
    names.insert(names.end(), matches.begin(), matches.end());
    std::unique_lock<std::shared_mutex> lock(cacheMutex);
    // Two threads that miss at once both parse; emplace keeps the first entry and drops the
    // second.
    cache.emplace(list, std::move(matches));
    return static_cast<unsigned int>(names.size());
}

void Enum::InitReflection(Type&) {}

} // namespace Reflection
