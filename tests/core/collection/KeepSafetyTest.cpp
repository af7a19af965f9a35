// Keeping a day when the process is killed, the disk is full or a second
// writer works on the same data root: the days kept before stay whole and
// readable, nothing is reported kept that is not, and nothing half-written
// is left behind.
#include "CollectionTestSupport.h"
#include "FaultyStorage.h"

#include "AtomicFile.h"
#include "DataLock.h"
#include "FileStorage.h"
#include "LibraryErrors.h"
#include "collection/CFNKCharacter.h"
#include "collection/CFNKDiary.h"
#include "collection/CFNKItemCatalogue.h"
#include "collection/CFNKItemStore.h"

#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kFirstDay = 20030315;
constexpr int32_t kSecondDay = 20030316;

using Snapshot = std::map<std::string, std::vector<uint8_t>>; ///< relative path -> bytes ("/" for folders)

Snapshot Take(const fs::path& root)
{
    Snapshot s;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        if (entry.is_directory())
            s[relative + "/"] = {};
        else
            s[relative] = ReadAll(entry.path());
    }
    return s;
}

void Restore(const fs::path& root, const Snapshot& s)
{
    for (const auto& entry : fs::directory_iterator(root))
        fs::remove_all(entry.path());
    for (const auto& [relative, bytes] : s) {
        if (relative.back() == '/')
            fs::create_directories(root / relative);
        else
            WriteAll(root / relative, bytes);
    }
}

std::vector<std::string> Temporaries(const fs::path& root)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (fnk::IsTemporaryFileName(entry.path().filename().string()))
            found.push_back(entry.path().string());
    return found;
}

struct FileIdentity {
    ino_t inode = 0;
    timespec modified{};
};

FileIdentity Identify(const fs::path& path)
{
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {st.st_ino, st.st_mtim};
}

class KeepSafetyTest : public DataRootTest {
protected:
    void SetUp() override
    {
        DataRootTest::SetUp();
        // Day one: the body 1 and the item 70. Day two brings item 70 again
        // with a changed picture, and a new item 71.
        firstDay = DayPackage(kFirstDay, {MakeRecord(1, 9, 100, 100), MakeRecord(70, 0, 400, 400)}, 0);
        secondDay = DayPackage(kSecondDay,
                               {MakeRecord(1, 9, 100, 100), MakeRecord(70, 0, 400, 400), MakeRecord(71, 4, 390, 390)},
                               70);
        CFNKCollection::Create();
        Keep(firstDay);
        CFNKCollection::Shutdown();
        CFNKItemCache::Instance().Clear();
    }

    /// A character package of a date; the pictures of changedItem differ
    /// from those every other package carries.
    std::vector<uint8_t> DayPackage(int32_t date, const std::vector<fnk::package::ItemRecord>& records,
                                    int32_t changedItem)
    {
        fnk::package::PackagePlan plan;
        plan.id = std::to_string(date);
        plan.storedType = fnk::package::kTypeCharacter;
        plan.records = records;
        for (const auto& r : records) {
            if (r.id != changedItem) {
                bank.AddFor(r, plan.images);
                continue;
            }
            for (int32_t number : {r.baseImage, r.parts[0].mainImage}) {
                changed.push_back(MarkerMovie(0xEE, {0, 4000, 0, 5000}));
                plan.images.push_back({5, number, changed.back()});
            }
        }
        return fnk::package::PackageWriter::Write(plan);
    }

    /// Reads a package and keeps its character, as a download does.
    static void Keep(const std::vector<uint8_t>& bytes)
    {
        CFNKPackage package;
        package.ReadBytes(bytes);
        CFNKCharacter character;
        package.MakeCharacter(character);
        CFNKCollection::Instance().SaveCharacter(character);
    }

