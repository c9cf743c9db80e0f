#pragma once

#include "core/Export.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// What kind of file an asset path names, by its extension (after the last ".",
// compared exactly): "png", "jpg", "jpeg" images, "ogg", "wav" sounds, "ttf" fonts.
enum class AssetKind { None, Image, Sound, Font };

// A file decoded off the caches' threads, waiting to be moved into its cache. The
// kinds are the caches' own (GraphicEngine, AudioEngine).
struct LUMORA_API DecodedAsset {
    virtual ~DecodedAsset() = default;
};

// The caches the loader works for (the graphic engine for images and fonts, the audio
// engine for sounds).
class LUMORA_API AssetCache {
public:
    virtual ~AssetCache() = default;
    // Any thread: the decoded file, or null when it cannot be loaded (the reason is
    // logged here, with the path).
    virtual std::unique_ptr<DecodedAsset> Decode(AssetKind kind, const std::string& path) = 0;
    // Moves a decoded file into the cache (on the main thread when `deadline` is set:
    // the work stops once the deadline has passed, to go on at the next call; false
    // until it is done). Without a deadline it is done at once, on any thread.
    virtual bool Adopt(AssetKind kind, const std::string& path, DecodedAsset& decoded,
                       const std::chrono::steady_clock::time_point* deadline) = 0;
    // Main thread: frees what the asset holds (texture, samples); its object stays in
    // the cache, so the pointers to it stay valid, and a later load fills it again.
    virtual void Release(AssetKind kind, const std::string& path) = 0;
};

// The engine's asset loader, owned by the SystemEngine (`assets`). Files are decoded
// on a small pool of worker threads of its own (WorkerCount threads, started with the
// engine and stopped with it; they never touch OpenGL or the scene); the decoded files
// are moved into the caches on the main thread, each frame within a time budget.
//
// Residency. Every loaded asset belongs to the level it was asked for under: a level
// change (unload, then load) frees every asset that the incoming level does not name
// and that nothing prefetched, once the old levels are gone, and the incoming level
// then gets its own, already decoded when they were prefetched. What a level names is
// read from its document and, through them, the prefabs and levels it names: every
// element whose text is the path of an asset file. Assets asked for by code (a sound
// played by its path, a prefab instantiated by name) are kept from the moment they are
// asked for to the next level change; PrefetchLevel can name them (files or folders)
// so that they are decoded before play. The engine's own assets (the default texture,
// the default fonts and sound) are never freed.
//
// A load of an asset that is not ready (LoadSprite, LoadAudio, LoadFont) gets it at
// once: a file only queued is decoded on the calling thread, one being decoded is
// waited for, one decoded is moved into the cache there and then.
//
// Deterministic runs (EngineClock): each frame moves a fixed number of files into the
// caches, in the order they were asked for, waiting for their decoding, so that what
// a frame shows does not depend on the threads' timing.
class LUMORA_API AssetLoader {
public:
    // Worker threads decoding at once (the browser build takes them from its fixed pool).
    static constexpr int WorkerCount = 2;
    // Files moved into the caches per frame in deterministic runs.
    static constexpr int DeterministicPerFrame = 4;

    AssetLoader();
    ~AssetLoader();
    AssetLoader(const AssetLoader&) = delete;
    AssetLoader& operator=(const AssetLoader&) = delete;

    // The kind of asset a path names (by its extension), None for any other file.
    static AssetKind KindOf(const std::string& path);
    // The asset files a level or prefab document names, in document order, through the
    // levels and prefabs it names too (each document read once). Missing documents
    // name nothing.
    static std::vector<std::string> NamedAssets(const std::string& documentPath);
    // The asset files below a folder (every level down), sorted by path; paths are
    // joined with "/".
    static std::vector<std::string> AssetsInFolder(const std::string& folder);

    // The cache that decodes and adopts a kind (null: that kind is never loaded).
    void SetCache(AssetKind kind, AssetCache* cache);
    // Stops the workers and drops every decoded file not yet adopted. Called by the
    // SystemEngine before the caches go.
    void Stop();

    // Starts decoding, in the background, what the level at `levelPath` names and every
    // path of `extra` (an asset file, a document whose assets are taken as a level's,
    // or a folder of asset files), and holds them for that level: when it is loaded next
    // they are its own; until then a level change keeps them. Replaces the previous
    // prefetch (what only that one held and the current level does not use is freed).
    // The same level with the same extras again changes nothing. Any thread.
    void PrefetchLevel(const std::string& levelPath, const std::vector<std::string>& extra = {});
    // The level of the current prefetch ("" for none).
    std::string GetPrefetchedLevel();
    // Share of the prefetch already in the caches, from 0 to 1 (by file size; 1 when
    // nothing is prefetched), and whether every file of it is in (or failed).
    float GetPrefetchProgress();
    bool IsPrefetchComplete();

