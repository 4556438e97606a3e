#include <gtest/gtest.h>

#include <clocale>

#include "support/TestEnv.h"

int main(int argc, char** argv) {
  // The program runs in the "C" locale; tests do too, whatever the shell has.
  setlocale(LC_ALL, "C");
  TestEnv::Home();
  // A suite's cases share a process, so a death test may start after other
  // cases left worker threads running; a forked child without them would
  // wait for them forever. The child runs the executable afresh instead.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
