/*
 * Finds advice texts for window controls in a fixed table and lets a translation swap those texts
 * at run time. The compile-time rows are copied on first use into one static table of Qt strings,
 * which lookups read and text changes write. A lookup walks that table by keyword, while a
 * replacement goes from translation key to row number and then to the text at that index. Both
 * routes rely on the rows and the live table sharing one index.
 */
#include "hint_helper.h"

#include "match_helper.h"

#include <array>
#include <iterator>

namespace kelvrik {

namespace {

// Translation key 0: the text is not translatable.
struct HintRow {
    // Quoted keywords separated by commas, the form handed to MatchHelper::match(); the row of key
    // 10441 holds two.
    const char16_t* keywords;
    int translationKey;
    const char16_t* text;
};

// Tried in order; the first row whose keywords the control name contains gives the hint.
constexpr HintRow kHintRows[] = {
    {u"\"AmountSign\"", 10439,
     u"Use Change +/- to reverse amount signs for whole file. Useful for credit card files with "
     u"positive amounts for expenses"},
    {u"\"AccountType\"", 10440,
     u"Account Type is important as the account type from your file is used to show you "
     u"existing accounts"},
    {u"\"AccountNumber\",\"Account#\"", 10441,
     u"Account ID(#,number) is important for multiple accounts. Use different number for "
     u"different accounts."},
    {u"\"AccountName\"", 10442,
     u"Account Name on the QIF file must match the account name in the accounting software. "
     u"Check the tutorial for all details."},
    {u"\"Balance\"", 10443,
     u"Balance is not important as you are importing transactions, buy you can set it your "
     u"software uses it."},
    {u"\"BankID\"", 10444, u"Bank ID can be any number, unless you specifically want to set it."},
    {u"\"BranchID\"", 10445,
     u"Branch ID is optional in most cases, and you can set it if needed by your accounting "
     u"software."},
    {u"\"Currency\"", 10446,
     u"Currency should USD even for non-USD accounts for QB USA edition. For Canadian and UK "
     u"editions, currency is not important."},
    {u"\"Cleared\"", 10447,
     u"To set imported transactions as cleared, use the \"Mark transactions as cleared\" "
     u"checkbox."},
    {u"\"DateFormat\"", 10448,
     u"Quickbooks expects MM/DD/YYYY regardless of your systems settings, for other software "
     u"the format can be changed."},
    {u"\"DeterministicReference\"", 10451,
     u"Unless assigned from your file, references are generated to be unique to guarantee "
     u"import. When files overlap, try to set the \"Generate the reference from date, amount, "
     u"payee, check\"."},
    {u"\"DetectCreditCard\"", 10452,
     u"Some credit card files have expenses as positive amounts. For some cases this can be "
     u"detected and reversed. Use \"Change +/-\" to make expenses negative."},
    {u"\"Duplicate\"", 10453,
     u"When payee or memo is missing, fill payee or memo from each other. This helps as "
     u"different software may show only payee or memo during import."},
    {u"\"Encoding\"", 10454,
     u"For non-lating characters, use Encoding to read or save the file in expected codepage."},
    {u"\"FieldSeparator\"", 10455,
     u"CSV files separate fields with coma, semicolon or tab. If the converter does not detect "
     u"it correctly, set it manually."},
    {u"\"INTUBID\"", 10456,
     u"INTU.BID defines bank label shown during import. Keep default value if your bank is not "
     u"listed."},
    {u"\"LimitMemo\"", 10457,
     u"Some software does not import long memos, for example, Quicken limits memo to 63 "
     u"characters."},
    {u"\"NoBodyDetection\"", 10458,
     u"Some CSV files have additional info that is skipped. If actual transactions are skipped "
     u"set \"Parse as is\" checkbox."},
    {u"\"OpenAfter\"", 10459,
     u"Set \"Open After Save\" to open application handling converted files to start import "
     u"right after the conversion."},
    {u"\"PDFLIBRARY\"", 10503,
     u"Try a different library if your PDF file is not parsed correctly by selected library."},
    {u"\"EMPTYNAME\"", 10504,
     u"QBO/QFX/OFX files require name to be present for transactions. Quickbooks, Quicken and "
     u"other software may not import created file if name is not present. Leave unchecked "
     u"unless you know it is what you want."},
    {u"\"CREDITCARDSWITCH\"", 10505,
     u"Expenses must be negative and payments to the account must be positive. Your credit "
     u"card file may have expenses positive."},
    {u"\"Target\"", 10460,
     u"Accounting software has different expectactions for the same format. Choose correct "
     u"application before converting."},
};
// Taken from the row array, so a new row enlarges both arrays of HintTable and the loops below.
constexpr std::size_t kHintRowCount = std::size(kHintRows);

// The keyword lists as texts (made once, so the matcher finds its parsed lists again) and the
// current, replaceable hint texts.
struct HintTable {
    std::array<QString, kHintRowCount> keywords;
    // Entry i belongs to the same row as keywords[i]. It may be replaced by an empty text, and
    // getHint() then returns an empty hint for that row.
    std::array<QString, kHintRowCount> texts;
};

HintTable builtInTable() {
    HintTable table;
    for (std::size_t i = 0; i < kHintRowCount; ++i) {
        table.keywords[i] = QString::fromUtf16(kHintRows[i].keywords);
        table.texts[i] = QString::fromUtf16(kHintRows[i].text);
    }
    return table;
}

// The static is filled on the first call; later calls return the same object, so a text written
// through the reference is what the next lookup reads.
HintTable& table() {
    static HintTable hints = builtInTable();
    return hints;
}

// Row of the hint a translation key names, or -1.
int rowOfKey(int translationKey) {
    // Without this test, a row marked untranslatable with key 0 would be found by the loop and
    // could be overwritten.
    if (translationKey == 0)
        return -1;
    // A linear scan, because the keys are not sorted: 10503 to 10505 stand before 10460, so a
    // binary search could miss rows.
    for (std::size_t i = 0; i < kHintRowCount; ++i) {
        if (kHintRows[i].translationKey == translationKey)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

HintPackage HintHelper::getHint(const QString& s, [[maybe_unused]] const QString& product) {
    HintPackage package;
    if (s.isEmpty())
        return package;
    const HintTable& hints = table();
    for (std::size_t i = 0; i < kHintRowCount; ++i) {
        if (MatchHelper::match(s, hints.keywords[i], false, false)) {
            package.hint = hints.texts[i];
            // Stopping here makes row order a priority: a name holding both AccountType and
            // Balance gets the text of key 10440, whose row comes before that of 10443. Put a more
            // specific keyword ahead of a broader one.
            break;
        }
    }
    return package;
}

bool HintHelper::setHintText(int translationKey, const QString& text) {
    const int row = rowOfKey(translationKey);
    if (row < 0)
        return false;
    // The index is in range: past the -1 case, rowOfKey() gives 0 to kHintRowCount - 1.
    table().texts[static_cast<std::size_t>(row)] = text;
    return true;
}

QString HintHelper::hintText(int translationKey) {
    const int row = rowOfKey(translationKey);
    return row < 0 ? QString() : table().texts[static_cast<std::size_t>(row)];
}

void HintHelper::resetTexts() {
    // Takes the texts alone from a new table, so the keyword strings that the matcher has already
    // seen stay the same objects.
    table().texts = builtInTable().texts;
}

} // namespace kelvrik
