#pragma once
// The file services on a POSIX host: each drive letter is a host directory,
// whose entries show under stable 8.3 names with DOS attributes. Links are
// never followed; device nodes, FIFOs and sockets are never shown.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/backends.h"

namespace kolv {

struct HostDrive {
  char Letter;             // 'A' to 'Z'
  std::string Root;        // the host directory that is the drive's root
  std::string CurrentDir;  // its current directory: a host path relative to Root, "" for the root
};

// Starts (or restarts: everything of an earlier start is forgotten) the file
// services on these drives, `currentDrive` the current one. Letters without a
// drive are no drive.
FileServices& StartHostFiles(std::vector<HostDrive> drives, char currentDrive);

// Worker threads that read ahead of a walk (0 to 16, 0 for none) for the
// starts that follow, a fixed number; until this is called, or with -1, a
// pool that grows with the walk's waits up to what the cores allow.
void SetReadAheadThreads(int threads);

// The starts that follow move what Erase takes into the trash (--trash)
// when `on`, or delete it.
void SetTrash(bool on);

// For tests: the starts that follow read ahead with a pool of `start`
// threads that grows by one, up to `most`, after every wait of the walk for
// a directory being read while every thread is busy, however short the wait.
// SetReadAheadThreads ends it.
void SetGrowingReadAhead(int start, int most);

// For tests: waits until the read-ahead of the running file services has
// read every directory it may read before the walk takes some, so that what
// a test changes in the tree next comes after those readings.
void WaitForReadAhead();

// The program's file services: drive C: is the host's root directory, the
// current drive, with the process's working directory as its current one.
FileServices& DefaultHostFiles();

// What the file services hold at present, to check that a long run keeps no
// more than it needs.
struct HostFilesUsage {
  std::size_t Tables;       // directory tables in memory
  std::size_t Entries;      // their entries, together
  std::size_t Searches;     // searches that can still go on
  std::size_t Descriptors;  // directory descriptors kept open
  std::size_t Compacted;    // tables that hold only the entries in use
  int ReadAheadThreads;     // threads reading ahead (or to start with), 0 for none
};
HostFilesUsage HostFilesInUse();

}  // namespace kolv