    /// Day one read back from disk by a fresh collection: its record, its
    /// items and every picture file of them whole.
    void ExpectFirstDayWhole()
    {
        CFNKItemCache::Instance().Clear();
        auto& collection = CFNKCollection::Create();
        ASSERT_TRUE(collection.HasDate(kFirstDay));
        CFNKCharacter* day = nullptr;
        ASSERT_NO_THROW(day = collection.GetDayYMD(2003, 3, 15));
        ASSERT_NE(day, nullptr);
        EXPECT_EQ(day->GetOutfit().ItemIds(), (std::vector<int32_t>{1, 70}));
        CFNKItemStore store;
        for (CFNKItem* item : day->GetOutfit().GetItems()) {
            std::vector<const CFNKItemImage*> images{item->GetBasePart()->GetMainImage()};
            for (const auto& part : item->Parts())
                images.push_back(part->GetMainImage());
            for (const CFNKItemImage* image : images) {
                std::vector<uint8_t> data;
                EXPECT_TRUE(store.ReadImageData(image->GetPath(), data)) << image->GetPath();
                EXPECT_FALSE(data.empty()) << image->GetPath();
            }
        }
        CFNKCollection::Shutdown();
        CFNKItemCache::Instance().Clear();
    }

    std::deque<std::vector<uint8_t>> changed;
    std::vector<uint8_t> firstDay;
    std::vector<uint8_t> secondDay;
};

TEST_F(KeepSafetyTest, ItemFilesOfAnEarlierDayAreLeftAloneWhenUnchanged)
{
    const fs::path folder = fs::path(paths.itemsFolder) / "70";
    std::map<fs::path, FileIdentity> before;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Back-dated, so that any rewrite shows in the time.
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
        before[entry.path()] = Identify(entry.path());
    }
    ASSERT_GE(before.size(), 3u); // item, base picture, part picture

    CFNKPackage package;
    package.ReadBytes(firstDay);

    for (const auto& [path, identity] : before) {
        const FileIdentity now = Identify(path);
        EXPECT_EQ(now.inode, identity.inode) << path;
        EXPECT_EQ(now.modified.tv_sec, identity.modified.tv_sec) << path << " was rewritten";
        EXPECT_EQ(now.modified.tv_nsec, identity.modified.tv_nsec) << path << " was rewritten";
    }
}

TEST_F(KeepSafetyTest, ChangedItemFilesAreReplacedWholeNotRewrittenInPlace)
{
    const fs::path picture = CFNKItemStore(paths.itemsFolder).ImagePath(70, 7000);
    const fs::path bodyItem = CFNKItemStore(paths.itemsFolder).ItemFilePath(1);
    const FileIdentity pictureBefore = Identify(picture);
    const FileIdentity bodyBefore = Identify(bodyItem);
    const auto oldBytes = ReadAll(picture);

    CFNKPackage package;
    package.ReadBytes(secondDay);

    // A file written in place keeps its inode: a kill between truncation and
    // write leaves it empty. A replaced file is a new inode renamed over.
    EXPECT_NE(Identify(picture).inode, pictureBefore.inode);
    EXPECT_NE(ReadAll(picture), oldBytes);
    EXPECT_EQ(Identify(bodyItem).inode, bodyBefore.inode);
    EXPECT_TRUE(Temporaries(root.Path()).empty());
}

// The second day is kept in a child process that is killed in the middle of
// one write or right after one rename, for every write of the keep in turn.
TEST_F(KeepSafetyTest, KillAtAnyWriteOfAKeepLeavesTheEarlierDayWhole)
{
    const Snapshot afterFirstDay = Take(root.Path());
    int killPoints = 0;
    for (int killAt = 1;; ++killAt) {
        ASSERT_LT(killAt, 200) << "the keep never finished";
        Restore(root.Path(), afterFirstDay);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int step = 0;
            RecordingStorage storage;
            storage.onWrite = [&](const fs::path& path) {
                if (++step == killAt) {
                    // Half of the file reaches the disk, then the process dies.
                    std::FILE* f = std::fopen(path.c_str(), "wb");
                    if (f) {
                        std::fputs("cut", f);
                        std::fclose(f);
                    }
                    ::_exit(3);
                }
            };
            storage.onSyncFolder = [&](const fs::path&) {
                if (++step == killAt)
                    ::_exit(3);
            };
            fnk::SetFileStorage(&storage);
            try {
                CFNKItemCache::Instance().Clear();
                CFNKCollection::Create();
                Keep(secondDay);
                CFNKCollection::Shutdown();
            } catch (...) {
                ::_exit(4);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 4) << "the keep failed without a kill at point " << killAt;
        SCOPED_TRACE("killed at point " + std::to_string(killAt));
        ExpectFirstDayWhole();
        if (HasFailure())
            return;
        if (WEXITSTATUS(status) == 0)
            break;
        ++killPoints;
        // The next start removes what the kill left.
        fnk::RemoveStaleTemporaries(root.Path());
        EXPECT_TRUE(Temporaries(root.Path()).empty());
    }
    EXPECT_GE(killPoints, 8); // item files, pictures, day file, indexes
}

