#pragma once
// Writes the whole default content into one folder (the share folder of an
// installation). The layout is stable; the stand-in service serves the
// content/ part and vantrelle-tool install-data copies the rest into a
// user's data root:
//
//   content/daily/YYYYMMDD.fnk   one character package (type 0) for every
//                                day from 2002-02-01 to 2003-03-31
//   content/free/free-NN.fnk     Free Fennock packages (ID "00000000")
//   content/items/items-*.fnk    item packages (type 2) for the web page
//   initial_items_set.fnk        the starter wardrobe (type 2)
//   image/common/failure.swf     shown when a Fennock cannot be shown
//   guide.html                   how to mail and open a trade file
//   sound/*.wav                  the ten sounds of the windows
//   fennock.const                the edition file (partner edition,
//                                every host on the local stand-in service)
//
// Everything is a pure function of the code: the same build writes the
// same bytes.

#include "OutfitPlanner.h"
#include "Wardrobe.h"

#include <filesystem>
#include <string>
#include <vector>

namespace content {

class ContentGenerator {
public:
    static constexpr int kFirstDay = 20020201;
    static constexpr int kLastDay = 20030331;
    static constexpr int kFreeCount = 6;

    ContentGenerator();

    /// Writes every file under outDir. Returns the number of files written;
    /// throws std::runtime_error when a file cannot be written.
    size_t WriteAll(const std::filesystem::path& outDir);

    /// Every day of the calendar period, yyyymmdd.
    static std::vector<int> Days();
    /// A package of the given items (body first for characters).
    std::vector<uint8_t> Package(const std::string& id, int32_t storedType, const std::string& utf8Greeting,
                                 const std::vector<int32_t>& itemIds) const;
    std::vector<uint8_t> FailureMovie() const;
    static std::string GuidePage();
    static std::string EditionFile();

    const Wardrobe& Items() const { return m_wardrobe; }
    OutfitPlanner& Planner() { return m_planner; }

private:
    void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
    void Write(const std::filesystem::path& path, const std::string& text);

    Wardrobe m_wardrobe;
    OutfitPlanner m_planner;
    size_t m_written = 0;
};

} // namespace content
