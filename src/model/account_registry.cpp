#include "account_registry.h"

#include "conversion_context.h"
#include "parsed_account.h"

const QList<ParsedAccount*>& AccountRegistry::accounts() {
    return ConversionContext::current().accounts;
}

ParsedAccount* AccountRegistry::findByLabel(const QString& label) {
    for (ParsedAccount* account : std::as_const(ConversionContext::current().accounts)) {
        if (account->accountLabel() == label)
            return account;
    }
    return nullptr;
}

void AccountRegistry::destroyAll() {
    QList<ParsedAccount*>& accounts = ConversionContext::current().accounts;
    // Each account takes itself out of the list while it is destroyed.
    while (!accounts.isEmpty())
        ParsedAccount::destroy(accounts.last());
}

QList<ParsedAccount*>* AccountRegistry::add(ParsedAccount* account) {
    QList<ParsedAccount*>& accounts = ConversionContext::current().accounts;
    accounts.append(account);
    return &accounts;
}

void AccountRegistry::remove(ParsedAccount* account, QList<ParsedAccount*>& list) {
    const qsizetype index = list.lastIndexOf(account);
    if (index >= 0)
        list.removeAt(index);
}
