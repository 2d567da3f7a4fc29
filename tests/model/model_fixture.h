#pragma once

#include "account_registry.h"
#include "iif_writer.h"
#include "security_registry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// No accounts, no securities and the writer's initial settings.
inline void resetModel() {
    AccountRegistry::destroyAll();
    SecurityRegistry::clear();
    IIFParser::settings().reset();
}

// Every test of the model starts and ends with a reset model.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override { resetModel(); }
    void TearDown() override { resetModel(); }
};

template <typename Param> class ModelTestWithParam : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override { resetModel(); }
    void TearDown() override { resetModel(); }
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