TEST_F(KeepSafetyTest, FullDiskFailsTheKeepWithTheReasonAndLeavesNothingPartial)
{
    const Snapshot before = Take(root.Path());
    // How many bytes a whole keep writes.
    RecordingStorage counting;
    int64_t total = 0;
    {
        StorageScope scope(counting);
        counting.budget = int64_t{1} << 40;
        CFNKCollection::Create();
        Keep(secondDay);
        CFNKCollection::Shutdown();
        total = (int64_t{1} << 40) - counting.budget;
    }
    const Snapshot after = Take(root.Path());
    ASSERT_GT(total, 0);

    for (int step = 0; step < 10; ++step) {
        const int64_t budget = total * step / 10;
        SCOPED_TRACE("disk full after " + std::to_string(budget) + " of " + std::to_string(total) + " bytes");
        Restore(root.Path(), before);
        CFNKItemCache::Instance().Clear();
        fnk::ClearStorageFailure();
        bool failed = false;
        {
            RecordingStorage storage;
            storage.budget = budget;
            StorageScope scope(storage);
            try {
                CFNKCollection::Create();
                Keep(secondDay);
            } catch (const std::exception&) {
                failed = true;
            }
            try {
                CFNKCollection::Shutdown();
            } catch (const std::exception&) {
                failed = true;
            }
        }
        ASSERT_TRUE(failed) << "a keep that cannot write must fail";
        const fnk::StorageFailure failure = fnk::LastStorageFailure();
        EXPECT_TRUE(failure.diskFull);
        EXPECT_NE(failure.text.find("No space left on device"), std::string::npos) << failure.text;

        // Every file and folder is as it was before the keep or as a
        // successful keep leaves it; no temporary file stays.
        const Snapshot now = Take(root.Path());
        for (const auto& [relative, bytes] : now) {
            const auto old = before.find(relative);
            const auto done = after.find(relative);
            const bool asBefore = old != before.end() && old->second == bytes;
            const bool asAfter = done != after.end() && done->second == bytes;
            EXPECT_TRUE(asBefore || asAfter) << relative << " is neither the old nor the new file";
            // A new item folder is there only with its item file.
            if (relative.rfind("items/", 0) == 0 && relative.back() == '/' && old == before.end()) {
                EXPECT_TRUE(now.count(relative + "item")) << relative << " is left without its item";
            }
        }
        EXPECT_TRUE(Temporaries(root.Path()).empty());
        ExpectFirstDayWhole();
    }
}

TEST_F(KeepSafetyTest, AFailedIndexWriteUndoesTheKeep)
{
    const auto indexBefore = ReadAll(paths.diaryIndexFile);
    RecordingStorage storage;
    StorageScope scope(storage);
    auto& collection = CFNKCollection::Create();
    CFNKPackage package;
    package.ReadBytes(secondDay);
    CFNKCharacter character;
    package.MakeCharacter(character);
    storage.onWrite = [&](const fs::path& path) {
        if (path.filename().string().rfind("diaryindex", 0) == 0)
            storage.budget = 0;
    };
    EXPECT_THROW(collection.SaveCharacter(character), generic_exception);
    EXPECT_FALSE(collection.HasDate(kSecondDay));
    EXPECT_EQ(character.GetSerial(), 0);
    EXPECT_FALSE(fs::exists(paths.diaryFolder + "10002")) << "the day file of a day not kept stays";
    EXPECT_EQ(ReadAll(paths.diaryIndexFile), indexBefore);
    EXPECT_TRUE(Temporaries(root.Path()).empty());

    // With room again the same keep succeeds under the next serial number.
    storage.onWrite = nullptr;
    storage.budget = -1;
    collection.SaveCharacter(character);
    EXPECT_EQ(character.GetSerial(), 10002);
    EXPECT_TRUE(collection.HasDate(kSecondDay));
}

