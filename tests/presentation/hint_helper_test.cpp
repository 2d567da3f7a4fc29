/*
 * Checks how a control's name selects a hint, and how a numeric key reads or replaces that hint's
 * text. One parameterised suite compares lookups with the literals below, including names that
 * must give no hint. A second walks from control to key, replaces the text through the key, reads
 * it back both ways and restores it. The last two tests cover a row shared by several controls and
 * keys that belong to no hint. Replaced texts outlive the call that sets them, so a test must not
 * assume its change is confined to one lookup.
 */
#include "hint_helper.h"

#include "presentation_fixture.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

// The hint texts as the window shows them before any translation.
constexpr char16_t kAmountSignHint[] =
    u"Use Change +/- to reverse amount signs for whole file. Useful for credit card files with "
    u"positive amounts for expenses";
// Each literal is compared whole with the returned hint, so a changed space or letter here, or in
// the helper's text alone, fails the matching case. The space before a closing quote joins two
// pieces into one sentence.
constexpr char16_t kAccountTypeHint[] =
    u"Account Type is important as the account type from your file is used to show you existing "
    u"accounts";
constexpr char16_t kAccountNumberHint[] =
    u"Account ID(#,number) is important for multiple accounts. Use different number for "
    u"different accounts.";
constexpr char16_t kAccountNameHint[] =
    u"Account Name on the QIF file must match the account name in the accounting software. "
    u"Check the tutorial for all details.";
constexpr char16_t kBalanceHint[] =
    u"Balance is not important as you are importing transactions, buy you can set it your "
    u"software uses it.";
constexpr char16_t kBankIDHint[] =
    u"Bank ID can be any number, unless you specifically want to set it.";
// Expected for two controls, cbBranchID and laOFXBranchID; the second shows that an OFX branch
// name is not taken for the bank row.
constexpr char16_t kBranchIDHint[] =
    u"Branch ID is optional in most cases, and you can set it if needed by your accounting "
    u"software.";
constexpr char16_t kCurrencyHint[] =
    u"Currency should USD even for non-USD accounts for QB USA edition. For Canadian and UK "
    u"editions, currency is not important.";
constexpr char16_t kClearedHint[] =
    u"To set imported transactions as cleared, use the \"Mark transactions as cleared\" "
    u"checkbox.";
// One text serves three names in the table: cbIIFDateFormat, laCSVDateFormat and the loosely
// written "cb date format".
constexpr char16_t kDateFormatHint[] =
    u"Quickbooks expects MM/DD/YYYY regardless of your systems settings, for other software the "
    u"format can be changed.";
constexpr char16_t kDeterministicReferenceHint[] =
    u"Unless assigned from your file, references are generated to be unique to guarantee "
    u"import. When files overlap, try to set the \"Generate the reference from date, amount, "
    u"payee, check\".";
// Also the expected answer for ckDetectCreditCardSwitch, a name that contains the wording of the
// credit card switch row as well.
constexpr char16_t kDetectCreditCardHint[] =
    u"Some credit card files have expenses as positive amounts. For some cases this can be "
    u"detected and reversed. Use \"Change +/-\" to make expenses negative.";
constexpr char16_t kDuplicateHint[] =
    u"When payee or memo is missing, fill payee or memo from each other. This helps as "
    u"different software may show only payee or memo during import.";
constexpr char16_t kEncodingHint[] =
    u"For non-lating characters, use Encoding to read or save the file in expected codepage.";
constexpr char16_t kFieldSeparatorHint[] =
    u"CSV files separate fields with coma, semicolon or tab. If the converter does not detect it "
    u"correctly, set it manually.";
constexpr char16_t kIntuBIDHint[] =
    u"INTU.BID defines bank label shown during import. Keep default value if your bank is not "
    u"listed.";
constexpr char16_t kLimitMemoHint[] =
    u"Some software does not import long memos, for example, Quicken limits memo to 63 "
    u"characters.";
constexpr char16_t kNoBodyDetectionHint[] =
    u"Some CSV files have additional info that is skipped. If actual transactions are skipped "
    u"set \"Parse as is\" checkbox.";
constexpr char16_t kOpenAfterHint[] =
    u"Set \"Open After Save\" to open application handling converted files to start import right "
    u"after the conversion.";
constexpr char16_t kPDFLibraryHint[] =
    u"Try a different library if your PDF file is not parsed correctly by selected library.";
constexpr char16_t kEmptyNameHint[] =
    u"QBO/QFX/OFX files require name to be present for transactions. Quickbooks, Quicken and "
    u"other software may not import created file if name is not present. Leave unchecked "
    u"unless you know it is what you want.";
constexpr char16_t kCreditCardSwitchHint[] =
    u"Expenses must be negative and payments to the account must be positive. Your credit card "
    u"file may have expenses positive.";
