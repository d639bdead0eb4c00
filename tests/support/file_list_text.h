#pragma once
// The file list as one line of text, so that what a search collected and in
// what order compares as a string.

#include <string>

#include "search/file_list.h"

namespace kolv {

// "PATH:NAME,NAME;PATH:NAME", with the chains' invariants checked on the way
// (every directory node has files, the last-node links are right).
std::string FileListText(const FileList& list);

}  // namespace kolv
