/*
 * Builds the TAB-separated text of an IIF file, as a list of lines or straight into a saved file.
 * A target index picks a row of one table, and that row decides the header, the default
 * transaction type and the layout of the lines. The line lists for a header or a transaction and
 * the saved file come from the same append functions, so their lines agree. Header words and field
 * chains are tied together by position alone: a column added to one must be added to the other.
 */
#include "iif_writer.h"

#include "atomic_file.h"
#include "code_page.h"
#include "date_pattern.h"
#include "day_number.h"
#include "parsed_account.h"
#include "parsed_transaction.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>

namespace kelvrik {

namespace IIFParser {

namespace {

// The short layout, in the order in which appendLedgerLines() chains its fields. The TRNS and SPL
// rows differ only in the sixth column, which holds the payee on one and the class tag on the
// other.
const std::array<QStringView, 8> kShortHeaderTrns{u"!TRNS",  u"DATE", u"TRNSTYPE", u"ACCNT",
                                                  u"DOCNUM", u"NAME", u"AMOUNT",   u"MEMO"};
const std::array<QStringView, 8> kShortHeaderSpl{u"!SPL",   u"DATE",  u"TRNSTYPE", u"ACCNT",
                                                 u"DOCNUM", u"CLASS", u"AMOUNT",   u"MEMO"};
// The long layout, filled cell by cell in appendDonationLines(): 22 cells for TRNS and 15 for SPL,
// keyword included. A cell without a value is still written as a pair of quotes, since leaving it
// out would shift later values under the wrong heading.
const std::array<QStringView, 22> kLongHeaderTrns{
    u"!TRNS",   u"TRNSTYPE", u"DATE",  u"ACCNT",        u"NAME",    u"CLASS",
    u"AMOUNT",  u"DOCNUM",   u"MEMO",  u"CLEAR",        u"TOPRINT", u"ADDR1",
    u"ADDR2",   u"ADDR3",    u"ADDR4", u"DUEDATE",      u"TERMS",   u"PAID",
    u"PAYMETH", u"SHIPDATE", u"PONUM", u"NAMEISTAXABLE"};
const std::array<QStringView, 15> kLongHeaderSpl{
    u"!SPL", u"TRNSTYPE", u"DATE",  u"ACCNT",   u"NAME",    u"CLASS",   u"AMOUNT", u"DOCNUM",
    u"MEMO", u"CLEAR",    u"PRICE", u"INVITEM", u"PAYMETH", u"TAXABLE", u"EXTRA"};

struct TargetInfo {
    QStringView name;
    bool longHeader;
    QStringView defaultType;
};

// A row's position is its target index, so the order must agree with the kTarget constants. Only
// Donations has the long header, and appendTransaction() picks the long lines by comparing with
// kTargetDonations, so the flag and that comparison must change together.
constexpr std::array<TargetInfo, 3> kTargets{{
    {u"Transactions", false, u"GENERAL LEDGER"},
    {u"Donations", true, u"CASH SALE"},
    {u"Bills", false, u"BILL"},
}};

const TargetInfo* targetInfo(int target) {
    if (target < 0 || target >= static_cast<int>(kTargets.size()))
        return nullptr;
    return &kTargets[static_cast<std::size_t>(target)];
}

QString withoutLineBreaks(QString field) {
    field.remove(u'\t');
    // CR LF goes before the single characters, otherwise one such break would become two spaces.
    // With this order "a", CR LF, "b" gives "a b".
    field.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    field.replace(u'\r', u' ');
    field.replace(u'\n', u' ');
    return field;
}

// Writes lines straight onto the end of one text: fields joined with TABs, each cleaned as
// joinIIFFields() cleans it, every line ended with CR LF.
class LineBuilder {
public:
    explicit LineBuilder(QString& out) : m_out(out) {}

