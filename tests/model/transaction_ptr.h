#pragma once

#include "parsed_transaction.h"

#include <memory>

using namespace kelvrik;

// A transaction without an account belongs to whoever made it; tests hold such ones in this.
struct TransactionDeleter {
    void operator()(ParsedTransaction* transaction) const {
        ParsedTransaction::destroy(transaction);
    }
};
using TransactionPtr = std::unique_ptr<ParsedTransaction, TransactionDeleter>;

inline TransactionPtr newTransaction() {
    return TransactionPtr(ParsedTransaction::create());
}
