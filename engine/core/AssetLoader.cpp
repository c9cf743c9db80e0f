/*
 * Finds the image, sound and font files a level names, decodes them on worker threads and gives
 * the decoded payloads to per-kind caches to adopt on the main thread. Each path has one Entry in
 * a table guarded by one mutex, whose state moves from Idle through Queued, Decoding, Decoded and
 * Adopting to Resident, and back to Idle through Releasing. PrefetchLevel gathers paths from
 * documents and folders, marks them held and queues them for the workers and the pump. Pump adopts
 * within a time budget, ClaimAsset lets a load take or decode an entry at once, and releases drop
 * entries nothing holds. workAvailable wakes workers, and stateChanged wakes anyone waiting for an
 * entry's state to move.
 */
#include "core/AssetLoader.h"

#include "core/Clock.h"
#include "core/Debug.h"
#include "platform/Platform.h"
#include "reflection/Document.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>


namespace {

using Clock = std::chrono::steady_clock;

bool EndsWith(const std::string& text, const char* suffix)
{
    const std::size_t length = std::char_traits<char>::length(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// Documents are scanned for the files they name rather than loaded as assets themselves.
bool IsDocument(const std::string& path) { return EndsWith(path, ".lumora") || EndsWith(path, ".prefab"); }

// The text of an element with the document writer's escapes undone.
std::string Unescape(const std::string& text)
{
    // Text without any '&' is returned as it is, skipping the scan.
    if (text.find('&') == std::string::npos) return text;
    static const std::pair<const char*, char> escapes[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string plain;
    // At each position every escape is tried in turn, and a '&' that starts none of them is copied
    // as is. Because i moves past a replaced escape, "&amp;lt;" gives "&lt;" and not "<".
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& escape : escapes) {
            const std::size_t length = std::char_traits<char>::length(escape.first);
            if (text.compare(i, length, escape.first) == 0) {
                plain += escape.second;
                i += length;
                replaced = true;
                break;
            }
        }
        if (!replaced) plain += text[i++];
    }
    return plain;
}

void ScanDocument(const std::string& path, std::set<std::string>& documents, std::set<std::string>& seen,
                  std::vector<std::string>& found)
{
    // A document already in the set returns at once, which stops both repeated scans and cycles
    // where documents name each other.
    if (!documents.insert(path).second) return;
    std::ifstream in(Serialisation::NativePath(path), std::ios::binary);
    // A document that cannot be opened adds nothing and reports no error.
    if (!in) return;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    // Every element text (between a tag's end and the next tag) that names a file.
    for (std::size_t close = text.find('>'); close != std::string::npos; close = text.find('>', close + 1)) {
        const std::size_t open = text.find('<', close + 1);
        if (open == std::string::npos) break;
        // Adjacent tags such as "</a><b>" have no text between them.
        if (open == close + 1) continue;
        const std::string value = Unescape(text.substr(close + 1, open - close - 1));
        // Nested documents are scanned where they are named, so found keeps the order of first
        // mention across all documents, and seen adds each asset once.
        if (IsDocument(value)) {
            ScanDocument(value, documents, seen, found);
        } else if (AssetLoader::KindOf(value) != AssetKind::None && seen.insert(value).second) {
            found.push_back(value);
        }
        close = open;
    }
}

std::uint64_t FileWeight(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(Serialisation::NativePath(path), error);
    // A missing or empty file weighs 1 and not 0, so it still counts toward prefetch progress.
    return error || size == 0 ? 1 : static_cast<std::uint64_t>(size);
}

} // namespace

AssetLoader::AssetLoader() : mainThread(std::this_thread::get_id())
{
    // Workers block on workAvailable until entries are queued and workers are not paused.
    for (int i = 0; i < WorkerCount; ++i) workers.emplace_back([this] { WorkerLoop(); });
    // Decoded images and sounds are large blocks that live for a moment (decode, then
    // upload): freeing them must give the memory back to the system.
    Host::KeepLargeBlocksMapped();
}

AssetLoader::~AssetLoader() { Stop(); }

AssetKind AssetLoader::KindOf(const std::string& path)
{
    // The extension is what follows the last dot and is matched case-sensitively, so "x.PNG" and
    // "a.b/c" both give None.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return AssetKind::None;
    const std::string extension = path.substr(dot + 1);
    if (extension == "png" || extension == "jpg" || extension == "jpeg") return AssetKind::Image;
    if (extension == "ogg" || extension == "wav") return AssetKind::Sound;
    if (extension == "ttf") return AssetKind::Font;
    return AssetKind::None;
}

std::vector<std::string> AssetLoader::NamedAssets(const std::string& documentPath)
{
    std::set<std::string> documents, seen;
    std::vector<std::string> found;
    ScanDocument(documentPath, documents, seen, found);
    return found;
}

std::vector<std::string> AssetLoader::AssetsInFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code error;
    // Paths are built as the folder, a '/', then the path relative to it, so they take the same
    // form that documents name. The first iteration error ends the walk with what was found so
    // far. Sorting gives a fixed order whatever the filesystem yields.
    const fs::path root = Host::PathFromUtf8(Serialisation::NativePath(folder));
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        std::string path = folder;
        if (!path.empty() && path.back() != '/') path += '/';
        path += Host::Utf8FromPath(it->path().lexically_relative(root), true);
        if (KindOf(path) != AssetKind::None) found.push_back(path);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// ----------------------------------------------------------------------------- workers

void AssetLoader::SetCache(AssetKind kind, AssetCache* cache)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (kind == AssetKind::Image) images = cache;
    else if (kind == AssetKind::Font) fonts = cache;
    else if (kind == AssetKind::Sound) sounds = cache;
}

