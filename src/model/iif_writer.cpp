#include "iif_writer.h"

#include "atomic_file.h"
#include "code_page.h"
#include "date_pattern.h"
#include "day_number.h"
#include "parsed_account.h"
#include "parsed_transaction.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace kelvrik {

namespace IIFParser {

namespace {

const std::array<QStringView, 8> kShortHeaderTrns{u"!TRNS",  u"DATE", u"TRNSTYPE", u"ACCNT",
                                                  u"DOCNUM", u"NAME", u"AMOUNT",   u"MEMO"};
const std::array<QStringView, 8> kShortHeaderSpl{u"!SPL",   u"DATE",  u"TRNSTYPE", u"ACCNT",
                                                 u"DOCNUM", u"CLASS", u"AMOUNT",   u"MEMO"};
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

template <std::size_t N>
void appendHeaderLine(QStringList& lines, const std::array<QStringView, N>& words) {
    QStringList fields;
    for (const QStringView word : words)
        fields.append(word.toString());
    lines.append(fields.join(u'\t'));
}

QString amountText(const Settings& settings, double value) {
    return formatIIFAmount(value, settings.decimalSeparator);
}

QString typeOr(const ParsedTransaction& transaction, QStringView defaultType) {
    return transaction.iifType().isEmpty() ? defaultType.toString() : transaction.iifType();
}

QString trnsAccount(const Settings& settings, const ParsedTransaction& transaction) {
    const ParsedAccount* account = transaction.account();
    const QString name = account ? account->finalAccountName() : QString();
    return name.isEmpty() ? settings.defaultBankAccount : name;
}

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
    for (const ParsedTransaction* part : transaction.split()) {
        if (part)
            sources.append({part, part->splitAmount()});
    }
    return sources;
}

// Transactions and Bills: the same columns; Bills turns the signs round.
void appendLedgerLines(const Settings& settings, QStringList& lines,
                       const ParsedTransaction& transaction, const TargetInfo& target,
                       double sign) {
    const QString date = quoteIIF(formatIIFDate(settings, transaction.date()));
    const QString docNum = quoteIIF(transaction.checkNum());
    joinIIFFields({QStringLiteral("TRNS"), date, quoteIIF(typeOr(transaction, target.defaultType)),
                   quoteIIF(trnsAccount(settings, transaction)), docNum,
                   quoteIIF(replaceBrackets(transaction.mappedPayee())),
                   amountText(settings, sign * transaction.amount()), quoteIIF(transaction.memo())},
                  lines);
    for (const SplitSource& source : splitSources(transaction)) {
        const ParsedTransaction& part = *source.transaction;
        const QString type = part.iifType().isEmpty() ? target.defaultType.toString() : QString();
        joinIIFFields({QStringLiteral("SPL"), date, quoteIIF(type),
                       quoteIIF(offsetAccount(settings, part, source.amount)), docNum,
                       quoteIIF(replaceBrackets(part.classTag())),
                       amountText(settings, -sign * source.amount), quoteIIF(part.memo())},
                      lines);
    }
}

// Donations: one TRNS and exactly one SPL line, for the transaction's own amount.
void appendDonationLines(const Settings& settings, QStringList& lines,
                         const ParsedTransaction& transaction, const TargetInfo& target) {
    const QString dateText = formatIIFDate(settings, transaction.date());
    const QString date = quoteIIF(dateText);
    const QString type = quoteIIF(typeOr(transaction, target.defaultType));
    const QString name = quoteIIF(replaceBrackets(transaction.mappedPayee()));
    const QString rawClass = quoteIIF(transaction.rawClass());
    const QString docNum = quoteIIF(transaction.checkNum());
    const QString memo = quoteIIF(transaction.memo());
    const QString empty = quoteIIF(QString());
    const QString no = QStringLiteral("N");
    const double amount = transaction.amount();
    joinIIFFields({QStringLiteral("TRNS"),
                   type,
                   date,
                   quoteIIF(trnsAccount(settings, transaction)),
                   name,
                   rawClass,
                   amountText(settings, amount),
                   docNum,
                   memo,
                   no,
                   no,
                   empty,
                   empty,
                   empty,
                   empty,
                   date,
                   empty,
                   empty,
                   empty,
                   date,
                   empty,
                   no},
                  lines);
    joinIIFFields({QStringLiteral("SPL"), type, dateText,
                   quoteIIF(offsetAccount(settings, transaction, amount)), name, rawClass,
                   amountText(settings, -amount), docNum, memo, no, amountText(settings, amount),
                   quoteIIF(transaction.invItem()), empty, quoteIIF(no), empty},
                  lines);
}

QString withoutLineBreaks(QString field) {
    field.remove(u'\t');
    field.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    field.replace(u'\r', u' ');
    field.replace(u'\n', u' ');
    return field;
}

} // namespace

