#pragma once
// Every folder and file path of the program, derived from the roots. Paths
// are UTF-8 byte strings joined with "/"; the folder prefixes handed to the
// collection library keep their trailing separator.

#include "data/DataRoots.h"

#include <array>
#include <string>

namespace fnk {

inline constexpr const char* kDataRootName = "fennock";
inline constexpr const char* kStateFolderName = "vantrelle";
inline constexpr const char* kConfigFolderName = "Orrindale";
inline constexpr const char* kConfigFileName = "Vantrelle.conf";
inline constexpr const char* kResourceLibraryName = "VantrelleRes.rcc";
inline constexpr const char* kTradeFolderName = "Fennock Trade";
inline constexpr const char* kTradeFileName = "Fennock.trd";
inline constexpr const char* kSettingsFileName = "fennock.ini";
inline constexpr const char* kClientFileName = "client.ini";
inline constexpr const char* kEditionFileName = "fennock.const";

struct DataPaths {
    DataRoots roots;

    std::string resourceLibrary; ///< share folder + "/VantrelleRes.rcc"
    std::string diaryFolder;     ///< data root + "/diary"
    std::string tempFolder;      ///< diary folder + "/tmp"
    std::string freeFolder;      ///< data root + "/FreeFennock"
    std::string imageFolder;     ///< data root + "/image"
    std::string itemsFolder;     ///< data root + "/items"
    std::string settingsFile;    ///< data root + "/fennock.ini"
    std::string clientFile;      ///< data root + "/client.ini"
    std::string editionFile;     ///< data root + "/fennock.const"
    std::string guideSource;     ///< data root + "/guide.html"
    std::string soundFolder;     ///< data root + "/sound"
    std::string tradeFolder;     ///< desktop + "/Fennock Trade"
    std::string tradeGuide;      ///< trade folder + "/guide.html"
    std::string initialItemSet;  ///< data root + "/initial_items_set.fnk"
    std::string failureMovie;    ///< image folder + "/common/failure.swf"
    std::string stateFolder;     ///< the event log's folder
    std::string configFile;      ///< the installation record

    // The paths handed to the collection library, in their order.
    std::string itemsPrefix;      ///< data root + "/items/"
    std::string categoryIndex;    ///< data root + "/items/categoryindex"
    std::string diaryPrefix;      ///< data root + "/diary/"
    std::string diaryIndex;       ///< data root + "/diary/diaryindex"
    std::string sheetInfo;        ///< data root + "/diary/sheetinfo"
    std::string downloadFile;     ///< data root + "/diary/tmp/dl.fnk"
    std::string freePackage;      ///< data root + "/FreeFennock/FreeFennock.fnk"
    std::string downloadRecord;   ///< data root + "/diary/tmp/dlrecord.ini"
    std::string tradeFile;        ///< desktop + "/Fennock Trade/Fennock.trd"
};

/// Derives every path from the roots. Pure: touches no file.
DataPaths MakeDataPaths(const DataRoots& roots);

/// The nine paths for the collection library, in the order it expects
/// (items prefix, category index, diary prefix, diary index, sheet
/// information, download file, Free package, download record, trade file).
std::array<std::string, 9> LibraryPaths(const DataPaths& paths);

/// The sixteen paths the installation check tests, in order; path 0 is the
/// picture library, the other fifteen are per-user.
std::array<std::string, 16> InstallationPaths(const DataPaths& paths);

/// Results of CheckInstallation.
enum InstallationResult : int {
    kInstallationOk = 0,          ///< every path exists
    kInstallationNoResources = 1, ///< the picture library is missing
    kInstallationNoUserData = 2,  ///< none of the fifteen per-user paths exists
    kInstallationDamaged = 3,     ///< some per-user paths are missing
};

/// Tests the sixteen installation paths for existence and returns an
/// InstallationResult. A data root that is not an absolute path counts as
/// holding nothing, so a missing $HOME never reaches into the current folder.
int CheckInstallation(const DataPaths& paths);

} // namespace fnk
