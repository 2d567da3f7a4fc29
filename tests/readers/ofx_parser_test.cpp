/*
 * Feeds the OFX reader SGML and XML texts and a folder of collected files, and checks the
 * accounts, transactions, securities and callbacks that come out. The fixture's readLines wraps
 * OFXParser::parseStrings: the return value and the callback arguments go into a Reading, while
 * the model grows in a ConversionContext, which accounts() looks into. Transactions in a Reading
 * are pointers into that context, so it has to outlive them. Regional settings are shared by the
 * whole process and are reset around each test. Many tests run over tables of rows whose name
 * field becomes the test's name.
 */
#include "ofx_parser.h"

#include "account_registry.h"
#include "conversion_context.h"
#include "day_number.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "qt_printers.h"
#include "regional.h"
#include "security_registry.h"
#include "short_lived_lines.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace kelvrik;

namespace {

// --- helpers -------------------------------------------------------------------------------

template <typename Row> std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    // GoogleTest accepts only letters, digits and underscores in a parameter name, so anything
    // else becomes an underscore. Row names of one table must still differ after that, because
    // duplicate test names are rejected.
    std::string name = info.param.name;
    for (char& c : name) {
        // std::isalnum is undefined for negative values, which a plain char can have for bytes
        // above 127.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

// Splits at line feeds only: a carriage return stays at the end of its line for the reader to
// trim. An empty text gives one empty line, not an empty list.
QStringList linesOf(const QString& text) {
    return text.split(u'\n');
}

QStringList linesOf(const char* text) {
    return linesOf(QString::fromUtf8(text));
}

// What one call of the reader produced, and what it told its callbacks.
struct Reading {
    // The reader's return value: how many transactions it completed, over all accounts of the
    // file.
    int result = 0;
    // Pointers to the same objects the accounts hold, in the order of the hand-over; they are not
    // owned here.
    std::vector<ParsedTransaction*> handedOver;
    // Pairs of mode and progress in the order of the calls, start and end calls included.
    std::vector<std::pair<int, int>> loadCalls;
};

// Every test runs with US regional settings in a conversion context of its own: no accounts or
// securities at the start, and what the reader made goes with the context.
class OFXReader : public ::testing::Test {
protected:
    // Set before and after each test, because some tests put in another decimal separator and a
    // failed assertion would skip a reset at the end of the test body.
    OFXReader() { Regional::setCurrent(Regional::usEnglish()); }
    ~OFXReader() override { Regional::setCurrent(Regional::usEnglish()); }

    // Reads into the fixture's own context, the one accounts() shows. A second call in the same
    // test would add to what is already there.
    Reading readLines(const QStringList& lines,
                      const QString& fileName = QStringLiteral("test.ofx")) {
        return readLines(m_context, lines, fileName);
    }

    // For tests that compare two readings and so need a second context. The caller must keep that
    // context alive as long as it uses the Reading.
    static Reading readLines(ConversionContext& context, const QStringList& lines,
                             const QString& fileName = QStringLiteral("test.ofx")) {
        Reading reading;
        reading.result = OFXParser::parseStrings(
            context, lines, fileName,
            [&](int mode, int progress) {
                // Records the call and answers true to go on; an answer of false would stop the
                // reading.
                reading.loadCalls.emplace_back(mode, progress);
                return true;
            },
            [&](ParsedTransaction* t) { reading.handedOver.push_back(t); });
        return reading;
    }

    Reading read(const char* text) { return readLines(linesOf(text)); }

    // Shows the fixture's context only. A reading into another context has to be looked up there.
    const QList<ParsedAccount*>& accounts() const { return m_context.accounts.accounts(); }

    // Holds the accounts, and through them the transactions, until the test object is destroyed,
    // so pointers in a Reading stay valid for the whole test body.
    ConversionContext m_context;
};

// Joins the reading helpers with GetParam(), so that one test body can serve a table of rows.
template <typename Param>
class OFXReaderWithParam : public OFXReader, public ::testing::WithParamInterface<Param> {};

// A day number of 0 stands for no date and gives an empty text, which lets a row expect "" for a
// missing date. Milliseconds are written out so that fractions of a second can be compared.
QString dateText(double dayNumber) {
    if (dayNumber == 0.0)
        return QString();
    return DayNumber::toDateTime(dayNumber).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Leaves out the time of day, for checks where only the day matters; 0 again gives an empty text.
QString dayText(double dayNumber) {
    return dayNumber == 0.0 ? QString() : DayNumber::toDate(dayNumber).toString(Qt::ISODate);
}

// Everything the reader can set on the accounts and transactions, as one text for comparisons.
QString describeModel(const QList<ParsedAccount*>& accounts) {
    // Accounts and their transactions are written in the order held, so two models with the same
    // content in another order or grouping give different texts.
    QString out;
    for (const ParsedAccount* a : accounts) {
        // Each arg call fills the lowest-numbered markers still left, and a call with several
        // strings fills its markers in one pass. The calls must therefore stay in marker order:
        // nine strings, two numbers, two strings, then the balance.
        out += QStringLiteral("account file=%1 id=%2 sub=%3 bank=%4 branch=%5 intu=%6 org=%7 "
                              "fid=%8 name=%9 raw=%10 type=%11 cur=%12 rawbal=%13 bal=%14\n")
                   .arg(a->fileName(), a->accountID(), a->subAccountID(), a->bankID(),
                        a->branchID(), a->intuBID(), a->financialOrganization(),
                        a->financialOrganizationID(), a->accountName())
                   .arg(a->accountRawType())
                   .arg(a->accountType())
                   .arg(a->currency(), a->rawBalance())
                   .arg(a->balance());
        for (const ParsedTransaction* t : a->transactions()) {
            // Doubles go through arg's default format with six significant digits: 1250.50 shows
            // as 1250.5, and smaller differences don't show.
            out += QStringLiteral("  row=%1 date=%2 init=%3 settle=%4 trade=%5 amount=%6 rate=%7 "
                                  "bal=%8 cur=%9")
                       .arg(t->row())
                       .arg(dateText(t->date()), dateText(t->initiatedDate()),
                            dateText(t->settleDate()), dateText(t->tradeDate()))
                       .arg(t->amount())
                       .arg(t->rate())
                       .arg(t->balance())
                       .arg(t->currency());
            out += QStringLiteral(" memo=%1 rawmemo=%2 payee=%3 rawname=%4 check=%5 ref=%6 "
                                  "ref2=%7 type=%8 action=%9")
                       .arg(t->memo(), t->rawMemo(), t->payee(), t->rawName(), t->checkNum(),
                            t->reference(), t->reference2(), t->transType(), t->investmentAction());
            out += QStringLiteral(" sec=%1 sectype=%2 secname=%3 ticker=%4 price=%5 qty=%6 "
                                  "comm=%7 fees=%8 markup=%9 opt=%10/%11\n")
                       .arg(t->securityID(), t->securityType(), t->securityName(), t->ticker())
                       .arg(t->price())
                       .arg(t->quantity())
                       .arg(t->commission())
                       .arg(t->fees())
                       .arg(t->markup())
                       .arg(t->optionSellType(), t->optionBuyType());
        }
    }
    return out;
}

// The same document in the XML form: every element closed, the body on one line.
QString asOneLineXml(const char* sgml) {
    // Matches a tag with text after it on the same line, such as "<CODE>0". A tag standing alone
    // has no text to match, and a closing tag has a slash the name pattern doesn't allow; both are
    // copied unchanged.
    static const QRegularExpression element(QStringLiteral("^<([A-Z0-9.]+)>(.+)$"));
    QString body;
    bool inBody = false;
    for (const QString& raw : linesOf(sgml)) {
        const QString line = raw.trimmed();
        if (line.startsWith(u"<OFX>"))
            inBody = true;
        // Skips the SGML header lines, which the XML prolog below replaces. The flag is set before
        // this check so that the <OFX> line itself is kept.
        if (!inBody)
            continue;
        const QRegularExpressionMatch match = element.match(line);
        // "<CODE>0" becomes "<CODE>0</CODE>"; %1 stands twice in the pattern and both places get
        // the tag name.
        body += match.hasMatch()
                    ? QStringLiteral("<%1>%2</%1>").arg(match.captured(1), match.captured(2))
                    : line;
    }
    // The result has three lines: two of prolog and then the whole body, so the reader meets many
    // elements on one line.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\"?>\n") +
           body;
}

// --- SGML and XML give the same result --------------------------------------------------------

constexpr const char* kBankSgml = R"(OFXHEADER:100
DATA:OFXSGML
VERSION:102
SECURITY:NONE
ENCODING:USASCII

<OFX>
<SIGNONMSGSRSV1>
<SONRS>
<STATUS>
<CODE>0
<SEVERITY>INFO
</STATUS>
<DTSERVER>20240305120000
<LANGUAGE>ENG
<FI>
<ORG>Sign-on Org
<FID>4321
</FI>
<INTU.BID>7777
</SONRS>
</SIGNONMSGSRSV1>
<BANKMSGSRSV1>
<STMTTRNRS>
<TRNUID>1
<STATUS>
<CODE>0
<SEVERITY>INFO
</STATUS>
<STMTRS>
<CURDEF>CAD
<BANKACCTFROM>
<BANKID>110000000
<BRANCHID>042
<ACCTID>555 0001
<ACCTTYPE>SAVINGS
</BANKACCTFROM>
<BANKTRANLIST>
<DTSTART>20240201
<DTEND>20240229
<STMTTRN>
<TRNTYPE>POS
<DTPOSTED>20240203101500.000[-5:EST]
<TRNAMT>-12.34
<FITID>F-1
<NAME>Corner Store
<MEMO>Card purchase
</STMTTRN>
<STMTTRN>
<TRNTYPE>CHECK
<DTPOSTED>20240210
<DTUSER>20240208
<TRNAMT>-100.00
<FITID>F-2
<CHECKNUM>1001
<REFNUM>R77
<NAME>Landlord
</STMTTRN>
<STMTTRN>
<TRNTYPE>DEP
<DTPOSTED>20240215
<TRNAMT>1,250.50
<FITID>F-3
<NAME>Payroll
<CURRENCY>
<CURRATE>1.35
<CURSYM>USD
</CURRENCY>
</STMTTRN>
</BANKTRANLIST>
<LEDGERBAL>
<BALAMT>2000.00
<DTASOF>20240229
</LEDGERBAL>
<AVAILBAL>
<BALAMT>1500.00
<DTASOF>20240229
</AVAILBAL>
</STMTRS>
</STMTTRNRS>
</BANKMSGSRSV1>
</OFX>
)";

// The three transactions name the transfer targets 1, 2 and 1, and the ledger balance comes after
// them. The test of the split into sub-accounts depends on both.
constexpr const char* kCreditCardSgml = R"(OFXHEADER:100
<OFX>
<CREDITCARDMSGSRSV1>
<CCSTMTTRNRS>
<CCSTMTRS>
<CURDEF>USD
<CCACCTFROM>
<ACCTID>4111222233334444
</CCACCTFROM>
<BANKTRANLIST>
<STMTTRN>
<TRNTYPE>DEBIT
<DTPOSTED>20240110
<TRNAMT>-20.00
<NAME>Book shop
<CCACCTTO>
<ACCTID>1
</CCACCTTO>
</STMTTRN>
<STMTTRN>
<TRNTYPE>DEBIT
<DTPOSTED>20240111
<TRNAMT>-30.00
<NAME>Fuel
<CCACCTTO>
<ACCTID>2
</CCACCTTO>
</STMTTRN>
<STMTTRN>
<TRNTYPE>CREDIT
<DTPOSTED>20240112
<TRNAMT>5.00
<NAME>Refund
<CCACCTTO>
<ACCTID>1
</CCACCTTO>
</STMTTRN>
</BANKTRANLIST>
<LEDGERBAL>
<BALAMT>-45.00
<DTASOF>20240131
</LEDGERBAL>
</CCSTMTRS>
</CCSTMTTRNRS>
</CREDITCARDMSGSRSV1>
</OFX>
)";

// Holds a stock purchase and a plain cash transaction wrapped in INVBANKTRAN; the list naming the
// security comes after the statement. The figures agree: 10 x 25.50 + 4.95 + 0.05 = 260.00.
constexpr const char* kInvestmentSgml = R"(OFXHEADER:100
<OFX>
<INVSTMTMSGSRSV1>
<INVSTMTTRNRS>
<INVSTMTRS>
<DTASOF>20240131
<CURDEF>USD
<INVACCTFROM>
<BROKERID>broker.example
<ACCTID>INV-9
</INVACCTFROM>
<INVTRANLIST>
<DTSTART>20240101
<DTEND>20240131
<BUYSTOCK>
<INVBUY>
<INVTRAN>
<FITID>B-1
<DTTRADE>20240105
<DTSETTLE>20240108
<MEMO>Buy shares
</INVTRAN>
<SECID>
<UNIQUEID>123456789
<UNIQUEIDTYPE>CUSIP
</SECID>
<UNITS>10
<UNITPRICE>25.50
<COMMISSION>4.95
<FEES>0.05
<TOTAL>-260.00
<SUBACCTSEC>CASH
<SUBACCTFUND>CASH
</INVBUY>
<BUYTYPE>BUY
</BUYSTOCK>
<INVBANKTRAN>
<STMTTRN>
<TRNTYPE>CREDIT
<DTPOSTED>20240120
<TRNAMT>500.00
<FITID>C-1
<NAME>Deposit
</STMTTRN>
<SUBACCTFUND>CASH
</INVBANKTRAN>
</INVTRANLIST>
</INVSTMTRS>
</INVSTMTTRNRS>
</INVSTMTMSGSRSV1>
<SECLISTMSGSRSV1>
<SECLIST>
<STOCKINFO>
<SECINFO>
<SECID>
<UNIQUEID>123456789
<UNIQUEIDTYPE>CUSIP
</SECID>
<SECNAME>Example Corp
<TICKER>EXC
</SECINFO>
</STOCKINFO>
</SECLIST>
</SECLISTMSGSRSV1>
</OFX>
)";

