#pragma once
// The host names behind tail names, as the list shows them beside the 8.3
// names: a tail name (MEETIN~1.BAK) hides which file it stands for, and a
// list nobody can read is no verification. The cells are code page 437
// bytes, one a character; a name too long for its cells keeps its start and
// its last 12 with '»' between, so names that differ only at the end stay
// apart. Where the file services know no host names (the virtual drives)
// there is nothing to show.

#include <cstddef>
#include <string_view>

namespace kolv {

// Whether `shortName` is a tail name standing for `host`: it holds a '~'
// (every tail name does) and is not `host` upper-cased.
bool IsTailNameOf(std::string_view shortName, std::string_view host);

// Room for the most cells a row shows and the NUL.
constexpr std::size_t HostCellsSize = 69;

// The host name of the entry a DOS full name stands for (at most `size`
// characters, NUL-terminated when shorter), cut to `cells` (13 or more, less
// than HostCellsSize), when its 8.3 name is a tail name: its host name
// upper-cased is not its 8.3 name. False, and `out` empty, otherwise.
bool TailNameCells(const char* name, std::size_t size, std::size_t cells,
                   char (&out)[HostCellsSize]);

// A directory's path (drive, ':', '\', names each followed by '\'): the host
// spelling of the path from its first tail-named component on, '/'-separated
// and ending in '/' (project-v1/src/), cut to `cells` as above. False, and
// `out` empty, when no component has a tail name or a host name is unknown.
bool TailSpellingCells(const char* path, std::size_t size, std::size_t cells,
                       char (&out)[HostCellsSize]);

}  // namespace kolv