void AssetLoader::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // stopping is set under the lock before the notifications, so every waiting predicate sees
        // it once it wakes.
        stopping = true;
    }
    workAvailable.notify_all();
    stateChanged.notify_all();
    for (std::thread& worker : workers)
        if (worker.joinable()) worker.join();
    // Workers are joined before the tables are cleared, because a worker holds an Entry pointer
    // while it decodes.
    workers.clear();
    // What was decoded and not adopted goes with its payload (its sprite object, its
    // sound); what is in the caches is the caches' to free.
    std::lock_guard<std::mutex> lock(mutex);
    // queue, toAdopt and prefetched hold pointers into entries, so they are cleared along with it.
    queue.clear();
    toAdopt.clear();
    prefetched.clear();
    entries.clear();
    images = fonts = sounds = nullptr;
}

AssetCache* AssetLoader::CacheFor(AssetKind kind) const
{
    switch (kind) {
    case AssetKind::Image:
        return images;
    case AssetKind::Font:
        return fonts;
    case AssetKind::Sound:
        return sounds;
    default:
        return nullptr;
    }
}

AssetLoader::Entry& AssetLoader::EntryFor(const std::string& path, AssetKind kind)
{
    // operator[] creates a missing entry, and an empty path marks it as new. The kind is set only
    // on creation, so a later call with another kind keeps the first one.
    Entry& entry = entries[path];
    if (entry.path.empty()) {
        entry.path = path;
        entry.kind = kind;
    }
    return entry;
}

void AssetLoader::Enqueue(Entry& entry)
{
    entry.state = State::Queued;
    // failed is cleared so that a retried entry no longer counts as done in progress.
    entry.failed = false;
    queue.push_back(&entry);
    // The entry goes on both lists: queue for the workers to decode and toAdopt for the pump to
    // adopt.
    toAdopt.push_back(&entry);
}

void AssetLoader::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        // Paused workers keep waiting even with work queued, but stopping always wakes them.
        // Pausing does not interrupt a decode already under way.
        workAvailable.wait(lock, [this] { return stopping || (!workersPaused && !queue.empty()); });
        if (stopping) return;
        Entry* entry = queue.front();
        queue.pop_front();
        // Claimed (decoded by a load) or freed since it was queued.
        if (entry->state != State::Queued) continue;
        entry->state = State::Decoding;
        DecodeEntry(*entry, lock);
        workerDecodes.fetch_add(1);
    }
}

// Path, kind and cache are copied while the lock is still held, because the entry may change once
// it is let go. The caller sets Decoding first, and the lock is held again on return. An exception
// is logged and treated as a failed decode.
void AssetLoader::DecodeEntry(Entry& entry, std::unique_lock<std::mutex>& lock)
{
    const std::string path = entry.path;
    AssetCache* cache = CacheFor(entry.kind);
    const AssetKind kind = entry.kind;
    lock.unlock();
    std::unique_ptr<DecodedAsset> decoded;
    try {
        if (cache) decoded = cache->Decode(kind, path);
    } catch (const std::exception& error) {
        Debug::LogError(path + ": " + error.what(), 0);
    } catch (...) {
        Debug::LogError(path + ": Unknown exception", 0);
    }
    lock.lock();
    // A level change may have freed it meanwhile: what was decoded is dropped.
    if (entry.state != State::Decoding) {
        // The dropped payload is freed with the lock let go, in the same way as ReleaseEntry frees
        // payloads.
        lock.unlock();
        decoded.reset();
        lock.lock();
    } else if (decoded) {
        entry.decoded = std::move(decoded);
        entry.state = State::Decoded;
    } else {
        // A failure leaves the entry Idle with failed set: progress counts it as done, and
        // ClaimAsset reports it Failed.
        entry.state = State::Idle;
        entry.failed = true;
    }
    stateChanged.notify_all();
}

