// The account numbers a statement prints with its tables.

#include "statement_accounts.h"

#include "pdf_test_support.h"

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

// Checks which account number is found in a line of statement text. A row of the table pairs the
// text with the key expected from it, and the test compares that key with what numberIn returns.
// The key is the last four digits, however the number is masked or split: XXXXXX12345 gives 2345
// and 0012-3456-7890 gives 7890.
struct NumberCase {
    const char* name;
    const char16_t* text;
    const char16_t* key;
};

// GoogleTest finds this through the argument's namespace and shows the case's name in a failure,
// not the bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

class AccountNumberIn : public testing::TestWithParam<NumberCase> {};

TEST_P(AccountNumberIn, KeysTheNumberByItsLastFourDigits) {
    EXPECT_EQ(StatementAccounts::numberIn(PdfTest::text(GetParam().text)),
              PdfTest::text(GetParam().key));
}

const NumberCase kNumberCases[] = {
    {"MaskedWithXs", u"Account Number: XXXXXX12345", u"2345"},
    {"FullNumberWithDashes", u"Account No. 0012-3456-7890", u"7890"},
    {"HashAndEllipsis", u"Acct # \u20264321", u"4321"},
    {"CardEndingIn", u"Card ending in 9876", u"9876"},
    {"StarsAndBlanks", u"Account number **** **** 5566", u"5566"},
    {"CaptionInsideAHeading", u"FROST BUSINESS CHECKING : ACCOUNT NO. 630012", u"0012"},
    {"TooShortToKey", u"ACCOUNT NO. 63", u""},
    {"AccountInASentenceIsNoCaption", u"Interest paid in 2020 for account 0000", u""},
    {"AmountAfterTheCaptionIsNoNumber", u"Account number 1,234.56", u""},
    {"NoCaption", u"Statement period 04/01/2022 - 04/30/2022", u""},
};

INSTANTIATE_TEST_SUITE_P(Texts, AccountNumberIn, testing::ValuesIn(kNumberCases),
                         PdfTest::caseName<NumberCase>);

} // namespace
