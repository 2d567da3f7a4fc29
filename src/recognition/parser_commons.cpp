/*
 * Reduces a bank memo to the payee it names, and separately finds the check number in one.
 * extractPayee() passes the memo through a fixed chain: introductory phrases and dates at either
 * end, then transaction codes with the numbers behind them, then channel words, and last digit
 * runs and stray punctuation. Each step relies on the earlier ones having run, and a step that
 * would leave nothing is undone by going back to the text before it. Dates are judged by
 * DateHelper with the caller's DateState, while the phrase tables are constants shared by every
 * call. findCheckNumber() works on its own copy of the memo and ends in cleanCheckNumber().
 */
#include "parser_commons.h"

#include "date_helper.h"
#include "match_helper.h"
#include "recognition_text.h"
#include "text_case.h"

#include <iterator>
#include <optional>
#include <vector>

namespace kelvrik {

namespace ParserCommons {

namespace {

using RecognitionText::removeAllIgnoringCase;
using RecognitionText::replaceAllIgnoringCase;
using RecognitionText::trimBlanks;

// Removed from memos (ignoring case) before anything else, in this order.
constexpr const char16_t* kPaymentPhrases[] = {
    u"On-line Banking bill payment to",
    u"DIRECT DEBIT PAYMENT TO",
    u"BILL PAYMENT TO",
    u"TRANSFER REFERENCE",
    u"CARD PAYMENT TO",
    u"BILL PAYMENT VIA FASTER PAYMENT TO",
    u"Direct Debit to",
    u"Credit Payment to",
    u"Debit Card Purchase at",
    u"Debit Card Purchase,",
    u"Online Bill Payment,",
    u"^",
};

// Transaction codes that precede the payee, each removed with the numbers, dates and times
// that follow it.
constexpr const char16_t* kPrefixCodes[] = {
    u"REF NO",
    u"PURCHASE-VISA",
    u"VISA DDA PUR AUT",
    u"VISA DDA REF AUT",
    u"VISA DDA PUR",
    u"VISA DDA REF",
    u"ACH DEPOSIT",
    u"ACH DEBITT",
    u"TELLER DEPOSIT",
    u"MOBILE DEPOSIT",
    u"CASH WITHDRAWAL",
    u"DDA WITHDRAW AUT",
    u"DDA PURCHASE AUT",
    u"VISA DEBIT AUTHORIZATION EXPIRED",
    u"VISA DEBIT AUTHORIZATION",
    u"VISA DEBIT PURCHASE",
    u"VISA DEBIT AUTH REVERSAL EXPIRED",
    u"ONLINE BANKING PAYMENT",
    u"ONLINE BANKING INTERAC PURCHASE",
    u"ONLINE BANKING PURCHASE",
    u"ONLINE BANKING 3RD PARTY DEPOSIT",
    u"ONLINE BANKING THIRD PARTY DEPOSIT",
    u"CONTACTLESS INTERAC PURCHASE",
    u"INTERAC PURCHASE",
    u"DEBIT CARD PURCHASE, AUT",
    u"DEBIT CARD PAYMENT, AUT",
    u"DEBIT CARD PURCHASE",
    u"PENDING DEBIT PIN PURCHASE",
    u"PENDING MOBILE WALLET AUTHORIZATION",
    u"PENDING MOBILE WALLET PURCHASE",
    u"MOBILE PURCHASE SIGN BASED",
    u"MOBILE PURCHASE",
    u"DEBIT POS, AUT",
    u"DIRECT DEPOSIT",
    u"RETURNED MERCHANDISE",
    u"POS PURCHASE RECORD NO",
    u"POS PURCHASE W/PIN RECORD NO",
    u"POS PURCHASE",
    u"CHECK CRD PURCHASE",
    u"RECURRING CARD PURCHASE",
    u"CARD PURCHASE RETURN",
    u"CARD PURCHASE",
    u"PAYPAL TRANSFER",
    u"ONLINE TRANSFER FROM",
    u"ONLINE TRANSFER TO",
    u"ONLINE TRANSFER",
    u"ONLINE PURCHASE",
    u"RECURRING TRANSFER FROM",
    u"RECURRING TRANSFER TO",
    u"ONLINE WIRE TRANSFER VIA",
    u"KARTU DEBIT",
    u"TRSF E-BANKING DB",
    u"REF. NO.",
    u"ABM DEPOSIT",
    u"ABM WITHDRAWAL",
    u"XXXXXX",
    u"DBT CRD",
    u"CARD NO",
    u"DEPOSIT",
    u"MACH ID",
    u"CHECKCARD",
    u"NO.",
    u"AUT",
    u"AT ",
    u"JAN",
    u"FEB",
    u"MAR",
    u"APR",
    u"MAY",
    u"JUN",
    u"JUL",
    u"AUG",
    u"SEP",
    u"OCT",
    u"NOV",
    u"DEC",
    u"EUR",
    u"MYR",
    u"GBP",
    u"KRW",
    u"USD",
    u"AUD",
    u"?MCC=",
    u"REF",
};

// Channel and card words removed (ignoring case) from what is left of the memo, in this order.
constexpr const char16_t* kChannelPhrases[] = {
    u"*",
    u"VISA DDA REF AUT",
    u"VISA DDA PUR AUT",
    u"VISA DDA PUR",
    u"DDA PURCHASE AUT",
    u"DDA WITHDRAW AUT",
    u"DDA WITHDRAW",
    u"DDA PURCHASE",
    u"CCD DEBIT",
    u"WITHDRAWAL DEBIT CARD VISA CHECK",
    u"RECURRING WITHDRAWAL",
    u"CCD DEPOSIT",
    u"CCD DEBIT",
    u"ACH DEBIT",
    u"ACH CREDIT",
    u"POS DEBIT",
    u"ACH ELECTRONIC DEBIT",
    u"ACH ELECTRONIC CREDIT",
    u"Bill Payment",
    u"Incoming wire Transfer",
    u"Incoming Wire Transactions",
    u"Wire From",
    u"ELECTRONIC PMT-WEB",
    u"eTransfer Debit",
    u"Store Purchase",
    u"DEBIT CARD PURCHASE",
    u"CARD PURCHASE RETURN",
    u"CARD PURCHASE",
    u"DEBIT PIN PURCHASE",
    u"ACH PMT",
    u"Pending DEBIT PURCHASE",
    u"DIRECT DEBIT",
    u"PENDING AUTHORIZATION",
    u"PENDING DEBIT PIN PURCHASE",
    u"PENDING PIN PURCHASE",
    u"PENDING MOBILE WALLET AUTHORIZATION",
    u"ACB CREDIT",
    u"IBANK PAYMENT TO ABSA BANK",
    u"LOAN PAYMENT",
    u"CREDIT TRANSFER",
    u"PAYMENT RECEIVED",
    u"PAYMENT FROM",
    u"PAYMENT TO",
    u"CHECKCARD",
    u"CKCD",
    u"XXXX",
    u"DEBIT",
    u"CARD",
};

// "PURCHASE" is removed only from memos that do not speak of "PURCHASES".
const QString kPurchase = QStringLiteral("PURCHASE");
// Written with its quotes because MatchHelper::match() takes a keyword list, not a plain word. As
// one lasting constant it keeps its address, by which match() finds the parsed list again.
const QString kPurchasesKeyword = QStringLiteral("\"PURCHASES\"");

// Removed after "PURCHASE", in this order.
constexpr const char16_t* kDirectionWords[] = {u"OUTWARD", u"INWARD", u"RECEIVED", u")))"};

// Words that introduce a check number, searched in this order.
constexpr const char16_t* kCheckKeywords[] = {u"CHECK", u"CHEQUE", u"CHQ", u"CHK"};

// Words around a check number that become spaces, in this order ("NO" also inside words).
constexpr const char16_t* kCheckNumberNoise[] = {u"NUMBER", u"NBR", u"NUM", u"NO", u".",
                                                 u",",      u"#",   u":",   u"-",  u"/"};

constexpr qsizetype kDateWordMinimumStart = 8; // the first space must come after this position
constexpr qsizetype kTrailingDateLength = 10;
// Compared with the length of the text before the payment phrases were removed, not with what is
// left of it.
constexpr qsizetype kTrailingDateMinimumInput = 12;

// Unlike QChar::isDigit(), this rejects the digits of other scripts.
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A list of phrases upper-cased once, for removeAllIgnoringCase().
template <std::size_t N> std::vector<QString> upperPhrases(const char16_t* const (&phrases)[N]) {
    std::vector<QString> upper;
    upper.reserve(N);
    for (const char16_t* phrase : phrases)
        upper.push_back(upperKeepLength(QString::fromUtf16(phrase)));
    return upper;
}

// The upper-cased table is built on the first call and then reused. Longer phrases have to precede
// those they contain: with "BILL PAYMENT TO" first, "On-line Banking bill payment to" would leave
// "On-line Banking" behind.
QString removePaymentPhrases(const QString& text) {
    static const std::vector<QString> phrases = upperPhrases(kPaymentPhrases);
    return removeAllIgnoringCase(text, phrases);
}

// Drops the first word when it is a date of at least eight characters: "03/15/18 SHOP" has its
// space at position 8 and becomes "SHOP", while the shorter "3/5/18 SHOP" is never tested. A text
// without a space gives -1 and is returned whole.
QString dropLeadingDateWord(DateState& dates, const QString& text) {
    const qsizetype space = text.indexOf(u' ');
    if (space < kDateWordMinimumStart || !DateHelper::isDate(dates, text.left(space)))
        return text;
    return text.mid(space + 1);
}

// Tests exactly the last ten characters, the width of "03/15/2018", and wants a space before them:
// "SHOP 03/15/2018" becomes "SHOP". The size check also guarantees that there is a character
// before the date to look at.
QString dropTrailingDate(DateState& dates, const QString& text, qsizetype inputLength) {
    if (inputLength < kTrailingDateMinimumInput || text.size() <= kTrailingDateLength)
        return text;
    const qsizetype dateStart = text.size() - kTrailingDateLength;
    if (text[dateStart - 1] != u' ' || !DateHelper::isDate(dates, text.mid(dateStart)))
        return text;
    return text.left(dateStart - 1);
}

// What may follow a transaction code and goes with it: separators and digits, the "A"/"P" of a
// time such as "10:30A ", and a letter that starts a code such as " C1234".
bool belongsToPrefixCode(const QString& text, qsizetype i, qsizetype firstAfterCode) {
    const QChar c = text[i];
    if (isAsciiDigit(c) || QStringView(u" #,-./:").contains(c))
        return true;
    // Right behind the code a letter never counts, because the character before it belongs to the
    // code itself. Otherwise the space that ends "AT " would make the "B" of "AT B2 SHOP" look
    // like the start of a number code.
    if (i == firstAfterCode)
        return false;
    const QChar before = text[i - 1];
    // At the end of the text this is a null character, neither space nor digit, so a final letter
    // is kept.
    const QChar after = i + 1 < text.size() ? text[i + 1] : QChar();
    if (QStringView(u"APap").contains(c) && before != u' ' && after == u' ')
        return true;
    return c.isLetter() && before == u' ' && isAsciiDigit(after);
}

// `text` without the code found at `at` (in its upper-case form) and what goes with it; nothing
// when nothing goes with it.
std::optional<QString> withoutPrefixCode(const QString& text, qsizetype at, qsizetype codeLength) {
    const qsizetype firstAfterCode = at + codeLength;
    qsizetype end = firstAfterCode;
    while (end < text.size() && belongsToPrefixCode(text, end, firstAfterCode))
        ++end;
    // This keeps short codes from damaging ordinary words: "MAR" is found in "MARKET", but the "K"
    // does not belong to a code, so the word stays whole.
    if (end == firstAfterCode)
        return std::nullopt;
    // An "AT " between the numbers and the payee goes too: "PURCHASE-VISA 0312 AT SHOP" leaves "
    // SHOP". The comparison is case-sensitive.
    if (QStringView(text).mid(end, 3) == u"AT ")
        end += 3;
    // The added space keeps the words on both sides apart. It can double a space already there,
    // which tidySpacesAndDashes() later collapses.
    return text.left(at) + u' ' + text.mid(end);
}

// Each code in turn; the text is upper-cased again only after a code was removed.
QString removePrefixCodes(const QString& text) {
    using RecognitionText::CharacterSet;
    // The codes a text lacks a character of are not searched for.
    static constexpr auto codeHolds = CharacterSet::ofEach(kPrefixCodes);
    QString result = text;
    QString upper = asciiUpper(result);
    CharacterSet held = CharacterSet::of(upper);
    // The table order matters: "REF NO" comes before "REF", since removing "REF" first from "REF
    // NO 123" would leave "NO 123". Each code is tried at one place only, once per memo.
    for (std::size_t i = 0; i < std::size(kPrefixCodes); ++i) {
        if (!held.mayHold(codeHolds[i]))
            continue;
        const QStringView codeText(kPrefixCodes[i]);
        const qsizetype at = RecognitionText::find(upper, codeText);
        if (at < 0)
            continue;
        // The position was found in the upper-cased copy but cuts the original, so the two must
        // have equal lengths and be renewed together after each removal.
        if (std::optional<QString> shorter = withoutPrefixCode(result, at, codeText.size())) {
            result = *std::move(shorter);
            upper = asciiUpper(result);
            held = CharacterSet::of(upper);
        }
    }
    return result;
}

QString removeChannelPhrases(const QString& text) {
    static const std::vector<QString> channels = upperPhrases(kChannelPhrases);
    static const std::vector<QString> directions = upperPhrases(kDirectionWords);
    // The single words "DEBIT" and "CARD" stand last in the table so that phrases containing them,
    // such as "ACH DEBIT", are still intact when their turn comes.
    QString result = removeAllIgnoringCase(text, channels);
    if (!MatchHelper::match(result, kPurchasesKeyword, false, false))
        result = replaceAllIgnoringCase(result, kPurchase, QString());
    return removeAllIgnoringCase(result, directions);
}

// Both may go, but only in this order: "AT ,SHOP" gives "SHOP", whereas ",AT SHOP" gives "AT
// SHOP". The text must arrive trimmed, as only its very first characters are looked at.
QString removeLeadingAtAndComma(const QString& text) {
    QStringView result(text);
    if (result.startsWith(u"AT "))
        result = result.mid(3);
    if (result.startsWith(u','))
        result = result.mid(1);
    return result.toString();
}

bool isNumberRunCharacter(QChar c) {
    return isAsciiDigit(c) || c == u'-' || c == u'/';
}

// Deletes runs of digits, "-" and "/" (other characters may sit inside a run) that span three
// characters or more, and a run at the very end whatever its length. The first word stays.
QString removeNumberRuns(const QString& text) {
    // The first word ends at a space or comma and is copied unchecked, so a memo that is a single
    // number survives as the payee.
    qsizetype firstBreak = 0;
    while (firstBreak < text.size() && text[firstBreak] != u' ' && text[firstBreak] != u',')
        ++firstBreak;
    if (firstBreak >= text.size())
        return text;
    QString result = text.left(firstBreak + 1);
    qsizetype runStart = -1; // positions in result
    qsizetype runEnd = -1;
    for (qsizetype i = firstBreak + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u',') {
            // The difference of two positions is one less than the length: "24" gives 1 and stays,
            // "123" gives 2 and goes. Everything between the first and last run character is
            // removed, so a later word "X12B34Y" shrinks to "XY".
            if (runStart >= 0 && runEnd - runStart >= 2)
                result.remove(runStart, runEnd - runStart + 1);
            runStart = -1;
        } else if (isNumberRunCharacter(c)) {
            // Measured before the character is appended, so the size is the position it is about
            // to take, even after earlier removals have shortened the result.
            if (runStart < 0)
                runStart = result.size();
            runEnd = result.size();
        }
        result += c;
    }
    // A run reaching the last character needs no minimum length: "SHOP 7" becomes "SHOP ". With
    // "SHOP 123A" the run ends before the "A", so the text stays.
    if (runStart >= 0 && runEnd == result.size() - 1)
        result.truncate(runStart);
    return result;
}

// Commas become spaces first, so that the trimming and collapsing below covers them as well:
// "--SHOP, EAST-" ends as "SHOP EAST". All leading dashes go, but only one trailing dash.
QString tidySpacesAndDashes(const QString& text) {
    QString result = text;
    result.replace(u',', u' ');
    result = trimBlanks(result);
    qsizetype dashes = 0;
    while (dashes < result.size() && result[dashes] == u'-')
        ++dashes;
    result.remove(0, dashes);
    // One pass only halves a long gap, four spaces becoming two, hence the loop.
    while (result.contains(QStringLiteral("  ")))
        result.replace(QStringLiteral("  "), QStringLiteral(" "));
    result = trimBlanks(result);
    if (result.endsWith(u'-'))
        result.chop(1);
    return trimBlanks(result);
}

} // namespace

// Spaces go as well, so the remaining words run together: "MAIN ST. 12" becomes "MAINST".
QString removeDigitsAndSeparators(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!isAsciiDigit(c) && !QStringView(u"-/,. ").contains(c))
            result += c;
    }
    return result;
}

