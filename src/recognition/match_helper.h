#pragma once

#include <QString>
#include <QStringList>

namespace kelvrik {

// Tests texts (column titles, words of a statement line, memos) against keyword lists.
//
// A keyword list is one text of comma-separated entries, normally double-quoted:
// "\"DATE\",\"DATUM\",\"POST\"". Values lose the punctuation listed in normalizeValue(), their
// spaces and their case; entries lose their spaces, dots and case. Parsed lists are kept by
// their text for the life of the process (main thread only), so long lists are parsed once.
class MatchHelper {
public:
    // True when the value matches one entry of matchesAsString, or extraValue (upper-cased)
    // when that is not empty. Exact mode compares whole texts; otherwise the entry must occur
    // in the value, and with hasToStartWith at its very beginning.
    static bool match(const QString& value, const QString& matchesAsString, bool hasToBeExact,
                      bool hasToStartWith, const QString& extraValue = QString());

    // Index of the first title of list that matches matchesAsString and is neither taken (in
    // excludeList) nor rejected by negativeMatch; -1 when none. A title "AMOUNT#2" is matched
    // as "AMOUNT". Unless dry, the upper-cased title found is added to excludeList.
    static int matchList(const QStringList& list, const QString& matchesAsString, bool hasToBeExact,
                         bool hasToStartWith, const QString& extraValue, QStringList* excludeList,
                         const QString& negativeMatch = QString(), bool negativeMatchStart = false,
                         bool dry = false);

    // The value as match() compares it.
    static QString normalizeValue(const QString& value);
    // The entries of a keyword list as match() compares them (not cached).
    static QStringList parseKeywordList(const QString& matchesAsString);
};

} // namespace kelvrik
