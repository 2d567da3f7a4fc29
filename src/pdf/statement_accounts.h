#pragma once

#include <QString>

namespace kelvrik {

// The account a statement's table belongs to, from the account number printed with it:
// "Account Number: XXXXXX12345", "Acct # ...4321", "Card ending in 1234". Masked and full forms of
// one number are the same account: the key is the number's last four digits.
namespace StatementAccounts {

// The key of the account number `text` prints under an account-number caption; empty when it
// prints none (a bare "account 1234" inside a sentence is no caption).
QString numberIn(const QString& text);

} // namespace StatementAccounts

} // namespace kelvrik
