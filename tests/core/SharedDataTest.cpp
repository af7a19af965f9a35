// The guard of tests that read the shared corpora: in continuous
// integration a missing folder fails the test with the reason; a folder
// that is there lets the test go on.

#include "SharedData.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

/// Sets CI for the life of the object and restores it afterwards.
class CiVariable {
public:
    explicit CiVariable(const char* value)
    {
        if (const char* old = std::getenv("CI"))
            m_old = old;
        if (value)
            setenv("CI", value, 1);
        else
            unsetenv("CI");
    }
    ~CiVariable()
    {
        if (m_old)
            setenv("CI", m_old->c_str(), 1);
        else
            unsetenv("CI");
    }

private:
    std::optional<std::string> m_old;
};

void RequireMissingFolder()
{
    VANTRELLE_REQUIRE_SHARED_DATA("/nonexistent/shared/swf-corpus");
}

void RequireSourceFolder()
{
    VANTRELLE_REQUIRE_SHARED_DATA(VANTRELLE_SOURCE_DIR);
}

TEST(SharedData, ContinuousIntegrationIsRecognisedFromCi)
{
    const struct {
        const char* value;
        bool ci;
    } cases[] = {{"true", true}, {"1", true}, {"false", false}, {"", false}, {nullptr, false}};
    for (const auto& c : cases) {
        CiVariable ci(c.value);
        EXPECT_EQ(vantrelle_test::InContinuousIntegration(), c.ci) << (c.value ? c.value : "(unset)");
    }
}

TEST(SharedData, AMissingFolderFailsInContinuousIntegration)
{
    CiVariable ci("true");
    EXPECT_FATAL_FAILURE(RequireMissingFolder(), "/nonexistent/shared/swf-corpus\" is missing");
}

TEST(SharedData, AFolderThatIsThereLetsTheTestGoOn)
{
    CiVariable ci("true");
    EXPECT_NO_FATAL_FAILURE(RequireSourceFolder());
    EXPECT_FALSE(testing::Test::IsSkipped());
}

} // namespace
