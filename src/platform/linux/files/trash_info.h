#pragma once
// A trashed file's info: where it came from and when it went, as the trash's
// readers (file managers, restore tools) read it back.

#include <ctime>
#include <string>

namespace kolv {

// Every byte outside A-Za-z0-9-._~/ as %XX in upper-case hex.
std::string PercentEncoded(const std::string& bytes);

// The local time (the C library's, TZ included) as YYYY-MM-DDThh:mm:ss.
std::string DeletionDate(std::time_t when);

// The info's whole text: `path` the file's path as the trash gives it
// (absolute for the home trash, relative to the top directory in its own).
std::string TrashInfoText(const std::string& path, std::time_t when);

}  // namespace kolv