// Two processes on one data root, each with its own diary and closet read
// before the other wrote: neither loses the other's day or item.
TEST_F(KeepSafetyTest, TwoWritersOnOneDataRootKeepBothDays)
{
    CFNKItemCache::Instance().Clear();
    Install({MakeRecord(71, 4, 390, 390), MakeRecord(72, 5, 380, 380)});
    RecordingLock lock;
    LockScope lockScope(lock);
    RecordingStorage storage;
    std::vector<std::string> unlockedWrites;
    storage.onWrite = [&](const fs::path& path) {
        if (!lock.held)
            unlockedWrites.push_back(path.string());
    };
    StorageScope storageScope(storage);

    CFNKDiary first(paths.diaryFolder, paths.diaryIndexFile);
    CFNKDiary second(paths.diaryFolder, paths.diaryIndexFile);
    first.Load();
    second.Load();
    CFNKItemCatalogue firstCloset(paths.categoryIndexFile);
    CFNKItemCatalogue secondCloset(paths.categoryIndexFile);
    firstCloset.Load();
    secondCloset.Load();

    CFNKCharacter a;
    a.SetID("20030320");
    a.SetOutfit(std::make_unique<CFNKOutfit>());
    a.GetOutfit().AddItem(GetItem(1));
    CFNKCharacter b = a;
    b.SetID("20030321");
    first.SaveCharacter(a);
    firstCloset.AddItem(GetItem(71));
    second.SaveCharacter(b);
    secondCloset.AddItem(GetItem(72));
    second.Save();
    first.Save();

    EXPECT_NE(a.GetSerial(), b.GetSerial()) << "two days in one day file";
    CFNKDiary reader(paths.diaryFolder, paths.diaryIndexFile);
    reader.SetSaveOnDestruction(false);
    reader.Load();
    for (int32_t date : {kFirstDay, 20030320, 20030321})
        EXPECT_TRUE(reader.HasDate(date)) << date;
    EXPECT_EQ(reader.GetDay(20030320)->GetID(), "20030320");
    EXPECT_EQ(reader.GetDay(20030321)->GetID(), "20030321");
    CFNKItemCatalogue closet(paths.categoryIndexFile);
    closet.Load();
    EXPECT_EQ(closet.IndexMap(4).count(71), 1u);
    EXPECT_EQ(closet.IndexMap(5).count(72), 1u);
    EXPECT_EQ(closet.IndexMap(0).count(70), 1u);

    EXPECT_GT(lock.acquired, 0);
    EXPECT_TRUE(unlockedWrites.empty()) << unlockedWrites.front();
}

TEST_F(KeepSafetyTest, AKeepWhileAnotherWriterHoldsTheDataSaysSoAndChangesNothing)
{
    const Snapshot before = Take(root.Path());
    auto& collection = CFNKCollection::Create();
    RecordingLock lock;
    lock.refuse = true;
    LockScope lockScope(lock);
    fnk::ClearStorageFailure();
    EXPECT_THROW(Keep(secondDay), fnk::DataInUseError);
    EXPECT_FALSE(collection.HasDate(kSecondDay));
    EXPECT_TRUE(fnk::LastStorageFailure().dataInUse);
    EXPECT_NE(fnk::LastStorageFailure().text.find("in use"), std::string::npos);
    EXPECT_EQ(Take(root.Path()), before);
}

} // namespace
