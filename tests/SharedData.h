#pragma once
// The shared test data beside the source tree (../shared: the movie
// corpora). Tests read it in place. Where it is missing a developer's run
// skips the test with the reason, but continuous integration (CI=true, as
// CI services set it) fails it: a corpus test that quietly skips there
// would let the corpus drop out unnoticed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vantrelle_test {

/// True when the environment says this is a continuous-integration run.
inline bool InContinuousIntegration()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}

} // namespace vantrelle_test

/// Ends the test when the folder of shared data is missing: a failure in
/// continuous integration, a skip elsewhere. Use in the test body.
#define VANTRELLE_REQUIRE_SHARED_DATA(folder)                                                                   \
    do {                                                                                                        \
        const std::filesystem::path vantrelleSharedFolder_(folder);                                             \
        if (!std::filesystem::is_directory(vantrelleSharedFolder_)) {                                           \
            if (::vantrelle_test::InContinuousIntegration())                                                    \
                FAIL() << "the shared test data " << vantrelleSharedFolder_                                     \
                       << " is missing; continuous integration needs ../shared beside the source tree";         \
            GTEST_SKIP() << "no shared test data at " << vantrelleSharedFolder_;                                \
        }                                                                                                       \
    } while (false)
