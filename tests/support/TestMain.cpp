#include <gtest/gtest.h>

#include <clocale>

#include "platform/PlatformNet.h"
#include "support/TestEnv.h"

int main(int argc, char** argv) {
  // The program runs in the "C" locale; tests do too, whatever the shell has.
  setlocale(LC_ALL, "C");
  TestEnv::Home();
  // No test reaches another machine: the HTTP clients and the internet
  // probe refuse any host but 127.0.0.1 at once.
  Platform::SetLoopbackOnly(true);
  // A suite's cases share a process, so a death test may start after other
  // cases left worker threads running; a forked child without them would
  // wait for them forever. The child runs the executable afresh instead.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
