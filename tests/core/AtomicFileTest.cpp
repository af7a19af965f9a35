/*
 * Tests the write path that keeps old files intact. WriteFileAtomically writes to a temporary file
 * in the same folder, syncs it, renames it over the target and then syncs the folder.
 * RecordingStorage, installed with StorageScope, logs every write and sync and can cap the bytes
 * written, which simulates a full disk. ReplaceFileIfChanged skips identical content and throws
 * WriteError on failure. StagedFiles replaces a set of files only after every one of them was
 * written. The tests also cover how temporary and partial names are recognised and how stale ones
 * are swept from a data root.
 */
#include "AtomicFile.h"
#include "FaultyStorage.h"
#include "FileStorage.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace fnk;

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporaryFile)
{
    TempDir dir;
    auto file = dir.Path() / "a.ini";
    ASSERT_TRUE(WriteFileAtomically(file, std::string_view("old")));
    ASSERT_TRUE(WriteFileAtomically(file, std::string_view("new content")));
    auto bytes = ReadFileBounded(file, 1024);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "new content");
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    // A single entry shows that the temporary file was renamed away, not left beside the target.
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, FailureKeepsTheOldFile)
{
    TempDir dir;
    auto file = dir.Path() / "keep.ini";
    ASSERT_TRUE(WriteFileAtomically(file, std::string_view("precious")));
    // A folder in the target's place cannot be replaced by a file.
    auto blocked = dir.Path() / "sub";
    std::filesystem::create_directories(blocked / "inner");
    std::string error;
    // The target is a non-empty directory, so the rename fails and the error text must say so.
    EXPECT_FALSE(WriteFileAtomically(blocked, std::string_view("x"), &error));
    EXPECT_NE(error.find("cannot"), std::string::npos);
    // A parent folder that does not exist also makes the write fail.
    EXPECT_FALSE(WriteFileAtomically(dir.Path() / "missing" / "f", std::string_view("x")));
    auto bytes = ReadFileBounded(file, 1024);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "precious");
}

TEST(AtomicFile, BoundedReadRefusesLargerFiles)
{
    TempDir dir;
    auto file = dir.Path() / "big";
    ASSERT_TRUE(WriteFileAtomically(file, std::string(100, 'x')));
    EXPECT_TRUE(ReadFileBounded(file, 100));
    // The bound is inclusive: 100 bytes pass at a limit of 100 and are refused at 99.
    EXPECT_FALSE(ReadFileBounded(file, 99));
    // A missing file gives an empty result as well.
    EXPECT_FALSE(ReadFileBounded(dir.Path() / "absent", 99));
}

// ---------------------------------------------------------------------------
// Full disks, syncing and what an interrupted write leaves behind

namespace {

std::string Text(const std::filesystem::path& file)
{
    auto bytes = ReadFileBounded(file, 1 << 20);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<unreadable>");
}

size_t EntryCount(const std::filesystem::path& folder)
{
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

} // namespace

TEST(AtomicFile, AFullDiskKeepsTheOldFileAndSaysWhy)
{
    TempDir dir;
    const auto file = dir.Path() / "index";
    ASSERT_TRUE(WriteFileAtomically(file, std::string_view("precious")));
    // Every budget is below the 20 bytes of the new content, so each write runs out partway.
    for (int64_t budget : {0, 1, 10}) {
        SCOPED_TRACE(budget);
        testsupport::RecordingStorage storage;
        storage.budget = budget;
        testsupport::StorageScope scope(storage);
        ClearStorageFailure();
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(file, std::string_view("a longer new content"), &error));
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_TRUE(LastStorageFailure().diskFull);
        EXPECT_EQ(Text(file), "precious");
        // One entry means the partial temporary file was removed after the failure.
        EXPECT_EQ(EntryCount(dir.Path()), 1u) << "the temporary file stays";

        // Unlike WriteFileAtomically, ReplaceFileIfChanged reports failure by throwing. The
        // exception carries errno ENOSPC and the disk-full flag.
        try {
            ReplaceFileIfChanged(file, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("new"), 3));
            ADD_FAILURE() << "no error on a full disk";
        } catch (const WriteError& e) {
            EXPECT_TRUE(e.DiskFull());
            EXPECT_EQ(e.ErrorNumber(), ENOSPC);
        }
        EXPECT_EQ(Text(file), "precious");
    }
}

