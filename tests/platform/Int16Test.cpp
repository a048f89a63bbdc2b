#include <gtest/gtest.h>
#include "platform/Int16.h"
TEST(Int16, OverflowIsError6) { EXPECT_THROW(levelizer::ToInt16(40000), levelizer::Error); }
