#pragma once

#include <QList>
#include <QString>

class ParsedAccount;

// The process-wide list of every account that exists, in creation order. Accounts add and
// remove themselves; the list does not free them while the program runs. When the program ends,
// the accounts still listed are destroyed, last first.
class AccountRegistry {
public:
    static const QList<ParsedAccount*>& accounts();
    static qsizetype count() { return accounts().size(); }
    // The first account whose label equals `label` exactly (letter case counts), or nullptr.
    static ParsedAccount* findByLabel(const QString& label);
    // Destroys every listed account (and so its transactions), last first. Tests start afresh
    // with it; the end of the program does the same.
    static void destroyAll();

private:
    friend class ParsedAccount;
    static void add(ParsedAccount* account);
    static void remove(ParsedAccount* account);
};
