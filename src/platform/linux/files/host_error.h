#pragma once
// How the host file service returns a failure: a DOS error code, taken from
// errno right at the call that failed, so nothing in between can change it.

namespace kolv {

// A DOS error code for a failure to open or read a directory of a path.
int DirectoryErrorCode(int error);

// A descriptor, or -1 with the DOS error code of why not and the host's
// error number behind it (0 when the failure is the service's own).
struct Opened {
  int Descriptor;
  int Code;
  int Error;
};

// A failed call's: its error number, as a DOS error code and as itself.
inline Opened OpenFailed(int error) { return Opened{-1, DirectoryErrorCode(error), error}; }

}  // namespace kolv
