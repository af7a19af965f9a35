#pragma once
// Named locks between the program's processes: one file per name in the
// user's runtime folder, held with flock. The kernel drops a lock when its
// holder dies, so a crash never leaves a stale lock behind. The files are
// opened with O_CLOEXEC, so a browser started by the program does not
// inherit them.

#include <string>

namespace fnk::app {

// The names of the four locks.
inline constexpr const char* kEnterLockName = "__odl_tsl_vantrelle_enter";     ///< one start-up at a time
inline constexpr const char* kInstanceLockName = "__odl_tsl_vantrelle";        ///< the running instance
inline constexpr const char* kExitLockName = "__odl_tsl_vantrelle_exit";       ///< one shutdown at a time
inline constexpr const char* kSettingLockName = "__odl_tsl_vantrelle_setting"; ///< a settings dialog is open

/// The folder of the lock files and the hand-over socket:
/// $XDG_RUNTIME_DIR when it is an absolute, writable folder, else
/// /tmp/vantrelle-<uid> (made 0700 and required to be ours). Empty when
/// neither can be used.
std::string RuntimeFolder();

class NamedLock {
public:
    /// A lock called name in folder (RuntimeFolder() when empty). Nothing
    /// is opened until a Try or Wait.
    explicit NamedLock(std::string name, std::string folder = {});
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    /// Takes the lock when nobody holds it; false when another holder
    /// (another process, or another NamedLock of this process) has it, or
    /// when the file cannot be opened (see Error).
    bool TryAcquire();
    /// Takes the lock, waiting as long as another holder keeps it. False
    /// only when the file cannot be opened or locked.
    bool Acquire();
    /// Gives the lock up (also done by the destructor).
    void Release();
    bool Held() const noexcept { return m_fd >= 0; }
    /// Whether someone holds the lock now, asked without taking it for
    /// longer than the question. False when this object holds it itself.
    static bool IsHeldElsewhere(const std::string& name, const std::string& folder = {});

    const std::string& Path() const noexcept { return m_path; }
    /// Why the last Try or Acquire could not open or lock the file.
    const std::string& Error() const noexcept { return m_error; }

private:
    bool Open(int& fd);
    std::string m_path;
    std::string m_error;
    int m_fd = -1;
};

} // namespace fnk::app
