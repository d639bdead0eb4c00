#pragma once
// How the host file service returns a failure: a DOS error code, taken from
// errno right at the call that failed, so nothing in between can change it.

#include "platform/linux/owned_descriptor.h"

namespace kolv {

// A DOS error code for a failure to open or read a directory of a path.
int DirectoryErrorCode(int error);

// A descriptor opened for the caller, who owns it now, or none with the DOS
// error code of why not and the host's error number behind it (0 when the
// failure is the service's own).
struct Opened {
  OwnedDescriptor Descriptor;
  int Code;
  int Error;
};

// A descriptor its owner keeps and lends for the moment (see where it comes
// from for how long), or -1 with the codes as for Opened.
struct Lent {
  int Descriptor;
  int Code;
  int Error;
};

// A failed call's: its error number, as a DOS error code and as itself.
inline Opened OpenFailed(int error) { return Opened{OwnedDescriptor(), DirectoryErrorCode(error), error}; }

// What failed to open, as lent.
inline Lent NotLent(const Opened& failed) { return Lent{-1, failed.Code, failed.Error}; }

}  // namespace kolv