    // The frame's share of moving decoded files into the caches (main thread): within
    // `budget` seconds, or, in deterministic runs, DeterministicPerFrame files in order.
    void Pump(float budget);
    // Decodes and adopts every file still queued or decoding, on the calling thread
    // (main thread; tests and tools that need everything now).
    void Finish();

    // Level changes (main thread, called by the SystemEngine): before the old levels
    // go, the incoming level's assets are found (a prefetch of it is kept, otherwise
    // what its document names is prefetched now); once they are gone, everything not
    // held is freed; once the incoming level is loaded, what the prefetch held is the
    // level's own.
    void BeginLevelChange(const std::string& incomingLevel);
    void ReleaseUnheld();
    // `loadedLevel`: the level just loaded (a prefetch its behaviours started for
    // another level meanwhile goes on).
    void EndLevelChange(const std::string& loadedLevel);

    // The caches' side. Claim (any thread) is what a load does first: it marks the
    // asset as used by the current level and says what is left to do.
    enum class ClaimState {
        Resident, // in the cache: nothing to do
        Adopt,    // `decoded` is the caller's to move into the cache, then Adopted
        Failed,   // the file cannot be loaded (logged when it was decoded)
    };
    struct Claim {
        ClaimState state = ClaimState::Failed;
        std::unique_ptr<DecodedAsset> decoded;
    };
    Claim ClaimAsset(AssetKind kind, const std::string& path);
    // The caller of a Claim that gave Adopt has moved it into the cache.
    void Adopted(const std::string& path);
    // An asset the engine keeps for its whole life (never freed by a level change).
    void Pin(const std::string& path);
    // Whether the asset is in its cache now (not freed, not waiting).
    bool IsResident(const std::string& path);

    // While paused the workers take no file from the queue (what they decode already
    // goes on): loads and the pump then decode on their own threads. For tests and tools.
    void PauseWorkers(bool paused);

    // Counters for tests and benchmarks.
    std::size_t ResidentCount();
    std::size_t DecodedOnWorkers() const { return workerDecodes.load(); }

private:
    enum class State {
        Idle,     // nothing loaded (never asked for, freed, or failed)
        Queued,   // waiting for a worker
        Decoding, // a thread decodes it
        Decoded,  // decoded, waiting to be adopted
        Adopting,  // the pump moves it into its cache over several frames
        Resident,  // in its cache
        Releasing, // its cache frees it (loads of it wait)
    };
    struct Entry {
        std::string path;
        AssetKind kind = AssetKind::None;
        State state = State::Idle;
        bool failed = false;
        std::unique_ptr<DecodedAsset> decoded;
        // The level scope it was last asked for in, whether the prefetch holds it, and
        // whether it is the engine's own.
        std::uint64_t scope = 0;
        bool held = false;
        bool pinned = false;
        // File size: the weight of its share of the prefetch's progress.
        std::uint64_t weight = 1;
    };

    AssetCache* CacheFor(AssetKind kind) const;
    Entry& EntryFor(const std::string& path, AssetKind kind);
    void Enqueue(Entry& entry);
    void WorkerLoop();
    // Decodes an entry the caller has marked Decoding (without the lock held).
    void DecodeEntry(Entry& entry, std::unique_lock<std::mutex>& lock);
    void ReleaseEntry(Entry& entry, std::unique_lock<std::mutex>& lock);
    // Frees every entry neither pinned nor held (nor, with keepCurrent, asked for in
    // the current level scope). Main thread.
    void ReleaseWhere(std::unique_lock<std::mutex>& lock, bool keepCurrent);
    // Frees what lost its hold and is not the current level's (main thread).
    void ReleaseDropped(std::unique_lock<std::mutex>& lock);
    // Decodes (or waits for) and adopts one entry at once (main thread, lock held).
    void SettleEntry(Entry& entry, std::unique_lock<std::mutex>& lock);
    // Adopts an entry the pump holds (lock held on entry and exit).
    bool AdoptStep(Entry& entry, std::unique_lock<std::mutex>& lock,
                   const std::chrono::steady_clock::time_point* deadline);
    std::vector<std::string> PrefetchPaths(const std::string& levelPath, const std::vector<std::string>& extra);

    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable stateChanged;
    std::unordered_map<std::string, Entry> entries;
    std::deque<Entry*> queue;
    // Entries to move into the caches, in the order they were asked for.
    std::deque<Entry*> toAdopt;
    // The prefetch: its level, its extras and its entries.
    std::string prefetchLevel;
    std::vector<std::string> prefetchExtra;
    std::vector<Entry*> prefetched;
    // Entries that lost their hold while not on the main thread, freed by the pump.
    bool dropPending = false;
    std::uint64_t scope = 1;
    std::vector<std::thread> workers;
    bool stopping = false;
    bool workersPaused = false;
    AssetCache* images = nullptr;
    AssetCache* fonts = nullptr;
    AssetCache* sounds = nullptr;
    std::thread::id mainThread;
    std::atomic<std::size_t> workerDecodes{0};
};
