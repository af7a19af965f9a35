// Every movie test may draw text, which needs a GUI application.
#include "MovieGuiApp.h"

#include <gtest/gtest.h>

namespace {

class GuiEnvironment : public testing::Environment {
public:
    void SetUp() override { fnk::swf::MovieGuiApp::EnsureInstance(); }
};

const testing::Environment* const kGui = testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace

// Under the leak checker: the system font library keeps its caches for the
// life of the process (the GUI application is never torn down); they are
// not leaks of the engine.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