void AssetLoader::PauseWorkers(bool paused)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        workersPaused = paused;
    }
    workAvailable.notify_all();
}

// ----------------------------------------------------------------------------- claims

AssetLoader::Claim AssetLoader::ClaimAsset(AssetKind kind, const std::string& path)
{
    // The entry is stamped with the current scope, so that a release keeping the current scope
    // spares it. decodedHere stops a second try: an entry that is Idle after this thread's own
    // decode failed is reported Failed. For example, an Idle entry is decoded here, becomes
    // Decoded on the next pass and is returned as Adopt.
    Claim claim;
    std::unique_lock<std::mutex> lock(mutex);
    Entry& entry = EntryFor(path, kind);
    entry.scope = scope;
    const bool onMain = std::this_thread::get_id() == mainThread;
    bool decodedHere = false;
    for (;;) {
        switch (entry.state) {
        case State::Resident:
            claim.state = ClaimState::Resident;
            return claim;
        case State::Idle:
            if (decodedHere) {
                claim.state = ClaimState::Failed;
                return claim;
            }
            [[fallthrough]];
        case State::Queued:
            // Not started: decoded here and now.
            entry.state = State::Decoding;
            entry.failed = false;
            DecodeEntry(entry, lock);
            decodedHere = true;
            continue;
        case State::Decoded:
            claim.decoded = std::move(entry.decoded);
            entry.state = State::Adopting;
            claim.state = ClaimState::Adopt;
            return claim;
        case State::Adopting:
            // The pump is part way through it on the main thread: a load there finishes it.
            if (onMain && entry.decoded) {
                claim.decoded = std::move(entry.decoded);
                claim.state = ClaimState::Adopt;
                return claim;
            }
            [[fallthrough]];
        case State::Releasing:
        case State::Decoding:
            if (stopping) {
                claim.state = ClaimState::Failed;
                return claim;
            }
            // Waits for whichever thread owns the entry to move its state, then runs the switch
            // again.
            stateChanged.wait(lock);
            continue;
        }
    }
}

void AssetLoader::Adopted(const std::string& path)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = entries.find(path);
        if (found != entries.end()) {
            found->second.state = State::Resident;
            found->second.decoded.reset();
            found->second.failed = false;
        }
    }
    stateChanged.notify_all();
}

void AssetLoader::Pin(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto found = entries.find(path);
    // A pinned entry is never released by ReleaseWhere, and only entries that already exist can be
    // pinned.
    if (found != entries.end()) found->second.pinned = true;
}

bool AssetLoader::IsResident(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto found = entries.find(path);
    return found != entries.end() && found->second.state == State::Resident;
}

std::size_t AssetLoader::ResidentCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<std::size_t>(std::count_if(
        entries.begin(), entries.end(), [](const auto& entry) { return entry.second.state == State::Resident; }));
}

// ----------------------------------------------------------------------------- prefetch

std::vector<std::string> AssetLoader::PrefetchPaths(const std::string& levelPath, const std::vector<std::string>& extra)
{
    // Paths come in order: the level's assets first, then each extra taken as an asset, a document
    // or a folder. A path met twice keeps its first place.
    std::vector<std::string> paths;
    std::set<std::string> seen;
    auto add = [&](const std::vector<std::string>& more) {
        for (const std::string& path : more)
            if (seen.insert(path).second) paths.push_back(path);
    };
    if (!levelPath.empty()) add(NamedAssets(levelPath));
    for (const std::string& path : extra) {
        if (KindOf(path) != AssetKind::None) add({path});
        else if (IsDocument(path)) add(NamedAssets(path));
        else add(AssetsInFolder(path));
    }
    return paths;
}

