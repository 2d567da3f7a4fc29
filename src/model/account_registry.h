#pragma once

#include <QList>
#include <QString>

class ParsedAccount;

// The list of every account the current conversion made, in creation order (kept by its
// ConversionContext). Accounts add and remove themselves; the list does not free them while the
// conversion runs. When the context ends, the accounts still listed are destroyed, last first.
class AccountRegistry {
public:
    static const QList<ParsedAccount*>& accounts();
    static qsizetype count() { return accounts().size(); }
    // The first account whose label equals `label` exactly (letter case counts), or nullptr.
    static ParsedAccount* findByLabel(const QString& label);
    // Destroys every listed account (and so its transactions), last first.
    static void destroyAll();

private:
    friend class ParsedAccount;
    // Lists the account in the current conversion; the list it joined.
    static QList<ParsedAccount*>* add(ParsedAccount* account);
    static void remove(ParsedAccount* account, QList<ParsedAccount*>& list);
};
