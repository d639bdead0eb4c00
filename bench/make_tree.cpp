// Builds a directory tree for the benchmarks: a number of files spread over
// a number of directories nested to a depth, a share of them named *.bak in
// mixed case, a share with long names that need short names.
//
//   make_tree ROOT [files=200000] [dirs=20000] [depth=6] [match=0.05] [long=0.2] [seed=1]

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

double Arg(int argc, char** argv, int index, double fallback) {
  return argc > index ? std::atof(argv[index]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_tree ROOT [files] [dirs] [depth] [match] [long] [seed]\n");
    return 2;
  }
  std::string root = argv[1];
  long files = static_cast<long>(Arg(argc, argv, 2, 200000));
  long dirs = static_cast<long>(Arg(argc, argv, 3, 20000));
  int depth = static_cast<int>(Arg(argc, argv, 4, 6));
  double match = Arg(argc, argv, 5, 0.05);
  double longShare = Arg(argc, argv, 6, 0.2);
  std::mt19937_64 random(static_cast<unsigned long>(Arg(argc, argv, 7, 1)));
  std::uniform_real_distribution<double> share(0.0, 1.0);

  if (mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) {
    std::perror(root.c_str());
    return 1;
  }
  // Directories: each new one goes below a random earlier one that is not yet
  // at the full depth, so the tree is both wide and deep.
  std::vector<std::string> paths{root};
  std::vector<int> levels{0};
  std::vector<std::size_t> growing{0};
  for (long d = 0; d < dirs; ++d) {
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
    bool isLong = share(random) < longShare;
    char name[96];
    const char* ext = isMatch ? (f % 2 ? "bak" : "BAK") : (f % 3 ? "txt" : "dat");
    if (isLong)
      std::snprintf(name, sizeof name, "Report of the Week %07ld.%s", f, ext);
    else
      std::snprintf(name, sizeof name, "f%07ld.%s", f, ext);
    std::string path = dir + "/" + name;
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) {
      std::perror(path.c_str());
      return 1;
    }
    close(fd);
    matching += isMatch;
  }
  std::printf("%ld files (%ld matching *.bak) in %ld directories under %s\n", files, matching,
              dirs + 1, root.c_str());
  return 0;
}
