#include "statement_check.h"

#include "amount_helper.h"
#include "parsed_transaction.h"
#include "recognition_text.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace kelvrik {

namespace {

// ---- Vocabulary ---------------------------------------------------------------------------

using RecognitionText::CharacterSet;

// Captions with the characters of each: a text lacking one of a caption's characters is not
// searched for it.
template <std::size_t N> struct CaptionList {
    constexpr explicit CaptionList(const std::array<QStringView, N>& list)
        : words(list), holds(CharacterSet::ofEach(list)) {}

    std::array<QStringView, N> words;
    std::array<CharacterSet, N> holds;
};

constexpr CaptionList kOpeningCaptions{std::array<QStringView, 9>{
    u"beginning balance", u"previous balance", u"opening balance", u"balance forward",
    u"balance brought forward", u"starting balance", u"previous statement balance",
    u"last statement balance", u"balance last statement"}};

constexpr CaptionList kClosingCaptions{std::array<QStringView, 7>{
    u"ending balance", u"new balance", u"closing balance", u"balance carried forward",
    u"ending statement balance", u"balance this statement", u"statement balance"}};

// Balances that are not the statement's opening or closing one.
constexpr CaptionList kOtherBalanceWords{std::array<QStringView, 7>{
    u"average", u"minimum", u"daily", u"available", u"ledger", u"collected", u"interest"}};

// The words that name a kind of row in a total's caption, and the side each kind stands on for a
// bank account and for a card. "Payments" leave a bank account but pay a card off; a bank's
// interest is paid in, a card's is charged.
struct TotalKind {
    QStringView word;
    StatementCheck::Side bank;
    StatementCheck::Side card;
};

using enum StatementCheck::Side;

constexpr std::array<TotalKind, 14> kTotalKinds{{
    {u"deposits", In, None},
    {u"credits", In, In},
    {u"additions", In, None},
    {u"withdrawals", Out, None},
    {u"debits", Out, Out},
    {u"subtractions", Out, None},
    {u"checks", Out, None},
    {u"cheques", Out, None},
    {u"fees", Out, Out},
    {u"charges", Out, Out},
    {u"purchases", Out, Out},
    {u"payments", None, In},
    {u"advances", None, Out},
    {u"interest", In, Out},
}};

// Words that make a caption something else than a kind's total: a balance, a limit, a count of
// its own, a figure for the year.
constexpr std::array<QStringView, 20> kNotTotalWords{
    u"balance",  u"balances", u"average",  u"minimum",     u"limit",    u"due",     u"available",
    u"ytd",      u"year",     u"date",     u"number",      u"amount",   u"pending", u"last",
    u"previous", u"rate",     u"subtotal", u"outstanding", u"returned", u"not"};

// Words a total's caption starts with that are not part of the kind's name.
constexpr std::array<QStringView, 6> kTotalLeadWords{u"total", u"totals", u"less",
                                                     u"plus",  u"add",    u"subtract"};

// Words that do not tell two kinds apart: "Total Checks Paid" and "Checks" are one kind.
constexpr std::array<QStringView, 8> kKeyFillerWords{u"and",  u"&",      u"other", u"paid",
                                                     u"this", u"period", u"the",   u"your"};

// A caption has at most this many words.
constexpr qsizetype kMostTotalWords = 6;

// Amounts that differ by less than this are equal.
constexpr double kCent = 0.005;
// An amount printed under its caption stands at most this many caption heights lower.
constexpr double kRowsBelow = 2.5;

PageBox boxOf(const Page& page, const TextElement& e) {
    return {page.number, e.top, e.left, e.width, e.height};
}

template <std::size_t N>
const QStringView* captionIn(const QString& lower, const CaptionList<N>& captions) {
    const CharacterSet held = CharacterSet::of(lower);
    for (std::size_t i = 0; i < N; ++i) {
        if (held.mayHold(captions.holds[i]) && lower.contains(captions.words[i]))
            return &captions.words[i];
    }
    return nullptr;
}

bool holdsOtherBalanceWord(const QString& lower) {
    return captionIn(lower, kOtherBalanceWords) != nullptr;
}

// A printed balance always has its cents.
bool hasCents(const QString& text) {
    static const QRegularExpression cents(QStringLiteral(R"(\d[.,]\d{2}(?!\d))"));
    return cents.match(text).hasMatch();
}

std::optional<double> balanceIn(const QString& text) {
    double value = 0;
    if (!hasCents(text) || !AmountHelper::parseAmount(text, value, false))
        return std::nullopt;
    return value;
}

// An amount with its cents, maybe marked overdrawn, debit or credit ("123.34-OD").
bool isBalanceAmount(const TextElement& e) {
    static const QRegularExpression marked(
        QStringLiteral(R"(^[-$(]*[\d,]+\.\d{2}\)?-?\s*-?\s*(OD|DR|CR)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (e.isDate() || !hasCents(e.value()))
        return false;
    return e.isAmount() || marked.match(e.value().trimmed()).hasMatch();
}

// A text on the caption's line between the caption and x: the amount there belongs to another
// column.
bool textBetween(const Page& page, const TextElement& caption, int from, int to) {
    return std::any_of(page.texts.begin(), page.texts.end(),
                       [&](const std::unique_ptr<TextElement>& t) {
                           return t->lineNumber == caption.lineNumber && t->isText() &&
                                  t->left >= from && t->right() <= to;
                       });
}

bool onRowOf(const TextElement& caption, const TextElement& e) {
    return std::abs(e.top - caption.top) < std::max(caption.height, e.height);
}

// The caption's words, printed as separate elements of one line, joined until they hold a
// caption: "Beginning" "Balance".
struct CaptionText {
    QString lower;
    std::size_t last; // index of its last element
};

bool holdsCaption(const QString& lower) {
    return captionIn(lower, kOpeningCaptions) || captionIn(lower, kClosingCaptions);
}

CaptionText captionTextAt(const Page& page, std::size_t index) {
    constexpr std::size_t kMostWords = 3;
    const TextElement& first = *page.texts[index];
    CaptionText text{first.value().toLower(), index};
    for (std::size_t j = index + 1;
         !holdsCaption(text.lower) && j < page.texts.size() && j <= index + kMostWords; ++j) {
        const TextElement& next = *page.texts[j];
        if (!next.isText() || next.lineNumber != first.lineNumber)
            break;
        text.lower += u' ' + next.value().toLower();
        text.last = j;
    }
    // The caption must begin in the first element: not in a rule or a column caption before it.
    const QStringView* caption = captionIn(text.lower, kOpeningCaptions);
    if (!caption)
        caption = captionIn(text.lower, kClosingCaptions);
    if (caption && text.lower.indexOf(*caption) < first.value().size())
        return text;
    return {first.value().toLower(), index};
}

// The amount printed with a caption: at the end of the caption's own text, else the nearest
// amount right of it on its row, else an amount just below it in its column.
struct FoundAmount {
    double value = 0;
    // The element it was read from: the caption's own when printed in it.
    const TextElement* element = nullptr;
};

std::optional<FoundAmount> amountAfter(const Page& page, std::size_t index,
                                       const CaptionText& caption, qsizetype captionEnd) {
    const TextElement& e = *page.texts[index];
    if (caption.last == index) {
        const QString rest = e.value().mid(captionEnd).trimmed();
        const qsizetype lastBlank = rest.lastIndexOf(u' ');
        if (const std::optional<double> value =
                balanceIn(lastBlank < 0 ? rest : rest.mid(lastBlank + 1)))
            return FoundAmount{*value, &e};
    }
    const TextElement& end = *page.texts[caption.last];
    const TextElement* right = nullptr;
    const TextElement* below = nullptr;
    for (std::size_t j = caption.last + 1; j < page.texts.size(); ++j) {
        const TextElement& next = *page.texts[j];
        if (next.top - e.top > kRowsBelow * std::max(1, e.height))
            break;
        if (!isBalanceAmount(next))
            continue;
        // An amount on the caption's own line goes before one that only shares its row.
        const bool sameLine = next.lineNumber == e.lineNumber;
        const bool rightSameLine = right && right->lineNumber == e.lineNumber;
        if ((sameLine || (onRowOf(e, next) && !textBetween(page, e, end.right(), next.left))) &&
            next.left >= end.right() &&
            (!right || (sameLine && !rightSameLine) ||
             (sameLine == rightSameLine && next.left < right->left)))
            right = &next;
        else if (!below && next.top > e.top && next.left < end.right() && e.left < next.right())
            below = &next;
    }
    if (const TextElement* amount = right ? right : below) {
        if (const std::optional<double> value = balanceIn(amount->value()))
            return FoundAmount{*value, amount};
    }
    return std::nullopt;
}

template <std::size_t N> bool isOneOf(QStringView word, const std::array<QStringView, N>& words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// A total's caption read: its kind's key and sides, and the item count printed in it
// ("3 Checks", "Deposits (5)", "5 items").
struct TotalCaption {
    QString key;
    StatementCheck::Side bankSide = None;
    StatementCheck::Side cardSide = None;
    int count = -1;
    // As printed, without its item count.
    QString shown;
};

StatementCheck::Side joinSides(StatementCheck::Side sum, StatementCheck::Side side, bool first) {
    return first || sum == side ? side : None;
}

std::optional<TotalCaption> totalCaption(const QString& printed) {
    static const QRegularExpression countPattern(
        QStringLiteral(R"(^\s*(\d{1,4})\s+|\((\d{1,4})\)|\b(\d{1,4})\s+items?\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nonWord(QStringLiteral(R"([^\p{L}&]+)"));
    static const QRegularExpression digit(QStringLiteral(R"(\d)"));
    static const QRegularExpression leadingMarks(QStringLiteral(R"(^[^\p{L}\d]+)"));
    TotalCaption caption;
    QString shown = printed;
    if (const QRegularExpressionMatch m = countPattern.match(shown); m.hasMatch()) {
        for (int group = 1; group <= 3 && caption.count < 0; ++group) {
            if (m.hasCaptured(group))
                caption.count = m.captured(group).toInt();
        }
        shown.remove(m.capturedStart(), m.capturedLength());
    }
    caption.shown = shown.remove(leadingMarks).simplified();
    QString lower = caption.shown.toLower();
    if (lower.contains(digit))
        return std::nullopt;
    lower.remove(QStringLiteral("(continued)"));
    QStringList words = lower.split(nonWord, Qt::SkipEmptyParts);
    words.removeAll(QStringLiteral("item"));
    words.removeAll(QStringLiteral("items"));
    while (!words.isEmpty() && isOneOf(words.front(), kTotalLeadWords))
        words.removeFirst();
    if (words.isEmpty() || words.size() > kMostTotalWords)
        return std::nullopt;
    bool kindFound = false;
    QStringList keyWords;
    for (const QString& word : std::as_const(words)) {
        if (isOneOf(word, kNotTotalWords))
            return std::nullopt;
        if (!isOneOf(word, kKeyFillerWords))
            keyWords << word;
        const auto kind = std::find_if(kTotalKinds.begin(), kTotalKinds.end(),
                                       [&](const TotalKind& k) { return k.word == word; });
        if (kind == kTotalKinds.end())
            continue;
        caption.bankSide = joinSides(caption.bankSide, kind->bank, !kindFound);
        caption.cardSide = joinSides(caption.cardSide, kind->card, !kindFound);
        kindFound = true;
    }
    if (!kindFound)
        return std::nullopt;
    caption.key = keyWords.join(u' ');
    return caption;
}

bool isCount(const TextElement& e) {
    static const QRegularExpression count(QStringLiteral(R"(^\(?\d{1,4}\)?$)"));
    return count.match(e.value().trimmed()).hasMatch();
}

// The total whose caption starts at the index: its words joined over the texts of the line that
// follow it closely, its amount the first with cents right of it on its line with no other text
// between, an item count between them.
std::optional<StatementCheck::PrintedTotal> totalAt(const Page& page, std::size_t& index) {
    const TextElement& first = *page.texts[index];
    QString caption = first.value();
    std::size_t last = index;
    for (std::size_t j = index + 1; j < page.texts.size() && j <= index + kMostTotalWords; ++j) {
        const TextElement& next = *page.texts[j];
        const TextElement& before = *page.texts[last];
        if (!next.isText() || next.lineNumber != first.lineNumber || isCount(next) ||
            next.left - before.right() > 3 * std::max(1, first.height))
            break;
        caption += u' ' + next.value();
        last = j;
    }
    const std::optional<TotalCaption> read = totalCaption(caption);
    if (!read)
        return std::nullopt;
    index = last;
    const TextElement& end = *page.texts[last];
    int count = read->count;
    for (std::size_t j = last + 1; j < page.texts.size(); ++j) {
        const TextElement& next = *page.texts[j];
        if (next.lineNumber != first.lineNumber)
            continue;
        if (next.left < end.right())
            continue;
        if (isCount(next)) {
            count = QString(next.value()).remove(u'(').remove(u')').toInt();
            continue;
        }
        if (!isBalanceAmount(next))
            continue;
        if (textBetween(page, first, end.right(), next.left))
            return std::nullopt;
        const std::optional<double> amount = balanceIn(next.value());
        if (!amount)
            return std::nullopt;
        StatementCheck::PrintedTotal total{std::fabs(*amount),
                                           {boxOf(page, first), boxOf(page, next)},
                                           read->shown,
                                           read->key,
                                           read->bankSide,
                                           read->cardSide,
                                           count,
                                           page.number,
                                           first.top,
                                           first.left};
        return total;
    }
    return std::nullopt;
}

void addTotal(StatementCheck::PrintedBalances& found, const StatementCheck::PrintedTotal& total) {
    const auto same = std::find_if(found.totals.begin(), found.totals.end(),
                                   [&](const auto& t) { return t.key == total.key; });
    if (same == found.totals.end()) {
        found.totals.push_back(total);
        return;
    }
    if (std::fabs(same->amount - total.amount) >= kCent)
        found.totalsDisagree = true;
    else if (same->count < 0)
        same->count = total.count;
}

void collectTotals(const Page& page, StatementCheck::PrintedBalances& found) {
    QSet<int> datedLines;
    for (const std::unique_ptr<TextElement>& e : page.texts) {
        if (e->isDate())
            datedLines.insert(e->lineNumber);
    }
    for (std::size_t i = 0; i < page.texts.size(); ++i) {
        const TextElement& e = *page.texts[i];
        if (!e.isText() || datedLines.contains(e.lineNumber))
            continue;
        if (const std::optional<StatementCheck::PrintedTotal> total = totalAt(page, i))
            addTotal(found, *total);
    }
}

// The printed totals' sides, when the totals add up with the printed balances: opening + money
// in − money out = closing (a card the other way round). Totals that do not are not understood
// (one missed, or one counted in another) and are left out.
std::vector<StatementCheck::SideTotals> sideTotals(const StatementCheck::PrintedBalances& printed,
                                                   const QList<ParsedTransaction*>& rows,
                                                   bool creditCard) {
    if (printed.totalsDisagree || printed.totals.empty())
        return {};
    std::array<StatementCheck::SideTotals, 2> sides{};
    sides[0].side = In;
    sides[1].side = Out;
    std::array<bool, 2> countsComplete{true, true};
    for (const StatementCheck::PrintedTotal& total : printed.totals) {
        const StatementCheck::Side side = creditCard ? total.cardSide : total.bankSide;
        if (side == None)
            return {};
        const std::size_t s = side == In ? 0 : 1;
        sides[s].caption +=
            (sides[s].caption.isEmpty() ? QString() : QStringLiteral(" + ")) + total.caption;
        sides[s].printed += total.amount;
        if (total.count < 0)
            countsComplete[s] = false;
        else
            sides[s].countPrinted = std::max(0, sides[s].countPrinted) + total.count;
    }
    const double in = sides[0].printed;
    const double out = sides[1].printed;
    const double opening = printed.opening->amount;
    const double closing = printed.closing->amount;
    const double closingByTotals = creditCard ? opening - in + out : opening + in - out;
    if (std::fabs(closingByTotals - closing) >= kCent)
        return {};
    for (const ParsedTransaction* t : rows) {
        StatementCheck::SideTotals& side = t->amount() > 0 ? sides[0] : sides[1];
        if (t->amount() == 0)
            continue;
        side.read += std::fabs(t->amount());
        ++side.countRead;
    }
    std::vector<StatementCheck::SideTotals> result;
    for (std::size_t s = 0; s < sides.size(); ++s) {
        if (!countsComplete[s])
            sides[s].countPrinted = -1;
        if (!sides[s].caption.isEmpty())
            result.push_back(sides[s]);
    }
    return result;
}

QString money(double value) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', 2);
}

} // namespace

bool StatementCheck::SideTotals::agrees() const {
    return std::fabs(printed - read) < kCent && (countPrinted < 0 || countPrinted == countRead);
}

QString StatementCheck::SideTotals::comparison(const Wording& words) const {
    if (std::fabs(printed - read) < kCent && countPrinted >= 0 && countPrinted != countRead)
        return words.itemsDiffer.arg(caption, QString::number(countPrinted),
                                     QString::number(countRead));
    return words.amountsDiffer.arg(caption, money(printed), money(read));
}

QString StatementCheck::SideTotals::comparison() const {
    return comparison(Wording());
}

const StatementCheck::SideTotals* StatementCheck::Result::disagreeing() const {
    const auto side =
        std::find_if(totals.begin(), totals.end(), [](const SideTotals& s) { return !s.agrees(); });
    return side == totals.end() ? nullptr : &*side;
}

QString StatementCheck::Result::line(const Wording& words) const {
    return withRowsOutsidePeriod(outcomeLine(words), words);
}

QString StatementCheck::Result::line() const {
    return line(Wording());
}

QString StatementCheck::Result::withRowsOutsidePeriod(const QString& line,
                                                      const Wording& words) const {
    if (rowsOutsidePeriod <= 0)
        return line;
    return words.outsidePeriod.arg(line, QString::number(rowsOutsidePeriod));
}

QString StatementCheck::Result::outcomeLine(const Wording& words) const {
    switch (outcome) {
    case Outcome::Balanced:
        return words.balanced.arg(QString::number(rows), money(opening), money(closing));
    case Outcome::Differs:
        if (const SideTotals* side = disagreeing()) {
            if (std::fabs(difference) < kCent)
                return words.differsInTotals.arg(side->comparison(words));
            return words.differsBy.arg(money(std::fabs(difference)), side->comparison(words));
        }
        return words.differsInBalance.arg(money(std::fabs(difference)), money(opening),
                                          money(closing), money(closingRead),
                                          QString::number(rows));
    case Outcome::CannotCheck:
        break;
    }
    return words.cannotCheck.arg(reason == Reason::SeveralAccounts ? words.severalAccounts
                                                                   : words.noBalances);
}

StatementCheck::PrintedBalances
StatementCheck::printedBalances(const std::vector<std::unique_ptr<Page>>& pages) {
    PrintedBalances found;
    for (const std::unique_ptr<Page>& page : pages) {
        for (std::size_t i = 0; i < page->texts.size(); ++i) {
            const TextElement& e = *page->texts[i];
            if (!e.isText())
                continue;
            const CaptionText text = captionTextAt(*page, i);
            const QString& lower = text.lower;
            if (holdsOtherBalanceWord(lower))
                continue;
            const bool opening = captionIn(lower, kOpeningCaptions);
            const QStringView* closingCaption =
                found.closing ? nullptr : captionIn(lower, kClosingCaptions);
            if (!opening && !closingCaption)
                continue;
            const QStringView caption =
                opening ? *captionIn(lower, kOpeningCaptions) : *closingCaption;
            const std::optional<FoundAmount> amount =
                amountAfter(*page, i, text, lower.indexOf(caption) + caption.size());
            if (!amount)
                continue;
            const PrintedBalance balance{
                amount->value, e.value(), page->number,
                e.top,         e.left,    {boxOf(*page, e), boxOf(*page, *amount->element)}};
            if (!opening)
                found.closing = balance;
            else if (!found.opening)
                found.opening = balance;
            else if (std::fabs(found.opening->amount - balance.amount) >= kCent)
                found.severalOpenings = true;
        }
        collectTotals(*page, found);
    }
    return found;
}

StatementCheck::Result StatementCheck::check(const PrintedBalances& printed,
                                             const QList<ParsedTransaction*>& rows, bool creditCard,
                                             const StatementPeriod& period) {
    Result result;
    result.rows = int(rows.size());
    if (period.known()) {
        result.rowsOutsidePeriod = int(std::count_if(
            rows.begin(), rows.end(), [&](const auto* t) { return !period.holds(t->date()); }));
    }
    QSet<const void*> accounts;
    double sum = 0;
    for (const ParsedTransaction* t : rows) {
        accounts.insert(t->account());
        sum += t->amount();
    }
    if (printed.severalOpenings || accounts.size() > 1)
        result.reason = Reason::SeveralAccounts;
    if (!printed.opening || !printed.closing || printed.severalOpenings || accounts.size() > 1 ||
        rows.isEmpty())
        return result;
    result.opening = printed.opening->amount;
    result.closing = printed.closing->amount;
    result.closingRead = creditCard ? result.opening - sum : result.opening + sum;
    result.difference = result.closing - result.closingRead;
    result.totals = sideTotals(printed, rows, creditCard);
    result.outcome = std::fabs(result.difference) < kCent && !result.disagreeing()
                         ? Outcome::Balanced
                         : Outcome::Differs;
    return result;
}

} // namespace kelvrik
