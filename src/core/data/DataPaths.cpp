/*
 * Builds every file and folder path of the program from a few roots and checks an installation
 * against them. MakeDataPaths derives each path by joining strings with "/". LibraryPaths and
 * InstallationPaths list fixed subsets in a fixed order. CheckInstallation grades the installation
 * by which of those paths exist.
 */
#include "data/DataPaths.h"

#include <filesystem>
#include <system_error>

namespace fnk {

DataPaths MakeDataPaths(const DataRoots& roots)
{
    DataPaths p;
    p.roots = roots;
    const std::string& data = roots.dataRoot;
    // The trade folder sits under the desktop directory, not under the data root.
    const std::string trade = roots.desktopDir + "/" + kTradeFolderName;

    p.resourceLibrary = roots.shareDir + "/" + kResourceLibraryName;
    p.diaryFolder = data + "/diary";
    // The temp folder is inside the diary folder, so the download file and download record live in
    // the diary tree.
    p.tempFolder = p.diaryFolder + "/tmp";
    p.freeFolder = data + "/FreeFennock";
    p.imageFolder = data + "/image";
    p.itemsFolder = data + "/items";
    p.settingsFile = data + "/" + kSettingsFileName;
    p.clientFile = data + "/" + kClientFileName;
    p.editionFile = data + "/" + kEditionFileName;
    p.guideSource = data + "/guide.html";
    p.soundFolder = data + "/sound";
    p.tradeFolder = trade;
    p.tradeGuide = trade + "/guide.html";
    p.initialItemSet = data + "/initial_items_set.fnk";
    p.failureMovie = p.imageFolder + "/common/failure.swf";
    p.stateFolder = roots.stateDir;
    p.configFile = roots.configFile;

    // Prefixes end in "/" so a file name can be appended directly.
    p.itemsPrefix = p.itemsFolder + "/";
    p.categoryIndex = p.itemsFolder + "/categoryindex";
    p.diaryPrefix = p.diaryFolder + "/";
    p.diaryIndex = p.diaryFolder + "/diaryindex";
    p.sheetInfo = p.diaryFolder + "/sheetinfo";
    p.downloadFile = p.tempFolder + "/dl.fnk";
    p.freePackage = p.freeFolder + "/FreeFennock.fnk";
    p.downloadRecord = p.tempFolder + "/dlrecord.ini";
    p.tradeFile = trade + "/" + kTradeFileName;
    return p;
}

std::array<std::string, 9> LibraryPaths(const DataPaths& p)
{
    // The order is fixed; callers pick entries by position.
    return {p.itemsPrefix, p.categoryIndex, p.diaryPrefix, p.diaryIndex, p.sheetInfo,
            p.downloadFile, p.freePackage, p.downloadRecord, p.tradeFile};
}

std::array<std::string, 16> InstallationPaths(const DataPaths& p)
{
    return {p.resourceLibrary, p.roots.dataRoot, p.guideSource, p.settingsFile,
            p.clientFile, p.editionFile, p.diaryFolder, p.diaryIndex,
            p.sheetInfo, p.tempFolder, p.freeFolder, p.imageFolder,
            p.failureMovie, p.itemsFolder, p.categoryIndex, p.soundFolder};
}

int CheckInstallation(const DataPaths& paths)
{
    auto exists = [](const std::string& path) {
        std::error_code ec;
        return !path.empty() && std::filesystem::exists(path, ec);
    };
    const auto all = InstallationPaths(paths);
    // Index 0 is the resource library, and its absence is reported before any other check.
    if (!exists(all[0]))
        return kInstallationNoResources;
    // A data root that is empty or relative counts all other fifteen paths as missing.
    const bool rootUsable = !paths.roots.dataRoot.empty() && paths.roots.dataRoot.front() == '/';
    int missing = 0;
    for (size_t i = 1; i < all.size(); ++i)
        if (!rootUsable || !exists(all[i]))
            ++missing;
    // Example: all fifteen other paths missing gives kInstallationNoUserData, while one to
    // fourteen missing gives kInstallationDamaged.
    if (missing == static_cast<int>(all.size()) - 1)
        return kInstallationNoUserData;
    if (missing > 0)
        return kInstallationDamaged;
    return kInstallationOk;
}

} // namespace fnk
