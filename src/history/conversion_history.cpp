#include "conversion_history.h"

#include <QHash>

#include <algorithm>

namespace kelvrik {

namespace {

// An account (by its place among the keys met) and a text of it: an id or a fingerprint. The
// texts are views into the load and the history, which outlive the tables made of them.
using Key = std::pair<int, QStringView>;

// Accounts are few: each key gets a small number once.
class AccountNumbers {
public:
    int of(const QString& key) {
        const auto found = std::find(m_keys.cbegin(), m_keys.cend(), key);
        if (found != m_keys.cend())
            return int(found - m_keys.cbegin());
        m_keys.push_back(key);
        return int(m_keys.size()) - 1;
    }

private:
    std::vector<QString> m_keys;
};

} // namespace

std::vector<Sighting> sightingsOf(const std::vector<LoadedTransaction>& load,
                                  const std::vector<ConvertedTransaction>& history) {
    std::vector<Sighting> sightings(load.size());
    AccountNumbers accounts;
    // Rows of one account come in runs: its number is looked up once per run.
    const QString* lastKey = nullptr;
    int lastAccount = -1;
    const auto accountOf = [&](const QString& key) {
        if (!lastKey || *lastKey != key) {
            lastAccount = accounts.of(key);
            lastKey = &key;
        }
        return lastAccount;
    };

    // Converted before: by id, else by fingerprint, each earlier conversion used once. The
    // earlier conversions of one fingerprint are chained in history order; the head is the
    // first one not yet used.
    const std::size_t none = history.size();
    QHash<Key, const ConvertedTransaction*> byId;
    QHash<Key, std::size_t> unusedOfFingerprint;
    std::vector<std::size_t> sameFingerprintAfter(history.size(), none);
    byId.reserve(qsizetype(history.size()));
    unusedOfFingerprint.reserve(qsizetype(history.size()));
    for (std::size_t i = history.size(); i-- > 0;) {
        const ConvertedTransaction& earlier = history[i];
        const int account = accountOf(earlier.accountKey);
        if (!earlier.fitId.isEmpty())
            byId.insert({account, earlier.fitId}, &earlier);
        const Key print{account, earlier.fingerprint};
        const auto head = unusedOfFingerprint.find(print);
        if (head == unusedOfFingerprint.end()) {
            unusedOfFingerprint.insert(print, i);
        } else {
            sameFingerprintAfter[i] = *head;
            *head = i;
        }
    }
    std::vector<int> accountOfLoaded(load.size());
    for (std::size_t i = 0; i < load.size(); ++i) {
        const LoadedTransaction& t = load[i];
        const int account = accountOfLoaded[i] = accountOf(t.accountKey);
        if (history.empty())
            continue;
        const ConvertedTransaction* earlier = nullptr;
        if (!t.fitId.isEmpty()) {
            earlier = byId.value({account, t.fitId});
        } else if (const auto head = unusedOfFingerprint.find({account, t.fingerprint});
                   head != unusedOfFingerprint.end() && *head != none) {
            earlier = &history[*head];
            *head = sameFingerprintAfter[*head];
        }
        if (earlier)
            sightings[i] = {
                Sighting::Kind::ConvertedBefore, {earlier->outputFile, earlier->convertedAt}, -1};
    }

    // Copies within the load: an input repeats what an earlier input holds. By id, the first
    // input that had it; by fingerprint, as many copies as the earlier inputs hold at most.
    // Nothing repeats within a load of one input.
    if (std::all_of(load.cbegin(), load.cend(),
                    [&](const LoadedTransaction& t) { return t.input == load.front().input; }))
        return sightings;
    QHash<Key, int> firstInputOfId;
    QHash<Key, std::pair<int, int>> mostOfFingerprint; // count, input
    QHash<Key, int> countInInput;
    firstInputOfId.reserve(qsizetype(load.size()));
    countInInput.reserve(qsizetype(load.size()));
    int currentInput = -1;
    const auto closeInput = [&] {
        for (auto it = countInInput.cbegin(); it != countInInput.cend(); ++it) {
            std::pair<int, int>& most = mostOfFingerprint[it.key()];
            if (it.value() > most.first)
                most = {it.value(), currentInput};
        }
        countInInput.clear();
    };
    for (std::size_t i = 0; i < load.size(); ++i) {
        const LoadedTransaction& t = load[i];
        if (t.input != currentInput) {
            closeInput();
            currentInput = t.input;
        }
        // Every row counts towards its fingerprint: a statement without ids repeats the rows of
        // a web-connect file that has them.
        const Key print{accountOfLoaded[i], t.fingerprint};
        const int occurrence = ++countInInput[print];
        int alsoIn = -1;
        if (!t.fitId.isEmpty()) {
            // Stored as input + 1: a new entry holds 0.
            int& first = firstInputOfId[{accountOfLoaded[i], t.fitId}];
            if (first == 0)
                first = t.input + 1;
            else if (first != t.input + 1)
                alsoIn = first - 1;
        } else {
            const std::pair<int, int> most = mostOfFingerprint.value(print, {0, -1});
            if (occurrence <= most.first)
                alsoIn = most.second;
        }
        if (alsoIn >= 0 && sightings[i].kind == Sighting::Kind::New)
            sightings[i] = {Sighting::Kind::AlsoLoaded, {}, alsoIn};
    }
    return sightings;
}

} // namespace kelvrik