// The phrases must go first, because a date behind one of them only then becomes the leading word.
// Turning "#" into a space before trimming likewise exposes words at the ends.
QString stripPaymentPhrases(DateState& dates, const QString& text) {
    QString result = removePaymentPhrases(text);
    result.replace(u'#', u' ');
    result = trimBlanks(result);
    result = dropLeadingDateWord(dates, result);
    result = dropTrailingDate(dates, result, text.size());
    return trimBlanks(result);
}

// For example, "VISA DDA PUR 1234 SHOP EAST 567" loses the code with "1234", then the final "567",
// and gives "SHOP EAST". The result is empty only for an empty memo.
QString extractPayee(DateState& dates, const QString& memo) {
    QString payee = stripPaymentPhrases(dates, normalizeText(memo));
    if (payee.isEmpty())
        return memo;
    const bool loanPayment = upperKeepLength(memo).startsWith(QStringLiteral("LOAN PAYMENT NO"));
    QString fallback = loanPayment ? memo : payee;

    payee = trimBlanks(removePrefixCodes(payee));
    if (payee.isEmpty())
        payee = fallback;
    fallback = payee;

    payee = trimBlanks(removeChannelPhrases(payee));
    if (payee.isEmpty())
        payee = fallback;
    // From here on the fallback is the last text that was not empty: "DEBIT CARD" consists of
    // channel words only, so it is kept as it was before they were removed.
    fallback = payee;

    payee = tidySpacesAndDashes(removeNumberRuns(removeLeadingAtAndComma(payee)));
    return payee.isEmpty() ? fallback : payee;
}

