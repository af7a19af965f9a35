/*
 * Keeps one process-wide LockState. Each guard holds its recursive mutex for its whole life, and
 * depth counts nested guards on the holding thread, so only the outermost guard calls Acquire and
 * Release. Guards on other threads block on the mutex meanwhile.
 */
#include "DataLock.h"

#include "FileStorage.h"

#include <mutex>

namespace fnk {
namespace {

struct LockState {
    std::recursive_mutex inProcess;  // serialises the process's own writers
    IDataLock* lock = nullptr;
    std::chrono::milliseconds wait = kDefaultDataLockWait;
    int depth = 0;                   // guarded by inProcess
};

LockState& State()
{
    static LockState state;
    return state;
}

} // namespace

IDataLock::~IDataLock() = default;

DataInUseError::DataInUseError(const std::string& reason)
    : std::runtime_error("the data is in use by another program: " + reason)
{
}

void SetDataLock(IDataLock* lock, std::chrono::milliseconds wait)
{
    LockState& state = State();
    std::lock_guard guard(state.inProcess);
    state.lock = lock;
    state.wait = wait;
}

bool HasDataLock()
{
    LockState& state = State();
    std::lock_guard guard(state.inProcess);
    return state.lock != nullptr;
}

DataLockGuard::DataLockGuard()
{
    LockState& state = State();
    state.inProcess.lock();
    if (!state.lock) {
        state.inProcess.unlock();
        return;
    }
    if (state.depth == 0) {
        std::string reason;
        // The mutex is unlocked before throwing because a guard whose constructor throws gets no
        // destructor; the failure is recorded as dataInUse.
        if (!state.lock->Acquire(state.wait, reason)) {
            state.inProcess.unlock();
            DataInUseError error(reason);
            RecordStorageFailure({error.what(), false, true});
            throw error;
        }
    }
    ++state.depth;
    m_held = true;
}

DataLockGuard::~DataLockGuard()
{
    if (!m_held)
        return;
    LockState& state = State();
    // lock is checked again, so a lock set to null since Acquire is not called.
    if (--state.depth == 0 && state.lock)
        state.lock->Release();
    state.inProcess.unlock();
}

} // namespace fnk
