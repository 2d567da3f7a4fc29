#include "security_registry.h"

#include "text_case.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

namespace {

struct SecurityTable {
    std::vector<std::unique_ptr<Security>> entries; // insertion order
    QHash<QString, Security*> byFoldedKey;
};

constinit std::optional<SecurityTable> g_table;

} // namespace

bool SecurityRegistry::exists() {
    return g_table.has_value();
}

qsizetype SecurityRegistry::count() {
    return g_table ? static_cast<qsizetype>(g_table->entries.size()) : 0;
}

Security* SecurityRegistry::find(const QString& key) {
    if (!g_table)
        return nullptr;
    return g_table->byFoldedKey.value(key.toCaseFolded(), nullptr);
}

Security& SecurityRegistry::findOrAdd(const QString& key) {
    if (Security* existing = find(key))
        return *existing;
    if (!g_table)
        g_table.emplace();
    Security* added = g_table->entries.emplace_back(std::make_unique<Security>()).get();
    g_table->byFoldedKey.insert(key.toCaseFolded(), added);
    return *added;
}

void SecurityRegistry::clear() {
    g_table.reset();
}

Security& registerSecurityById(const QString& uniqueId, const QString& uniqueIdType,
                               const QString& name, const QString& ticker) {
    const QString type = uniqueIdType.isEmpty() ? QStringLiteral("INTERNAL") : uniqueIdType;
    const QString key = upperKeepLength(type) + u':' + uniqueId;
    const bool known = SecurityRegistry::find(key) != nullptr;
    Security& security = SecurityRegistry::findOrAdd(key);
    if (!known)
        security.typeID = type;
    security.name = name;
    security.ticker = ticker;
    return security;
}

Security& registerNamedSecurity(const QString& name, const QString& ticker,
                                const QString& securityType) {
    const QString key = upperKeepLength(name).trimmed();
    const bool known = SecurityRegistry::find(key) != nullptr;
    Security& security = SecurityRegistry::findOrAdd(key);
    if (!known) {
        security.id = QString::number(SecurityRegistry::count());
        security.typeID = QStringLiteral("INTERNAL");
    }
    security.name = name;
    if (!ticker.isEmpty())
        security.ticker = ticker;
    security.typeID = securityType;
    return security;
}
