// Writes the demo project to the file named on the command line; scripts/make-demo.sh
// runs it to renew app/demo_project.bin. With --pictures-swapped the first two
// slides show each other's picture and the first is held for minutes (the end-to-end test
// plays that as a project file).
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/all_classes.h"
#include "demo/demo_project.h"

int main(int argc, char** argv) {
  const bool swapped = argc == 3 && std::strcmp(argv[1], "--pictures-swapped") == 0;
  if (argc != 2 && !swapped) {
    std::fprintf(stderr, "usage: make_demo_project [--pictures-swapped] OUTPUT\n");
    return 2;
  }
  RegisterAllClasses();
  const std::vector<uint8_t> bytes = DemoProjectBytes(swapped);
  std::FILE* file = std::fopen(argv[argc - 1], "wb");
  if (!file) return 1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
