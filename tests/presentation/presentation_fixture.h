#pragma once

#include "account_registry.h"
#include "hint_helper.h"
#include "parsed_transaction_view.h"
#include "regional.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelvrik;

// The hints' start-up state, US regional settings.
inline void resetPresentation() {
    HintHelper::resetTexts();
    Regional::setCurrent(Regional::usEnglish());
}

// Every test starts and ends with a reset state and has a transaction view of its own. The
// accounts a test makes live in a registry of its own; when it goes, the accounts take their
// transactions with them.
template <class Base> class PresentationTestOf : public Base {
protected:
    void SetUp() override { resetPresentation(); }
    void TearDown() override { resetPresentation(); }

    AccountRegistry m_accounts;
    ParsedTransactionView m_view;
};

using PresentationTest = PresentationTestOf<::testing::Test>;
template <class Case>
using PresentationTestWithParam = PresentationTestOf<::testing::TestWithParam<Case>>;

template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& row) {
    return row.param.name;
}

inline void useDecimalSeparator(char16_t separator) {
    Regional regional = Regional::usEnglish();
    regional.decimalSeparator = QChar(separator);
    Regional::setCurrent(regional);
}
