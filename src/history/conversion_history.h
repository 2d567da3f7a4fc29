#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvrik {

// One transaction written to an IIF file, as the history keeps it: nothing else is stored.
struct ConvertedTransaction {
    QString accountKey;
    qint64 day = 0;
    qint64 cents = 0;
    // The bank's id for the transaction (OFX FITID); empty when it gives none.
    QString fitId;
    QString fingerprint;
    QString inputFile;
    // SHA-256 of the input file, hex.
    QString inputHash;
    QString outputFile;
    QDateTime convertedAt;
};

// Where and when a transaction was converted before.
struct EarlierConversion {
    QString outputFile;
    QDateTime convertedAt;
};

// What was converted before, so that a transaction is not imported twice. A store that cannot be
// read or written never stops a conversion: its calls then find nothing and record nothing.
class ConversionHistory {
public:
    virtual ~ConversionHistory() = default;

    // What the store holds for the accounts (their conversions, in the order recorded).
    virtual std::vector<ConvertedTransaction>
    convertedIn(const std::vector<QString>& accountKeys) = 0;
    // Transactions written into the store but not kept yet: commit() keeps them all, and
    // dropping the object without it leaves the store as it was.
    class Pending {
    public:
        virtual ~Pending() = default;
        // False when they could not be kept.
        virtual bool commit() = 0;
    };
    // The transaction numbered `index` (from 0) of those to record, made when the store takes
    // it, so that a large conversion never holds all its records at once.
    using RecordSource = std::function<ConvertedTransaction(std::size_t index)>;
    // Writes `count` transactions into the store, in order, to be kept once the file they went
    // to is in place (a conversion stages while its file is being written); nothing when the
    // store cannot take them.
    virtual std::unique_ptr<Pending> stage(std::size_t count, const RecordSource& record) = 0;
    std::unique_ptr<Pending> stage(const std::vector<ConvertedTransaction>& transactions) {
        return stage(transactions.size(),
                     [&transactions](std::size_t index) { return transactions[index]; });
    }
    // Records every transaction in one go; false when nothing could be recorded.
    bool record(const std::vector<ConvertedTransaction>& transactions) {
        const std::unique_ptr<Pending> pending = stage(transactions);
        return pending && pending->commit();
    }
    // Forgets every conversion of the accounts; the number of transactions forgotten.
    virtual int forget(const std::vector<QString>& accountKeys) = 0;
};

// A transaction of a load, with what makes it the same as another.
struct LoadedTransaction {
    QString accountKey;
    QString fitId;
    QString fingerprint;
    // Which input of the load it came from, in load order.
    int input = 0;
};

// What a loaded transaction is: new, converted before (and where), or a copy of one loaded from
// an earlier input of the same load (two overlapping statements).
struct Sighting {
    enum class Kind { New, ConvertedBefore, AlsoLoaded };
    Kind kind = Kind::New;
    EarlierConversion earlier;
    int alsoInInput = -1;
};

// With an id, a transaction is the one of the same account and id. Without, it is the one of the
// same account and fingerprint, counted as a multiset: two coffees of one day and price are two
// transactions, and a statement holding them twice matches an earlier one holding them twice.
std::vector<Sighting> sightingsOf(const std::vector<LoadedTransaction>& load,
                                  const std::vector<ConvertedTransaction>& history);

} // namespace kelvrik
