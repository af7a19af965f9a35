/*
 * Tests the registration of the program's document types with the desktop. RegisterDocumentTypes
 * writes a desktop entry and a MIME XML under the given data home, and returns the files it
 * actually wrote. Calling it again writes nothing, and only a file whose content differs is
 * rewritten. A relative home is refused. DesktopEntryText quotes the executable for the launcher.
 */
#include "ShellRegistration.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace fnk::app;

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ShellRegistration, WritesTheDesktopEntryAndTypesOnceAndRepairsThem)
{
    TempDir dir;
    const std::string home = (dir.Path() / "data").string();
    const std::string exe = "/opt/My Apps/bin/vantrelle";
    auto written = RegisterDocumentTypes(home, exe);
    // Both files are new on the first run, so two are reported.
    ASSERT_EQ(written.size(), 2u);
    const std::string entry = Read(dir.Path() / "data" / "applications" / "vantrelle.desktop");
    // The executable path contains a space, so it is quoted in Exec.
    EXPECT_NE(entry.find("Exec=\"/opt/My Apps/bin/vantrelle\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/x-vantrelle-package;application/x-vantrelle-trade;"),
              std::string::npos);
    const std::string types = Read(dir.Path() / "data" / "mime" / "packages" / "vantrelle.xml");
    EXPECT_NE(types.find("pattern=\"*.fnk\""), std::string::npos);
    EXPECT_NE(types.find("pattern=\"*.trd\""), std::string::npos);

    EXPECT_TRUE(RegisterDocumentTypes(home, exe).empty()) << "nothing changes at the next start";
    std::ofstream(dir.Path() / "data" / "mime" / "packages" / "vantrelle.xml") << "damaged";
    written = RegisterDocumentTypes(home, exe);
    // Only the damaged MIME file is rewritten, and it is restored to exactly MimeTypesText().
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(Read(dir.Path() / "data" / "mime" / "packages" / "vantrelle.xml"), MimeTypesText());
    EXPECT_TRUE(RegisterDocumentTypes("relative/home", exe).empty());
}

TEST(ShellRegistration, ExecQuotesCharactersTheLauncherWouldTakeApart)
{
    const std::string entry = DesktopEntryText("/a\"b$c%d/vantrelle");
    // Each character is escaped in its own way. `"` and `$` each get a doubled backslash in the
    // file text, which the C++ literal writes as `\\\\`. `%` becomes `%%`. So `/a"b$c%d` appears
    // as `/a\\"b\\$c%%d`.
    EXPECT_NE(entry.find("Exec=\"/a\\\\\"b\\\\$c%%d/vantrelle\" %f"), std::string::npos) << entry;
}

} // namespace
