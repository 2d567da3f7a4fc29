/*
 * Tells whether a list already holds a transaction like a given one. A lookup first indexes the
 * entries appended since the last one, then compares only those with the same day and size of
 * amount. The list is held by reference and must outlive this object.
 */
#include "similar_transactions.h"

#include "parsed_transaction.h"

#include <cmath>
#include <functional>

namespace kelvrik {

namespace {

// Adding zero turns a negative zero into the zero it equals, so both find the same entries.
std::pair<double, double> keyOf(const ParsedTransaction& t) {
    return {t.date() + 0.0, std::fabs(t.amount())};
}

bool isSimilar(const ParsedTransaction& candidate, const ParsedTransaction& t) {
    if (candidate.checkNum() != t.checkNum() || candidate.reference() != t.reference())
        return false;
    const QString& memo = t.rawMemo();
    const QString& other = candidate.rawMemo();
    // Every text begins with an empty one, so an empty candidate memo is refused here;
    // holdsSimilar has already turned away a new transaction without a memo.
    return !other.isEmpty() && (other.startsWith(memo) || memo.startsWith(other));
}

} // namespace

std::size_t SimilarTransactions::KeyHash::operator()(const std::pair<double, double>& key) const {
    const std::hash<double> hash;
    return hash(key.first) * 31 + hash(key.second);
}

void SimilarTransactions::indexNewEntries() {
    for (; m_indexed < m_list.size(); ++m_indexed) {
        if (const ParsedTransaction* entry = m_list[m_indexed])
            m_byDayAndAmount[keyOf(*entry)].push_back(entry);
    }
}

// The transaction must not be in the list yet, or it would match itself.
bool SimilarTransactions::holdsSimilar(const ParsedTransaction& transaction) {
    if (transaction.rawMemo().isEmpty())
        return false;
    indexNewEntries();
    const auto found = m_byDayAndAmount.find(keyOf(transaction));
    if (found == m_byDayAndAmount.end())
        return false;
    for (const ParsedTransaction* candidate : found->second) {
        if (isSimilar(*candidate, transaction))
            return true;
    }
    return false;
}

} // namespace kelvrik
