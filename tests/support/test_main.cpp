// The entry point of every test program: the tests' result is the exit code, and the
// process ends as the player does (core/process/process_end.h), so a run whose tests
// passed cannot end by a signal or a kill after them.
#include <gtest/gtest.h>

#include "core/process/process_end.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  EndProcess(RUN_ALL_TESTS());
}