// One sample statement in SGML form, with the number of transactions the reader should complete
// from it.
struct SampleRow {
    const char* name;
    const char* sgml;
    int transactions;
};

class SgmlAndXml : public OFXReaderWithParam<SampleRow> {};

TEST_P(SgmlAndXml, GiveTheSameAccountsAndTransactions) {
    const SampleRow& row = GetParam();
    // Goes into the fixture's context, while the XML form gets a fresh one; read into the same
    // context, the second set of accounts would join the first.
    const Reading sgml = read(row.sgml);
    const QString fromSgml = describeModel(accounts());
    // The same statement as XML, read afresh.
    ConversionContext second;
    const Reading xml = readLines(second, linesOf(asOneLineXml(row.sgml)));
    const QString fromXml = describeModel(second.accounts.accounts());

    EXPECT_EQ(sgml.result, row.transactions);
    EXPECT_EQ(xml.result, row.transactions);
    // Two readings that both found nothing would also compare equal, so the text must not be
    // empty.
    EXPECT_FALSE(fromSgml.isEmpty());
    EXPECT_EQ(fromSgml, fromXml);
}

// Also used by the line-by-line test further down, which reads each sample in both forms.
const SampleRow kSampleRows[] = {
    {"bank", kBankSgml, 3},
    {"credit_card_sub_accounts", kCreditCardSgml, 3},
    {"investment", kInvestmentSgml, 2},
};

INSTANTIATE_TEST_SUITE_P(OFX, SgmlAndXml, ::testing::ValuesIn(kSampleRows), rowName<SampleRow>);

// --- a bank statement, element by element -------------------------------------------------------

TEST_F(OFXReader, BankStatementFillsAccountAndTransactions) {
    // A full path is passed, but the account keeps only the last part, "bank.qfx".
    const Reading reading = readLines(linesOf(kBankSgml), QStringLiteral("/home/u/dl/bank.qfx"));
    // The checks below take the first account and index its transactions, so the test stops here
    // if the count is wrong.
    ASSERT_EQ(reading.result, 3);
    ASSERT_EQ(accounts().size(), 1);
    const ParsedAccount& a = *accounts().front();
    EXPECT_EQ(a.fileName(), QStringLiteral("bank.qfx"));
    EXPECT_EQ(a.accountID(), QStringLiteral("555 0001"));
    EXPECT_EQ(a.bankID(), QStringLiteral("110000000"));
    EXPECT_EQ(a.branchID(), QStringLiteral("042"));
    EXPECT_EQ(a.accountRawType(), QStringLiteral("SAVINGS"));
    // STMTRS by itself gives type 1; the SAVINGS text inside the account block changes it to 8.
    EXPECT_EQ(a.accountType(), 8);
    EXPECT_EQ(a.currency(), QStringLiteral("CAD"));
    EXPECT_EQ(a.rawBalance(), QStringLiteral("2000.00")); // the available balance is not taken
    // Only the sign-on block names the institution: nothing of it is recorded.
    EXPECT_EQ(a.financialOrganization(), QString());
    EXPECT_EQ(a.financialOrganizationID(), QString());
    EXPECT_EQ(a.intuBID(), QString());

    ASSERT_EQ(a.transactions().size(), 3);
    const ParsedTransaction& pos = *a.transactions()[0];
    // The zone in "[-5:EST]" is not applied: 10:15 in the file stays 10:15.
    EXPECT_EQ(dateText(pos.date()), QStringLiteral("2024-02-03 10:15:00.000"));
    EXPECT_DOUBLE_EQ(pos.amount(), -12.34);
    EXPECT_EQ(pos.transType(), QStringLiteral("POS"));
    // FITID becomes the reference, while REFNUM goes to reference2, as the check transaction below
    // shows.
    EXPECT_EQ(pos.reference(), QStringLiteral("F-1"));
    EXPECT_EQ(pos.payee(), QStringLiteral("Corner Store"));
    EXPECT_EQ(pos.rawName(), QStringLiteral("Corner Store"));
    EXPECT_EQ(pos.memo(), QStringLiteral("Card purchase"));
    EXPECT_EQ(pos.rawMemo(), QStringLiteral("Card purchase"));
    EXPECT_EQ(pos.investmentAction(), QString());

    const ParsedTransaction& check = *a.transactions()[1];
    EXPECT_EQ(dayText(check.date()), QStringLiteral("2024-02-10"));
    // DTUSER fills the initiated date and leaves the date itself to DTPOSTED.
    EXPECT_EQ(dayText(check.initiatedDate()), QStringLiteral("2024-02-08"));
    EXPECT_EQ(check.checkNum(), QStringLiteral("1001"));
    EXPECT_EQ(check.reference2(), QStringLiteral("R77"));
    EXPECT_EQ(check.memo(), QString());

    const ParsedTransaction& deposit = *a.transactions()[2];
    // The file writes "1,250.50"; the comma is read as a thousands separator.
    EXPECT_DOUBLE_EQ(deposit.amount(), 1250.50);
    // CURRATE and CURSYM stand in a nested CURRENCY block and still reach the transaction around
    // it.
    EXPECT_DOUBLE_EQ(deposit.rate(), 1.35);
    EXPECT_EQ(deposit.currency(), QStringLiteral("USD"));
    EXPECT_EQ(pos.currency(), QStringLiteral("CAD")); // the account's, having none of its own

    // Every transaction is handed over, in order, with its row.
    ASSERT_EQ(reading.handedOver.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Compares pointers: the callback gets the very objects the account holds, not copies.
        EXPECT_EQ(reading.handedOver[static_cast<std::size_t>(i)], a.transactions()[i]);
        // Rows count from 1, while the list index counts from 0.
        EXPECT_EQ(a.transactions()[i]->row(), i + 1);
    }
}

TEST_F(OFXReader, InstitutionInsideTheStatementIsRecorded) {
    // The same three tags as in the sign-on block of the bank sample, but inside STMTRS, where
    // they do count. The transaction is there because a statement without one leaves no account to
    // check.
    read(R"(<OFX>
<STMTRS>
<BANKACCTFROM>
<ACCTID>1
</BANKACCTFROM>
<ORG>Statement Org
<FID>99
<INTU.BID>5150
<STMTTRN><TRNAMT>1
</STMTTRN>
</STMTRS>
</OFX>)");
    ASSERT_EQ(accounts().size(), 1);
    EXPECT_EQ(accounts()[0]->financialOrganization(), QStringLiteral("Statement Org"));
    EXPECT_EQ(accounts()[0]->financialOrganizationID(), QStringLiteral("99"));
    EXPECT_EQ(accounts()[0]->intuBID(), QStringLiteral("5150"));
}

// The account rules don't look at the enclosing aggregate: a bank transfer target overwrites the
// statement's own numbers, and a type text clears the account name.
TEST_F(OFXReader, AccountElementsInsideATransactionOverwriteTheAccount) {
    // The account starts as 111/OWN/CHECKING, and the BANKACCTTO block inside the transaction then
    // replaces all three values.
    read(R"(<OFX>
<STMTRS>
<BANKACCTFROM>
<BANKID>111
<ACCTID>OWN
<ACCTTYPE>CHECKING
</BANKACCTFROM>
<STMTTRN>
<TRNAMT>-5
<BANKACCTTO>
<BANKID>222
<ACCTID>OTHER
<ACCTTYPE>CREDITLINE
</BANKACCTTO>
</STMTTRN>
</STMTRS>
</OFX>)");
    ASSERT_EQ(accounts().size(), 1);
    EXPECT_EQ(accounts()[0]->bankID(), QStringLiteral("222"));
    EXPECT_EQ(accounts()[0]->accountID(), QStringLiteral("OTHER"));
    EXPECT_EQ(accounts()[0]->accountRawType(), QStringLiteral("CREDITLINE"));
    EXPECT_EQ(accounts()[0]->accountType(), 7);
    // A BANKACCTTO target gives no sub-account number, unlike the CCACCTTO target of a credit
    // card.
    EXPECT_EQ(accounts()[0]->subAccountID(), QString());
}

// A pair of tags to put around one transaction, and the account type as number and text that
// should result.
struct StatementTypeRow {
    const char* name;
    const char* open;
    const char* close;
    int type;
    const char* rawType;
};

class StatementType : public OFXReaderWithParam<StatementTypeRow> {};

TEST_P(StatementType, SetsTheAccountType) {
    const StatementTypeRow& row = GetParam();
    // One transaction is put between the tags so that the account survives; one without
    // transactions would be removed and there would be nothing to check.
    const QString text = QStringLiteral("<OFX>%1<STMTTRN><TRNAMT>1</STMTTRN>%2</OFX>")
                             .arg(QString::fromUtf8(row.open), QString::fromUtf8(row.close));
    // The braces make a list of one line, so the whole document is read from a single line.
    readLines({text});
    ASSERT_EQ(accounts().size(), 1);
    EXPECT_EQ(accounts()[0]->accountType(), row.type);
    EXPECT_EQ(accounts()[0]->accountRawType(), QString::fromUtf8(row.rawType));
}

