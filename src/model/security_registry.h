#pragma once

#include "security.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kelvrik {

// The securities one conversion's readers registered (its ConversionContext keeps them), as
// (key, security) pairs in insertion order. The list comes into being with the first
// registration and owns its records; keys are looked up without regard to letter case.
class SecurityRegistry {
public:
    // False until the first registration (and again after clear()).
    bool exists() const { return m_table.has_value(); }
    qsizetype count() const;
    // The security registered under `key`, or nullptr.
    Security* find(const QString& key) const;
    // The security registered under `key`; a new empty one is appended when there is none.
    Security& findOrAdd(const QString& key);
    // Frees every security; the registry no longer exists afterwards.
    void clear() { m_table.reset(); }

private:
    // The records in insertion order, with their keys case-folded.
    struct Table {
        std::vector<std::unique_ptr<Security>> entries;
        QHash<QString, Security*> byFoldedKey;
    };
    std::optional<Table> m_table;
};

// Registers a security under its unique id: key "TYPE:ID" with the type upper-cased ("INTERNAL"
// when empty). A new security takes the type; name and ticker are always overwritten.
Security& registerSecurityById(SecurityRegistry& securities, const QString& uniqueId,
                               const QString& uniqueIdType, const QString& name,
                               const QString& ticker);
// Registers a security under its upper-cased, trimmed name. A new security gets its 1-based
// position as its id. The name and the type are always overwritten, the ticker only by a given
// one.
Security& registerNamedSecurity(SecurityRegistry& securities, const QString& name,
                                const QString& ticker, const QString& securityType);

} // namespace kelvrik
