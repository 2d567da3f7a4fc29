#pragma once

#include "security.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// The securities of one conversion, in insertion order, with their keys case-folded.
struct SecurityTable {
    std::vector<std::unique_ptr<Security>> entries;
    QHash<QString, Security*> byFoldedKey;
};

// The list of securities the current conversion's readers registered, as (key, security) pairs
// in insertion order. It comes into being with the first registration and owns its records; keys
// are looked up without regard to letter case.
class SecurityRegistry {
public:
    // False until the first registration (and again after clear()).
    static bool exists();
    static qsizetype count();
    // The security registered under `key`, or nullptr.
    static Security* find(const QString& key);
    // The security registered under `key`; a new empty one is appended when there is none.
    static Security& findOrAdd(const QString& key);
    // Frees every security; the registry no longer exists afterwards.
    static void clear();
};

// Registers a security under its unique id: key "TYPE:ID" with the type upper-cased ("INTERNAL"
// when empty). A new security takes the type; name and ticker are always overwritten.
Security& registerSecurityById(const QString& uniqueId, const QString& uniqueIdType,
                               const QString& name, const QString& ticker);
// Registers a security under its upper-cased, trimmed name. A new security gets its 1-based
// position as its id. The name and the type are always overwritten, the ticker only by a given
// one.
Security& registerNamedSecurity(const QString& name, const QString& ticker,
                                const QString& securityType);