// Tags count in either case. A transaction list without a statement around it also opens an
// account, of the same type as a bank statement.
const StatementTypeRow kStatementTypeRows[] = {
    {"bank", "<STMTRS>", "</STMTRS>", 1, "CHECKING"},
    {"credit_card", "<CCSTMTRS>", "</CCSTMTRS>", 2, "CREDITCARD"},
    {"investment", "<INVSTMTRS>", "</INVSTMTRS>", 4, "INVESTMENT"},
    {"lowercase_tags", "<ccstmtrs>", "</ccstmtrs>", 2, "CREDITCARD"},
    {"transaction_list_alone", "<BANKTRANLIST>", "</BANKTRANLIST>", 1, "CHECKING"},
};

INSTANTIATE_TEST_SUITE_P(OFX, StatementType, ::testing::ValuesIn(kStatementTypeRows),
                         rowName<StatementTypeRow>);

// --- ledger balance ------------------------------------------------------------------------

struct LedgerBalanceRow {
    // The separator is the user's setting; the file itself writes amounts with a dot.
    const char* name;
    char16_t decimalSeparator;
    const char* written;
    const char* expected;
};

class LedgerBalance : public OFXReaderWithParam<LedgerBalanceRow> {};

TEST_P(LedgerBalance, KeepsTheTextWithTheUsersDecimalSeparator) {
    const LedgerBalanceRow& row = GetParam();
    Regional regional = Regional::usEnglish();
    regional.decimalSeparator = QChar(row.decimalSeparator);
    // Must be set before the reading, which turns the dot into the current separator as it stores
    // the text. The fixture's destructor puts the US settings back.
    Regional::setCurrent(regional);
    // The statement holds three BALAMT values: 999.99 in the available balance, the row's value in
    // the ledger balance, and 888.88 in no balance block. Only the middle one may be kept,
    // although another follows it.
    readLines(linesOf(QStringLiteral("<OFX>\n<STMTRS>\n<STMTTRN>\n<TRNAMT>1\n</STMTTRN>\n"
                                     "<AVAILBAL>\n<BALAMT>999.99\n</AVAILBAL>\n"
                                     "<LEDGERBAL>\n<BALAMT>%1\n</LEDGERBAL>\n"
                                     "<BALAMT>888.88\n</STMTRS>\n</OFX>")
                          .arg(QString::fromUtf8(row.written))));
    ASSERT_EQ(accounts().size(), 1);
    EXPECT_EQ(accounts()[0]->rawBalance(), QString::fromUtf8(row.expected));
}

// Only the first dot is exchanged, so "1.234.56" becomes "1,234.56". The value is handled as text,
// not as a number, which is why such input passes through.
const LedgerBalanceRow kLedgerBalanceRows[] = {
    {"dot_user", u'.', "1234.56", "1234.56"},
    {"comma_user", u',', "1234.56", "1234,56"},
    {"comma_user_first_dot_only", u',', "1.234.56", "1,234.56"},
    {"comma_user_no_dot", u',', "-45", "-45"},
};

INSTANTIATE_TEST_SUITE_P(OFX, LedgerBalance, ::testing::ValuesIn(kLedgerBalanceRows),
                         rowName<LedgerBalanceRow>);

// --- running balances ----------------------------------------------------------------------

TEST_F(OFXReader, NewestFirstRunsTheBalanceFromTheFirstTransaction) {
    // The dates fall from one transaction to the next, which tells the reader that the newest
    // comes first.
    read(R"(<OFX><STMTRS>
<STMTTRN><DTPOSTED>20240103<TRNAMT>-10</STMTTRN>
<STMTTRN><DTPOSTED>20240102<TRNAMT>5</STMTTRN>
<STMTTRN><DTPOSTED>20240101<TRNAMT>20</STMTTRN>
<LEDGERBAL><BALAMT>100</LEDGERBAL>
</STMTRS></OFX>)");
    ASSERT_EQ(accounts().size(), 1);
    const auto& t = accounts()[0]->transactions();
    ASSERT_EQ(t.size(), 3);
    // applyBalance(true, true): the newest carries the closing balance, older ones go back.
    EXPECT_DOUBLE_EQ(t[0]->balance(), 100);
    // Going back in time takes the newer amount off the newer balance: 100 - (-10) = 110, then 110
    // - 5 = 105.
    EXPECT_DOUBLE_EQ(t[1]->balance(), 110);
    EXPECT_DOUBLE_EQ(t[2]->balance(), 105);
}

TEST_F(OFXReader, OldestFirstRunsTheBalanceFromTheLastTransaction) {
    // The same transactions as in the test above, in the opposite order, so each one should get
    // the same balance as there.
    read(R"(<OFX><STMTRS>
<STMTTRN><DTPOSTED>20240101<TRNAMT>20</STMTTRN>
<STMTTRN><DTPOSTED>20240102<TRNAMT>5</STMTTRN>
<STMTTRN><DTPOSTED>20240103<TRNAMT>-10</STMTTRN>
<LEDGERBAL><BALAMT>100</LEDGERBAL>
</STMTRS></OFX>)");
    ASSERT_EQ(accounts().size(), 1);
    const auto& t = accounts()[0]->transactions();
    ASSERT_EQ(t.size(), 3);
    // applyBalance(false, false): the last carries the closing balance.
    EXPECT_DOUBLE_EQ(t[2]->balance(), 100);
    // Worked from the end of the list towards its start: 100 - (-10) = 110 and 110 - 5 = 105.
    EXPECT_DOUBLE_EQ(t[1]->balance(), 110);
    EXPECT_DOUBLE_EQ(t[0]->balance(), 105);
}

TEST_F(OFXReader, NewestFirstBalanceAppliesTheCurrencyRate) {
    read(R"(<OFX><STMTRS>
<STMTTRN><DTPOSTED>20240102<TRNAMT>-10<CURRATE>2</STMTTRN>
<STMTTRN><DTPOSTED>20240101<TRNAMT>5</STMTTRN>
<LEDGERBAL><BALAMT>100</LEDGERBAL>
</STMTRS></OFX>)");
    ASSERT_EQ(accounts().size(), 1);
    const auto& t = accounts()[0]->transactions();
    ASSERT_EQ(t.size(), 2);
    EXPECT_DOUBLE_EQ(t[0]->balance(), 100);
    // The amount is multiplied by its rate before it is taken off: 100 - (-10 x 2) = 120. Without
    // the rate it would be 110.
    EXPECT_DOUBLE_EQ(t[1]->balance(), 120);
}

// --- statements ----------------------------------------------------------------------------

TEST_F(OFXReader, TwoStatementsGiveTwoAccountsWithTheirOwnTransactions) {
    const Reading reading = read(R"(<OFX>
<STMTRS><BANKACCTFROM><ACCTID>A</BANKACCTFROM>
<STMTTRN><TRNAMT>1<FITID>a1</STMTTRN>
<STMTTRN><TRNAMT>2<FITID>a2</STMTTRN>
</STMTRS>
<CCSTMTRS><CCACCTFROM><ACCTID>B</CCACCTFROM>
<STMTTRN><TRNAMT>3<FITID>b1</STMTTRN>
</CCSTMTRS>
</OFX>)");
    // The result counts the transactions of both accounts together.
    EXPECT_EQ(reading.result, 3);
    ASSERT_EQ(accounts().size(), 2);
    EXPECT_EQ(accounts()[0]->accountID(), QStringLiteral("A"));
    EXPECT_EQ(accounts()[1]->accountID(), QStringLiteral("B"));
    ASSERT_EQ(accounts()[0]->transactions().size(), 2);
    ASSERT_EQ(accounts()[1]->transactions().size(), 1);
    // The references carry the letter of their statement, so a transaction put into the wrong
    // account would show here.
    EXPECT_EQ(accounts()[0]->transactions()[1]->reference(), QStringLiteral("a2"));
    EXPECT_EQ(accounts()[1]->transactions()[0]->reference(), QStringLiteral("b1"));
    // Rows run over all accounts of the file, in reading order.
    EXPECT_EQ(accounts()[0]->transactions()[0]->row(), 1);
    EXPECT_EQ(accounts()[0]->transactions()[1]->row(), 2);
    EXPECT_EQ(accounts()[1]->transactions()[0]->row(), 3);
}

TEST_F(OFXReader, AStatementOpenedBeforeTheLastClosedEndsIt) {
    // Opening the second statement completes A's open transaction and ends A. In B nothing but
    // </OFX> follows, which completes no transaction, so B stays empty and its account is removed.
    const Reading reading = read(R"(<OFX>
<STMTRS><ACCTID>A
<STMTTRN><TRNAMT>1
<STMTRS><ACCTID>B
<STMTTRN><TRNAMT>2
</OFX>)");
    EXPECT_EQ(reading.result, 1); // the second statement's transaction is never completed
    ASSERT_EQ(accounts().size(), 1);
    EXPECT_EQ(accounts()[0]->accountID(), QStringLiteral("A"));
    ASSERT_EQ(accounts()[0]->transactions().size(), 1);
    EXPECT_DOUBLE_EQ(accounts()[0]->transactions()[0]->amount(), 1);
}

TEST_F(OFXReader, LastTransactionWithoutClosingTagIsKept) {
    // The first transaction ends where the next STMTTRN opens; the second is completed by the
    // closing tags that follow it.
    const Reading reading = read(R"(<OFX>
<STMTRS>
<BANKTRANLIST>
<STMTTRN>
<TRNAMT>-1.00
<FITID>1
<STMTTRN>
<TRNAMT>-2.00
<FITID>2
</BANKTRANLIST>
</STMTRS>
</OFX>)");
    EXPECT_EQ(reading.result, 2);
    ASSERT_EQ(accounts().size(), 1);
    ASSERT_EQ(accounts()[0]->transactions().size(), 2);
    // The two references show that the second transaction's values did not run into the first.
    EXPECT_EQ(accounts()[0]->transactions()[0]->reference(), QStringLiteral("1"));
    EXPECT_EQ(accounts()[0]->transactions()[1]->reference(), QStringLiteral("2"));
}

// A text that must leave the registry empty, either because no transaction is completed or because
// none belongs to a statement.
struct NoAccountRow {
    const char* name;
    const char* text;
};

class LeavesNoAccount : public OFXReaderWithParam<NoAccountRow> {};

TEST_P(LeavesNoAccount, InTheRegistry) {
    const Reading reading = read(GetParam().text);
    // Checks the return value, the registry and the hand-over: an empty account must not merely
    // stay unreported, it has to be gone.
    EXPECT_EQ(reading.result, 0);
    EXPECT_EQ(m_context.accounts.count(), 0);
    EXPECT_TRUE(reading.handedOver.empty());
}

// The body marker must be in upper case: "<ofx>" starts no body, although the tags inside a body
// are read in either case. A transaction outside a statement has no account to go to and is
// dropped.
const NoAccountRow kNoAccountRows[] = {
    {"statement_without_transactions",
     "<OFX>\n<STMTRS>\n<BANKACCTFROM>\n<ACCTID>9100\n</BANKACCTFROM>\n<LEDGERBAL>\n<BALAMT>1\n"
     "</LEDGERBAL>\n</STMTRS>\n</OFX>"},
    {"two_empty_statements", "<OFX><STMTRS><ACCTID>1</STMTRS><STMTRS><ACCTID>2</STMTRS></OFX>"},
    {"unclosed_empty_statement", "<OFX>\n<CCSTMTRS>\n<ACCTID>1\n"},
    {"transaction_outside_statement", "<OFX>\n<STMTTRN>\n<TRNAMT>5\n</STMTTRN>\n</OFX>"},
    {"no_body_marker", "OFXHEADER:100\n<ofx>\n<STMTRS><STMTTRN><TRNAMT>5</STMTTRN></STMTRS>"},
    {"empty_file", ""},
};

