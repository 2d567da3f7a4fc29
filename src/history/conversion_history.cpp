#include "conversion_history.h"

#include <QHash>

#include <algorithm>

namespace {

using Key = std::pair<QString, QString>;

} // namespace

std::vector<Sighting> sightingsOf(const std::vector<LoadedTransaction>& load,
                                  const std::vector<ConvertedTransaction>& history) {
    std::vector<Sighting> sightings(load.size());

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
        if (!earlier.fitId.isEmpty())
            byId.insert({earlier.accountKey, earlier.fitId}, &earlier);
        const auto head = unusedOfFingerprint.find({earlier.accountKey, earlier.fingerprint});
        if (head == unusedOfFingerprint.end()) {
            unusedOfFingerprint.insert({earlier.accountKey, earlier.fingerprint}, i);
        } else {
            sameFingerprintAfter[i] = *head;
            *head = i;
        }
    }
    for (std::size_t i = 0; i < load.size(); ++i) {
        const LoadedTransaction& t = load[i];
        const ConvertedTransaction* earlier = nullptr;
        if (!t.fitId.isEmpty()) {
            earlier = byId.value({t.accountKey, t.fitId});
        } else if (const auto head = unusedOfFingerprint.find({t.accountKey, t.fingerprint});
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
        const Key print{t.accountKey, t.fingerprint};
        const int occurrence = ++countInInput[print];
        int alsoIn = -1;
        if (!t.fitId.isEmpty()) {
            const Key key{t.accountKey, t.fitId};
            const auto first = firstInputOfId.constFind(key);
            if (first == firstInputOfId.cend())
                firstInputOfId.insert(key, t.input);
            else if (*first != t.input)
                alsoIn = *first;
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
