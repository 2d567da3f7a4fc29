#pragma once

#include <QList>

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelvrik {

class ParsedTransaction;

// Finds, in a list that only grows at its end, a transaction like a new one: the same absolute
// amount, date, check number and reference, with raw memos that are both given and one beginning
// with the other. The PDF reader uses it to skip a line it has already taken.
//
// Entries are looked up by day and amount; an entry's date and the size of its amount must not
// change once a lookup has seen it (its memo may).
class SimilarTransactions {
public:
    explicit SimilarTransactions(const QList<ParsedTransaction*>& list) : m_list(list) {}

    bool holdsSimilar(const ParsedTransaction& transaction);

private:
    struct KeyHash {
        std::size_t operator()(const std::pair<double, double>& key) const;
    };

    void indexNewEntries();

    const QList<ParsedTransaction*>& m_list;
    qsizetype m_indexed = 0;
    std::unordered_map<std::pair<double, double>, std::vector<const ParsedTransaction*>, KeyHash>
        m_byDayAndAmount;
};

} // namespace kelvrik
