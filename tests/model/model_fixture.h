#pragma once

#include "conversion_context.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace kelvrik;

// Every test of the model runs in a conversion context of its own: no accounts, no securities
// and the writer's initial settings at the start, and whatever the test made is destroyed with
// the context.
class ModelTest : public ::testing::Test {
protected:
    ConversionContext m_context;
};

template <typename Param> class ModelTestWithParam : public ::testing::TestWithParam<Param> {
protected:
    ConversionContext m_context;
};

// Row names as GoogleTest accepts them: letters, digits and underscores.
template <typename Row> std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}
