// The editor's view of the Assets folder: the Project tree and the asset loader.

#include "editor/Editor.h"

#include "audio/AudioEngine.h"
#include "core/Splash.h"
#include "core/SystemEngine.h"
#include "editor/EditorInternal.h"
#include "graphics/GraphicEngine.h"
#include "platform/Platform.h"

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Builds the tree below `folder` depth-first. Each child's path is `prefix` + "/" + its name, so
// from the root call paths read like "Assets/Sprites/hero.png".
void ScanSubFolders(const fs::path& folder, const std::string& prefix, EditorInternal::AssetNode& node)
{
    // A folder that cannot be listed yields no children instead of throwing, and the tree shows it
    // empty.
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (const auto& entry : fs::directory_iterator(folder, error)) entries.push_back(entry);
    // Folders come before files, and each group is ordered by file name.
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        const bool folderA = a.is_directory(), folderB = b.is_directory();
        if (folderA != folderB) return folderA;
        return a.path().filename() < b.path().filename();
    });
    for (const auto& entry : entries) {
        EditorInternal::AssetNode child;
        child.name = Host::Utf8FromPath(entry.path().filename());
        child.path = prefix + "/" + child.name;
        child.folder = entry.is_directory(error);
        // Folders reached through links are listed but not entered: the tree stays
        // inside Assets.
        if (child.folder && !entry.is_symlink(error)) ScanSubFolders(entry.path(), child.path, child);
        node.children.push_back(std::move(child));
    }
}

// Appends every file of the tree, in the order the Project panel lists them; folders themselves
// are never queued.
void QueueFiles(const EditorInternal::AssetNode& node, std::deque<std::string>& queue)
{
    for (const auto& child : node.children) {
        if (child.folder) QueueFiles(child, queue);
        else queue.push_back(child.path);
    }
}

} // namespace

void Editor::RefreshProjectTree()
{
    // Starts from an empty root, so files deleted on disk drop out of the tree.
    ui->assets = EditorInternal::AssetNode();
    ui->assets.name = AssetsFolder;
    ui->assets.path = AssetsFolder;
    ui->assets.folder = true;
    ScanSubFolders(AssetsFolder, AssetsFolder, ui->assets);
}

void Editor::LoadAssets()
{
    QueueFiles(ui->assets, ui->pendingAssets);
    // The total counts everything still queued, and the Loader panel measures its progress against
    // it.
    ui->loaderTotal = ui->pendingAssets.size();
    ui->showLoader = !ui->pendingAssets.empty();
}

void Editor::UnloadAssets()
{
    ui->pendingAssets.clear();
    ui->loaderTotal = 0;
    ui->loaderCurrent.clear();
    ui->showLoader = false;
}

bool Editor::PreloadNextAsset()
{
    SystemEngine* engine = SystemEngine::system;
    // Takes one file per call. EditorUpdate calls it once a frame, so a queue of 40 files loads
    // over 40 frames while the editor keeps drawing.
    if (!engine || ui->pendingAssets.empty()) return false;
    const std::string path = ui->pendingAssets.front();
    ui->pendingAssets.pop_front();
    ui->loaderCurrent = path;
    // The same caches the splash screen fills.
    Splash::PreloadAsset(path);
    return true;
}