    LineBuilder& field(QStringView text) {
        separate();
        appendCleaned(text);
        return *this;
    }
    // The quotes go round the cleaned text as it stands: a quote inside is copied unescaped, and
    // an empty text still fills its column with two quotes.
    LineBuilder& quoted(QStringView text) {
        separate();
        m_out += u'"';
        appendCleaned(text);
        m_out += u'"';
        return *this;
    }
    void end() {
        m_out += u"\r\n";
        m_first = true;
    }

private:
    // A flag decides about the TAB, not the length of the output: the output may already hold
    // earlier lines, and a first field that is empty must still be followed by a TAB.
    void separate() {
        if (!m_first)
            m_out += u'\t';
        m_first = false;
    }
    void appendCleaned(QStringView text) {
        const bool plain = std::none_of(text.begin(), text.end(), [](QChar c) {
            return c == u'\t' || c == u'\r' || c == u'\n';
        });
        if (plain)
            m_out += text;
        else
            m_out += withoutLineBreaks(text.toString());
    }

    QString& m_out;
    bool m_first = true;
};

template <std::size_t N>
void appendHeaderLine(LineBuilder& line, const std::array<QStringView, N>& words) {
    for (const QStringView word : words)
        line.field(word);
    line.end();
}

QString amountText(const Settings& settings, double value) {
    return formatIIFAmount(value, settings.decimalSeparator);
}

QString typeOr(const ParsedTransaction& transaction, QStringView defaultType) {
    return transaction.iifType().isEmpty() ? defaultType.toString() : transaction.iifType();
}

// A transaction without an account and an account without a final name both end at the default
// bank account.
QString trnsAccount(const Settings& settings, const ParsedTransaction& transaction) {
    const ParsedAccount* account = transaction.account();
    const QString name = account ? account->finalAccountName() : QString();
    return name.isEmpty() ? settings.defaultBankAccount : name;
}

// Blanks alone do not count as a category. `amount` comes in before the target's sign is applied,
// so a bill of -50 without a category goes to the expenses account although its TRNS line shows
// 50.00.
QString offsetAccount(const Settings& settings, const ParsedTransaction& source, double amount) {
    if (!source.mappedCategory().trimmed().isEmpty())
        return replaceBrackets(source.mappedCategory());
    return amount > 0.0 ? settings.incomeAccount : settings.expensesAccount;
}

struct SplitSource {
    const ParsedTransaction* transaction;
    double amount;
};

// A split parent's parts in order, each with its part amount; any other transaction itself.
QList<SplitSource> splitSources(const ParsedTransaction& transaction) {
    QList<SplitSource> sources;
    if (!transaction.splitParent()) {
        sources.append({&transaction, transaction.amount()});
        return sources;
    }
    // Null entries are skipped. A parent with no parts yields an empty list, and its TRNS line
    // then stands without SPL lines.
    for (const ParsedTransaction* part : transaction.split()) {
        if (part)
            sources.append({part, part->splitAmount()});
    }
    return sources;
}

// Transactions and Bills: the same columns; Bills turns the signs round.
void appendLedgerLines(const Settings& settings, LineBuilder& line,
                       const ParsedTransaction& transaction, const TargetInfo& target,
                       double sign) {
    const QString date = formatIIFDate(settings, transaction.date());
    const QString& docNum = transaction.checkNum();
    // With sign 1 an amount of 100 gives 100.00 here and -100.00 on its SPL line; with sign -1 the
    // two are exchanged. Parts of 60 and 40 give -60.00 and -40.00, so the block adds up to zero
    // as long as the parts add up to the parent's amount.
    line.field(u"TRNS")
        .quoted(date)
        .quoted(typeOr(transaction, target.defaultType))
        .quoted(trnsAccount(settings, transaction))
        .quoted(docNum)
        .quoted(replaceBrackets(transaction.mappedPayee()))
        .field(amountText(settings, sign * transaction.amount()))
        .quoted(transaction.memo())
        .end();
    for (const SplitSource& source : splitSources(transaction)) {
        const ParsedTransaction& part = *source.transaction;
        line.field(u"SPL")
            .quoted(date)
            .quoted(part.iifType().isEmpty() ? target.defaultType : QStringView())
            .quoted(offsetAccount(settings, part, source.amount))
            .quoted(docNum)
            .quoted(replaceBrackets(part.classTag()))
            .field(amountText(settings, -sign * source.amount))
            .quoted(part.memo())
            .end();
    }
}

// Donations: one TRNS and exactly one SPL line, for the transaction's own amount.
void appendDonationLines(const Settings& settings, LineBuilder& line,
                         const ParsedTransaction& transaction, const TargetInfo& target) {
    const QString date = formatIIFDate(settings, transaction.date());
    const QString type = typeOr(transaction, target.defaultType);
    const QString name = replaceBrackets(transaction.mappedPayee());
    const double amount = transaction.amount();
    // After the memo come the CLEAR and TOPRINT flags, four address cells, the due date, three
    // empty cells, the ship date, PONUM and the taxable flag. Both of these dates repeat the
    // transaction's own.
    line.field(u"TRNS")
        .quoted(type)
        .quoted(date)
        .quoted(trnsAccount(settings, transaction))
        .quoted(name)
        .quoted(transaction.rawClass())
        .field(amountText(settings, amount))
        .quoted(transaction.checkNum())
        .quoted(transaction.memo())
        .field(u"N")
        .field(u"N")
        .quoted({})
        .quoted({})
        .quoted({})
        .quoted({})
        .quoted(date)
        .quoted({})
        .quoted({})
        .quoted({})
        .quoted(date)
        .quoted({})
        .field(u"N")
        .end();
    // The amount appears twice with opposite signs: a donation of 25 puts -25.00 under AMOUNT,
    // which balances the TRNS line, and 25.00 under PRICE.
    line.field(u"SPL")
        .quoted(type)
        .field(date)
        .quoted(offsetAccount(settings, transaction, amount))
        .quoted(name)
        .quoted(transaction.rawClass())
        .field(amountText(settings, -amount))
        .quoted(transaction.checkNum())
        .quoted(transaction.memo())
        .field(u"N")
        .field(amountText(settings, amount))
        .quoted(transaction.invItem())
        .quoted({})
        .quoted(u"N")
        .quoted({})
        .end();
}

void appendHeader(QString& out, int target) {
    const TargetInfo* info = targetInfo(target);
    if (!info)
        return;
    LineBuilder line(out);
    if (info->longHeader) {
        appendHeaderLine(line, kLongHeaderTrns);
        appendHeaderLine(line, kLongHeaderSpl);
    } else {
        appendHeaderLine(line, kShortHeaderTrns);
        appendHeaderLine(line, kShortHeaderSpl);
    }
    line.field(u"!ENDTRNS").end();
}

void appendTransaction(const Settings& settings, QString& out, const ParsedTransaction& transaction,
                       int target) {
    // This test comes before anything is written, so a part does not even leave an ENDTRNS line
    // behind.
    if (transaction.splitPart())
        return;
    LineBuilder line(out);
    if (const TargetInfo* info = targetInfo(target)) {
        if (target == kTargetDonations)
            appendDonationLines(settings, line, transaction, *info);
        else
            appendLedgerLines(settings, line, transaction, *info,
                              target == kTargetBills ? -1.0 : 1.0);
    }
    line.field(u"ENDTRNS").end();
}

// The lines of a text the builder wrote (no field holds a line break).
void appendLines(QStringList& lines, const QString& text) {
    // The text ends with CR LF, so the split yields an empty last piece that would become a blank
    // line if it were kept. No real line is lost, as each begins with a keyword.
    for (const QStringView line : QStringView(text).split(u"\r\n", Qt::SkipEmptyParts))
        lines.append(line.toString());
}

} // namespace

QStringList getIIFTargets() {
    QStringList names;
    for (const TargetInfo& target : kTargets)
        names.append(target.name.toString());
    return names;
}

void addIIFHeader(QStringList& lines, int target) {
    QString text;
    appendHeader(text, target);
    appendLines(lines, text);
}

void transactionToIIF(const Settings& settings, QStringList& lines,
                      const ParsedTransaction& transaction, int target) {
    QString text;
    appendTransaction(settings, text, transaction, target);
    appendLines(lines, text);
}

QString quoteIIF(const QString& text) {
    return u'"' + text + u'"';
}

QString replaceBrackets(const QString& text) {
    QString result = text;
    result.replace(u'[', u'-');
    result.replace(u']', u'-');
    return result;
}

void joinIIFFields(const QStringList& fields, QStringList& lines) {
    QString text;
    LineBuilder line(text);
    for (const QString& field : fields)
        line.field(field);
    lines.append(text);
}

namespace {

// "-1234.56" from a sign and a number of cents, without an intermediate string.
QString centsText(bool negative, std::uint64_t cents, QChar decimalSeparator) {
    // Filled from the back, because the digits come out lowest first. A 64-bit number has at most
    // 20 digits, so with separator and sign no more than 22 of the 32 places are used.
    char16_t text[32];
    char16_t* end = text + std::size(text);
    char16_t* at = end;
    *--at = char16_t(u'0' + cents % 10);
    *--at = char16_t(u'0' + cents / 10 % 10);
    *--at = decimalSeparator.unicode();
    std::uint64_t whole = cents / 100;
    // Runs at least once, so that amounts below one unit keep their zero: 5 cents give 0.05.
    do {
        *--at = char16_t(u'0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    // The sign depends on the rounded cents, so -0.001 comes out as 0.00.
    if (negative && cents != 0)
        *--at = u'-';
    return QString(reinterpret_cast<const QChar*>(at), end - at);
}

// Most amounts lie a rounding error away from whole cents. For those below a billion the
// reading below gives the same cents: its 15 digits stay within a millionth of them, far from
// the half cent where rounding could go the other way.
std::optional<std::uint64_t> nearWholeCents(double magnitude) {
    if (!(magnitude < 1e9))
        return std::nullopt;
    const double scaled = magnitude * 100;
    const double whole = std::nearbyint(scaled);
    if (std::fabs(scaled - whole) >= 1e-6)
        return std::nullopt;
    return static_cast<std::uint64_t>(whole);
}

} // namespace

QString formatIIFAmount(double value, QChar decimalSeparator) {
    if (!std::isfinite(value))
        value = 0.0;
    if (const std::optional<std::uint64_t> cents = nearWholeCents(std::fabs(value)))
        return centsText(value < 0.0, *cents, decimalSeparator);
    // Read the value with 15 significant digits first, so that 1.005 (stored as
    // 1.00499999999999989…) rounds the way it reads, then round to cents, halves away from zero.
    char digits[32];
    // The precision of 14 gives fixed positions that the code below depends on: first digit at 0,
    // point at 1, decimals at 2 to 15, "e" at 16, the exponent's sign at 17 and its digits from
    // 18.
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, std::fabs(value),
                                            std::chars_format::scientific, 14);
    if (error != std::errc())
        return QString::number(value, 'f', 2).replace(u'.', decimalSeparator);
    std::uint64_t mantissa = static_cast<std::uint64_t>(digits[0] - '0');
    for (int i = 2; i < 16; ++i)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    // digits: "d.dddddddddddddde±x…"
    int exponent = 0;
    // from_chars() accepts no leading plus sign, so reading starts behind the sign, which is
    // applied separately.
    std::from_chars(digits + 18, end, exponent);
    if (digits[17] == '-')
        exponent = -exponent;

    // |value| = mantissa × 10^(exponent − 14), so cents = mantissa × 10^(exponent − 12).
    const int shift = exponent - 12;
    // The mantissa is below 10^15, so up to four more zeros keep it below 10^19, which still fits
    // in 64 bits; a fifth could overflow.
    if (shift > 4) // beyond 64-bit cents; such sizes have no meaningful cents anyway
        return QString::number(value, 'f', 2).replace(u'.', decimalSeparator);
    std::uint64_t cents = 0;
    if (shift >= 0) {
        cents = mantissa;
        for (int i = 0; i < shift; ++i)
            cents *= 10;
    } else if (shift >= -15) {
        // For 1.005 the mantissa is 100500000000000 and the shift is -12. Dividing by 10^12 gives
        // 100 with a remainder of exactly half the divisor, so the result is 101 cents, or 1.01.
        // With a shift below -15 the value is under a tenth of a cent and `cents` stays 0.
        std::uint64_t divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        cents = mantissa / divisor;
        if ((mantissa % divisor) * 2 >= divisor)
            ++cents;
    }
    return centsText(value < 0.0, cents, decimalSeparator);
}

QString formatIIFDate(const Settings& settings, double date) {
    QDate day = DayNumber::toDate(date);
    if (!day.isValid()) // no date: the day numbers' own day 0
        day = QDate(1899, 12, 30);
    // A file's rows share a few hundred days: each day's text is kept (per thread, as files are
    // written side by side) while the pattern stays the same.
    constexpr qsizetype kRememberedDays = 4096;
    thread_local QString pattern;
    thread_local QHash<qint64, QString> texts;
    // The key is the day alone, so texts made with another pattern must go before the new one is
    // used. Clearing at 4096 entries also bounds the memory each thread holds.
    if (pattern != settings.dateFormat || texts.size() >= kRememberedDays) {
        texts.clear();
        pattern = settings.dateFormat;
    }
    const auto known = texts.constFind(day.toJulianDay());
    if (known != texts.cend())
        return *known;
    return *texts.insert(day.toJulianDay(), formatDatePattern(day, settings.dateFormat));
}

bool saveIIFFile(const Settings& settings, const QString& fileName,
                 const QList<ParsedTransaction*>& transactions, int target) {
    // The text is encoded and written a piece at a time, so that neither the whole text, its
    // lines nor its bytes are ever held at once.
    constexpr qsizetype kPieceLength = 1 << 16;
    // The encoder is checked before the output is opened, so an unusable code page fails without
    // creating a file.
    CodePageEncoder encoder(settings.codePage);
    if (!encoder.isOpen())
        return false;
    AtomicFileWriter file(fileName);
    if (!file.open())
        return false;
    QByteArray bytes;
    QString piece;
    // The size is tested only after a whole transaction has been added, so a piece can run past
    // its length; the extra room usually saves a reallocation.
    piece.reserve(kPieceLength + 4096);
    const auto writePiece = [&] {
        bytes.resize(0);
        const bool written = encoder.append(piece, bytes) && file.append(bytes);
        piece.resize(0);
        return written;
    };
    appendHeader(piece, target);
    for (const ParsedTransaction* transaction : transactions) {
        if (transaction)
            appendTransaction(settings, piece, *transaction, target);
        // Pieces are cut only between transactions, so each ends with a complete line and no
        // surrogate pair is divided between two calls of the encoder.
        if (piece.size() >= kPieceLength && !writePiece())
            return false;
    }
    if (!writePiece())
        return false;
    bytes.resize(0);
    // The order matters: bytes that finish() adds must be in the file before commit() puts it in
    // place. Each step runs only if the one before succeeded, and the early returns above never
    // reach commit().
    return encoder.finish(bytes) && file.append(bytes) && file.commit();
}

QString proposeOutputFileName(const QString& inputFileName, bool inputIsPlaceholder) {
    if (inputIsPlaceholder || inputFileName.trimmed().isEmpty())
        return QStringLiteral("file1.iif");
    // Without a slash the position is -1, which makes the folder empty and the name the whole
    // text. The dot is searched in the name alone, so a dot in a folder is not taken for an
    // extension.
    const qsizetype slash = inputFileName.lastIndexOf(u'/');
    const QString folder = inputFileName.left(slash + 1);
    const QString name = inputFileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot < 0 ? name : name.left(dot);
    QString proposal = base + QStringLiteral(".iif");
    // "books/may.csv" gives "books/may.iif", but "books/May.IIF" gives "books/May-new.iif", so the
    // proposal does not name the input itself.
    if (proposal.compare(name, Qt::CaseInsensitive) == 0)
        proposal = base + QStringLiteral("-new.iif");
    return folder + proposal;
}

QString forceIIFExtension(const QString& chosenName) {
    const qsizetype slash = chosenName.lastIndexOf(u'/');
    const qsizetype dot = chosenName.lastIndexOf(u'.');
    // A dot counts only behind the last slash: "a.b/report" becomes "a.b/report.iif" and
    // "a/may.txt" becomes "a/may.iif". With neither character both positions are -1 and the name
    // is kept whole.
    const QString base = dot > slash ? chosenName.left(dot) : chosenName;
    return base + QStringLiteral(".iif");
}

} // namespace IIFParser

} // namespace kelvrik