// Used twice: as an expected hint in the table, and as the untouched row when the date format text
// is replaced.
constexpr char16_t kTargetHint[] =
    u"Accounting software has different expectactions for the same format. Choose correct "
    u"application before converting.";

// Holds pointers only, so the strings it refers to need static storage; the literals and the
// constants above have it.
struct HintCase {
    const char* name;
    const char16_t* control;
    const char16_t* expected; // u"" for no hint
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HintCase. It labels a failing parameter with its readable name instead of raw pointer values.
void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.name;
}

class ControlHint : public PresentationTestWithParam<HintCase> {};

// Runs once per table entry, for names with and without a hint, so an unmatched name must also
// come back with an empty button URL.
TEST_P(ControlHint, ComesFromTheFirstRowWhoseKeywordTheNameHolds) {
    const HintCase& c = GetParam();
    const QString control = QString::fromUtf16(c.control);
    const HintPackage package = HintHelper::getHint(control, QStringLiteral("Kelvrik"));
    EXPECT_EQ(package.hint, QString::fromUtf16(c.expected));
    EXPECT_TRUE(package.buttonURL.isEmpty());
    // Repeats the lookup with an empty product name and compares it with the first result, so a
    // hint that varied with that argument would fail here.
    EXPECT_EQ(HintHelper::getHint(control, QString()).hint, package.hint)
        << "the product name plays no part";
}

// The expected values fix the matching rules. For example, ckDetectCreditCardSwitch holds both
// DetectCreditCard and CreditCardSwitch, and the detect hint must win, so reordering those rows
// changes the result. Case, spaces and the dot in edINTU.BID must not matter. The closing entries
// guard against keywords that are too broad: SwitchPayeeMemo must not pick up the
// DuplicatePayeeMemo hint, nor edFileName one of the account or empty name hints.
const HintCase kHintCases[] = {
    {"amount_sign", u"ckAmountSign", kAmountSignHint},
    {"account_type", u"edOFXAccountType", kAccountTypeHint},
    {"account_number", u"edAccountNumber", kAccountNumberHint},
    {"account_name", u"edAccountName", kAccountNameHint},
    {"balance", u"edBalance", kBalanceHint},
    {"bank_id", u"edOFXBankID", kBankIDHint},
    {"branch_id", u"cbBranchID", kBranchIDHint},
    {"branch_id_is_no_bank_id", u"laOFXBranchID", kBranchIDHint},
    {"currency", u"edOFXCurrency", kCurrencyHint},
    {"cleared", u"ckCleared", kClearedHint},
    {"iif_date_format", u"cbIIFDateFormat", kDateFormatHint},
    {"input_date_format", u"laCSVDateFormat", kDateFormatHint},
    {"deterministic_reference", u"ckDeterministicReference", kDeterministicReferenceHint},
    {"detect_credit_card", u"ckDetectCreditCard", kDetectCreditCardHint},
    {"earlier_row_wins_overlap", u"ckDetectCreditCardSwitch", kDetectCreditCardHint},
    {"duplicate_payee_memo", u"DuplicatePayeeMemo", kDuplicateHint},
    {"encoding", u"cbOutputEncoding", kEncodingHint},
    {"field_separator", u"cbFieldSeparator", kFieldSeparatorHint},
    {"intu_bid_punctuation_ignored", u"edINTU.BID", kIntuBIDHint},
    {"limit_memo", u"ckLimitMemo", kLimitMemoHint},
    {"no_body_detection", u"ckNoBodyDetection", kNoBodyDetectionHint},
    {"open_after_save", u"ckOpenAfterSave", kOpenAfterHint},
    {"pdf_library", u"PDFLibrary", kPDFLibraryHint},
    {"empty_name", u"ckEmptyName", kEmptyNameHint},
    {"credit_card_switch", u"CreditCardSwitch", kCreditCardSwitchHint},
    {"iif_target", u"rgIIFTarget", kTargetHint},
    {"letter_case_and_spaces_ignored", u"cb date format", kDateFormatHint},
    {"empty_name_no_hint", u"", u""},
    {"save_button_no_hint", u"btSave", u""},
    {"file_name_no_hint", u"edFileName", u""},
    {"switch_payee_memo_no_hint", u"SwitchPayeeMemo", u""},
    {"year_no_hint", u"edYear", u""},
    {"change_sign_no_hint", u"SelectedChangeSign", u""},
};

INSTANTIATE_TEST_SUITE_P(Presentation, ControlHint, ::testing::ValuesIn(kHintCases),
                         caseName<HintCase>);

// --- replaced texts --------------------------------------------------------------------------

struct KeyCase {
    // Names the case in the output, where PrintTo adds the key in brackets, as in "balance
    // (10443)".
    const char* name;
    int key;
    const char16_t* control;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name << " (" << c.key << ")";
}

class TranslatedHint : public PresentationTestWithParam<KeyCase> {};