QStringList getIIFTargets() {
    QStringList names;
    for (const TargetInfo& target : kTargets)
        names.append(target.name.toString());
    return names;
}

void addIIFHeader(QStringList& lines, int target) {
    const TargetInfo* info = targetInfo(target);
    if (!info)
        return;
    if (info->longHeader) {
        appendHeaderLine(lines, kLongHeaderTrns);
        appendHeaderLine(lines, kLongHeaderSpl);
    } else {
        appendHeaderLine(lines, kShortHeaderTrns);
        appendHeaderLine(lines, kShortHeaderSpl);
    }
    lines.append(QStringLiteral("!ENDTRNS"));
}

void transactionToIIF(const Settings& settings, QStringList& lines,
                      const ParsedTransaction& transaction, int target) {
    if (transaction.splitPart())
        return;
    if (const TargetInfo* info = targetInfo(target)) {
        if (target == kTargetDonations)
            appendDonationLines(settings, lines, transaction, *info);
        else
            appendLedgerLines(settings, lines, transaction, *info,
                              target == kTargetBills ? -1.0 : 1.0);
    }
    lines.append(QStringLiteral("ENDTRNS"));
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
    QStringList cleaned;
    cleaned.reserve(fields.size());
    for (const QString& field : fields)
        cleaned.append(withoutLineBreaks(field));
    lines.append(cleaned.join(u'\t'));
}

QString formatIIFAmount(double value, QChar decimalSeparator) {
    if (!std::isfinite(value))
        value = 0.0;
    // Read the value with 15 significant digits first, so that 1.005 (stored as
    // 1.00499999999999989…) rounds the way it reads, then round to cents, halves away from zero.
    char digits[32];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, std::fabs(value),
                                            std::chars_format::scientific, 14);
    if (error != std::errc())
        return QString::number(value, 'f', 2).replace(u'.', decimalSeparator);
    std::uint64_t mantissa = static_cast<std::uint64_t>(digits[0] - '0');
    for (int i = 2; i < 16; ++i)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    // digits: "d.dddddddddddddde±x…"
    int exponent = 0;
    std::from_chars(digits + 18, end, exponent);
    if (digits[17] == '-')
        exponent = -exponent;

    // |value| = mantissa × 10^(exponent − 14), so cents = mantissa × 10^(exponent − 12).
    const int shift = exponent - 12;
    if (shift > 4) // beyond 64-bit cents; such sizes have no meaningful cents anyway
        return QString::number(value, 'f', 2).replace(u'.', decimalSeparator);
    std::uint64_t cents = 0;
    if (shift >= 0) {
        cents = mantissa;
        for (int i = 0; i < shift; ++i)
            cents *= 10;
    } else if (shift >= -15) {
        std::uint64_t divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        cents = mantissa / divisor;
        if ((mantissa % divisor) * 2 >= divisor)
            ++cents;
    }
    QString text = (value < 0.0 && cents != 0) ? QStringLiteral("-") : QString();
    text += QString::number(cents / 100);
    text += decimalSeparator;
    text += QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    return text;
}

QString formatIIFDate(const Settings& settings, double date) {
    QDate day = DayNumber::toDate(date);
    if (!day.isValid()) // no date: the day numbers' own day 0
        day = QDate(1899, 12, 30);
    return formatDatePattern(day, settings.dateFormat);
}

bool saveIIFFile(const Settings& settings, const QString& fileName,
                 const QList<ParsedTransaction*>& transactions, int target) {
    QStringList lines;
    addIIFHeader(lines, target);
    for (const ParsedTransaction* transaction : transactions) {
        if (transaction)
            transactionToIIF(settings, lines, *transaction, target);
    }
    QString text;
    for (const QString& line : std::as_const(lines)) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    const std::optional<QByteArray> bytes = encodeToCodePage(text, settings.codePage);
    if (!bytes)
        return false;

    return writeFileAtomically(fileName, *bytes);
}

QString proposeOutputFileName(const QString& inputFileName, bool inputIsPlaceholder) {
    if (inputIsPlaceholder || inputFileName.trimmed().isEmpty())
        return QStringLiteral("file1.iif");
    const qsizetype slash = inputFileName.lastIndexOf(u'/');
    const QString folder = inputFileName.left(slash + 1);
    const QString name = inputFileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot < 0 ? name : name.left(dot);
    QString proposal = base + QStringLiteral(".iif");
    if (proposal.compare(name, Qt::CaseInsensitive) == 0)
        proposal = base + QStringLiteral("-new.iif");
    return folder + proposal;
}

QString forceIIFExtension(const QString& chosenName) {
    const qsizetype slash = chosenName.lastIndexOf(u'/');
    const qsizetype dot = chosenName.lastIndexOf(u'.');
    const QString base = dot > slash ? chosenName.left(dot) : chosenName;
    return base + QStringLiteral(".iif");
}

} // namespace IIFParser

} // namespace kelvrik
