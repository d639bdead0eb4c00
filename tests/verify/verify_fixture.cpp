/*
 * Builds the DOS tree on one of two stores and stands between the program and that store during a
 * run. Setup calls go straight to the in-memory drives, or through HostRelative to the temp tree,
 * so they leave no trace in the list of Erases. Start has to come before the run: it points the
 * forwarding at the chosen store and empties that list. Erase relies on the empty list to know
 * that a call is the first one.
 */
#include "verify_fixture.h"

#include <stdexcept>
#include <utility>

#include "platform/linux/files/host_files.h"

namespace kolv {

const char* BackendName(Backend backend) {
  return backend == Backend::Memory ? "Memory" : "Host";
}

VerifyDrives::VerifyDrives(Backend backend) : backend_(backend) {
  if (backend_ == Backend::Memory) {
    memory_.AddDrive('D', "\\WORK");
  } else {
    tree_ = std::make_unique<TempTree>();
    tree_->AddDirectory("WORK");
  }
}

// The prefix test is exact, so a path without "D:\" in front, a lower-case "d:\" included, throws
// instead of naming some other place in the temp tree.
std::string VerifyDrives::HostRelative(const std::string& path) {
  if (path.rfind("D:\\", 0) != 0) throw std::logic_error("not on drive D: " + path);
  std::string relative = path.substr(3);
  for (char& c : relative)
    if (c == '\\') c = '/';
  return relative;
}

void VerifyDrives::AddFile(const std::string& path) {
  if (backend_ == Backend::Memory)
    memory_.AddFile(path);
  else
    tree_->AddFile(HostRelative(path), "data");
}

void VerifyDrives::AddDirectory(const std::string& path) {
  if (backend_ == Backend::Memory)
    memory_.AddDirectory(path);
  else
    tree_->AddDirectory(HostRelative(path));
}

void VerifyDrives::MakeReadOnly(const std::string& path) {
  if (backend_ == Backend::Memory)
    memory_.SetAttributes(path, AttrArchive | AttrReadOnly);
  else
    tree_->MakeReadOnly(HostRelative(path));
}

void VerifyDrives::MakeUnreadable(const std::string& path) {
  if (backend_ != Backend::Memory) throw std::logic_error("MakeUnreadable: in-memory drives only");
  memory_.MakeUnreadable(path);
}

void VerifyDrives::Remove(const std::string& path) {
  if (backend_ == Backend::Memory)
    memory_.RemoveEntry(path);
  else
    tree_->Remove(HostRelative(path));
}

bool VerifyDrives::Exists(const std::string& path) {
  return backend_ == Backend::Memory ? memory_.Exists(path) : tree_->Exists(HostRelative(path));
}

void VerifyDrives::RemoveAtFirstErase(const std::string& path) {
  // The lambda keeps its own copy of path because it runs after this call has returned.
  // BeforeFirstErase sets the same member, so the later of the two calls wins.
  beforeFirstErase_ = [this, path] { Remove(path); };
}

void VerifyDrives::BeforeFirstErase(std::function<void()> change) {
  beforeFirstErase_ = std::move(change);
}

std::string VerifyDrives::HostPath(const std::string& path) const {
  return tree_->Path(HostRelative(path));
}

std::string VerifyDrives::RecordedPath(const std::string& path) const {
  return backend_ == Backend::Memory ? "/D/" + HostRelative(path) : HostPath(path);
}

FileServices* VerifyDrives::Start() {
  if (backend_ == Backend::Memory)
    ForwardTo(memory_);
  else
    ForwardTo(StartHostFiles({HostDrive{'D', tree_->Root(), "WORK"}}, 'D'));
  // Clearing also arms the beforeFirstErase_ hook again, which stays set from one run to the next.
  erases_.clear();
  return this;
}

int VerifyDrives::Erase(const char* name) {
  if (erases_.empty() && beforeFirstErase_) beforeFirstErase_();
  int code = ForwardingFiles::Erase(name);
  erases_.push_back(std::string(name) + " " + std::to_string(code));
  return code;
}

KolvResult RunOn(VerifyDrives& drives, const std::string& tail, const std::string& keys) {
  return RunKolvInProcess(tail, drives.Start(), keys);
}

}  // namespace kolv
