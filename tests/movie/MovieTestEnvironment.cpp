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
