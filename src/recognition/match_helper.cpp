#include "match_helper.h"

#include "recognition_text.h"
#include "text_case.h"

#include <QHash>

namespace kelvrik {

namespace {

// Characters a value loses before it is compared.
constexpr char16_t kIgnoredValueCharacters[] = u"():/$€£¥Â™®*&\\|.=-#'`";

// Keeps "Payment status" from reading as "PAYMENTS..." once the spaces are gone.
const QString kPaymentS = QStringLiteral("payment s");
const QString kPaymentUnderscoreS = QStringLiteral("payment_s");

// Lists are program constants in practice; the bound only keeps odd callers from growing the
// cache without end.
constexpr qsizetype kMaxCachedLists = 512;

// A parsed list and the text it came from. Keeping the text keeps its buffer alive, so no other
// text can take that buffer's address while the entry exists.
struct CachedList {
    QString source;
    QStringList entries;
};

// Each thread keeps its own caches: files are read on a worker thread while the window looks up
// hints.
// Lists are looked up by the address and length of their characters first: the vocabulary's
// lists are long constants, and hashing their whole text on every call would cost more than
// the match. Texts whose address is not known yet are looked up by content.
const QStringList& cachedKeywordList(const QString& matchesAsString) {
    thread_local QHash<const QChar*, CachedList> byAddress;
    thread_local QHash<QString, QStringList> byContent;
    const auto known = byAddress.constFind(matchesAsString.constData());
    if (known != byAddress.cend() && known->source.size() == matchesAsString.size() &&
        known->source.constData() == matchesAsString.constData())
        return known->entries;
    if (byContent.size() >= kMaxCachedLists || byAddress.size() >= kMaxCachedLists) {
        byAddress.clear();
        byContent.clear();
    }
    auto found = byContent.find(matchesAsString);
    if (found == byContent.end())
        found = byContent.insert(matchesAsString, MatchHelper::parseKeywordList(matchesAsString));
    return byAddress.insert(matchesAsString.constData(), CachedList{matchesAsString, *found})
        ->entries;
}

// The normalised form of the value matched last: a text is usually tested against several
// lists in a row.
const QString& normalizedValue(const QString& value) {
    thread_local QString lastValue;
    thread_local QString lastNormalized;
    if (lastValue.isNull() || value != lastValue) {
        lastNormalized = MatchHelper::normalizeValue(value);
        lastValue = value;
    }
    return lastNormalized;
}

bool entryMatches(const QString& entry, const QString& value, bool hasToBeExact,
                  bool hasToStartWith) {
    if (hasToBeExact)
        return entry == value;
    if (entry.isEmpty())
        return false;
    return hasToStartWith ? value.startsWith(entry) : value.contains(entry);
}

// The name a title is matched by: "AMOUNT#2" stands for the column "AMOUNT".
QString nameWithoutColumnNumber(const QString& upperTitle) {
    const qsizetype hash = upperTitle.indexOf(u'#');
    if (hash < 0 || !RecognitionText::isInteger(QStringView(upperTitle).mid(hash + 1)))
        return upperTitle;
    return RecognitionText::trimBlanks(QStringView(upperTitle).left(hash));
}

} // namespace

QString MatchHelper::normalizeValue(const QString& value) {
    QString result;
    result.reserve(value.size());
    const QStringView ignored(kIgnoredValueCharacters);
    for (const QChar c : value) {
        if (!ignored.contains(c))
            result += c;
    }
    if (result.size() > 5)
        result = RecognitionText::replaceAllIgnoringCase(result, kPaymentS, kPaymentUnderscoreS);
    result.remove(u' ');
    return upperKeepLength(result);
}

QStringList MatchHelper::parseKeywordList(const QString& matchesAsString) {
    QString text = upperKeepLength(matchesAsString);
    text.remove(u' ');
    text.remove(u'.');
    return RecognitionText::splitDelimitedText(text, u',');
}

bool MatchHelper::match(const QString& value, const QString& matchesAsString, bool hasToBeExact,
                        bool hasToStartWith, const QString& extraValue) {
    const QString normalized = normalizedValue(value);
    for (const QString& entry : cachedKeywordList(matchesAsString)) {
        if (entryMatches(entry, normalized, hasToBeExact, hasToStartWith))
            return true;
    }
    // The extra value is tested last, as if appended to the list; when it is already an entry
    // that entry has been tested above with the same outcome.
    return !extraValue.isEmpty() &&
           entryMatches(upperKeepLength(extraValue), normalized, hasToBeExact, hasToStartWith);
}

int MatchHelper::matchList(const QStringList& list, const QString& matchesAsString,
                           bool hasToBeExact, bool hasToStartWith, const QString& extraValue,
                           QStringList* excludeList, const QString& negativeMatch,
                           bool negativeMatchStart, bool dry) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString title = asciiUpper(upperKeepLength(list[i]));
        if (excludeList && excludeList->contains(title, Qt::CaseInsensitive))
            continue;
        if (!negativeMatch.isEmpty() &&
            match(title, negativeMatch, false, negativeMatchStart, QString()))
            continue;
        if (!match(nameWithoutColumnNumber(title), matchesAsString, hasToBeExact, hasToStartWith,
                   extraValue))
            continue;
        if (excludeList && !dry)
            excludeList->append(title);
        return static_cast<int>(i);
    }
    return -1;
}

} // namespace kelvrik
