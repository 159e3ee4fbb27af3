// A test program that ends as every test program does (support/test_main.cpp), for
// process_end_check.py: one of its tests fails, one passes and one waits past an exit
// deadline, and its exit-time destructor writes into the folder that SP_EXIT_WITNESS names,
// so that the check can see, once the process has ended, that a failing test ended it with
// 1, that its exit-time destructors ran and the streams they left open were flushed, and
// that a deadline ends a process that waits, with the deadline's code.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/process/process_end.h"

namespace {

struct ExitWitness {
  ~ExitWitness() {
    const char* folder = std::getenv("SP_EXIT_WITNESS");
    if (!folder) return;
    std::ofstream(std::string(folder) + "\\destructed.txt") << "destructed\n";
    // Left open: only the end's flush of every stream writes it out.
    if (FILE* unclosed = std::fopen((std::string(folder) + "\\unclosed.txt").c_str(), "w"))
      std::fputs("flushed at the end\n", unclosed);
    std::fputs("written by a destructor\n", stdout);
  }
} witness;

TEST(ProcessEndProbe, Passes) { SUCCEED(); }

TEST(ProcessEndProbe, Fails) { FAIL() << "fails on purpose"; }

TEST(ProcessEndProbe, WaitsPastItsDeadline) {
  ArmExitDeadline(500, 3);
  Sleep(INFINITE);
}

}  // namespace
