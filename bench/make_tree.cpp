// Builds a directory tree for the benchmarks: a number of files spread over
// a number of directories nested to a depth, a share of them named *.bak (in
// either case), a share with long names that need short names, and a share
// of short names in mixed case.
//
//   make_tree ROOT [files=200000] [dirs=20000] [depth=5] [match=0.05] [long=0.2]
//             [seed=1] [mixed=0.2]
//
// Every directory name shows as at most 8 characters, so with a short ROOT
// (such as /tmp/kb/t, C:\TMP\KB\T\) the default depth keeps every path and
// search text within the 64 characters a DOS path can hold, and the program
// walks the same tree as the tools it is compared with.
//
//   make_tree --restore ROOT LIST
//
// Creates again, empty, every file named in LIST (paths relative to ROOT,
// separated by NULs, as find -print0 writes them): the tree as it was before
// a deletion run.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

double Arg(int argc, char** argv, int index, double fallback) {
  return argc > index ? std::atof(argv[index]) : fallback;
}

bool MakeDirectories(const std::string& path) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      std::perror(part.c_str());
      return false;
    }
  }
  return true;
}

bool MakeFile(const std::string& path) {
  int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    return false;
  }
  close(fd);
  return true;
}

int Restore(const char* root, const char* listPath) {
  std::FILE* list = std::fopen(listPath, "rb");
  if (list == nullptr) {
    std::perror(listPath);
    return 1;
  }
  std::string name;
  long made = 0;
  for (int c; (c = std::fgetc(list)) != EOF;) {
    if (c != '\0') {
      name.push_back(static_cast<char>(c));
      continue;
    }
    if (!name.empty() && !MakeFile(std::string(root) + "/" + name)) return 1;
    made += !name.empty();
    name.clear();
  }
  std::fclose(list);
  if (!name.empty() && !MakeFile(std::string(root) + "/" + name)) return 1;
  return made > 0 || !name.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--restore") == 0) return Restore(argv[2], argv[3]);
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: make_tree ROOT [files] [dirs] [depth] [match] [long] [seed] [mixed]\n"
                 "       make_tree --restore ROOT LIST\n");
    return 2;
  }
  std::string root = argv[1];
  long files = static_cast<long>(Arg(argc, argv, 2, 200000));
  long dirs = static_cast<long>(Arg(argc, argv, 3, 20000));
  int depth = static_cast<int>(Arg(argc, argv, 4, 5));
  double match = Arg(argc, argv, 5, 0.05);
  double longShare = Arg(argc, argv, 6, 0.2);
  std::mt19937_64 random(static_cast<unsigned long>(Arg(argc, argv, 7, 1)));
  double mixedShare = Arg(argc, argv, 8, 0.2);
  std::uniform_real_distribution<double> share(0.0, 1.0);

  if (!MakeDirectories(root)) return 1;
  // Directories: each new one goes below a random earlier one that is not yet
  // at the full depth, so the tree is both wide and deep.
  std::vector<std::string> paths{root};
  std::vector<int> levels{0};
  std::vector<std::size_t> growing{0};
  for (long d = 0; d < dirs && !growing.empty(); ++d) {
    std::size_t parent = growing[random() % growing.size()];
    char name[64];
    if (share(random) < longShare)
      std::snprintf(name, sizeof name, "Project Folder %06ld", d);
    else
      std::snprintf(name, sizeof name, "dir%05ld", d);
    std::string path = paths[parent] + "/" + name;
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
      std::perror(path.c_str());
      return 1;
    }
    paths.push_back(path);
    levels.push_back(levels[parent] + 1);
    if (levels.back() < depth) growing.push_back(paths.size() - 1);
  }
  long matching = 0;
  for (long f = 0; f < files; ++f) {
    const std::string& dir = paths[random() % paths.size()];
    bool isMatch = share(random) < match;
    double kind = share(random);
    char name[96];
    const char* ext = isMatch ? (f % 2 ? "bak" : "BAK") : (f % 3 ? "txt" : "dat");
    if (kind < longShare) {
      std::snprintf(name, sizeof name, "Report of the Week %07ld.%s", f, ext);
    } else if (kind < longShare + mixedShare) {
      // A legal 8.3 name in mixed case: shows as its upper-case form.
      const char* mixedExt = isMatch ? "Bak" : (f % 3 ? "Txt" : "Dat");
      std::snprintf(name, sizeof name, "Fi%06ld.%s", f % 1000000, mixedExt);
    } else {
      std::snprintf(name, sizeof name, "f%07ld.%s", f, ext);
    }
    if (!MakeFile(dir + "/" + name)) return 1;
    matching += isMatch;
  }
  std::printf("%ld files (%ld matching *.bak) in %zu directories under %s\n", files, matching,
              paths.size(), root.c_str());
  return 0;
}
