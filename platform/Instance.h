// The single-instance lock: a named lock held for the life of the process
// (a file lock in the user's runtime folder, $XDG_RUNTIME_DIR or else the
// temporary folder), plus a mark in the lock file that tells a later start
// whether the running instance's window exists.
#pragma once

namespace platform {

// Tries to take the lock "name". True when this process now holds it; false
// when another live process does (a lock left by a crashed process is free
// again, as the kernel drops it with the process).
bool AcquireInstanceLock(const char* name);

// Only meaningful after AcquireInstanceLock returned false: whether the
// holder has marked its window as existing.
bool InstanceWindowExists(const char* name);

// The holder marks its window as created (true) or gone (false). Does
// nothing when this process does not hold the lock.
void MarkInstanceWindow(bool exists);

// Drops the lock (the process end does the same).
void ReleaseInstanceLock();

// The lock file's native path for name.
const char* InstanceLockPath(const char* name);

}  // namespace platform