// Ties key and control to the same row before changing anything, then checks replacement and
// restoration through that pair.
TEST_P(TranslatedHint, KeyReplacesTheTextOfItsRow) {
    const KeyCase& c = GetParam();
    const QString control = QString::fromUtf16(c.control);
    const QString before = HintHelper::getHint(control).hint;
    // Stops before any text is replaced if the control has no hint; otherwise two empty strings
    // could agree in the next check and prove nothing about the key.
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(HintHelper::hintText(c.key), before);

    // The key is part of the text, giving for instance "translated 10448", so each case writes a
    // distinct value and a leftover from another key cannot pass for it.
    const QString translated = QStringLiteral("translated %1").arg(c.key);
    EXPECT_TRUE(HintHelper::setHintText(c.key, translated));
    EXPECT_EQ(HintHelper::getHint(control).hint, translated);
    EXPECT_EQ(HintHelper::hintText(c.key), translated);

    // The checks above are non-fatal, so this reset is still reached when one of them fails.
    // Comparing with the text saved at the start shows that the replacement is gone.
    HintHelper::resetTexts();
    EXPECT_EQ(HintHelper::getHint(control).hint, before);
}

// The keys run from 10439 to 10448, 10451 to 10460 and 10503 to 10505, which gives 23 rows, one
// for each hint text above. The gaps are deliberate test values further down. Each row needs just
// one control that reaches it, since sharing is tested separately.
const KeyCase kKeyCases[] = {
    {"amount_sign", 10439, u"ckAmountSign"},
    {"account_type", 10440, u"edAccountType"},
    {"account_number", 10441, u"edAccountNumber"},
    {"account_name", 10442, u"edAccountName"},
    {"balance", 10443, u"edBalance"},
    {"bank_id", 10444, u"edBankID"},
    {"branch_id", 10445, u"edBranchID"},
    {"currency", 10446, u"edCurrency"},
    {"cleared", 10447, u"ckCleared"},
    {"date_format", 10448, u"cbIIFDateFormat"},
    {"deterministic_reference", 10451, u"ckDeterministicReference"},
    {"detect_credit_card", 10452, u"ckDetectCreditCard"},
    {"duplicate", 10453, u"DuplicatePayeeMemo"},
    {"encoding", 10454, u"cbEncoding"},
    {"field_separator", 10455, u"cbFieldSeparator"},
    {"intu_bid", 10456, u"edINTUBID"},
    {"limit_memo", 10457, u"ckLimitMemo"},
    {"no_body_detection", 10458, u"ckNoBodyDetection"},
    {"open_after", 10459, u"ckOpenAfterSave"},
    {"target", 10460, u"rgIIFTarget"},
    {"pdf_library", 10503, u"PDFLibrary"},
    {"empty_name", 10504, u"ckEmptyName"},
    {"credit_card_switch", 10505, u"CreditCardSwitch"},
};

INSTANTIATE_TEST_SUITE_P(Presentation, TranslatedHint, ::testing::ValuesIn(kKeyCases),
                         caseName<KeyCase>);

class HintTexts : public PresentationTest {};

// Replaces the date format text once and looks it up through two controls, which shows that the
// text belongs to the row and not to a control name.
TEST_F(HintTexts, ReplacedTextReachesEveryControlOfItsRowAndNoOther) {
    const QString german = QStringLiteral("QuickBooks erwartet MM/TT/JJJJ.");
    // Fatal on purpose: if the key were refused, the lookups below would only report the same
    // failure again.
    ASSERT_TRUE(HintHelper::setHintText(10448, german));
    EXPECT_EQ(HintHelper::getHint(QStringLiteral("cbIIFDateFormat")).hint, german);
    EXPECT_EQ(HintHelper::getHint(QStringLiteral("laCSVDateFormat")).hint, german);
    // A control of another row must still give its original text, so a replacement that spilled
    // over to other rows is caught.
    EXPECT_EQ(HintHelper::getHint(QStringLiteral("rgIIFTarget")).hint,
              QString::fromUtf16(kTargetHint));
}

TEST_F(HintTexts, KeysOfNoHintChangeNothing) {
    // 10449 and 10450 lie between the hint keys; 10461 is the window's general help text;
    // 10502 is a column title.
    for (const int key : {0, 10438, 10449, 10450, 10461, 10017, 10502, 10506}) {
        // The keys probe the edges of each run: 10438 and 10449 around the first, 10450 and 10461
        // around the second, 10502 and 10506 around the third. A simple range test from lowest to
        // highest key would wrongly accept 10449. The key in the message tells which pass of the
        // loop failed.
        EXPECT_FALSE(HintHelper::setHintText(key, QStringLiteral("x"))) << "key " << key;
        // Reading back after the refused write shows that nothing was stored under the key. Qt
        // treats a null and an empty QString as equal, so either satisfies this check.
        EXPECT_EQ(HintHelper::hintText(key), QString()) << "key " << key;
    }
}

} // namespace