void AssetLoader::PrefetchLevel(const std::string& levelPath, const std::vector<std::string>& extra)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The same level with the same extras is not scanned again. An empty level never takes
        // this shortcut.
        if (levelPath == prefetchLevel && extra == prefetchExtra && !levelPath.empty()) return;
    }
    // The documents and folders are read without the lock.
    const std::vector<std::string> paths = PrefetchPaths(levelPath, extra);
    std::vector<std::uint64_t> weights;
    weights.reserve(paths.size());
    for (const std::string& path : paths) weights.push_back(FileWeight(path));

    std::unique_lock<std::mutex> lock(mutex);
    if (stopping) return;
    // Old held flags are cleared before the new list sets them, so assets in both lists stay held.
    for (Entry* entry : prefetched) entry->held = false;
    prefetched.clear();
    prefetchLevel = levelPath;
    prefetchExtra = extra;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const AssetKind kind = KindOf(paths[i]);
        if (!CacheFor(kind)) continue;
        Entry& entry = EntryFor(paths[i], kind);
        entry.held = true;
        entry.weight = weights[i];
        prefetched.push_back(&entry);
        // Idle entries are queued. Decoded ones go back on toAdopt so the pump adopts them.
        // Entries in other states are left as they are, and pump skips duplicates once they
        // settle.
        if (entry.state == State::Idle) Enqueue(entry);
        else if (entry.state == State::Decoded) toAdopt.push_back(&entry);
    }
    // On the main thread, unheld entries are released now. Other threads leave that to the next
    // Pump through dropPending.
    if (std::this_thread::get_id() == mainThread) ReleaseDropped(lock);
    else dropPending = true;
    lock.unlock();
    workAvailable.notify_all();
}

std::string AssetLoader::GetPrefetchedLevel()
{
    std::lock_guard<std::mutex> lock(mutex);
    return prefetchLevel;
}

float AssetLoader::GetPrefetchProgress()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Progress is weighted by file size and counts failed entries as done. A resident 3 MB sound
    // with a 1 MB image still decoding gives 0.75. An empty list gives 1.
    std::uint64_t total = 0, done = 0;
    for (const Entry* entry : prefetched) {
        total += entry->weight;
        if (entry->state == State::Resident || (entry->state == State::Idle && entry->failed)) done += entry->weight;
    }
    return total == 0 ? 1.0f : static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
}

bool AssetLoader::IsPrefetchComplete()
{
    std::lock_guard<std::mutex> lock(mutex);
    return std::all_of(prefetched.begin(), prefetched.end(), [](const Entry* entry) {
        return entry->state == State::Resident || (entry->state == State::Idle && entry->failed);
    });
}

// ----------------------------------------------------------------------------- releases

void AssetLoader::ReleaseEntry(Entry& entry, std::unique_lock<std::mutex>& lock)
{
    switch (entry.state) {
    case State::Idle:
        return;
    case State::Queued:
    case State::Decoding:
        // The worker drops what it decodes (DecodeEntry sees the state changed).
        entry.state = State::Idle;
        return;
    case State::Decoded:
    case State::Adopting: {
        // The payload is moved out and freed after the lock is let go.
        std::unique_ptr<DecodedAsset> decoded = std::move(entry.decoded);
        entry.state = State::Idle;
        lock.unlock();
        decoded.reset();
        lock.lock();
        return;
    }
    case State::Resident: {
        // Freed without the lock (the cache takes its own locks, which loads on other
        // threads may hold while they wait for this one); meanwhile loads of it wait.
        entry.state = State::Releasing;
        AssetCache* cache = CacheFor(entry.kind);
        lock.unlock();
        if (cache) cache->Release(entry.kind, entry.path);
        lock.lock();
        entry.state = State::Idle;
        stateChanged.notify_all();
        return;
    }
    case State::Releasing:
        return;
    }
}

void AssetLoader::ReleaseWhere(std::unique_lock<std::mutex>& lock, bool keepCurrent)
{
    // The entries first: the lock is let go while each is freed, and the table may
    // grow meanwhile (its entries stay where they are).
    std::vector<Entry*> dropped;
    // Candidates are collected first, because each release lets go of the lock and loads may
    // change entries meanwhile.
    for (auto& item : entries) {
        Entry& entry = item.second;
        if (entry.pinned || entry.held || (keepCurrent && entry.scope == scope) || entry.state == State::Idle)
            continue;
        dropped.push_back(&entry);
    }
    // Checked again as each comes: a load on another thread may have asked for it since.
    for (Entry* entry : dropped)
        if (!entry->pinned && !entry->held && !(keepCurrent && entry->scope == scope)) ReleaseEntry(*entry, lock);
}

void AssetLoader::ReleaseDropped(std::unique_lock<std::mutex>& lock)
{
    dropPending = false;
    ReleaseWhere(lock, true);
}

void AssetLoader::BeginLevelChange(const std::string& incomingLevel)
{
    // Prefetching is skipped when no level is given or the level is already prefetched.
    if (incomingLevel.empty() || GetPrefetchedLevel() == incomingLevel) return;
    PrefetchLevel(incomingLevel);
}

