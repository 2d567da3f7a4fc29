/*
 * Keeps the list of accounts and empties it by destroying them from the end; each destroyed
 * account must call back to remove itself, or the loop would not finish.
 */
#include "account_registry.h"

#include "parsed_account.h"

namespace kelvrik {

AccountRegistry::~AccountRegistry() {
    destroyAll();
}

ParsedAccount* AccountRegistry::findByLabel(const QString& label) const {
    for (ParsedAccount* account : m_accounts) {
        if (account->accountLabel() == label)
            return account;
    }
    return nullptr;
}

void AccountRegistry::destroyAll() {
    // Each account takes itself out of the list while it is destroyed.
    while (!m_accounts.isEmpty())
        ParsedAccount::destroy(m_accounts.last());
}

void AccountRegistry::add(ParsedAccount* account) {
    m_accounts.append(account);
}

void AccountRegistry::remove(ParsedAccount* account) {
    // Searching from the end finds the account that destroyAll() is destroying at once; an
    // unlisted one gives -1 and changes nothing.
    const qsizetype index = m_accounts.lastIndexOf(account);
    if (index >= 0)
        m_accounts.removeAt(index);
}

} // namespace kelvrik