INSTANTIATE_TEST_SUITE_P(OFX, LeavesNoAccount, ::testing::ValuesIn(kNoAccountRows),
                         rowName<NoAccountRow>);

TEST_F(OFXReader, FileWithoutBodyStillReportsStartAndEnd) {
    const Reading reading = read("OFXHEADER:100\nDATA:OFXSGML\n\n");
    EXPECT_EQ(reading.result, 0);
    // Exactly these two calls: without a body there is no progress to report, but a caller that
    // waits for the end call still gets it.
    const std::vector<std::pair<int, int>> expected{{kLoadStarted, 0}, {kLoadFinished, 0}};
    EXPECT_EQ(reading.loadCalls, expected);
}

// --- credit-card sub-accounts --------------------------------------------------------------

TEST_F(OFXReader, TransferTargetSubAccountsSplitTheStatement) {
    // A new account begins whenever the target differs from the current one: 1, then 2, then 1
    // again. The third transaction does not go back to the first account, though both have
    // sub-account 1.
    const Reading reading = read(kCreditCardSgml);
    EXPECT_EQ(reading.result, 3);
    ASSERT_EQ(accounts().size(), 3);
    // Expected values by account index; each of the three accounts holds a single transaction.
    const char* const subAccounts[] = {"1", "2", "1"};
    const double amounts[] = {-20, -30, 5};
    for (qsizetype i = 0; i < 3; ++i) {
        const ParsedAccount& a = *accounts()[i];
        SCOPED_TRACE(i);
        // An account made by the split takes over the number, type and currency read once at the
        // top of the statement.
        EXPECT_EQ(a.accountID(), QStringLiteral("4111222233334444"));
        EXPECT_EQ(a.subAccountID(), QString::fromUtf8(subAccounts[i]));
        EXPECT_EQ(a.accountType(), 2);
        EXPECT_EQ(a.accountRawType(), QStringLiteral("CREDITCARD"));
        EXPECT_EQ(a.currency(), QStringLiteral("USD"));
        ASSERT_EQ(a.transactions().size(), 1);
        EXPECT_DOUBLE_EQ(a.transactions()[0]->amount(), amounts[i]);
        // The row runs on over the split accounts: 1, 2 and 3, each being the first transaction of
        // its own account.
        EXPECT_EQ(a.transactions()[0]->row(), i + 1);
    }
    // The closing balance comes after the transactions and so reaches the last account only.
    EXPECT_EQ(accounts()[0]->rawBalance(), QString());
    EXPECT_EQ(accounts()[2]->rawBalance(), QStringLiteral("-45.00"));
}

TEST_F(OFXReader, RepeatedSubAccountStaysInTheSameAccount) {
    // The first target gives the account its sub-account number, and the second one is equal and
    // so causes no split. The third transaction names no target and stays in the current account.
    read(R"(<OFX><CCSTMTRS><ACCTID>C
<STMTTRN><TRNAMT>1<CCACCTTO><ACCTID>7</CCACCTTO></STMTTRN>
<STMTTRN><TRNAMT>2<CCACCTTO><ACCTID>7</CCACCTTO></STMTTRN>
<STMTTRN><TRNAMT>3</STMTTRN>
</CCSTMTRS></OFX>)");
    ASSERT_EQ(accounts().size(), 1);
    // The ACCTID inside CCACCTTO goes to the sub-account and leaves the statement's own number
    // alone, whereas one inside BANKACCTTO replaces it.
    EXPECT_EQ(accounts()[0]->accountID(), QStringLiteral("C"));
    EXPECT_EQ(accounts()[0]->subAccountID(), QStringLiteral("7"));
    EXPECT_EQ(accounts()[0]->transactions().size(), 3);
}

// --- transaction elements ------------------------------------------------------------------

TEST_F(OFXReader, AmpersandEntityIsDecodedInNameAndMemoOnly) {
    // Holds the entity in several spellings, other entities, a doubled ampersand and an entity cut
    // short, in fields that decode and fields that don't.
    read(R"(<OFX><STMTRS><STMTTRN>
<TRNAMT>1
<NAME>Fish &amp; Chips &AMP; Co &Amp;amp;
<MEMO>A&amp;B &lt;x&gt; &quot; &&amp; &am
<FITID>1&amp;2
<CHECKNUM>3&amp;4
</STMTTRN></STMTRS></OFX>)");
    ASSERT_EQ(accounts().size(), 1);
    ASSERT_EQ(accounts()[0]->transactions().size(), 1);
    const ParsedTransaction& t = *accounts()[0]->transactions()[0];
    // The text is decoded in one pass and in any letter case: "&Amp;amp;" becomes "&amp;" and is
    // not decoded a second time.
    EXPECT_EQ(t.payee(), QStringLiteral("Fish & Chips & Co &amp;"));
    EXPECT_EQ(t.rawName(), QStringLiteral("Fish & Chips & Co &amp;"));
    // Only the ampersand entity is replaced, so &lt; and &quot; stay as written. "&&amp;" gives
    // "&&", and the incomplete "&am" is kept.
    EXPECT_EQ(t.memo(), QStringLiteral("A&B &lt;x&gt; &quot; && &am"));
    EXPECT_EQ(t.rawMemo(), QStringLiteral("A&B &lt;x&gt; &quot; && &am"));
    // Reference and check number keep the text of the file unchanged.
    EXPECT_EQ(t.reference(), QStringLiteral("1&amp;2"));
    EXPECT_EQ(t.checkNum(), QStringLiteral("3&amp;4"));
}

TEST_F(OFXReader, LaterElementValueReplacesTheEarlierOne) {
    // TRNAMT and TOTAL fill the same amount, so the later one wins whatever its tag: 1 is replaced
    // by -7, as "first" is by "second".
    read("<OFX><STMTRS><STMTTRN><TRNAMT>1<NAME>first<TOTAL>-7<NAME>second</STMTTRN></STMTRS>");
    ASSERT_EQ(accounts().size(), 1);
    ASSERT_EQ(accounts()[0]->transactions().size(), 1);
    EXPECT_DOUBLE_EQ(accounts()[0]->transactions()[0]->amount(), -7);
    EXPECT_EQ(accounts()[0]->transactions()[0]->payee(), QStringLiteral("second"));
}

// Which text gives which date, when only some of the four are there.
struct DateChoiceRow {
    // The date elements of one transaction and the four days expected from them; an empty text
    // means the date stays unset.
    const char* name;
    const char* elements;
    const char* date;
    const char* initiated;
    const char* settle;
    const char* trade;
};

class DateChoice : public OFXReaderWithParam<DateChoiceRow> {};

// The row's transaction comes after one with every date and figure: nothing of those carries
// over.
TEST_P(DateChoice, FillsTheFourDates) {
    const DateChoiceRow& row = GetParam();
    // The first transaction sets all four dates and a rate of 2. The second has just the row's
    // elements, so a value left over from the first would show up in it.
    readLines({QStringLiteral("<OFX><STMTRS><STMTTRN><TRNAMT>9<DTPOSTED>20230101<DTUSER>20230102"
                              "<DTSETTLE>20230103<DTTRADE>20230104<CURRATE>2</STMTTRN>"
                              "<STMTTRN><TRNAMT>1%1</STMTTRN></STMTRS></OFX>")
                   .arg(QString::fromUtf8(row.elements))});
    ASSERT_EQ(accounts().size(), 1);
    ASSERT_EQ(accounts()[0]->transactions().size(), 2);
    const ParsedTransaction& t = *accounts()[0]->transactions()[1];
    EXPECT_DOUBLE_EQ(t.amount(), 1.0);
    // The rate goes back to 1 for the new transaction and does not stay at the 2 before it.
    EXPECT_DOUBLE_EQ(t.rate(), 1.0);
    EXPECT_EQ(dayText(t.date()), QString::fromUtf8(row.date));
    EXPECT_EQ(dayText(t.initiatedDate()), QString::fromUtf8(row.initiated));
    EXPECT_EQ(dayText(t.settleDate()), QString::fromUtf8(row.settle));
    EXPECT_EQ(dayText(t.tradeDate()), QString::fromUtf8(row.trade));
}

// The date comes from the posted date, then the settlement, trade or user date; the other three
// fall back to it. With settlement on the 10th and trade on the 8th, the date and the initiated
// date become the 10th while the trade date stays the 8th. The choice goes by which text is
// present, not by whether it can be read: an unreadable posted date leaves the date empty although
// a user date is there.
const DateChoiceRow kDateChoiceRows[] = {
    {"only_user_date", "<DTUSER>20240105", "2024-01-05", "2024-01-05", "2024-01-05", "2024-01-05"},
    {"posted_and_user", "<DTUSER>20240105<DTPOSTED>20240107", "2024-01-07", "2024-01-05",
     "2024-01-07", "2024-01-07"},
    {"trade_and_settle", "<DTSETTLE>20240110<DTTRADE>20240108", "2024-01-10", "2024-01-10",
     "2024-01-10", "2024-01-08"},
    {"only_trade", "<DTTRADE>20240108", "2024-01-08", "2024-01-08", "2024-01-08", "2024-01-08"},
    {"no_date", "", "", "", "", ""},
    {"unreadable_posted_date_is_not_replaced", "<DTPOSTED>2024<DTUSER>20240105", "", "2024-01-05",
     "", ""},
};

INSTANTIATE_TEST_SUITE_P(OFX, DateChoice, ::testing::ValuesIn(kDateChoiceRows),
                         rowName<DateChoiceRow>);

// A rate as written in the file and the rate the transaction should end up with.
struct RateRow {
    const char* name;
    const char* rate;
    double expected;
};

class CurrencyRate : public OFXReaderWithParam<RateRow> {};

TEST_P(CurrencyRate, OnlyAPositiveRateIsTaken) {
    const RateRow& row = GetParam();
    readLines({QStringLiteral("<OFX><STMTRS><STMTTRN><TRNAMT>1<CURRATE>%1</STMTTRN></STMTRS>")
                   .arg(QString::fromUtf8(row.rate))});
    ASSERT_EQ(accounts().size(), 1);
    ASSERT_EQ(accounts()[0]->transactions().size(), 1);
    EXPECT_DOUBLE_EQ(accounts()[0]->transactions()[0]->rate(), row.expected);
}

// Anything but a positive number leaves the rate at 1. Amounts are multiplied by the rate for the
// running balance, where a rate of 0 would make the transaction vanish.
const RateRow kRateRows[] = {
    {"positive", "1.2500", 1.25},
    {"zero", "0", 1.0},
    {"negative", "-0.5", 1.0},
    {"not_a_number", "n/a", 1.0},
};

INSTANTIATE_TEST_SUITE_P(OFX, CurrencyRate, ::testing::ValuesIn(kRateRows), rowName<RateRow>);

// --- investment transactions and securities ------------------------------------------------