void AssetLoader::ReleaseUnheld()
{
    std::unique_lock<std::mutex> lock(mutex);
    // Every unheld, unpinned entry is released whatever its scope. scope is then bumped, so
    // entries claimed afterwards count as the new level's.
    ReleaseWhere(lock, false);
    ++scope;
    dropPending = false;
}

void AssetLoader::EndLevelChange(const std::string& loadedLevel)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Only the level that was prefetched is ended. Its entries stop being held and join the
    // current scope, so a later ReleaseDropped keeps them as assets in use.
    if (prefetchLevel != loadedLevel) return;
    for (Entry* entry : prefetched) {
        entry->held = false;
        entry->scope = scope;
    }
    prefetched.clear();
    prefetchLevel.clear();
    prefetchExtra.clear();
}

// ----------------------------------------------------------------------------- pump

bool AssetLoader::AdoptStep(Entry& entry, std::unique_lock<std::mutex>& lock, const Clock::time_point* deadline)
{
    AssetCache* cache = CacheFor(entry.kind);
    // The payload stays with the entry through adoption, so a load on this thread can take an
    // unfinished adoption over.
    entry.state = State::Adopting;
    // The payload stays with the entry while the pump works on it: a load on this
    // thread between two frames takes it over and finishes it.
    DecodedAsset* decoded = entry.decoded.get();
    const std::string path = entry.path;
    const AssetKind kind = entry.kind;
    lock.unlock();
    bool done = true;
    try {
        // Adopt may stop at the deadline and return false. The entry then stays Adopting with its
        // payload, and the next Pump or a load resumes it. A kind with no cache counts as done.
        done = !cache || cache->Adopt(kind, path, *decoded, deadline);
    } catch (const std::exception& error) {
        Debug::LogError(path + ": " + error.what(), 0);
    }
    lock.lock();
    if (done) {
        entry.decoded.reset();
        entry.state = State::Resident;
        stateChanged.notify_all();
    }
    return done;
}

void AssetLoader::Pump(float budget)
{
    std::unique_lock<std::mutex> lock(mutex);
    // Releases that PrefetchLevel put off because it ran on another thread are done here first.
    if (dropPending) ReleaseDropped(lock);
    const bool deterministic = EngineClock::IsDeterministic();
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(budget));
    int adopted = 0;
    for (std::size_t i = 0; i < toAdopt.size();) {
        Entry& entry = *toAdopt[i];
        const bool settled = entry.state == State::Resident || entry.state == State::Idle;
        if (settled) {
            toAdopt.erase(toAdopt.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (deterministic) {
            // In order, waiting for each file, a fixed number a frame.
            if (adopted == DeterministicPerFrame) break;
            SettleEntry(entry, lock);
            if (stopping) return;
            ++adopted;
            continue; // settled now: the next pass drops it from the list
        }
        // The deadline is checked only after one adoption, so every Pump adopts at least one ready
        // entry, even with a budget of 0.
        if (Clock::now() >= deadline && adopted > 0) break;
        if (entry.state == State::Decoded || (entry.state == State::Adopting && entry.decoded)) {
            ++adopted;
            // An adoption cut short by the deadline ends this Pump, and the entry stays listed to
            // resume later.
            if (!AdoptStep(entry, lock, &deadline)) break;
            continue;
        }
        // The entry is still queued or decoding, so the ones after it are tried.
        ++i; // still decoding: the next ones may be ready
    }
}

void AssetLoader::SettleEntry(Entry& entry, std::unique_lock<std::mutex>& lock)
{
    // A queued entry is decoded on this thread rather than waiting for a worker.
    if (entry.state == State::Queued) {
        entry.state = State::Decoding;
        DecodeEntry(entry, lock);
    }
    // Decoded here, by a worker, or taken by a load on another thread that adopts it.
    stateChanged.wait(lock, [&] {
        return stopping || entry.state == State::Resident || entry.state == State::Idle ||
               entry.state == State::Decoded || (entry.state == State::Adopting && entry.decoded);
    });
    if (stopping) return;
    // Adoption here has no deadline, so the entry leaves Resident, or Idle on failure.
    if (entry.state == State::Decoded || entry.state == State::Adopting) AdoptStep(entry, lock, nullptr);
}

void AssetLoader::Finish()
{
    std::unique_lock<std::mutex> lock(mutex);
    // toAdopt is drained in order, blocking on each entry, until it is empty or the loader stops.
    while (!toAdopt.empty() && !stopping) {
        Entry* entry = toAdopt.front();
        toAdopt.pop_front();
        SettleEntry(*entry, lock);
    }
}
