#include "verify_fixture.h"

#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/host/host_files.h"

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
  beforeFirstErase_ = [this, path] { Remove(path); };
}

void VerifyDrives::BeforeFirstErase(std::function<void()> change) {
  beforeFirstErase_ = std::move(change);
}

std::string VerifyDrives::HostPath(const std::string& path) const {
  return tree_->Path(HostRelative(path));
}

FileServices* VerifyDrives::Start() {
  if (backend_ == Backend::Memory)
    inner_ = &memory_;
  else
    inner_ = &StartHostFiles({HostDrive{'D', tree_->Root(), "WORK"}}, 'D');
  erases_.clear();
  return this;
}

std::uint8_t VerifyDrives::CurrentDrive() { return inner_->CurrentDrive(); }

int VerifyDrives::GetDir(std::uint8_t drive, char* dir, std::size_t size) {
  return inner_->GetDir(drive, dir, size);
}

int VerifyDrives::FindFirst(const char* pattern, std::uint8_t mask, SearchRecord& rec) {
  return inner_->FindFirst(pattern, mask, rec);
}

int VerifyDrives::FindNext(SearchRecord& rec) { return inner_->FindNext(rec); }

int VerifyDrives::Erase(const char* name) {
  if (erases_.empty() && beforeFirstErase_) beforeFirstErase_();
  int code = inner_->Erase(name);
  erases_.push_back(std::string(name) + " " + std::to_string(code));
  return code;
}

KolvResult RunOn(VerifyDrives& drives, const std::string& tail, const std::string& keys) {
  KolvRun run;
  run.commandTail = tail;
  run.files = drives.Start();
  run.keys = keys;
  return RunKolvInProcess(run);
}

namespace {

std::vector<std::string> Lines(const std::string& dump) {
  std::istringstream in(dump);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> WorkRows(const std::string& dump) {
  // Each inside row: five blanks and the 3-byte left edge before its 69 cells.
  std::vector<std::string> lines = Lines(dump);
  std::vector<std::string> rows;
  for (std::size_t row = 6; row <= 19 && row < lines.size(); ++row) {
    std::string inside = lines[row].size() > 8 ? lines[row].substr(8, 69) : "";
    inside.erase(inside.find_last_not_of(' ') + 1);
    rows.push_back(inside);
  }
  return rows;
}

std::vector<std::string> Rows(std::initializer_list<std::string> top) {
  std::vector<std::string> rows(top);
  rows.resize(14);
  return rows;
}

std::string TitleRow(const std::string& dump) {
  std::vector<std::string> lines = Lines(dump);
  return lines.size() > 5 ? lines[5] : "";
}

}  // namespace kolv