TEST_F(OFXReader, BuyStockAndCashTransactionOfAnInvestmentStatement) {
    const Reading reading = read(kInvestmentSgml);
    EXPECT_EQ(reading.result, 2);
    ASSERT_EQ(accounts().size(), 1);
    const ParsedAccount& a = *accounts()[0];
    EXPECT_EQ(a.accountID(), QStringLiteral("INV-9"));
    EXPECT_EQ(a.accountType(), 4);
    ASSERT_EQ(a.transactions().size(), 2);

    const ParsedTransaction& buy = *a.transactions()[0];
    // The action is the name of the aggregate's own tag; the INVBUY wrapper inside it does not
    // change it.
    EXPECT_EQ(buy.investmentAction(), QStringLiteral("BUYSTOCK"));
    EXPECT_DOUBLE_EQ(buy.quantity(), 10);
    EXPECT_DOUBLE_EQ(buy.price(), 25.5);
    // Taken from TOTAL with its sign and not worked out from quantity, price and costs.
    EXPECT_DOUBLE_EQ(buy.amount(), -260);
    EXPECT_DOUBLE_EQ(buy.commission(), 4.95);
    EXPECT_DOUBLE_EQ(buy.fees(), 0.05);
    EXPECT_EQ(buy.securityID(), QStringLiteral("123456789"));
    EXPECT_EQ(buy.securityType(), QStringLiteral("CUSIP"));
    EXPECT_EQ(buy.reference(), QStringLiteral("B-1"));
    EXPECT_EQ(buy.memo(), QStringLiteral("Buy shares"));
    EXPECT_EQ(dayText(buy.date()), QStringLiteral("2024-01-08")); // settlement before trade
    EXPECT_EQ(dayText(buy.tradeDate()), QStringLiteral("2024-01-05"));
    // The security list comes after the statement; the names are filled in when finishing.
    EXPECT_EQ(buy.securityName(), QStringLiteral("Example Corp"));
    EXPECT_EQ(buy.ticker(), QStringLiteral("EXC"));

    const ParsedTransaction& cash = *a.transactions()[1];
    // The STMTTRN inside INVBANKTRAN is an ordinary transaction: it has no action and takes over
    // no security from the purchase before it.
    EXPECT_EQ(cash.investmentAction(), QString());
    EXPECT_EQ(cash.transType(), QStringLiteral("CREDIT"));
    EXPECT_DOUBLE_EQ(cash.amount(), 500);
    EXPECT_EQ(cash.securityID(), QString());
}

TEST_F(OFXReader, UnclosedInvestmentAggregatesKeepTheirOwnActions) {
    // The purchase is ended by the opening of INCOME, and that one by SELLSTOCK, which has its own
    // closing tag. REINVEST ends with the statement, which makes four.
    const Reading reading = read(R"(<OFX><INVSTMTRS>
<BUYMF><TOTAL>-10<UNIQUEID>F1
<INCOME><TOTAL>2.5<UNIQUEID>F1
<SELLSTOCK><TOTAL>30</SELLSTOCK>
<REINVEST><TOTAL>-1
</INVSTMTRS></OFX>)");
    EXPECT_EQ(reading.result, 4);
    ASSERT_EQ(accounts().size(), 1);
    const auto& t = accounts()[0]->transactions();
    ASSERT_EQ(t.size(), 4);
    EXPECT_EQ(t[0]->investmentAction(), QStringLiteral("BUYMF"));
    EXPECT_EQ(t[1]->investmentAction(), QStringLiteral("INCOME"));
    EXPECT_EQ(t[2]->investmentAction(), QStringLiteral("SELLSTOCK"));
    EXPECT_EQ(t[3]->investmentAction(), QStringLiteral("REINVEST"));
    // The amount belongs to the aggregate it was written in, although the next one opened without
    // a closing tag between them.
    EXPECT_DOUBLE_EQ(t[1]->amount(), 2.5);
    EXPECT_EQ(t[0]->securityID(), QStringLiteral("F1"));
    EXPECT_EQ(t[0]->securityType(), QString()); // no type given
}

// Tag names are looked up as parts of the aggregate list, so a part of a listed name counts.
struct AggregateNameRow {
    // The opening and closing tag around one TOTAL. They need not match, as a row can test which
    // closing tags end a transaction.
    const char* name;
    const char* open;
    const char* close;
    int transactions;
    const char* action;
};

class InvestmentAggregateName : public OFXReaderWithParam<AggregateNameRow> {};

TEST_P(InvestmentAggregateName, StartsAndEndsATransaction) {
    const AggregateNameRow& row = GetParam();
    // The memo comes after the closing tag, so it shows whether that tag really ended the
    // transaction.
    const Reading reading =
        readLines({QStringLiteral("<OFX><INVSTMTRS>%1<TOTAL>5%2<MEMO>after</INVSTMTRS>")
                       .arg(QString::fromUtf8(row.open), QString::fromUtf8(row.close))});
    ASSERT_EQ(reading.result, row.transactions);
    // Nothing was handed over in these rows, and front() of an empty vector is undefined.
    if (row.transactions == 0)
        return;
    const ParsedTransaction& t = *reading.handedOver.front();
    EXPECT_EQ(t.investmentAction(), QString::fromUtf8(row.action));
    EXPECT_DOUBLE_EQ(t.amount(), 5);
    EXPECT_EQ(t.memo(), QString()); // the transaction ended before the memo
}

// "BUY" counts as part of BUYSTOCK, and the action keeps the tag's own text in upper case. The
// closing tag may name another listed aggregate: </TRANSFER> ends SELLMF. An empty name is part of
// any text and so has to be refused separately, while INVBUY is not found in the list.
const AggregateNameRow kAggregateNameRows[] = {
    {"listed_name", "<BUYSTOCK>", "</BUYSTOCK>", 1, "BUYSTOCK"},
    {"part_of_a_name", "<BUY>", "</BUY>", 1, "BUY"},
    {"lowercase", "<reinvest>", "</reinvest>", 1, "REINVEST"},
    {"closed_by_another_listed_name", "<SELLMF>", "</TRANSFER>", 1, "SELLMF"},
    {"wrapper_is_no_aggregate", "<INVBUY>", "</INVBUY>", 0, ""},
    {"empty_name_is_no_aggregate", "<>", "</>", 0, ""},
};

INSTANTIATE_TEST_SUITE_P(OFX, InvestmentAggregateName, ::testing::ValuesIn(kAggregateNameRows),
                         rowName<AggregateNameRow>);

// A security list, the number of entries it should register and, unless the key is null, the entry
// to look up.
struct SecurityListRow {
    const char* name;
    const char* seclist;
    qsizetype count;
    const char* key;
    const char* securityName;
    const char* ticker;
};

class SecurityList : public OFXReaderWithParam<SecurityListRow> {};

TEST_P(SecurityList, RegistersByIdentifier) {
    const SecurityListRow& row = GetParam();
    // No statement is needed: securities are registered even when the file gives no account.
    readLines(linesOf(QStringLiteral("<OFX>\n%1\n</OFX>").arg(QString::fromUtf8(row.seclist))));
    EXPECT_EQ(m_context.securities.count(), row.count);
    // Rows without a key check the count alone.
    if (row.key == nullptr)
        return;
    const Security* security = m_context.securities.find(QString::fromUtf8(row.key));
    // The lookup gives a null pointer for an unknown key, so the test must stop before the entry
    // is read.
    ASSERT_NE(security, nullptr);
    EXPECT_EQ(security->name, QString::fromUtf8(row.securityName));
    EXPECT_EQ(security->ticker, QString::fromUtf8(row.ticker));
}

// The key is the identifier type in upper case, a colon and the identifier; without a type it
// begins with INTERNAL. Type "cusip" with X1 gives "CUSIP:X1", so both spellings meet in one
// entry. The second X1 has no ticker, and the old one is cleared, not kept. An entry still open at
// the end of the list is registered too.
const SecurityListRow kSecurityListRows[] = {
    {"without_unique_id",
     "<SECLIST><STOCKINFO><SECINFO><SECNAME>Nameless<TICKER>NN</SECINFO></STOCKINFO></SECLIST>", 0,
     nullptr, "", ""},
    {"same_id_twice_updates_one",
     "<SECLIST>\n<SECINFO><UNIQUEID>X1<UNIQUEIDTYPE>cusip<SECNAME>Old<TICKER>OLD</SECINFO>\n"
     "<SECINFO><UNIQUEID>X1<UNIQUEIDTYPE>CUSIP<SECNAME>New</SECINFO>\n</SECLIST>",
     1, "CUSIP:X1", "New", ""},
    {"two_ids",
     "<SECLIST><SECINFO><UNIQUEID>A<UNIQUEIDTYPE>CUSIP</SECINFO>"
     "<SECINFO><UNIQUEID>B<SECNAME>Bee</SECINFO></SECLIST>",
     2, "INTERNAL:B", "Bee", ""},
    {"closed_by_end_of_list",
     "<SECLIST><SECINFO><UNIQUEID>Z<UNIQUEIDTYPE>ISIN<SECNAME>Zed<TICKER>ZZ</SECLIST>", 1, "ISIN:Z",
     "Zed", "ZZ"},
    {"xml_form",
     "<SECLIST><MFINFO><SECINFO><SECID><UNIQUEID>M</UNIQUEID><UNIQUEIDTYPE>CUSIP</UNIQUEIDTYPE>"
     "</SECID><SECNAME>Fund</SECNAME><TICKER>FND</TICKER></SECINFO></MFINFO></SECLIST>",
     1, "CUSIP:M", "Fund", "FND"},
    {"outside_the_list_nothing", "<SECINFO><UNIQUEID>Q<SECNAME>Nope</SECINFO>", 0, nullptr, "", ""},
};

INSTANTIATE_TEST_SUITE_P(OFX, SecurityList, ::testing::ValuesIn(kSecurityListRows),
                         rowName<SecurityListRow>);

// --- dates ---------------------------------------------------------------------------------

struct OfxDateRow {
    // A date as OFX writes it, and the date and time to be read from it.
    const char* name;
    const char* text;
    const char* expected; // empty: no date (0)
};

class OfxDate : public ::testing::TestWithParam<OfxDateRow> {};

TEST_P(OfxDate, ReadsAsWritten) {
    const OfxDateRow& row = GetParam();
    // A static function that takes only the text, so these cases need no context and no reading.
    const double day = OFXParser::ofxStrToDate(QString::fromUtf8(row.text));
    EXPECT_EQ(dateText(day), QString::fromUtf8(row.expected));
    // The formatted text could also be empty for a day number that gives no valid date; this check
    // asks for exactly 0.
    if (*row.expected == '\0') {
        EXPECT_EQ(day, 0.0);
    }
}

// The fraction is a part of a second, filled up on the right to three digits: ".5" is 500 ms and
// ".29" is 290 ms, while ".123999" is cut to 123 and not rounded. The zone is ignored with or
// without a time. Eight digits are the least for a date, hour and minute may follow alone, and a
// part out of range, such as month 20 or hour 24, makes the whole text unreadable.
const OfxDateRow kOfxDateRows[] = {
    {"day_only", "20180131", "2018-01-31 00:00:00.000"},
    {"full_with_zone_not_applied", "20180131235959.5[-5:EST]", "2018-01-31 23:59:59.500"},
    {"zone_without_time", "20180131[+10:AEST]", "2018-01-31 00:00:00.000"},
    {"milliseconds_truncated", "20180131120000.123999", "2018-01-31 12:00:00.123"},
    {"fraction_of_two_digits", "20180131120000.29", "2018-01-31 12:00:00.290"},
    {"hour_only", "2018013109", "2018-01-31 09:00:00.000"},
    {"hour_and_minute", "201801310945", "2018-01-31 09:45:00.000"},
    {"unreadable_fraction_counts_as_zero", "20180131120000.x", "2018-01-31 12:00:00.000"},
    {"year_and_month_only", "201801", ""},
    {"garbage", "garbage", ""},
    {"empty", "", ""},
    {"invalid_day", "20180231", ""},
    {"invalid_month", "20112000", ""},
    {"hour_24", "20180131240000", ""},
    {"minute_60", "20180131126000", ""},
    {"separated_by_dashes", "2018-01-31", ""},
    {"year_zero", "00000101", ""},
    {"leap_day", "20240229", "2024-02-29 00:00:00.000"},
};

