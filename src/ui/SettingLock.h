#pragma once
// The marker that a settings dialog (the questionnaire or the icon
// selection) is open, for the whole machine. The application supplies how
// it is taken (a lock file); a dialog takes it when it opens and drops the
// handle when it is destroyed. A handle that did not get the lock (another
// dialog holds it) is dropped without releasing anything.

#include <functional>
#include <memory>

namespace fnk::ui {

using SettingLockHandle = std::shared_ptr<void>;
using SettingLockFactory = std::function<SettingLockHandle()>;

} // namespace fnk::ui
