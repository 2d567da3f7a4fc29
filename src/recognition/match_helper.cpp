#include "match_helper.h"

#include "recent_answers.h"
#include "recognition_text.h"
#include "text_case.h"
#include "text_hash.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_set>

namespace kelvrik {

namespace {

// Characters a value loses before it is compared.
constexpr char16_t kIgnoredValueCharacters[] = u"():/$€£¥Â™®*&\\|.=-#'`";
// The ASCII ones among them, by code.
constexpr auto kIgnoredAscii = [] {
    std::array<bool, 128> ascii{};
    for (const char16_t c : kIgnoredValueCharacters) {
        if (c != 0 && c < ascii.size())
            ascii[c] = true;
    }
    return ascii;
}();

// Keeps "Payment status" from reading as "PAYMENTS..." once the spaces are gone.
const QString kPaymentS = QStringLiteral("PAYMENT S");
const QString kPaymentUnderscoreS = QStringLiteral("PAYMENT_S");

// Lists are program constants in practice; the bound only keeps odd callers from growing the
// cache without end.
constexpr qsizetype kMaxCachedLists = 512;
// Normalised values remembered per thread, in each half of the memory.
constexpr qsizetype kRememberedValues = 1 << 16;

// A parsed list, indexed for the three ways of matching: a value is compared only with the
// entries that start with one of its characters.
struct KeywordIndex {
    explicit KeywordIndex(const QStringList& entries) {
        for (const QString& entry : entries) {
            exact.insert(entry);
            if (entry.isEmpty())
                continue;
            const char16_t first = entry.front().unicode();
            if (first < byAsciiFirst.size())
                byAsciiFirst[first].append(entry);
            else
                byOtherFirst[first].append(entry);
        }
    }

    // The entries that start with `c`, or nothing.
    const QStringList* startingWith(char16_t c) const {
        if (c < byAsciiFirst.size()) {
            const QStringList& entries = byAsciiFirst[c];
            return entries.isEmpty() ? nullptr : &entries;
        }
        const auto entries = byOtherFirst.constFind(c);
        return entries == byOtherFirst.cend() ? nullptr : &*entries;
    }

    // `text` starts with `entry`, whose first character it is known to share. Compared here
    // character by character: most entries differ at their second.
    static bool continues(QStringView text, const QString& entry) {
        const qsizetype size = entry.size();
        if (size > text.size())
            return false;
        const QChar* const a = text.data();
        const QChar* const b = entry.constData();
        for (qsizetype k = 1; k < size; ++k) {
            if (a[k] != b[k])
                return false;
        }
        return true;
    }

    // Some entry equals the value, starts it or occurs in it; an empty entry only ever equals.
    bool matches(const QString& value, bool hasToBeExact, bool hasToStartWith) const {
        if (hasToBeExact)
            return exact.contains(QStringView(value));
        const qsizetype starts =
            hasToStartWith ? std::min<qsizetype>(value.size(), 1) : value.size();
        for (qsizetype i = 0; i < starts; ++i) {
            const QStringList* entries = startingWith(value[i].unicode());
            if (!entries)
                continue;
            const QStringView rest = QStringView(value).sliced(i);
            for (const QString& entry : *entries) {
                if (continues(rest, entry))
                    return true;
            }
        }
        return false;
    }

    std::unordered_set<QString, TextHash, TextEqual> exact;
    // By first character: a table for ASCII, where almost every value's characters are.
    std::array<QStringList, 128> byAsciiFirst;
    QHash<char16_t, QStringList> byOtherFirst;
};

// A list's index and the text it came from. Keeping the text keeps its buffer alive, so no
// other text can take that buffer's address while the entry exists.
struct CachedList {
    QString source;
    std::shared_ptr<const KeywordIndex> index;
};

// Each thread keeps its own caches: files are read on a worker thread while the window looks up
// hints.
// Lists are looked up by the address and length of their characters first: the vocabulary's
// lists are long constants, and hashing their whole text on every call would cost more than
// the match. Texts whose address is not known yet are looked up by content.
const KeywordIndex& cachedKeywordList(const QString& matchesAsString) {
    thread_local QHash<const QChar*, CachedList> byAddress;
    thread_local QHash<QString, std::shared_ptr<const KeywordIndex>> byContent;
    const auto known = byAddress.constFind(matchesAsString.constData());
    if (known != byAddress.cend() && known->source.size() == matchesAsString.size() &&
        known->source.constData() == matchesAsString.constData())
        return *known->index;
    // Texts made afresh for each call come with a new address every time: the addresses are
    // forgotten more often than the lists.
    if (byAddress.size() >= kMaxCachedLists)
        byAddress.clear();
    if (byContent.size() >= kMaxCachedLists)
        byContent.clear();
    auto found = byContent.find(matchesAsString);
    if (found == byContent.end())
        found = byContent.insert(
            matchesAsString,
            std::make_shared<const KeywordIndex>(MatchHelper::parseKeywordList(matchesAsString)));
    return *byAddress.insert(matchesAsString.constData(), CachedList{matchesAsString, *found})
                ->index;
}

// The normalised forms of the values matched lately: a text is tested against several lists in
// a row, and a page's texts come back at every step of its reading.
const QString& normalizedValue(const QString& value) {
    thread_local RecentAnswers<QString> normalized(kRememberedValues);
    if (const QString* known = normalized.find(value))
        return *known;
    return normalized.keep(value, MatchHelper::normalizeValue(value));
}

bool entryMatches(const QString& entry, const QString& value, bool hasToBeExact,
                  bool hasToStartWith) {
    if (hasToBeExact)
        return entry == value;
    if (entry.isEmpty())
        return false;
    return hasToStartWith ? value.startsWith(entry) : RecognitionText::find(value, entry) >= 0;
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
    QString result(value.size(), Qt::Uninitialized);
    QChar* out = result.data();
    const QStringView ignored(kIgnoredValueCharacters);
    for (const QChar c : value) {
        const char16_t unit = c.unicode();
        if (unit < kIgnoredAscii.size() ? !kIgnoredAscii[unit] : !ignored.contains(c))
            *out++ = c;
    }
    result.truncate(out - result.constData());
    // Upper-cased first, so "payment s" in any letter case is one fixed text to look for.
    result = upperKeepLength(result);
    if (result.size() > 5 && RecognitionText::find(result, kPaymentS) >= 0)
        result.replace(kPaymentS, kPaymentUnderscoreS);
    result.remove(u' ');
    return result;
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
    if (cachedKeywordList(matchesAsString).matches(normalized, hasToBeExact, hasToStartWith))
        return true;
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