INSTANTIATE_TEST_SUITE_P(OFX, OfxDate, ::testing::ValuesIn(kOfxDateRows), rowName<OfxDateRow>);

// --- tokeniser -----------------------------------------------------------------------------

struct TokenRow {
    // A document with a single transaction and the name and memo that should come out of it. Most
    // rows differ only in how tags and values are laid out.
    const char* name;
    const char* text;
    const char* payee;
    const char* memo;
};

class Tokeniser : public OFXReaderWithParam<TokenRow> {};

TEST_P(Tokeniser, PairsTagsWithTheTextThatFollows) {
    const TokenRow& row = GetParam();
    read(row.text);
    // A slip in the tag splitting can also lose the statement or the transaction, so both counts
    // are checked before the texts.
    ASSERT_EQ(accounts().size(), 1);
    ASSERT_EQ(accounts()[0]->transactions().size(), 1);
    const ParsedTransaction& t = *accounts()[0]->transactions()[0];
    EXPECT_EQ(t.payee(), QString::fromUtf8(row.payee));
    EXPECT_EQ(t.memo(), QString::fromUtf8(row.memo));
}

// A tag runs from "<" to the next ">", so "<NAME <MEMO>" is one unknown tag and its text reaches
// no field. A ">" inside a value belongs to the value. Lines of a value are trimmed and joined
// with nothing between them: "ACME", "SUPPLY" and "CO" give "ACMESUPPLYCO". A CDATA section counts
// as the value if only blanks come before it, and brackets inside it start no tag. After other
// text it is dropped, so "x" followed by a section with "y" stays "x".
const TokenRow kTokenRows[] = {
    {"value_over_lines_joined_without_separator",
     "<OFX><STMTRS><STMTTRN><TRNAMT>1\n<NAME>  ACME  \n  SUPPLY \n CO\n<MEMO>m\n</STMTTRN>"
     "</STMTRS>",
     "ACMESUPPLYCO", "m"},
    {"body_on_the_marker_line",
     "OFXHEADER:100\nxx<OFX><STMTRS><STMTTRN><TRNAMT>1<NAME>Same line</STMTTRN></STMTRS>",
     "Same line", ""},
    {"xml_prolog_skipped",
     "<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\"?>\n<NAME>ignored\n<OFX>\n<STMTRS>\n"
     "<STMTTRN><TRNAMT>1</TRNAMT><NAME>P</NAME></STMTTRN></STMTRS>",
     "P", ""},
    {"ofc_marker", "<OFC>\n<STMTRS>\n<STMTTRN>\n<TRNAMT>1\n<NAME>Old format\n</STMTTRN>\n</STMTRS>",
     "Old format", ""},
    {"lowercase_tags", "<OFX><stmtrs><stmttrn><trnamt>1<name>lower</stmttrn></stmtrs>", "lower",
     ""},
    {"closing_bracket_inside_a_value_kept",
     "<OFX><STMTRS><STMTTRN><TRNAMT>1<NAME>a>b<MEMO>x > y</STMTTRN></STMTRS>", "a>b", "x > y"},
    {"text_before_a_stray_bracket_belongs_to_no_tag",
     "<OFX> junk> more>\n<STMTRS><STMTTRN><TRNAMT>1<NAME>n</STMTTRN></STMTRS>", "n", ""},
    {"open_bracket_inside_a_tag_makes_one_unknown_tag",
     "<OFX><STMTRS><STMTTRN><TRNAMT>1<NAME <MEMO>text<NAME>n</STMTTRN></STMTRS>", "n", ""},
    {"unfinished_tag_at_the_end_dropped",
     "<OFX><STMTRS><STMTTRN><TRNAMT>1<NAME>n</STMTTRN></STMTRS><BROKEN", "n", ""},
    {"blank_lines_between_elements",
     "<OFX>\n\n<STMTRS>\n\n\n<STMTTRN>\n<TRNAMT>1\n\n<NAME>\n\nspaced\n\n</STMTTRN>\n</STMTRS>",
     "spaced", ""},
    {"tabs_and_carriage_returns_trimmed",
     "<OFX>\r\n<STMTRS>\r\n<STMTTRN>\r\n<TRNAMT>1\r\n\t<NAME>\tTabbed\t\r\n</STMTTRN>\r\n"
     "</STMTRS>",
     "Tabbed", ""},
    {"cdata_values_in_an_xml_body",
     "<OFX><STMTRS><STMTTRN><TRNAMT>1</TRNAMT><NAME><![CDATA[EFTPOS ALDI  ]]></NAME>\n"
     "<MEMO> <![CDATA[EFTPOS ALDI GEELONG]]> </MEMO></STMTTRN></STMTRS>",
     "EFTPOS ALDI", "EFTPOS ALDI GEELONG"},
    {"cdata_value_in_an_sgml_body_keeps_its_marks",
     "<OFX>\n<STMTRS>\n<STMTTRN>\n<TRNAMT>1\n<NAME><![CDATA[A <B> C]]>\n<MEMO>m\n</STMTTRN>\n"
     "</STMTRS>",
     "A <B> C", "m"},
    {"cdata_over_lines_joined_like_other_values",
     "<OFX><STMTRS><STMTTRN><TRNAMT>1<NAME><![CDATA[ACME\nSTORE]]></NAME></STMTTRN></STMTRS>",
     "ACMESTORE", ""},
    {"tag_over_lines_joined",
     "<OFX>\n<STMTRS>\n<STMTTRN>\n<TRNAMT>1\n<NA\nME>joined\n</STMTTRN>\n</STMTRS>", "joined", ""},
    {"value_ends_where_a_cdata_line_starts",
     "<OFX>\n<STMTRS>\n<STMTTRN>\n<TRNAMT>1\n<NAME>x\n<![CDATA[y]]>\n<MEMO>m\n</STMTTRN>\n</"
     "STMTRS>",
     "x", "m"},
    {"blanks_before_a_cdata_line_open_the_section",
     "<OFX><STMTRS><STMTTRN><TRNAMT>1<NAME>   \n<![CDATA[y]]>\n<MEMO>m\n</STMTTRN></STMTRS>", "y",
     "m"},
    {"cdata_after_text_is_no_value_of_its_own",
     "<OFX><STMTRS><STMTTRN><TRNAMT>1<NAME>x<![CDATA[y]]></NAME><MEMO>m</STMTTRN></STMTRS>", "x",
     "m"},
};

INSTANTIATE_TEST_SUITE_P(OFX, Tokeniser, ::testing::ValuesIn(kTokenRows), rowName<TokenRow>);

// The reader reading line by line never uses a line after the one after it was read: it makes
// the same accounts and transactions as from lines that all stay.
TEST_F(OFXReader, LineByLineGivesWhatTheWholeTextGives) {
    // Collects the tokeniser rows and the sample statements in both forms, so that values, tags
    // and CDATA sections broken over lines are covered as well as very long lines.
    std::vector<QString> texts;
    for (const TokenRow& row : kTokenRows)
        texts.push_back(QString::fromUtf8(row.text));
    for (const SampleRow& row : kSampleRows) {
        texts.push_back(QString::fromUtf8(row.sgml));
        texts.push_back(asOneLineXml(row.sgml));
    }
    for (const QString& text : texts) {
        // Each of the two readings gets a context of its own; in a shared one the accounts of both
        // would be mixed.
        ConversionContext whole;
        const Reading reading = readLines(whole, linesOf(text));
        ConversionContext byLine;
        // Gives the same lines one at a time, so a reader that kept a view into an earlier line
        // would produce a different model.
        ShortLivedLines lines(linesOf(text));
        EXPECT_EQ(OFXParser::parseLines(byLine, lines, QStringLiteral("test.ofx"), {}, {}),
                  reading.result);
        // The return value is compared first, but equal counts don't show equal content; this
        // compares the fields themselves.
        EXPECT_EQ(describeModel(byLine.accounts.accounts()),
                  describeModel(whole.accounts.accounts()))
            << text.left(60).toStdString();
    }
}

// After the last line the rest of the buffer is the last value.
TEST_F(OFXReader, RestOfTheFileIsTheLastValue) {
    // The file ends inside the ledger balance, with blanks around the number. The value is still
    // taken, and trimmed like any other.
    read("<OFX><STMTRS><STMTTRN><TRNAMT>1</STMTTRN><LEDGERBAL><BALAMT> 12.5 ");
    ASSERT_EQ(accounts().size(), 1);
    EXPECT_EQ(accounts()[0]->rawBalance(), QStringLiteral("12.5"));
}

// A tag at the very end gets no value and is not handled: the statement is never closed, and
// its open transaction is never completed.
TEST_F(OFXReader, TagWithoutValueAtTheEndIsNotHandled) {
    // </STMTRS> is the last thing in the text, with not even a line end after it. In a document
    // that goes on, the same tag would complete the second transaction.
    const Reading reading = read("<OFX><STMTRS><STMTTRN><TRNAMT>1</STMTTRN><STMTTRN><TRNAMT>2"
                                 "</STMTRS>");
    EXPECT_EQ(reading.result, 1);
    ASSERT_EQ(accounts().size(), 1);
    // The second transaction had already received its amount of 2, but it is dropped because
    // nothing completed it.
    EXPECT_EQ(accounts()[0]->transactions().size(), 1);
}

// --- callbacks -----------------------------------------------------------------------------

const char* const kTwoStatements = R"(<OFX>
<STMTRS><ACCTID>A
<STMTTRN><DTPOSTED>20240101<TRNAMT>1</STMTTRN>
<STMTTRN><DTPOSTED>20240102<TRNAMT>2</STMTTRN>
</STMTRS>
<STMTRS><ACCTID>B
<STMTTRN><DTPOSTED>20240103<TRNAMT>3</STMTTRN>
<STMTTRN><DTPOSTED>20240104<TRNAMT>4</STMTTRN>
</STMTRS>
</OFX>)";

TEST_F(OFXReader, ProgressIsReportedWhileReadingAndHandingOver) {
    const Reading reading = read(kTwoStatements);
    // The iterator arithmetic below needs this: a start call, at least one call while reading,
    // four for the hand-over and the end call.
    ASSERT_GE(reading.loadCalls.size(), 6u);
    EXPECT_EQ(reading.loadCalls.front(), std::make_pair(kLoadStarted, 0));
    EXPECT_EQ(reading.loadCalls.back(), std::make_pair(kLoadFinished, 0));
    // Reading reports the transactions added so far, never going down; then the hand-over
    // reports each transaction's index within its account.
    const std::vector<std::pair<int, int>> handOver(reading.loadCalls.end() - 5,
                                                    reading.loadCalls.end() - 1);
    // Two accounts with two transactions each, so the index runs 0, 1 and starts again at 0 for
    // the second account.
    const std::vector<std::pair<int, int>> expected{
        {kLoadProgress, 0}, {kLoadProgress, 1}, {kLoadProgress, 0}, {kLoadProgress, 1}};
    EXPECT_EQ(handOver, expected);
    // Goes over the calls between the start and the hand-over; each must be at least as high as
    // the one before.
    int last = 0;
    for (auto it = reading.loadCalls.begin() + 1; it != reading.loadCalls.end() - 5; ++it) {
        EXPECT_EQ(it->first, kLoadProgress);
        EXPECT_GE(it->second, last);
        last = it->second;
    }
    // Progress while reading counts the transactions of the whole file, so it ends at 4 and does
    // not start again with the second account.
    EXPECT_EQ(last, 4);
}

