/*
 * Keeps a lock-guarded map of every block from TrackedAllocate, keyed by address, and implements
 * the Type and Member reflection model. A Type holds a Value accessor and Members, and each Member
 * owns a heap Type of its own that copies deep-clone. Bind turns a descriptor into a view of one
 * object: registered members are copied from typeTable and re-pointed at the object's fields,
 * recursively. UpcastOffset finds and caches where a base class lies inside a value kind's class.
 */
#include "reflection/Reflection.h"

#include <climits>

namespace Reflection {

Type::Value::~Value() = default;

void* TrackedAllocate(std::size_t size, const char* typeName)
{
    // A zero size is raised to 1 so malloc returns a real block that can be tracked and freed.
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    // If building or inserting the entry throws, the block is freed and the exception passed on,
    // so no untracked block is left behind.
    try {
        std::pair<std::string, void*> entry(typeName, block);
        std::lock_guard<std::mutex> lock(MemoryMutex());
        // Fresh blocks often come at rising addresses: the end is tried first, which
        // costs nothing when it is the right place.
        memoryTables.insert_or_assign(memoryTables.end(), reinterpret_cast<std::uintptr_t>(block), std::move(entry));
    } catch (...) {
        std::free(block);
        throw;
    }
    return block;
}

void TrackedFree(void* block) noexcept
{
    if (!block) return;
    {
        std::lock_guard<std::mutex> lock(MemoryMutex());
        // Erasing before freeing matters: in the other order another thread could get the same
        // address from malloc and register it, and this erase would remove the new object's entry.
        memoryTables.erase(reinterpret_cast<std::uintptr_t>(block));
    }
    std::free(block);
}

std::size_t LiveObjectCount()
{
    std::lock_guard<std::mutex> lock(MemoryMutex());
    return memoryTables.size();
}

// ---------------------------------------------------------------------------

Type::Type(Value* value_, std::string name_) : value(value_), name(std::move(name_)) {}

// The held value is cloned, so the copy never shares a Value with the source.
Type::Type(const Type& other)
    : value(other.value ? other.value->Clone() : nullptr), name(other.name), members(other.members)
{
}

Type::Type(Type&& other) noexcept
    : value(std::exchange(other.value, nullptr)), name(std::move(other.name)), members(std::move(other.members))
{
}

// Assignment replaces the held value only; name and members stay.
Type& Type::operator=(const Type& other)
{
    if (this == &other) return *this;
    Value* copy = other.value ? other.value->Clone() : nullptr;
    if (value && --value->count <= 0) delete value;
    value = copy;
    return *this;
}

Type& Type::operator=(Type&& other) noexcept
{
    if (this == &other) return *this;
    if (value && --value->count <= 0) delete value;
    value = std::exchange(other.value, nullptr);
    return *this;
}

Type::~Type()
{
    // A Value is deleted once its count falls to zero or below; count starts at 1.
    if (value && --value->count <= 0) delete value;
}

Type Type::GetType(const std::string& typeName)
{
    auto found = typeTable.find(typeName);
    if (found == typeTable.end()) throw std::runtime_error("Type not found");
    // Returns a copy, so the caller holds its own clone of the registered value.
    return found->second;
}

void Type::DeleteType(void* object, const std::string& typeName)
{
    auto found = typeTable.find(typeName);
    if (found == typeTable.end() || !found->second.value) throw std::runtime_error("Type not found");
    found->second.value->Delete(object);
}

void Type::Bind()
{
    auto found = typeTable.find(name);
    if (found == typeTable.end() || !value) return;
    if (value->IsPointer()) {
        value->BindPointer();
        return;
    }
    // Registered members are descriptors without an address; each is copied, then pointed into
    // this object. Example: an object at 0x1000 with a member at offset 8 gives that member
    // 0x1008, and the recursive Bind binds its own members from there.
    members = found->second.members;
    char* base = static_cast<char*>(value->GetAddress());
    for (Member& member : members) {
        Value* bound = member.type->value->Clone();
        bound->SetAddress(base ? base + member.offset : nullptr);
        if (--member.type->value->count <= 0) delete member.type->value;
        member.type->value = bound;
        member.type->Bind();
    }
}

std::string Type::ToString() const
{
    if (members.empty()) return value ? value->ToString() : std::string();
    std::string text = "{";
    const char* base = value ? static_cast<const char*>(value->GetAddress()) : nullptr;
    for (const Member& member : members) {
        text += '"';
        text += member.name;
        text += "\" : ";
        if (base && member.type->value) text += member.type->value->ToStringAt(base + member.offset);
        text += ", ";
    }
    // The loop leaves a trailing ", ": the space is dropped and the comma becomes the closing
    // brace, so one float member x of 1.5 gives {"x" : "1.500000"}.
    text.pop_back();
    text.back() = '}';
    return text;
}

void Type::IMGUI() const
{
    if (value) value->IMGUI(*this);
}

// ---------------------------------------------------------------------------

Member::Member(Type* memberType, std::string memberName, int memberOffset, std::string memberDescription)
    : type(memberType), name(std::move(memberName)), offset(memberOffset), description(std::move(memberDescription))
{
}

// Each Member owns its Type: copies allocate a new one and the destructor deletes it.
Member::Member(const Member& other)
    : type(other.type ? new Type(*other.type) : nullptr), name(other.name), offset(other.offset),
      description(other.description)
{
}

// The source keeps a null type, so its destructor deletes nothing.
Member::Member(Member&& other) noexcept
    : type(std::exchange(other.type, nullptr)), name(std::move(other.name)), offset(other.offset),
      description(std::move(other.description))
{
}

Member& Member::operator=(const Member& other)
{
    if (this == &other) return *this;
    Type* copy = other.type ? new Type(*other.type) : nullptr;
    delete type;
    type = copy;
    name = other.name;
    offset = other.offset;
    description = other.description;
    return *this;
}

Member& Member::operator=(Member&& other) noexcept
{
    if (this == &other) return *this;
    delete type;
    type = std::exchange(other.type, nullptr);
    name = std::move(other.name);
    offset = other.offset;
    description = std::move(other.description);
    return *this;
}

Member::~Member() { delete type; }

// ---------------------------------------------------------------------------

std::ptrdiff_t UpcastOffset(const Type::Value& kind, void* sample, const std::type_info& base,
                            bool (*tryCatch)(const Type::Value&, void*, void**))
{
    // The offset of a base inside a class is fixed, so one conversion per (kind, base)
    // is enough; kinds are identified by their dynamic class.
    static std::mutex cacheMutex;
    static std::map<std::pair<const std::type_info*, const std::type_info*>, std::ptrdiff_t> cache;
    const std::type_info* kindType = &typeid(kind);
    auto key = std::make_pair(kindType, &base);
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        auto found = cache.find(key);
        if (found != cache.end()) return found->second;
    }
    void* converted = nullptr;
    // PTRDIFF_MIN marks a kind that does not convert to base, and Upcast then returns null. The
    // lock is not held during tryCatch, so two threads may compute one key; emplace keeps the
    // first result.
    std::ptrdiff_t offset = PTRDIFF_MIN;
    if (tryCatch(kind, sample, &converted)) offset = static_cast<char*>(converted) - static_cast<char*>(sample);
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache.emplace(key, offset);
    return offset;
}

} // namespace Reflection