TEST(AtomicFile, EverySaveSyncsTheFileBeforeTheRenameAndTheFolderAfter)
{
    TempDir dir;
    const auto file = dir.Path() / "diaryindex";
    testsupport::RecordingStorage storage;
    testsupport::StorageScope scope(storage);
    std::string contentAtFolderSync;
    storage.onSyncFolder = [&](const std::filesystem::path&) { contentAtFolderSync = Text(file); };
    ASSERT_TRUE(WriteFileAtomically(file, std::string_view("v1")));

    // The expected order is: write the temporary file, sync it, then sync the folder.
    ASSERT_EQ(storage.events.size(), 3u);
    // The temporary path is whatever follows the "write " prefix of the first event.
    const std::string temporary = storage.events[0].substr(std::string("write ").size());
    EXPECT_EQ(std::filesystem::path(temporary).parent_path(), dir.Path());
    EXPECT_TRUE(IsTemporaryFileName(std::filesystem::path(temporary).filename().string()));
    EXPECT_EQ(storage.events[1], "sync " + temporary);
    EXPECT_EQ(storage.events[2], "sync folder " + dir.Path().string());
    // The hook reads the target while the folder sync runs. Seeing "v1" proves the rename happened
    // before that sync.
    EXPECT_EQ(contentAtFolderSync, "v1") << "the folder is synced after the rename";

    // A set of files: every file is synced, every folder once.
    storage.events.clear();
    std::filesystem::create_directory(dir.Path() / "sub");
    StagedFiles files;
    const uint8_t bytes[] = {1, 2, 3};
    files.Stage(dir.Path() / "sub" / "a", bytes);
    files.Stage(dir.Path() / "sub" / "b", bytes);
    files.Commit();
    // The prefix "sync /" matches file syncs, whose paths are absolute, and excludes "sync folder
    // " events. Two staged files give 2.
    EXPECT_EQ(std::count_if(storage.events.begin(), storage.events.end(),
                            [](const std::string& e) { return e.rfind("sync /", 0) == 0; }),
              2);
    // Both files share one folder, which is synced once, not once per file.
    EXPECT_EQ(std::count(storage.events.begin(), storage.events.end(),
                         "sync folder " + (dir.Path() / "sub").string()),
              1);
}

TEST(AtomicFile, AnUnchangedFileIsLeftAloneAndAChangedOneReplaced)
{
    TempDir dir;
    const auto file = dir.Path() / "item";
    const uint8_t a[] = {1, 2, 3};
    const uint8_t b[] = {1, 2, 4};
    testsupport::RecordingStorage storage;
    testsupport::StorageScope scope(storage);
    EXPECT_TRUE(ReplaceFileIfChanged(file, a));
    EXPECT_FALSE(ReplaceFileIfChanged(file, a));
    // Only the first call's three events are logged. The second call compares the content and
    // writes nothing.
    EXPECT_EQ(storage.events.size(), 3u) << "the same content is not written again";
    EXPECT_TRUE(ReplaceFileIfChanged(file, b));
    EXPECT_EQ(ReadFileBounded(file, 10), std::vector<uint8_t>(std::begin(b), std::end(b)));
}