TEST_F(OFXReader, LoadCallbackAnsweringFalseStopsReadingButHandsOverWhatWasRead) {
    std::vector<ParsedTransaction*> handedOver;
    bool finished = false;
    const int result = OFXParser::parseStrings(
        m_context, linesOf(kTwoStatements), QStringLiteral("f.ofx"),
        [&](int mode, int progress) {
            // Once true it stays true; the end call has to come even though reading was stopped.
            finished = finished || mode == kLoadFinished;
            // Answers false as soon as three transactions have been read. The hand-over's indexes
            // reach no higher than 1 here, so it is not stopped.
            return !(mode == kLoadProgress && progress >= 3);
        },
        [&](ParsedTransaction* t) { handedOver.push_back(t); });
    EXPECT_EQ(result, 3);
    EXPECT_TRUE(finished);
    ASSERT_EQ(accounts().size(), 2);
    EXPECT_EQ(accounts()[0]->transactions().size(), 2);
    // The stop came after B's first transaction. B keeps that one, and its second was not read.
    EXPECT_EQ(accounts()[1]->transactions().size(), 1);
    EXPECT_EQ(handedOver.size(), 3u);
}

TEST_F(OFXReader, LoadCallbackAnsweringFalseStopsTheHandOverOfOneAccount) {
    std::vector<double> handedOver;
    // Separates the two phases: progress 0 is also reported while reading, and an answer of false
    // there would end the reading before anything was read.
    bool handingOver = false;
    OFXParser::parseStrings(
        m_context, linesOf(kTwoStatements), QStringLiteral("f.ofx"),
        [&](int mode, int progress) {
            return !(handingOver && mode == kLoadProgress && progress == 0);
        },
        [&](ParsedTransaction* t) {
            // A transaction is handed over before its progress call, so the flag is already set
            // when the first index 0 is reported, and the stop works from the first account on.
            handingOver = true;
            handedOver.push_back(t->amount());
        });
    // An answer of false ends the hand-over of the current account only; the next account starts
    // again with its first transaction.
    const std::vector<double> expected{1, 3}; // the first of each account
    EXPECT_EQ(handedOver, expected);
}

TEST_F(OFXReader, EmptyCallbacksAreAllowed) {
    // Both callbacks are empty and the file name is a null string; the count is the same as with
    // callbacks.
    EXPECT_EQ(OFXParser::parseStrings(m_context, linesOf(kTwoStatements), QString(), {}, {}), 4);
    EXPECT_EQ(accounts().size(), 2);
}

TEST_F(OFXReader, ThrowingViewCallbackPropagatesAfterFinishing) {
    std::vector<std::pair<int, int>> loadCalls;
    EXPECT_THROW(OFXParser::parseStrings(
                     m_context, linesOf(kTwoStatements), QStringLiteral("f.ofx"),
                     [&](int mode, int progress) {
                         // Records the calls outside a Reading, because the exception leaves
                         // parseStrings before it can return anything.
                         loadCalls.emplace_back(mode, progress);
                         return true;
                     },
                     [](ParsedTransaction*) { throw std::runtime_error("host failed"); }),
                 std::runtime_error);
    ASSERT_FALSE(loadCalls.empty());
    // The end call is made before the exception reaches the caller, so the host can close its
    // progress display.
    EXPECT_EQ(loadCalls.back(), std::make_pair(kLoadFinished, 0));
    // What was read stays with the model.
    ASSERT_EQ(accounts().size(), 2);
    // The exception came at the first transaction handed over, yet the second account is complete:
    // the whole file is read before the hand-over begins.
    EXPECT_EQ(accounts()[1]->transactions().size(), 2);
}

TEST_F(OFXReader, ExceptionWhileReadingFinishesTheCurrentAccount) {
    // Counts the end calls, to show that the way out through an exception doesn't make a second
    // one.
    int finished = 0;
    const char* text = R"(<OFX><STMTRS><ACCTID>A
<STMTTRN><DTPOSTED>20240101<TRNAMT>10</STMTTRN>
<STMTTRN><DTPOSTED>20240102<TRNAMT>20</STMTTRN>
<LEDGERBAL><BALAMT>100</LEDGERBAL>
<STMTTRN><DTPOSTED>20240103<TRNAMT>40</STMTTRN>
</STMTRS></OFX>)";
    EXPECT_THROW(OFXParser::parseStrings(m_context, linesOf(text), QString(),
                                         [&](int mode, int progress) {
                                             finished += mode == kLoadFinished ? 1 : 0;
                                             // Progress is the number of transactions read, so
                                             // this throws once the third one has been added.
                                             if (mode == kLoadProgress && progress == 3)
                                                 throw std::runtime_error("stop");
                                             return true;
                                         },
                                         {}),
                 std::runtime_error);
    // Exactly one end call, made on the way out.
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(accounts().size(), 1);
    const auto& t = accounts()[0]->transactions();
    ASSERT_EQ(t.size(), 3);
    // Balanced oldest first from the closing balance.
    EXPECT_DOUBLE_EQ(t[2]->balance(), 100);
    // The ledger balance stands before the third transaction in the text but is applied when the
    // account is finished, so the third one carries it: 100 - 40 = 60, then 60 - 20 = 40.
    EXPECT_DOUBLE_EQ(t[1]->balance(), 60);
    EXPECT_DOUBLE_EQ(t[0]->balance(), 40);
}

TEST_F(OFXReader, ExceptionBeforeAnyTransactionRemovesTheEmptyAccount) {
    // Counts progress calls while reading, as no transaction is completed that could raise the
    // progress value itself.
    int calls = 0;
    EXPECT_THROW(OFXParser::parseStrings(
                     m_context,
                     linesOf("<OFX>\n<STMTRS>\n<ACCTID>A\n<STMTTRN>\n<TRNAMT>1\n</STMTTRN>"),
                     QString(),
                     [&](int mode, int) {
                         // The mode is tested first, so the start call does not count. The fifth
                         // progress call comes while the statement is open and holds no completed
                         // transaction.
                         if (mode == kLoadProgress && ++calls == 5)
                             throw std::runtime_error("stop");
                         return true;
                     },
                     {}),
                 std::runtime_error);
    // The account had been opened and given its number, so it has to be taken out again, just as
    // after a normal end.
    EXPECT_EQ(m_context.accounts.count(), 0);
}

// --- real files ----------------------------------------------------------------------------

QString decodeForTest(const QByteArray& bytes) {
    // Tries UTF-8 first and takes the bytes as Latin-1 if that fails. Latin-1 gives each byte a
    // character, so the second step cannot fail.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder's result is lazy, and storing it in a QString does the work. The error check
    // must come after this line, as it would otherwise have nothing to report.
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

QString corpusFolder() {
    // The folder is a string literal from the build settings, joined with "/ofx" at compile time.
    return QStringLiteral(KELVRIK_CORPUS_DIR "/ofx");
}

QStringList corpusLines(const QString& fileName) {
    QFile file(corpusFolder() + u'/' + fileName);
    // A file that cannot be opened gives an empty list and no failure of its own.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The pair of carriage return and line feed has to come first in the pattern; otherwise each
    // such line end would count twice and add an empty line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return decodeForTest(file.readAll()).split(lineEnd);
}

TEST(OFXCorpus, EveryFileIsReadWithoutHarm) {
    const QDir folder(corpusFolder());
    // The test is reported as skipped, not passed, on a machine without the collected files.
    if (!folder.exists())
        GTEST_SKIP() << "no corpus at " << corpusFolder().toStdString();
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    // A folder that is there but empty is a failure, since the loop below would then check
    // nothing.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        // Puts the file name into any failure message from this round of the loop.
        SCOPED_TRACE(name.toStdString());
        // Each file is read as a conversion of its own.
        ConversionContext context;
        int handedOver = 0;
        bool finished = false;
        const int result = OFXParser::parseStrings(
            context, corpusLines(name), name,
            [&](int mode, int) {
                finished = finished || mode == kLoadFinished;
                return true;
            },
            [&](ParsedTransaction* t) {
                ++handedOver;
                // By the time of the hand-over each transaction must already know its account.
                EXPECT_NE(t->account(), nullptr);
            });
        EXPECT_TRUE(finished);
        // Three counts have to agree: the return value, the calls made here and, below, the
        // transactions the accounts hold.
        EXPECT_EQ(result, handedOver);
        qsizetype held = 0;
        for (const ParsedAccount* account : context.accounts.accounts()) {
            // Statements that turned out empty must have left no account behind.
            EXPECT_TRUE(account->hasTransactions());
            held += account->transactions().size();
        }
        EXPECT_EQ(held, result);
    }
}

// Facts about the collected files that follow from the reading rules. The counts are those of
// the file's transaction records (STMTTRN plus investment aggregates); a statement without
// transactions leaves no account, so files whose statements are all empty give none.
struct CorpusRow {
    const char* name;
    const char* file;
    int accounts;
    int transactions;
    const char* firstAccountId; // nullptr: not checked
    // First and last refer to the hand-over over all accounts, not to one account; without a value
    // the amount is not checked.
    std::optional<double> firstAmount;
    std::optional<double> lastAmount;
};

class OFXCorpusCounts : public OFXReaderWithParam<CorpusRow> {};

TEST_P(OFXCorpusCounts, MatchTheFile) {
    const CorpusRow& row = GetParam();
    if (!QDir(corpusFolder()).exists())
        GTEST_SKIP() << "no corpus at " << corpusFolder().toStdString();
    // The file name is used twice: to find the lines and as the name passed to the reader.
    const Reading reading =
        readLines(corpusLines(QString::fromUtf8(row.file)), QString::fromUtf8(row.file));
    EXPECT_EQ(reading.result, row.transactions);
    EXPECT_EQ(static_cast<int>(reading.handedOver.size()), row.transactions);
    // Stops the test on a wrong count, as the account checks that follow would then look at the
    // wrong account.
    ASSERT_EQ(accounts().size(), row.accounts);
    if (row.firstAccountId != nullptr) {
        // front() needs an account to be there; a row that expects an account number also expects
        // at least one account.
        ASSERT_FALSE(accounts().isEmpty());
        EXPECT_EQ(accounts().front()->accountID(), QString::fromUtf8(row.firstAccountId));
    }
    // The optional tells "not checked" from an expected amount of 0.
    if (row.firstAmount) {
        ASSERT_FALSE(reading.handedOver.empty());
        EXPECT_DOUBLE_EQ(reading.handedOver.front()->amount(), *row.firstAmount);
    }
    if (row.lastAmount) {
        ASSERT_FALSE(reading.handedOver.empty());
        EXPECT_DOUBLE_EQ(reading.handedOver.back()->amount(), *row.lastAmount);
    }
}

// A short name for the table below; it converts to an optional without a value.
constexpr std::nullopt_t kAny = std::nullopt;

