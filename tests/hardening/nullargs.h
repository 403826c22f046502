// The scaffold of the null-pointer tables: each row calls exports with a null where a
// pointer belongs and answers whether every call gave the failure result its header names.
// A fault ends the program instead, so a row that returns at all has passed that part.
// The test itself is in nullargs_test.cpp; each family's table instantiates it under the
// family's name with LW_NULL_POINTER_TABLE.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace nullargs {

struct NullCase {
    const char *name;               // the test's name: alphanumeric
    std::function<bool()> failed;   // true when each call gave its failure result
};

class NullPointer : public testing::TestWithParam<NullCase> {};

inline std::string case_name(const testing::TestParamInfo<NullCase> &i) { return i.param.name; }

} // namespace nullargs

#define LW_NULL_POINTER_TABLE(family, cases) \
    INSTANTIATE_TEST_SUITE_P(family, NullPointer, testing::ValuesIn(cases), nullargs::case_name)
