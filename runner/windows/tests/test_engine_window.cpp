#include "test_harness.h"
TEST(Placeholder) { CHECK(true); }
