#pragma once
// A descriptor the Linux backend opened and keeps: closed when its owner goes,
// handed on only by moving it.

namespace kolv {

class OwnedDescriptor {
 public:
  OwnedDescriptor() = default;
  // Takes `descriptor` over; -1 (a failed open) is none.
  explicit OwnedDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~OwnedDescriptor() { Reset(); }
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
  OwnedDescriptor(OwnedDescriptor&& other) noexcept : descriptor_(other.Release()) {}
  OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      descriptor_ = other.Release();
    }
    return *this;
  }

  int Get() const { return descriptor_; }
  bool IsOpen() const { return descriptor_ >= 0; }
  // The descriptor, no longer owned here.
  int Release() {
    int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
  }
  // Closes it, when open. errno stays as it was: a descriptor dropped on the
  // way out of a failed call leaves that call's errno to be read.
  void Reset();

 private:
  int descriptor_ = -1;
};

}  // namespace kolv