QString findCheckNumber(const QString& memo) {
    QString text = asciiUpper(memo);
    // Tested before the noise is replaced; the shortened word covers both "CHECK" and "CHEQUE".
    // Such a memo yields no number.
    if (text.contains(QStringLiteral(" FOR CHE")))
        return {};
    // "NUMBER" must be replaced before "NUM", or "BER" would be left standing before the digits.
    // As "-" and "/" become spaces too, "12/5" is read as "12".
    for (const char16_t* noise : kCheckNumberNoise)
        text.replace(QString::fromUtf16(noise), QStringLiteral(" "));
    QString candidate;
    for (const char16_t* keyword : kCheckKeywords) {
        const QString word = QString::fromUtf16(keyword);
        const qsizetype at = text.indexOf(word);
        if (at < 0)
            continue;
        // The text stays cut even when no number follows, so later keywords are searched only
        // behind this one: in "CHECK CARD CHQ 55", "CARD" is refused and "CHQ" then finds "55".
        text = trimBlanks(QStringView(text).mid(at + word.size()));
        const qsizetype space = text.indexOf(u' ');
        candidate = space < 0 ? text : text.left(space);
        const std::optional<int> number = RecognitionText::toInteger(candidate);
        if (number && *number != 0)
            break;
        // Without this, a refused word would be returned as the number when no later keyword
        // matches.
        candidate.clear();
    }
    return cleanCheckNumber(candidate);
}

// "*1024 T^" becomes "1024". Words from findCheckNumber() are cut at the first space, so removing
// " T" affects only texts that other callers pass in.
QString cleanCheckNumber(const QString& text) {
    QString result = trimBlanks(text);
    result.remove(u'*');
    result = replaceAllIgnoringCase(result, QStringLiteral(" T"), QString());
    for (const QChar c : QStringView(u"^<>|\u2022"))
        result.remove(c);
    return trimBlanks(result);
}

} // namespace ParserCommons

} // namespace kelvrik