TEST(AtomicFile, StagedFilesReplaceNothingUnlessAllWereWritten)
{
    TempDir dir;
    const auto first = dir.Path() / "1";
    const auto second = dir.Path() / "2";
    ASSERT_TRUE(WriteFileAtomically(first, std::string_view("old one")));
    ASSERT_TRUE(WriteFileAtomically(second, std::string_view("old two")));
    testsupport::RecordingStorage storage;
    testsupport::StorageScope scope(storage);
    // A budget of 9 bytes fits the 7 bytes of the first file but not another 7, so staging the
    // second one throws.
    storage.budget = 9;
    {
        StagedFiles files;
        files.Stage(first, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("new one"), 7));
        EXPECT_THROW(files.Stage(second, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("new two"), 7)),
                     WriteError);
    }
    EXPECT_EQ(Text(first), "old one");
    EXPECT_EQ(Text(second), "old two");
    EXPECT_EQ(EntryCount(dir.Path()), 2u);
}

TEST(AtomicFile, TemporaryNamesAreTold)
{
    const struct {
        const char* name;
        bool temporary;
    } cases[] = {
        {"diaryindex.tmp12345_0", true}, {"7000.tmp1_22", true},      {"fennock.ini.install998877", true},
        {"fennock.ini.install12.tmp3_4", true},
        {"diaryindex", false},           {"tmp.bmp", false},          {"a.tmp", false},
        {"a.tmp12_", false},             {"a.tmpx_1", false},         {".tmp1_2", false},
        {"a.install", false},            {"a.installer", false},      {"caltemp0001.swf", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTemporaryFileName(c.name), c.temporary) << c.name;
    EXPECT_TRUE(IsPartialFileName("dl.fnk.part12_0"));
    EXPECT_FALSE(IsTemporaryFileName("dl.fnk.part12_0"));
    EXPECT_FALSE(IsPartialFileName("dl.fnk.part"));
    EXPECT_TRUE(IsPartialFileName(PartialPathFor("/x/dl.fnk").filename().string()));
    EXPECT_TRUE(IsTemporaryFileName(TemporaryPathFor("/x/dl.fnk").filename().string()));
}

TEST(AtomicFile, StaleTemporariesAreRemovedEverywhereUnderTheRoot)
{
    TempDir dir;
    const auto root = dir.Path();
    std::filesystem::create_directories(root / "items" / "70");
    std::filesystem::create_directories(root / "diary" / "tmp");
    const std::vector<std::filesystem::path> kept = {root / "items" / "70" / "7000", root / "diary" / "diaryindex",
                                                     root / "diary" / "tmp" / "dl.fnk", root / "fennock.ini"};
    // A download still running while another process starts stays; one
    // older than any download can run is a leftover.
    const auto runningDownload = root / "diary" / "tmp" / "dl.fnk.part5_0";
    const auto oldDownload = root / "diary" / "tmp" / "dl.fnk.part6_0";
    ASSERT_TRUE(WriteFileAtomically(runningDownload, std::string_view("arriving")));
    ASSERT_TRUE(WriteFileAtomically(oldDownload, std::string_view("cut off")));
    // Backdated one minute beyond kStalePartAge, so this partial counts as abandoned. The fresh
    // one is left alone.
    std::filesystem::last_write_time(oldDownload, std::filesystem::file_time_type::clock::now() - kStalePartAge
                                                      - std::chrono::minutes(1));
    auto stale = std::vector<std::filesystem::path>{oldDownload};
    for (const auto& p : {root / "items" / "70" / "7000.tmp4_1", root / "diary" / "diaryindex.tmp99_0",
                          root / "fennock.ini.install12345"}) {
        ASSERT_TRUE(WriteFileAtomically(p, std::string_view("half")));
        stale.push_back(p);
    }
    for (const auto& p : kept)
        ASSERT_TRUE(WriteFileAtomically(p, std::string_view("whole")));

    auto removed = RemoveStaleTemporaries(root);
    std::sort(removed.begin(), removed.end());
    auto expected = stale;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    for (const auto& p : stale)
        EXPECT_FALSE(std::filesystem::exists(p)) << p;
    for (const auto& p : kept)
        EXPECT_EQ(Text(p), "whole") << p;
    EXPECT_EQ(Text(runningDownload), "arriving");
    // A root that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(RemoveStaleTemporaries(root / "absent").empty());
}
