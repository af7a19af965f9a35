// vantrelle-tool diary-picture: the thumbnail of a kept day (the picture
// the diary window stretches over the day's cell), written out as the BMP
// the day file holds. Reads only: nothing in the data root is written.
#include "ToolCommand.h"

#include "AtomicFile.h"
#include "collection/CFNKDiary.h"
#include "collection/CollectionEnvironment.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

constexpr const char* kUsage =
    "--data ROOT --date YYYYMMDD --out FILE.bmp: the thumbnail of the day kept on that date, as a BMP";

int Usage()
{
    std::cerr << "usage: vantrelle-tool diary-picture " << kUsage << "\n";
    return 2;
}

int Run(const tool::Args& args)
{
    const std::string root = tool::OptionValue(args, "data");
    const std::string dateText = tool::OptionValue(args, "date");
    const std::string out = tool::OptionValue(args, "out");
    if (root.empty() || dateText.size() != 8 || out.empty() || !tool::Positionals(args, {"data", "date", "out"}).empty())
        return Usage();
    char* end = nullptr;
    const long date = std::strtol(dateText.c_str(), &end, 10);
    if (*end != '\0')
        return Usage();

    const auto paths = CollectionPaths::FromDataRoot(root);
    CollectionEnvironment::SetPaths(paths);
    CFNKDiary diary(paths.diaryFolder, paths.diaryIndexFile);
    diary.SetSaveOnDestruction(false);
    diary.Load();
    if (diary.Index().count(static_cast<int32_t>(date)) == 0)
        return (std::cerr << "diary-picture: no day is kept on " << dateText << "\n", 1);
    std::ostringstream picture(std::ios::binary);
    if (!diary.GetDay(static_cast<int32_t>(date))->CopyPictureA(picture))
        return (std::cerr << "diary-picture: the day kept on " << dateText << " has no thumbnail\n", 1);
    std::string error;
    if (!fnk::WriteFileAtomically(out, picture.str(), &error))
        return (std::cerr << "diary-picture: cannot write " << out << ": " << error << "\n", 1);
    std::cout << out << "\n";
    return 0;
}

const tool::ToolCommandRegistration kRegistration("diary-picture", kUsage, Run);

} // namespace
