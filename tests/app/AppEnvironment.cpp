// One QApplication for the application tests, offscreen unless a platform
// is chosen, and a private runtime folder.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Registered as a global environment, so SetUp runs once before the tests, and it makes a
// QApplication only when none exists yet.
class AppEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // A platform already chosen is kept. The variable is set before the QApplication is built,
        // so that it takes effect.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) {
            // Without a runtime folder, one per user id, such as /tmp/vantrelle-test-runtime-1000
            // with mode 0700, is made or reused and then exported.
            const std::string folder = "/tmp/vantrelle-test-runtime-" + std::to_string(::getuid());
            ::mkdir(folder.c_str(), 0700);
            ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        }
        // Static, because QApplication keeps referring to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};

// Registering during static initialisation hands the environment to googletest, which owns it.
const testing::Environment* const kApp = testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace
