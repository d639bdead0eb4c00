#pragma once
// A trash's directories, opened one component at a time on their parent's
// descriptor without following links, each checked for its owner.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/linux/owned_descriptor.h"

namespace kolv {

// What a component must be, beyond a directory.
enum class TrashOwner {
  User,      // the user's, and no other user can write it (a trash itself: 0755 too)
  Private,   // the user's, and open to nobody else (files/ and info/: 0700)
  Anyone,    // the user's or another's: a directory leading to the trash
  RootSticky // root's, with the sticky bit: a top directory's shared .Trash
};

// Why a directory stated as `st` cannot be the component `owner` asks for,
// as words that follow its path ("is open to other users"); nullptr when it can.
const char* OwnerRefusal(const struct stat& st, uid_t user, TrashOwner owner);

// A component opened, or why not.
struct TrashComponent {
  OwnedDescriptor Directory;
  std::string Why;  // when not opened: why, on one line
};

// `name` in `parent` (whose host path is `parentPath`), opened as a
// directory without following a link and checked by fstat; where missing
// and `create`, made first with mode 0700.
TrashComponent OpenTrashComponent(int parent, const std::string& parentPath, const std::string& name,
                          uid_t user, TrashOwner owner, bool create);

}  // namespace kolv
