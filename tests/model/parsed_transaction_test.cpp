/*
 * Checks what a transaction stores, what it derives, and when another one counts as similar.
 * Setter tables pair a setter with a way to read the value back and test the touched flag along
 * with it, so a new field mainly needs a new row. Transactions without an account are held by a
 * TransactionPtr, while those that need account values are created in an account of the fixture's
 * context, which then owns them. The last tests query SimilarTransactions over a list that belongs
 * to the caller and may grow or change between two queries.
 */
#include "parsed_transaction.h"
#include "similar_transactions.h"

#include "model_fixture.h"
#include "parsed_account.h"
#include "qt_printers.h"
#include "transaction_ptr.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvrik;

namespace {

// --- Amount ----------------------------------------------------------------------------------

struct AmountRow {
    const char* name;
    double value;
    // Both sides are sizes without a sign; which side is filled tells the direction.
    double expectedIn;
    double expectedOut;
};

class AmountSetter : public ::testing::TestWithParam<AmountRow> {};

TEST_P(AmountSetter, SplitsIntoInAndOut) {
    const AmountRow& row = GetParam();
    const TransactionPtr t = newTransaction();
    // Fills both sides first, so that the test notices if setAmount leaves an old value on the
    // side it does not use.
    t->setAmountIn(99);
    t->setAmountOut(77);
    t->setAmount(row.value);
    EXPECT_EQ(t->amountIn(), row.expectedIn);
    EXPECT_EQ(t->amountOut(), row.expectedOut);
    // The amount is in minus out: for -12.5 that is 0 - 12.5.
    EXPECT_EQ(t->amount(), row.expectedIn - row.expectedOut);
    EXPECT_TRUE(t->hasAmount());
    EXPECT_TRUE(t->isTouched());
}

// Zero empties both sides, yet hasAmount() is still true: an amount of 0 that was given differs
// from no amount.
const AmountRow kAmountRows[] = {
    {"zero", 0.0, 0.0, 0.0},
    {"negative", -12.5, 0.0, 12.5},
    {"positive", 7.25, 7.25, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Model, AmountSetter, ::testing::ValuesIn(kAmountRows), rowName<AmountRow>);

TEST(ParsedTransaction, AmountInAndOutKeepEachOtherAndMarkTheAmountGiven) {
    const TransactionPtr t = newTransaction();
    EXPECT_FALSE(t->hasAmount());
    t->setAmountIn(10);
    EXPECT_TRUE(t->hasAmount());
    // Unlike setAmount, this leaves the other side alone, so the amount becomes 10 - 4 = 6.
    t->setAmountOut(4);
    EXPECT_EQ(t->amountIn(), 10);
    EXPECT_EQ(t->amount(), 6);
}

// --- text setters ----------------------------------------------------------------------------

struct TextSetterRow {
    const char* name;
    // A plain function pointer, which a lambda converts to as long as it captures nothing. That
    // lets one test body drive setters of different names.
    void (*set)(ParsedTransaction&, const QString&);
    QString (*get)(const ParsedTransaction&);
    // Whether the stored text goes through the same replacements as in normalizeText, or stays as
    // given.
    bool normalises;
    // Whether the setter marks the transaction as touched.
    bool touches;
};

class TextSetter : public ::testing::TestWithParam<TextSetterRow> {};

TEST_P(TextSetter, NormalisesAndTouchesAsItShould) {
    const TextSetterRow& row = GetParam();
    const TransactionPtr t = newTransaction();
    // Holds a bullet, a middle dot and a left quote, so a setter that misses one of the three
    // replacements fails.
    const QString input = QString::fromUtf8("A\u2022B\u00b7C\u2018D");
    row.set(*t, input);
    EXPECT_EQ(row.get(*t), row.normalises ? QStringLiteral("A-B-C'D") : input);
    // A new transaction is not touched, so a set flag can only come from the setter just called.
    EXPECT_EQ(t->isTouched(), row.touches);
    row.set(*t, QString());
    EXPECT_TRUE(row.get(*t).isEmpty()) << "a field set empty again reads empty";

    // An empty value on a new row still counts as set.
    const TransactionPtr blank = newTransaction();
    row.set(*blank, QString());
    EXPECT_TRUE(row.get(*blank).isEmpty());
    // Needs a transaction of its own: the first one was already touched by its earlier value, so
    // it could not show whether an empty value sets the flag.
    EXPECT_EQ(blank->isTouched(), row.touches);
}

// RawCategory is read through rawJustCategory(), because rawCategory() adds a slash and the tags.
// The input has no comma, so the separator handling of RawTag does not show here, and there is no
// account from which an empty currency could be filled. A setter listed in the wrong group fails
// on the first value, as the expected text is then either A-B-C'D or the input.
const TextSetterRow kTextSetterRows[] = {
    // normalised
    {"Address", [](ParsedTransaction& t, const QString& v) { t.setAddress(v); },
     [](const ParsedTransaction& t) { return t.address(); }, true, true},
    {"Address2", [](ParsedTransaction& t, const QString& v) { t.setAddress2(v); },
     [](const ParsedTransaction& t) { return t.address2(); }, true, true},
    {"CheckNum", [](ParsedTransaction& t, const QString& v) { t.setCheckNum(v); },
     [](const ParsedTransaction& t) { return t.checkNum(); }, true, true},
    {"Currency", [](ParsedTransaction& t, const QString& v) { t.setCurrency(v); },
     [](const ParsedTransaction& t) { return t.currency(); }, true, true},
    {"MappedPayee", [](ParsedTransaction& t, const QString& v) { t.setMappedPayee(v); },
     [](const ParsedTransaction& t) { return t.mappedPayee(); }, true, true},
    {"Memo", [](ParsedTransaction& t, const QString& v) { t.setMemo(v); },
     [](const ParsedTransaction& t) { return t.memo(); }, true, true},
    {"NameType", [](ParsedTransaction& t, const QString& v) { t.setNameType(v); },
     [](const ParsedTransaction& t) { return t.nameType(); }, true, true},
    {"Payee", [](ParsedTransaction& t, const QString& v) { t.setPayee(v); },
     [](const ParsedTransaction& t) { return t.payee(); }, true, true},
    {"RawCategory", [](ParsedTransaction& t, const QString& v) { t.setRawCategory(v); },
     [](const ParsedTransaction& t) { return t.rawJustCategory(); }, true, true},
    {"RawMemo", [](ParsedTransaction& t, const QString& v) { t.setRawMemo(v); },
     [](const ParsedTransaction& t) { return t.rawMemo(); }, true, true},
    {"RawName", [](ParsedTransaction& t, const QString& v) { t.setRawName(v); },
     [](const ParsedTransaction& t) { return t.rawName(); }, true, true},
    {"RawTag", [](ParsedTransaction& t, const QString& v) { t.setRawTag(v); },
     [](const ParsedTransaction& t) { return t.rawTag(); }, true, true},
    {"Reference", [](ParsedTransaction& t, const QString& v) { t.setReference(v); },
     [](const ParsedTransaction& t) { return t.reference(); }, true, true},
    {"Reference2", [](ParsedTransaction& t, const QString& v) { t.setReference2(v); },
     [](const ParsedTransaction& t) { return t.reference2(); }, true, true},
    // stored as given
    {"Cleared", [](ParsedTransaction& t, const QString& v) { t.setCleared(v); },
     [](const ParsedTransaction& t) { return t.cleared(); }, false, true},
    {"Entry", [](ParsedTransaction& t, const QString& v) { t.setEntry(v); },
     [](const ParsedTransaction& t) { return t.entry(); }, false, true},
    {"IIFType", [](ParsedTransaction& t, const QString& v) { t.setIIFType(v); },
     [](const ParsedTransaction& t) { return t.iifType(); }, false, true},
    {"InvestmentAction", [](ParsedTransaction& t, const QString& v) { t.setInvestmentAction(v); },
     [](const ParsedTransaction& t) { return t.investmentAction(); }, false, true},
    {"InvItem", [](ParsedTransaction& t, const QString& v) { t.setInvItem(v); },
     [](const ParsedTransaction& t) { return t.invItem(); }, false, true},
    {"MappedCategory", [](ParsedTransaction& t, const QString& v) { t.setMappedCategory(v); },
     [](const ParsedTransaction& t) { return t.mappedCategory(); }, false, true},
    {"OptionBuyType", [](ParsedTransaction& t, const QString& v) { t.setOptionBuyType(v); },
     [](const ParsedTransaction& t) { return t.optionBuyType(); }, false, true},
    {"OptionSellType", [](ParsedTransaction& t, const QString& v) { t.setOptionSellType(v); },
     [](const ParsedTransaction& t) { return t.optionSellType(); }, false, true},
    {"ParentClass", [](ParsedTransaction& t, const QString& v) { t.setParentClass(v); },
     [](const ParsedTransaction& t) { return t.parentClass(); }, false, true},
    {"RawClass", [](ParsedTransaction& t, const QString& v) { t.setRawClass(v); },
     [](const ParsedTransaction& t) { return t.rawClass(); }, false, true},
    {"RawDate", [](ParsedTransaction& t, const QString& v) { t.setRawDate(v); },
     [](const ParsedTransaction& t) { return t.rawDate(); }, false, true},
    {"Reimbursed", [](ParsedTransaction& t, const QString& v) { t.setReimbursed(v); },
     [](const ParsedTransaction& t) { return t.reimbursed(); }, false, true},
    {"SecurityID", [](ParsedTransaction& t, const QString& v) { t.setSecurityID(v); },
     [](const ParsedTransaction& t) { return t.securityID(); }, false, true},
    {"SecurityName", [](ParsedTransaction& t, const QString& v) { t.setSecurityName(v); },
     [](const ParsedTransaction& t) { return t.securityName(); }, false, true},
    {"SecurityType", [](ParsedTransaction& t, const QString& v) { t.setSecurityType(v); },
     [](const ParsedTransaction& t) { return t.securityType(); }, false, true},
    {"Ticker", [](ParsedTransaction& t, const QString& v) { t.setTicker(v); },
     [](const ParsedTransaction& t) { return t.ticker(); }, false, true},
    {"TransType", [](ParsedTransaction& t, const QString& v) { t.setTransType(v); },
     [](const ParsedTransaction& t) { return t.transType(); }, false, true},
    // the one setter that only stores
    {"RawInvestmentAction",
     [](ParsedTransaction& t, const QString& v) { t.setRawInvestmentAction(v); },
     [](const ParsedTransaction& t) { return t.rawInvestmentAction(); }, false, false},
};

INSTANTIATE_TEST_SUITE_P(Model, TextSetter, ::testing::ValuesIn(kTextSetterRows),
                         rowName<TextSetterRow>);

// --- value setters ---------------------------------------------------------------------------

struct ValueSetterRow {
    const char* name;
    // The value is fixed inside the lambda, so setters for numbers, flags and dates fit one
    // signature.
    void (*set)(ParsedTransaction&);
    // Compares the getter with the value that the set lambda of the same row stores; the two have
    // to be changed together.
    bool (*stored)(const ParsedTransaction&);
};

class ValueSetter : public ::testing::TestWithParam<ValueSetterRow> {};

TEST_P(ValueSetter, StoresAndTouches) {
    const ValueSetterRow& row = GetParam();
    const TransactionPtr t = newTransaction();
    // Without this start the touched check at the end would prove nothing.
    ASSERT_FALSE(t->isTouched());
    row.set(*t);
    EXPECT_TRUE(row.stored(*t));
    EXPECT_TRUE(t->isTouched());
}

// A row's value has to differ from what a new transaction holds, or the row would pass without
// anything being stored. Rate uses 0.5 for that reason, since a new transaction starts with 1. The
// date 43100.5 also shows that a date keeps its fraction.
const ValueSetterRow kValueSetterRows[] = {
    {"Row", [](ParsedTransaction& t) { t.setRow(3); },
     [](const ParsedTransaction& t) { return t.row() == 3; }},
    {"Id", [](ParsedTransaction& t) { t.setId(4); },
     [](const ParsedTransaction& t) { return t.id() == 4; }},
    {"SettleDate", [](ParsedTransaction& t) { t.setSettleDate(43000); },
     [](const ParsedTransaction& t) { return t.settleDate() == 43000; }},
    {"TradeDate", [](ParsedTransaction& t) { t.setTradeDate(43001); },
     [](const ParsedTransaction& t) { return t.tradeDate() == 43001; }},
    {"InitiatedDate", [](ParsedTransaction& t) { t.setInitiatedDate(43002); },
     [](const ParsedTransaction& t) { return t.initiatedDate() == 43002; }},
    {"TransactionType", [](ParsedTransaction& t) { t.setTransactionType(2); },
     [](const ParsedTransaction& t) { return t.transactionType() == 2; }},
    {"Category", [](ParsedTransaction& t) { t.setCategory(17); },
     [](const ParsedTransaction& t) { return t.category() == 17; }},
    {"Rate", [](ParsedTransaction& t) { t.setRate(0.5); },
     [](const ParsedTransaction& t) { return t.rate() == 0.5; }},
    {"AlreadyAdded", [](ParsedTransaction& t) { t.setAlreadyAdded(1); },
     [](const ParsedTransaction& t) { return t.alreadyAdded() == 1; }},
    {"Balance", [](ParsedTransaction& t) { t.setBalance(-8); },
     [](const ParsedTransaction& t) { return t.balance() == -8; }},
    {"Price", [](ParsedTransaction& t) { t.setPrice(12.5); },
     [](const ParsedTransaction& t) { return t.price() == 12.5; }},
    {"Quantity", [](ParsedTransaction& t) { t.setQuantity(3); },
     [](const ParsedTransaction& t) { return t.quantity() == 3; }},
    {"Commission", [](ParsedTransaction& t) { t.setCommission(1.5); },
     [](const ParsedTransaction& t) { return t.commission() == 1.5; }},
    {"AmountTransferred", [](ParsedTransaction& t) { t.setAmountTransferred(9); },
     [](const ParsedTransaction& t) { return t.amountTransferred() == 9; }},
    {"Fees", [](ParsedTransaction& t) { t.setFees(2); },
     [](const ParsedTransaction& t) { return t.fees() == 2; }},
    {"Markup", [](ParsedTransaction& t) { t.setMarkup(0.25); },
     [](const ParsedTransaction& t) { return t.markup() == 0.25; }},
    {"IsAdjustment", [](ParsedTransaction& t) { t.setIsAdjustment(true); },
     [](const ParsedTransaction& t) { return t.isAdjustment(); }},
    {"Billable", [](ParsedTransaction& t) { t.setBillable(true); },
     [](const ParsedTransaction& t) { return t.billable(); }},
    {"SplitParent", [](ParsedTransaction& t) { t.setSplitParent(true); },
     [](const ParsedTransaction& t) { return t.splitParent(); }},
    {"SplitPart", [](ParsedTransaction& t) { t.setSplitPart(true); },
     [](const ParsedTransaction& t) { return t.splitPart(); }},
    {"Date", [](ParsedTransaction& t) { t.setDate(43100.5); },
     [](const ParsedTransaction& t) { return t.date() == 43100.5; }},
};

INSTANTIATE_TEST_SUITE_P(Model, ValueSetter, ::testing::ValuesIn(kValueSetterRows),
                         rowName<ValueSetterRow>);

// Investment fields live apart from the rest of the row: setting one leaves the others as they
// were, and a negative zero stays negative.
TEST(ParsedTransaction, InvestmentFieldsKeepTheirOwnValues) {
    const TransactionPtr t = newTransaction();
    // Investment fields that were not set read as zero or empty text.
    EXPECT_EQ(t->quantity(), 0.0);
    EXPECT_TRUE(t->securityName().isEmpty());
    t->setQuantity(-0.0);
    // The sign needs signbit, because -0.0 == 0.0 is true and an ordinary comparison would not
    // notice a lost sign.
    EXPECT_TRUE(std::signbit(t->quantity()));
    t->setSecurityName(QStringLiteral("ACME"));
    t->setCommission(1.5);
    t->setPayee(QStringLiteral("Broker"));
    // Checked again after a text and a number from the investment fields and a payee from outside
    // them were set.
    EXPECT_TRUE(std::signbit(t->quantity()));
    EXPECT_EQ(t->securityName(), u"ACME");
    EXPECT_EQ(t->commission(), 1.5);
    // Setting some investment fields does not give the unset ones a value.
    EXPECT_TRUE(t->ticker().isEmpty());
    EXPECT_EQ(t->payee(), u"Broker");
    EXPECT_TRUE(t->convertedNote().isEmpty());
    // The note is set as one value of kind, date and file. The security name is read once more
    // afterwards to see that the note did not disturb it.
    t->setConvertedNote({ConvertedNote::Kind::AlsoLoaded, QDate(2024, 1, 2), "a.ofx"});
    EXPECT_EQ(t->convertedNote().file, u"a.ofx");
    EXPECT_EQ(t->securityName(), u"ACME");
}

TEST(ParsedTransaction, StartsBlankWithRateOne) {
    const TransactionPtr t = newTransaction();
    EXPECT_FALSE(t->isTouched());
    // Because of this start value, amounts without a rate of their own pass unchanged through a
    // balance run that multiplies by the rate.
    EXPECT_EQ(t->rate(), 1.0);
    EXPECT_EQ(t->account(), nullptr);
    EXPECT_EQ(t->date(), 0.0);
    // Neither a category nor a memo has been given yet; an empty one would count, as
    // MemoAndCategoryMarkWhatWasGiven shows.
    EXPECT_FALSE(t->hasCategoryOrMemo());
    t->setTouched();
    EXPECT_TRUE(t->isTouched());
    t->setNotTouched();
    EXPECT_FALSE(t->isTouched());
}

TEST(ParsedTransaction, PayeeWithBulletAlsoReplacesTheMappedPayee) {
    const TransactionPtr t = newTransaction();
    t->setMappedPayee(QStringLiteral("Earlier mapping"));
    // The bullet makes normalising change the text. Both fields then hold the changed text, and
    // the mapping set before is lost, so a mapping meant to last has to be set after such a payee.
    t->setPayee(QString::fromUtf8("Shop\u2022Mart"));
    EXPECT_EQ(t->payee(), QStringLiteral("Shop-Mart"));
    EXPECT_EQ(t->mappedPayee(), QStringLiteral("Shop-Mart"));
}

TEST(ParsedTransaction, MemoAndCategoryMarkWhatWasGiven) {
    const TransactionPtr memo = newTransaction();
    // The call itself is what counts: an empty memo sets the mark too, so hasMemo() does not
    // promise that there is text.
    memo->setMemo(QString());
    EXPECT_TRUE(memo->hasMemo());
    EXPECT_FALSE(memo->hasCategory());
    EXPECT_TRUE(memo->hasCategoryOrMemo());

    const TransactionPtr category = newTransaction();
    category->setRawCategory(QStringLiteral("Food"));
    EXPECT_TRUE(category->hasCategory());
    EXPECT_FALSE(category->hasMemo());
    EXPECT_TRUE(category->hasCategoryOrMemo());
}

TEST(ParsedTransaction, FirstDateBecomesTheInitiatedDate) {
    const TransactionPtr t = newTransaction();
    t->setDate(43100);
    // The initiated date was filled by the first call and is not overwritten; just the date itself
    // moves on to 43105.
    t->setDate(43105);
    EXPECT_EQ(t->date(), 43105);
    EXPECT_EQ(t->initiatedDate(), 43100);

    const TransactionPtr given = newTransaction();
    // A date given explicitly beforehand wins, so the first setDate does not fill it in.
    given->setInitiatedDate(42000);
    given->setDate(43100);
    EXPECT_EQ(given->initiatedDate(), 42000);
}

// --- RawTag and RawCategory ------------------------------------------------------------------

struct TagRow {
    const char* name;
    // With nullptr the tag setter is not called at all.
    const char* tag;
    const char* expectedTag;
    const char* category; // nullptr: no category set
    // The category, then a blank and a slash, then the tag text.
    const char* expectedRawCategory;
};

class TagsAndCategory : public ::testing::TestWithParam<TagRow> {};

TEST_P(TagsAndCategory, NormaliseSeparatorsAndJoin) {
    const TagRow& row = GetParam();
    const TransactionPtr t = newTransaction();
    if (row.category)
        t->setRawCategory(QString::fromUtf8(row.category));
    if (row.tag)
        t->setRawTag(QString::fromUtf8(row.tag));
    EXPECT_EQ(t->rawTag(), QString::fromUtf8(row.expectedTag));
    EXPECT_EQ(t->rawCategory(), QString::fromUtf8(row.expectedRawCategory));
}

// A comma with the blanks around it becomes a blank and a slash, so "a , b, c ,d" turns into "a /b
// /c /d". Joining puts " /" between category and tag: "Food" gives "Food /a /b /c /d". That
// separator stays even if the tag, the category or both are missing, hence "Food /" and " /".
// Outer blanks remain in the tag itself and are dropped in the joined text: " x " is kept, but the
// category reads "Food /x".
const TagRow kTagRows[] = {
    {"blanks_around_commas", "a , b, c ,d", "a /b /c /d", "Food", "Food /a /b /c /d"},
    {"plain_commas", "a,b", "a /b", nullptr, " /a /b"},
    {"no_tag", nullptr, "", "Food", "Food /"},
    {"tag_trimmed_in_category", " x ", " x ", "Food", "Food /x"},
    {"nothing_at_all", nullptr, "", nullptr, " /"},
    {"bullet_normalised", "a\u2022b, c", "a-b /c", "Gifts", "Gifts /a-b /c"},
    {"outer_blanks_kept_in_tag", " a , b ", " a /b ", "", " /a /b"},
};

INSTANTIATE_TEST_SUITE_P(Model, TagsAndCategory, ::testing::ValuesIn(kTagRows), rowName<TagRow>);

// --- derived texts ---------------------------------------------------------------------------

TEST(ParsedTransaction, ClassTagNotesAndDescriptionFallBack) {
    const TransactionPtr t = newTransaction();
    EXPECT_EQ(t->notes(), QString());
    EXPECT_EQ(t->description(), QString());

    t->setRawTag(QStringLiteral("trip, work"));
    // With no class set, the tag stands in, with its comma already rewritten.
    EXPECT_EQ(t->classTag(), QStringLiteral("trip /work"));
    t->setRawClass(QStringLiteral("Sales"));
    // A class replaces the tag here; the two are not joined.
    EXPECT_EQ(t->classTag(), QStringLiteral("Sales"));

    t->setReference2(QStringLiteral(" ref-2 "));
    // The reference alone serves as the notes, without its outer blanks.
    EXPECT_EQ(t->notes(), QStringLiteral("ref-2"));
    t->setMemo(QStringLiteral("Coffee"));
    // The memo comes first and the reference follows after two blanks, with no blank left at the
    // end.
    EXPECT_EQ(t->notes(), QStringLiteral("Coffee  ref-2"));
    EXPECT_EQ(t->description(), QStringLiteral("Coffee"));
    t->setPayee(QStringLiteral("Cafe"));
    // The payee takes the place of the memo, which was the description while there was no payee.
    EXPECT_EQ(t->description(), QStringLiteral("Cafe"));
}

TEST_F(ModelTest, CurrencyFallsBackToTheAccount) {
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    ParsedTransaction* t = ParsedTransaction::create(account);
    EXPECT_EQ(t->currency(), QString());
    // Set after the transaction was created, so the transaction has to ask its account at the time
    // of reading and can't have copied the currency earlier.
    account->setCurrency(QStringLiteral("CAD"));
    EXPECT_EQ(t->currency(), QStringLiteral("CAD"));
    // A currency of its own wins over the account's CAD.
    t->setCurrency(QStringLiteral("USD"));
    EXPECT_EQ(t->currency(), QStringLiteral("USD"));
}

// --- Price -----------------------------------------------------------------------------------

struct PriceRow {
    const char* name;
    // 0 means that no price is stored and one has to be worked out.
    double storedPrice;
    double amount;
    double commission;
    double quantity;
    // A derived price is rounded to four decimals.
    double expected;
};

class DerivedPrice : public ::testing::TestWithParam<PriceRow> {};

TEST_P(DerivedPrice, ComesFromAmountCommissionAndQuantity) {
    const PriceRow& row = GetParam();
    const TransactionPtr t = newTransaction();
    // Set before the other values, so the row with a stored price also shows that the later
    // setters leave it alone.
    t->setPrice(row.storedPrice);
    t->setAmount(row.amount);
    t->setCommission(row.commission);
    t->setQuantity(row.quantity);
    EXPECT_DOUBLE_EQ(t->price(), row.expected);
}

// The commission comes off the size of the amount before dividing: (1000 - 10) / 3 = 330, and 990
// / 7 = 141.42857... gives 141.4286. Turning the signs of all three values round gives the same
// positive 330. A stored 12.5 is returned without any calculation. Quantity 0 gives 0 instead of a
// division by zero, and amount 0 gives 0 even though there is a commission of 10.
const PriceRow kPriceRows[] = {
    {"three_units", 0, -1000, 10, 3, 330},
    {"seven_units_four_decimals", 0, -1000, 10, 7, 141.4286},
    {"negative_quantity_and_commission", 0, 1000, -10, -3, 330},
    {"stored_price_wins", 12.5, -1000, 10, 3, 12.5},
    {"no_quantity", 0, -1000, 10, 0, 0},
    {"no_amount", 0, 0, 10, 3, 0},
    // 1/32 = 0.03125 and 3/32 = 0.09375 end exactly on a half: ties go to the even digit.
    {"tie_rounds_down_to_even", 0, 1, 0, 32, 0.0312},
    {"tie_rounds_up_to_even", 0, 3, 0, 32, 0.0938},
};

INSTANTIATE_TEST_SUITE_P(Model, DerivedPrice, ::testing::ValuesIn(kPriceRows), rowName<PriceRow>);

// --- splits ----------------------------------------------------------------------------------

TEST(ParsedTransaction, SplitAmountsDependOnTheRole) {
    const TransactionPtr plain = newTransaction();
    plain->setAmount(-7);
    // Has no effect on the results while the transaction is neither parent nor part: both amounts
    // below are the full -7.
    plain->setSplitAmount(3);
    EXPECT_EQ(plain->splitAmount(), -7);
    EXPECT_EQ(plain->outputAmount(), -7);

    const TransactionPtr parent = newTransaction();
    parent->setAmount(-25.5);
    parent->setSplitParent(true);
    // The parent reports no split amount of its own, so adding up the split amounts of parent and
    // parts does not count the total twice. Its output amount is still the whole -25.5.
    EXPECT_EQ(parent->splitAmount(), 0);
    EXPECT_EQ(parent->outputAmount(), -25.5);

    const TransactionPtr part = newTransaction();
    part->setAmount(-25.5);
    part->setSplitPart(true);
    // The setters above set the flag; clearing it shows that setSplitAmount sets it as well.
    part->setNotTouched();
    part->setSplitAmount(-10);
    EXPECT_TRUE(part->isTouched());
    // For a part, its own share of -10 counts in both results, not the -25.5 held as its amount.
    EXPECT_EQ(part->splitAmount(), -10);
    EXPECT_EQ(part->outputAmount(), -10);
}

TEST(ParsedTransaction, SplitPartsAreReadByIndex) {
    const TransactionPtr parent = newTransaction();
    const TransactionPtr first = newTransaction();
    const TransactionPtr second = newTransaction();
    parent->setSplitParent(true);
    for (ParsedTransaction* part : {first.get(), second.get()})
        part->setSplitPart(true);
    first->setSplitAmount(-10);
    first->setRawCategory(QStringLiteral("Food"));
    second->setSplitAmount(-15.5);
    second->setRawTag(QStringLiteral("x"));
    // The split list holds plain pointers. The TransactionPtr objects above remain the owners, so
    // the parts must stay alive while the parent is read.
    parent->split() = {first.get(), second.get()};

    EXPECT_EQ(parent->getSplitAmounts(0), -10);
    EXPECT_EQ(parent->getSplitAmounts(1), -15.5);
    // Two parts mean valid indexes 0 and 1. An index past the end or below zero gives 0, and the
    // category check further down gives an empty text, so callers may ask for a part that is not
    // there.
    EXPECT_EQ(parent->getSplitAmounts(2), 0);
    EXPECT_EQ(parent->getSplitAmounts(-1), 0);
    // Read through the part's rawCategory(), hence the trailing slash without a tag and the
    // leading blank and slash without a category.
    EXPECT_EQ(parent->getSplitCategory(0), QStringLiteral("Food /"));
    EXPECT_EQ(parent->getSplitCategory(1), QStringLiteral(" /x"));
    EXPECT_EQ(parent->getSplitCategory(2), QString());
}

// --- account-derived values ------------------------------------------------------------------

TEST_F(ModelTest, AccountValuesAreEmptyWithoutAnAccount) {
    // Has no account, so the getters below have to answer with empty text or 0 instead of
    // following a null pointer.
    const TransactionPtr t = newTransaction();
    EXPECT_EQ(t->accountName(), QString());
    EXPECT_EQ(t->accountID(), QString());
    EXPECT_EQ(t->accountType(), 0);
    EXPECT_EQ(t->accountBalance(), 0);
    // The parent's values lie two steps away, through the account and then its parent; here the
    // first step is already missing.
    EXPECT_EQ(t->parentAccountName(), QString());
    EXPECT_EQ(t->parentAccountType(), 0);
}

TEST_F(ModelTest, AccountValuesComeFromTheAccountAndItsParent) {
    ParsedAccount* parent = ParsedAccount::create(m_context.accounts, QStringLiteral("p.ofx"));
    parent->setAccountName(QStringLiteral("Brokerage"));
    parent->setAccountID(QStringLiteral("9"));
    // Parent and account get different names, ids and types, so a getter that reads from the wrong
    // one of the two is noticed.
    parent->setSubAccountID(QStringLiteral("1"));
    parent->setAccountType(4);
    ParsedAccount* account = ParsedAccount::create(m_context.accounts, QStringLiteral("a.ofx"));
    account->setAccountName(QStringLiteral("Visa"));
    account->setAccountID(QStringLiteral("100"));
    account->setSubAccountID(QStringLiteral("200"));
    account->setBankID(QStringLiteral("B"));
    account->setBranchID(QStringLiteral("Br"));
    account->setAccountRawType(QStringLiteral("CREDITCARD"));
    account->setAccountType(2);
    account->setIntuBID(QStringLiteral("3000"));
    account->setFinancialOrganization(QStringLiteral("Org"));
    account->setFinancialOrganizationID(QStringLiteral("42"));
    account->setBalance(12.5);
    account->setOrderID(6);
    account->setParentAccount(parent);
    // Nothing is set on the transaction itself, so the values below can only come from the account
    // or its parent.
    const ParsedTransaction* t = ParsedTransaction::create(account);

    EXPECT_EQ(t->accountName(), QStringLiteral("Visa"));
    // Uses the joined id, so the differing sub-account 200 is appended to 100.
    EXPECT_EQ(t->accountID(), QStringLiteral("100-200"));
    EXPECT_EQ(t->bankID(), QStringLiteral("B"));
    EXPECT_EQ(t->branchID(), QStringLiteral("Br"));
    EXPECT_EQ(t->accountRawType(), QStringLiteral("CREDITCARD"));
    EXPECT_EQ(t->accountType(), 2);
    EXPECT_EQ(t->fileName(), QStringLiteral("a.ofx"));
    EXPECT_EQ(t->intuBID(), QStringLiteral("3000"));
    EXPECT_EQ(t->financialOrganization(), QStringLiteral("Org"));
    EXPECT_EQ(t->financialOrganizationID(), QStringLiteral("42"));
    EXPECT_EQ(t->accountBalance(), 12.5);
    EXPECT_EQ(t->accountOrderId(), 6);
    EXPECT_EQ(t->parentAccountName(), QStringLiteral("Brokerage"));
    // The parent's id is joined by the same rule: 9 and 1 give 9-1.
    EXPECT_EQ(t->parentAccountID(), QStringLiteral("9-1"));
    EXPECT_EQ(t->parentAccountType(), 4);
}

// --- SimilarTransactions ---------------------------------------------------------------------

struct SimilarRow {
    const char* name;
    // Alters the listed candidate after it was filled; nullptr leaves its keys equal to those of
    // the transaction asked about.
    void (*change)(ParsedTransaction& candidate);
    const char* candidateMemo;
    const char* memo;
    bool expected;
};

class SimilarTransaction : public ModelTestWithParam<SimilarRow> {};

TEST_P(SimilarTransaction, NeedsEqualKeysAndPrefixMemos) {
    const SimilarRow& row = GetParam();
    // Gives all three transactions the same amount, date, check number and reference, so a row's
    // result depends on the memos and on the one change it makes.
    const auto fill = [](ParsedTransaction& t, const char* memo) {
        t.setAmount(-4.5);
        t.setDate(43100);
        t.setCheckNum(QStringLiteral("12"));
        t.setReference(QStringLiteral("R1"));
        t.setRawMemo(QString::fromUtf8(memo));
    };
    const TransactionPtr candidate = newTransaction();
    const TransactionPtr filler = newTransaction();
    const TransactionPtr t = newTransaction();
    fill(*candidate, row.candidateMemo);
    // Shares the four keys but has an unrelated memo. It stands first in the list, so the search
    // has to go on to the candidate after a memo that does not fit.
    fill(*filler, "SOMETHING ELSE");
    fill(*t, row.memo);
    if (row.change)
        row.change(*candidate);
    // A null entry in the list has to be skipped.
    const QList<ParsedTransaction*> list{filler.get(), nullptr, candidate.get()};
    SimilarTransactions earlier(list);
    EXPECT_EQ(earlier.holdsSimilar(*t), row.expected);
}

// Amounts are compared by size, so -4.5 and 4.5 fit but -4.51 does not. Date, check number and
// reference have to be equal, including letter case: R1 is not r1. One memo has to begin with the
// other, in either direction and with the same letter case. An empty memo matches nothing,
// although an empty text is formally the beginning of any other.
const SimilarRow kSimilarRows[] = {
    {"both_memos_empty", nullptr, "", "", false},
    {"one_memo_empty", nullptr, "", "COFFEE", false},
    {"list_memo_is_prefix", nullptr, "COFFEE", "COFFEE SHOP 12", true},
    {"new_memo_is_prefix", nullptr, "COFFEE SHOP 12", "COFFEE", true},
    {"equal_memos", nullptr, "COFFEE", "COFFEE", true},
    {"memo_case_differs", nullptr, "coffee", "COFFEE SHOP", false},
    {"memos_unrelated", nullptr, "TEA", "COFFEE", false},
    {"opposite_sign_same_size", [](ParsedTransaction& c) { c.setAmount(4.5); }, "COFFEE", "COFFEE",
     true},
    {"other_amount", [](ParsedTransaction& c) { c.setAmount(-4.51); }, "COFFEE", "COFFEE", false},
    {"other_date", [](ParsedTransaction& c) { c.setDate(43101); }, "COFFEE", "COFFEE", false},
    {"other_check_number", [](ParsedTransaction& c) { c.setCheckNum(QStringLiteral("13")); },
     "COFFEE", "COFFEE", false},
    {"other_reference", [](ParsedTransaction& c) { c.setReference(QStringLiteral("r1")); },
     "COFFEE", "COFFEE", false},
};

INSTANTIATE_TEST_SUITE_P(Model, SimilarTransaction, ::testing::ValuesIn(kSimilarRows),
                         rowName<SimilarRow>);

TEST(ParsedTransaction, EmptyListHoldsNothingSimilar) {
    const TransactionPtr t = newTransaction();
    t->setRawMemo(QStringLiteral("COFFEE"));
    const QList<ParsedTransaction*> list;
    SimilarTransactions earlier(list);
    EXPECT_FALSE(earlier.holdsSimilar(*t));
}

// The reader asks after every row it keeps, appends the row, and may lengthen its memo with the
// next line's text.
TEST(ParsedTransaction, SimilarTransactionsFollowTheGrowingList) {
    // Sets just amount, date and memo; check number and reference stay empty in all of these rows
    // and so count as equal.
    const auto row = [](double amount, double date, const char* memo) {
        TransactionPtr t = newTransaction();
        t->setAmount(amount);
        t->setDate(date);
        t->setRawMemo(QString::fromUtf8(memo));
        return t;
    };
    QList<ParsedTransaction*> list;
    // Built once over a list that is still empty and kept through the whole test. It has to see
    // later changes to the list, which therefore must outlive it.
    SimilarTransactions earlier(list);
    const TransactionPtr first = row(-4.5, 43100, "COFFEE");
    // Asking does not add the transaction; the caller appends it to the list afterwards.
    EXPECT_FALSE(earlier.holdsSimilar(*first));
    list.append(first.get());

    const TransactionPtr later = row(4.5, 43100, "COFFEE SHOP");
    // Matches although the sign differs, as the size is 4.5 in both and COFFEE begins COFFEE SHOP.
    EXPECT_TRUE(earlier.holdsSimilar(*later));
    // The temporary transaction lives until the end of the statement, which covers the call. It
    // differs from the listed one in the date, and the next one in the amount.
    EXPECT_FALSE(earlier.holdsSimilar(*row(-4.5, 43101, "COFFEE")));
    EXPECT_FALSE(earlier.holdsSimilar(*row(-4.25, 43100, "COFFEE")));

    // Seen already, then lengthened: the memo is compared as it is now.
    first->setRawMemo(QStringLiteral("COFFEE BEANS"));
    // COFFEE BEANS and COFFEE SHOP share their first word, but neither begins with the other, so
    // the earlier match is gone.
    EXPECT_FALSE(earlier.holdsSimilar(*later));
    EXPECT_TRUE(earlier.holdsSimilar(*row(-4.5, 43100, "COFFEE BEANS 1KG")));

    const TransactionPtr appended = row(-12, 43102, "BOOKS");
    // Appended after several queries, so anything remembered from those queries has to be brought
    // up to date before the next answer.
    list.append(appended.get());
    EXPECT_TRUE(earlier.holdsSimilar(*row(12, 43102, "BOOKS")));
}

} // namespace
