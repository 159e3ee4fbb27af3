// Writes the demo project to the file named on the command line; scripts/make-demo.sh
// runs it to renew app/demo_project.bin. With --pictures-swapped the first two
// slides show each other's picture and the first is held for minutes (the end-to-end test
// plays that as a project file). With --turn-seconds it reads the project file named
// instead and prints the seconds one turn of its slides takes (each slide's fade-in, hold
// and fade-out), for a test that waits for a whole turn.
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/all_classes.h"
#include "demo/demo_project.h"
#include "player/document/project_loader.h"

namespace {

int PrintTurnSeconds(const char* path) {
  std::unique_ptr<DS_SlideShow_Light> show;
  try {
    show = LoadProjectFile(WidenName(path));
  } catch (...) {
    std::fprintf(stderr, "make_demo_project: cannot read %s\n", path);
    return 1;
  }
  double seconds = 0;
  for (const auto& slide : show->slides) {
    if (!slide) continue;
    const DS_SlideContainer::Times times = slide->ShowTimes();
    seconds += times.in + times.hold + times.out;
  }
  std::printf("%.3f\n", seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool swapped = argc == 3 && std::strcmp(argv[1], "--pictures-swapped") == 0;
  const bool turn = argc == 3 && std::strcmp(argv[1], "--turn-seconds") == 0;
  if (argc != 2 && !swapped && !turn) {
    std::fprintf(stderr, "usage: make_demo_project [--pictures-swapped] OUTPUT | --turn-seconds PROJECT\n");
    return 2;
  }
  RegisterAllClasses();
  if (turn) return PrintTurnSeconds(argv[2]);
  const std::vector<uint8_t> bytes = DemoProjectBytes(swapped);
  std::FILE* file = std::fopen(argv[argc - 1], "wb");
  if (!file) return 1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
