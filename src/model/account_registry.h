#pragma once

#include <QList>
#include <QString>

namespace kelvrik {

class ParsedAccount;

// Every account one conversion made, in creation order (its ConversionContext keeps one).
// Accounts add and remove themselves; the list does not free them while the conversion runs.
// When the registry ends, the accounts still listed are destroyed, last first.
class AccountRegistry {
public:
    AccountRegistry() = default;
    ~AccountRegistry();
    AccountRegistry(const AccountRegistry&) = delete;
    AccountRegistry& operator=(const AccountRegistry&) = delete;

    const QList<ParsedAccount*>& accounts() const { return m_accounts; }
    qsizetype count() const { return m_accounts.size(); }
    // The first account whose label equals `label` exactly (letter case counts), or nullptr.
    ParsedAccount* findByLabel(const QString& label) const;
    // Destroys every listed account (and so its transactions), last first.
    void destroyAll();

private:
    friend class ParsedAccount;
    void add(ParsedAccount* account);
    void remove(ParsedAccount* account);

    QList<ParsedAccount*> m_accounts;
};

} // namespace kelvrik
