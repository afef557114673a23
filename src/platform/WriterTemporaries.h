#pragma once

#include <QByteArray>
#include <optional>
#include <sys/types.h>

// The names the safe write gives its temporaries, and the clearing of those left by writers that
// died. A temporary's name says which process made it (process id and the kernel's start time of
// that process, so that a reused id is told apart) and which files it may hold, so that a later
// writer can prove a leftover to be the program's own before it removes it.

namespace lintora {

// The kernel's start time of a process (clock ticks after boot), or nothing when it cannot be read.
std::optional<unsigned long long> processStartTime(pid_t pid);

// ".lintora-<pid>-<start>-<temporary's inode>-<original's inode>": the name of a temporary that is
// about to be exchanged with the original. Before the exchange it holds the temporary, afterwards
// the original's old content; anything else found under it is not the writer's.
QByteArray exchangeTemporaryName(ino_t temporary, ino_t original);
// ".lintora-<pid>-<start>-x<random>": a temporary made under a name from the start (a file system
// without unnamed temporaries); only ever the writer's own file.
QByteArray createdTemporaryName();

// Removes from the folder dirFd every temporary of this program whose writer is provably gone and
// which holds provably the writer's own file (see above); never anything else. A folder is looked
// through at most once a minute by a process, so that a run writing many files in one folder does
// not list it again for each.
void removeAbandonedTemporaries(int dirFd);

// For tests: the next write in any folder looks through it again.
void forgetTemporaryClearingForTesting();

} // namespace lintora
