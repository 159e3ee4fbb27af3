// Writes the demo project to the file named on the command line; scripts/make-demo.sh
// runs it to renew player/app/demo_project.bin.
#include <cstdio>
#include <vector>

#include "demo/demo_project.h"
#include "player/all_classes.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_project OUTPUT\n");
    return 2;
  }
  RegisterAllClasses();
  const std::vector<uint8_t> bytes = DemoProjectBytes();
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) return 1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
