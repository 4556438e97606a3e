#include <gtest/gtest.h>

#include <clocale>

#include "support/TestEnv.h"

int main(int argc, char** argv) {
  // The program runs in the "C" locale; tests do too, whatever the shell has.
  setlocale(LC_ALL, "C");
  TestEnv::Home();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
