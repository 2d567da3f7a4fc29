/*
 * Keeps securities in a table made on first use: a vector owns the records, and a hash over
 * case-folded keys points to them. Both register functions build a key, note whether it is already
 * known, then call findOrAdd and fill in the fields.
 */
#include "security_registry.h"

#include "text_case.h"

namespace kelvrik {

qsizetype SecurityRegistry::count() const {
    return m_table ? static_cast<qsizetype>(m_table->entries.size()) : 0;
}

Security* SecurityRegistry::find(const QString& key) const {
    if (!m_table)
        return nullptr;
    return m_table->byFoldedKey.value(key.toCaseFolded(), nullptr);
}

Security& SecurityRegistry::findOrAdd(const QString& key) {
    if (Security* existing = find(key))
        return *existing;
    if (!m_table)
        m_table.emplace();
    // Each record is allocated on its own, so the hash's pointers and the references handed out
    // survive the vector's growth, until clear().
    Security* added = m_table->entries.emplace_back(std::make_unique<Security>()).get();
    m_table->byFoldedKey.insert(key.toCaseFolded(), added);
    return *added;
}

Security& registerSecurityById(SecurityRegistry& securities, const QString& uniqueId,
                               const QString& uniqueIdType, const QString& name,
                               const QString& ticker) {
    const QString type = uniqueIdType.isEmpty() ? QStringLiteral("INTERNAL") : uniqueIdType;
    const QString key = upperKeepLength(type) + u':' + uniqueId;
    // Asked before findOrAdd, after which the key would be known in either case.
    const bool known = securities.find(key) != nullptr;
    Security& security = securities.findOrAdd(key);
    if (!known)
        security.typeID = type;
    security.name = name;
    security.ticker = ticker;
    return security;
}

Security& registerNamedSecurity(SecurityRegistry& securities, const QString& name,
                                const QString& ticker, const QString& securityType) {
    const QString key = upperKeepLength(name).trimmed();
    const bool known = securities.find(key) != nullptr;
    Security& security = securities.findOrAdd(key);
    if (!known) {
        // The count already includes the new entry, so the first security gets "1".
        security.id = QString::number(securities.count());
        security.typeID = QStringLiteral("INTERNAL");
    }
    security.name = name;
    if (!ticker.isEmpty())
        security.ticker = ticker;
    security.typeID = securityType;
    return security;
}

} // namespace kelvrik
