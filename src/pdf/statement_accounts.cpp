/*
 * Finds each account-number caption in a text, reads the number right behind it, and returns the
 * last four digits of the first one long enough.
 */
#include "statement_accounts.h"

#include <QRegularExpression>

namespace kelvrik {

namespace {

// An account-number caption, then the number: masks (X, *, bullets, dots, an ellipsis), digits,
// dashes and blanks, ending in at least four digits.
const QRegularExpression& captionAndNumber() {
    static const QRegularExpression re(
        QStringLiteral(R"((?:account|acct|card)\s*(?:number|no\b\.?|num\b\.?|#)\s*)"
                       R"((?:ending\s+in\s*)?:?\s*)"
                       R"(|(?:account|acct|card)\s+ending\s+in\s*:?\s*)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& maskedNumber() {
    // The lookahead also refuses a shortened match, so "1234.56" gives nothing rather than "1234"
    // or "123".
    static const QRegularExpression re(
        QStringLiteral(R"(^[Xx*\x{2022}.\x{2026}\- ]*(\d[\d\- ]*\d)(?![\d.,]))"));
    return re;
}

constexpr int kKeyDigits = 4;

} // namespace

QString StatementAccounts::numberIn(const QString& text) {
    for (auto it = captionAndNumber().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch caption = it.next();
        // Matching a view cut at the caption's end lets ^ anchor there; with a start offset into
        // the whole text it would not.
        const QRegularExpressionMatch number =
            maskedNumber().match(QStringView(text).mid(caption.capturedEnd(0)));
        if (!number.hasMatch())
            continue;
        QString digits = number.captured(1);
        digits.remove(u'-');
        digits.remove(u' ');
        // "XXXXXX12345" gives "2345"; a shorter number leaves the search to the next caption.
        if (digits.size() >= kKeyDigits)
            return digits.right(kKeyDigits);
    }
    return {};
}

} // namespace kelvrik
