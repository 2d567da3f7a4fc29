#include "account_registry.h"

#include "parsed_account.h"

namespace {

constinit QList<ParsedAccount*> g_accounts;

// Declared after the list so that it is destroyed first, while the list is still there.
struct DestroyAccountsAtExit {
    DestroyAccountsAtExit() = default;
    DestroyAccountsAtExit(const DestroyAccountsAtExit&) = delete;
    DestroyAccountsAtExit& operator=(const DestroyAccountsAtExit&) = delete;
    ~DestroyAccountsAtExit() { AccountRegistry::destroyAll(); }
};
constinit DestroyAccountsAtExit g_destroyAccountsAtExit;

} // namespace

const QList<ParsedAccount*>& AccountRegistry::accounts() {
    return g_accounts;
}

ParsedAccount* AccountRegistry::findByLabel(const QString& label) {
    for (ParsedAccount* account : std::as_const(g_accounts)) {
        if (account->accountLabel() == label)
            return account;
    }
    return nullptr;
}

void AccountRegistry::destroyAll() {
    // Each account takes itself out of the list while it is destroyed.
    while (!g_accounts.isEmpty())
        ParsedAccount::destroy(g_accounts.last());
}

void AccountRegistry::add(ParsedAccount* account) {
    g_accounts.append(account);
}

void AccountRegistry::remove(ParsedAccount* account) {
    const qsizetype index = g_accounts.lastIndexOf(account);
    if (index >= 0)
        g_accounts.removeAt(index);
}
