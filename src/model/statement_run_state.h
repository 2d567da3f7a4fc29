#pragma once

namespace kelvrik {

// Values one statement run settles and its rules read: which bank's layout rules apply and what
// kind of statement it is. They belong to the conversion (see ConversionContext); a run resets
// them when it starts.
struct StatementRunState {
    // 0 when no bank is recognised.
    int bankCode = 0;
    // 0 unknown, 1 bank account, 2 credit card.
    int statementType = 0;
    // A money-out, money-in, check or transfer title keeps the previous header for its table.
    bool keepHeader = true;
    // Headers are looked for only inside check tables.
    bool checksOnly = false;
    // The statement's year was read from its own text.
    bool yearFound = false;
};

namespace StatementRun {

inline constexpr int kUnknownType = 0;
inline constexpr int kBankAccount = 1;
inline constexpr int kCreditCard = 2;

} // namespace StatementRun

} // namespace kelvrik