// An empty account number is an expectation: the file names none, and the account must show none.
// A null pointer means no check, as in the rows that expect no account at all. In rows with two
// accounts the first amount is from the first account and the last amount from the second.
const CorpusRow kCorpusRows[] = {
    {"bank_medium", "ofxparse_bank_medium.ofx", 1, 3, "12300 000012345678", -6.60, -22.00},
    // The first of the three statements lists no transaction.
    {"three_statements_one_empty", "asgrim_ofx-multiple-accounts-xml.ofx", 2, 3, "546582659855",
     -3.98, 18.70},
    {"values_in_cdata", "ofxparse_suncorp.ofx", 1, 1, "123456789", -16.85, -16.85},
    {"latin1_bytes", "moneyguru_ing.qfx", 1, 1, "123456", 100, 100},
    {"blank_first_line", "moneyguru_blank_first_line.ofx", 1, 5, "1234-60", -100.00, 1373.12},
    {"decimal_comma", "moneyguru_fortis.ofx", 1, 1, "001-5587496-84", -2.60, -2.60},
    {"checking", "ofxparse_checking.ofx", 1, 3, "1452687~7", 0.01, -25.00},
    {"credit_card_amex", "bcimport_amex.ofx", 1, 3, "379700001111222", -143.94, -18.76},
    {"no_header_xml", "redsimp_ally_transactions.qfx", 1, 2, "23456", -55.00, -1000},
    {"credit_card_newest_first", "ofxtools_br_nubank_cc.ofx", 1, 6,
     "11111111-UUID-UUID-UUID-111111111111", -13.00, -959.00},
    {"credit_card_xml", "ofxparse_anzcc.ofx", 1, 1, "1234123412341234", -5.50, -5.50},
    {"sgml_103", "asgrim_ofxdata.ofx", 1, 3, "098-121", 200.00, -100.00},
    {"forty_two", "asgrim_ofxdata-cmfr.ofx", 1, 42, "XXXXXXXXXX", -1978.78, -27.99},
    {"ampersand_in_memo", "asgrim_ofxdata-memoWithAmpersand.ofx", 1, 16,
     "99999999-9999-9999-9999-999999999999", -33.3, -75.94},
    {"aggregates_run_together", "gnucash_cibc_checking.qfx", 1, 7, "99999 99-99999", -60.00,
     -40.00},
    {"no_account_id", "asgrim_ofxdata-emptyDateTime.ofx", 1, 2, "", 337.50, 150.00},
    {"bank_and_card", "libofx_ofx-2.1.1-sect-16.5.3.2.ofx", 2, 3, "123456", -80, 350.00},
    {"two_bank_statements_one_empty", "libofx_ofx-2.1.1-sect-16.5.4.2.ofx", 1, 1, "123456", -80.32,
     -80.32},
    {"missing_dates_kept", "ofxparse_fail_nice_date_missing.ofx", 1, 3, "192639749", -80.00,
     200.00},
    {"currency_sign_in_amount", "ofxparse_fail_nice_decimal_error.ofx", 1, 1, "192639749", 120,
     120},
    {"vanguard_401k", "ofxparse_vanguard401k.ofx", 1, 5, "0123456", kAny, kAny},
    {"tiaa_cref", "ofxparse_tiaacref.ofx", 1, 1, "111A1111 22B222 33C333", kAny, kAny},
    {"investments_xml", "asgrim_ofxdata-investments-xml.ofx", 1, 6, "1234567890", -1000.0, 1234.56},
    {"fidelity_one_line", "ofxparse_fidelity.ofx", 1, 17, "01234567890", kAny, kAny},
    {"fidelity_ira", "bcimport_fidelity-ira.ofx", 1, 10, "313379972", kAny, kAny},
    {"fidelity_treasury", "bcimport_fidelity_treasury.ofx", 1, 3, "X0000001", kAny, kAny},
    {"buy_sell_income", "bcimport_investment_buy_sell_income.ofx", 1, 20, "123456789", kAny,
     -8.4850},
    {"statements_without_transactions", "ofxparse_multiple_accounts.ofx", 0, 0, nullptr, kAny,
     kAny},
    {"positions_only", "ofxparse_td_ameritrade.ofx", 0, 0, nullptr, kAny, kAny},
    {"signon_failure", "ofxparse_signon_fail.ofx", 0, 0, nullptr, kAny, kAny},
    {"crash_reproducer_overflow", "libofx_heap-buffer-overflow-1.ofx", 0, 0, nullptr, kAny, kAny},
    {"crash_reproducer_null", "libofx_null-ptr-deref-1.ofx", 0, 0, nullptr, kAny, kAny},
    {"crash_reproducer_use_after_free", "libofx_use-after-free.ofx", 0, 0, nullptr, kAny, kAny},
};

INSTANTIATE_TEST_SUITE_P(OFX, OFXCorpusCounts, ::testing::ValuesIn(kCorpusRows),
                         rowName<CorpusRow>);

// One text of one transaction of a collected file.
struct CorpusTextRow {
    const char* name;
    const char* file;
    int index; // of the transactions handed over; negative counts from the end
    // A plain function that picks the field to compare, so one table can hold checks of different
    // fields.
    QString (*field)(const ParsedTransaction& t);
    const char* expected;
};

class OFXCorpusTexts : public OFXReaderWithParam<CorpusTextRow> {};

TEST_P(OFXCorpusTexts, MatchTheFile) {
    const CorpusTextRow& row = GetParam();
    if (!QDir(corpusFolder()).exists())
        GTEST_SKIP() << "no corpus at " << corpusFolder().toStdString();
    const Reading reading =
        readLines(corpusLines(QString::fromUtf8(row.file)), QString::fromUtf8(row.file));
    const int size = static_cast<int>(reading.handedOver.size());
    // Index -1 is the last transaction: with five handed over, 5 + (-1) = 4.
    const int index = row.index < 0 ? size + row.index : row.index;
    // Needed before the access below. With nothing handed over, -1 stays -1 and is refused here,
    // as is any index beyond the end.
    ASSERT_TRUE(index >= 0 && index < size);
    EXPECT_EQ(row.field(*reading.handedOver[static_cast<std::size_t>(index)]),
              QString::fromUtf8(row.expected));
}

// This and the functions below give each field the same signature, which the table's function
// pointer requires.
QString payeeOf(const ParsedTransaction& t) {
    return t.payee();
}
QString memoOf(const ParsedTransaction& t) {
    return t.memo();
}
QString referenceOf(const ParsedTransaction& t) {
    return t.reference();
}
QString actionOf(const ParsedTransaction& t) {
    return t.investmentAction();
}
QString transTypeOf(const ParsedTransaction& t) {
    return t.transType();
}
// Identifier and type in one text, as in "122022322/CUSIP"; a transaction without a security gives
// just the slash.
QString securityOf(const ParsedTransaction& t) {
    return t.securityID() + u'/' + t.securityType();
}
// Goes through the transaction's link to its account, which shows which statement the transaction
// was put into.
QString accountIdOf(const ParsedTransaction& t) {
    return t.account()->accountID();
}
QString currencyOf(const ParsedTransaction& t) {
    return t.currency();
}
// Quantity, price and amount in arg's default number format, which drops trailing zeros: "31.25 @
// 32 = -1000".
QString figuresOf(const ParsedTransaction& t) {
    return QStringLiteral("%1 @ %2 = %3").arg(t.quantity()).arg(t.price()).arg(t.amount());
}

// Signs are kept as they were read: a purchase has a negative amount, and a sale a negative
// quantity with a positive amount, as in "-1000 @ 1 = 1000". An empty expected text is a check
// too: a cash line must have no action.
const CorpusTextRow kCorpusTextRows[] = {
    {"bank_medium_payee", "ofxparse_bank_medium.ofx", 0, payeeOf, "MCDONALD'S #112"},
    {"bank_medium_type", "ofxparse_bank_medium.ofx", 0, transTypeOf, "POS"},
    {"ing_payee_latin1", "moneyguru_ing.qfx", 0, payeeOf, "D\u00e9p\u00f4t"},
    {"ing_currency", "moneyguru_ing.qfx", 0, currencyOf, "CAD"},
    {"fortis_reference", "moneyguru_fortis.ofx", 0, referenceOf, "20080026"},
    {"ampersand_memo", "asgrim_ofxdata-memoWithAmpersand.ofx", 0, memoOf,
     "Amazon.Com.Br Amazon & Cloud 3/3"},
    {"cdata_payee", "ofxparse_suncorp.ofx", 0, payeeOf, "EFTPOS WDL HANDYWAY ALDI STORE"},
    {"cdata_memo", "ofxparse_suncorp.ofx", 0, memoOf,
     "EFTPOS WDL HANDYWAY ALDI STORE   GEELONG WEST VICAU"},
    {"ally_payee", "redsimp_ally_transactions.qfx", 0, payeeOf, "Transfer to savings account"},
    {"ally_second_payee", "redsimp_ally_transactions.qfx", 1, payeeOf, "Check 23400"},
    {"amex_last_payee", "bcimport_amex.ofx", -1, payeeOf, "UNION MARKET -  HOUSNEW YORK"},
    {"vanguard_last_reference", "ofxparse_vanguard401k.ofx", -1, referenceOf,
     "1234567890123456795AAA"},
    {"vanguard_last_action", "ofxparse_vanguard401k.ofx", -1, actionOf, "TRANSFER"},
    {"tiaa_reference", "ofxparse_tiaacref.ofx", 0, referenceOf,
     "TIAA#20170307160000.000[-4:EDT]160000.000[-4:EDT]"},
    {"tiaa_action", "ofxparse_tiaacref.ofx", 0, actionOf, "TRANSFER"},
    {"investments_buy_mf", "asgrim_ofxdata-investments-xml.ofx", 0, actionOf, "BUYMF"},
    {"investments_buy_mf_security", "asgrim_ofxdata-investments-xml.ofx", 0, securityOf,
     "122022322/CUSIP"},
    {"investments_buy_mf_figures", "asgrim_ofxdata-investments-xml.ofx", 0, figuresOf,
     "31.25 @ 32 = -1000"},
    {"investments_buy_stock", "asgrim_ofxdata-investments-xml.ofx", 1, actionOf, "BUYSTOCK"},
    {"investments_buy_stock_figures", "asgrim_ofxdata-investments-xml.ofx", 1, figuresOf,
     "3 @ 181.96 = -545.88"},
    {"investments_sell_mf_figures", "asgrim_ofxdata-investments-xml.ofx", 4, figuresOf,
     "-1000 @ 1 = 1000"},
    {"investments_cash_line_has_no_action", "asgrim_ofxdata-investments-xml.ofx", -1, actionOf, ""},
    {"card_account_of_second_statement", "libofx_ofx-2.1.1-sect-16.5.3.2.ofx", -1, accountIdOf,
     "123412341234"},
};

INSTANTIATE_TEST_SUITE_P(OFX, OFXCorpusTexts, ::testing::ValuesIn(kCorpusTextRows),
                         rowName<CorpusTextRow>);

TEST_F(OFXReader, CorpusBankMediumAccount) {
    if (!QDir(corpusFolder()).exists())
        GTEST_SKIP() << "no corpus at " << corpusFolder().toStdString();
    readLines(corpusLines(QStringLiteral("ofxparse_bank_medium.ofx")),
              QStringLiteral("ofxparse_bank_medium.ofx"));
    // The checks below read the first account, so there must be exactly one.
    ASSERT_EQ(accounts().size(), 1);
    const ParsedAccount& a = *accounts()[0];
    EXPECT_EQ(a.bankID(), QStringLiteral("160000100"));
    EXPECT_EQ(a.branchID(), QStringLiteral("00"));
    EXPECT_EQ(a.accountRawType(), QStringLiteral("CHECKING"));
    EXPECT_EQ(a.rawBalance(), QStringLiteral("382.34")); // the ledger, not the available balance
    // Oldest first: the last transaction carries the closing balance.
    EXPECT_DOUBLE_EQ(a.transactions().back()->balance(), 382.34);
}

TEST_F(OFXReader, CorpusFidelitySecurities) {
    if (!QDir(corpusFolder()).exists())
        GTEST_SKIP() << "no corpus at " << corpusFolder().toStdString();
    readLines(corpusLines(QStringLiteral("ofxparse_fidelity.ofx")),
              QStringLiteral("ofxparse_fidelity.ofx"));
    // Securities are kept by type and identifier, so an entry repeated in the list counts once.
    EXPECT_EQ(m_context.securities.count(), 7);
}

} // namespace
