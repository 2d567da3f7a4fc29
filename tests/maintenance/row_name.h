#pragma once

#include <gtest/gtest.h>

#include <string>

// Names a table row after its `name` field in GoogleTest's output.
struct RowName {
    template <typename Row> std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return row.param.name;
    }
};
