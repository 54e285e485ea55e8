// Entry of the test programs without a GUI: every test runs inside its own TestHooks.
#include <gtest/gtest.h>

#include "process_temp.h"
#include "test_hooks.h"

int main(int argc, char** argv)
{
  ProcessTemp temp;
  ::testing::InitGoogleTest(&argc, argv);
  installTestHooks();
  return RUN_ALL_TESTS();
}
