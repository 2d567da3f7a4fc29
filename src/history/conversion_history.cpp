#include "conversion_history.h"

#include <QHash>

#include <algorithm>

namespace {

using Key = std::pair<QString, QString>;

} // namespace

std::vector<Sighting> sightingsOf(const std::vector<LoadedTransaction>& load,
                                  const std::vector<ConvertedTransaction>& history) {
    std::vector<Sighting> sightings(load.size());

    // Converted before: by id, else by fingerprint, each earlier conversion used once.
    QHash<Key, const ConvertedTransaction*> byId;
    QHash<Key, std::vector<const ConvertedTransaction*>> byFingerprint;
    for (const ConvertedTransaction& earlier : history) {
        if (!earlier.fitId.isEmpty())
            byId.insert({earlier.accountKey, earlier.fitId}, &earlier);
        byFingerprint[{earlier.accountKey, earlier.fingerprint}].push_back(&earlier);
    }
    QHash<Key, std::size_t> fingerprintsUsed;
    for (std::size_t i = 0; i < load.size(); ++i) {
        const LoadedTransaction& t = load[i];
        const ConvertedTransaction* earlier = nullptr;
        if (!t.fitId.isEmpty()) {
            earlier = byId.value({t.accountKey, t.fitId});
        } else {
            const auto found = byFingerprint.constFind({t.accountKey, t.fingerprint});
            std::size_t& used = fingerprintsUsed[{t.accountKey, t.fingerprint}];
            if (found != byFingerprint.cend() && used < found->size())
                earlier = (*found)[used++];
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
