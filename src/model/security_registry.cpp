#include "security_registry.h"

#include "conversion_context.h"
#include "text_case.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

namespace {

std::optional<SecurityTable>& table() {
    return ConversionContext::current().securities;
}

} // namespace

bool SecurityRegistry::exists() {
    return table().has_value();
}

qsizetype SecurityRegistry::count() {
    return table() ? static_cast<qsizetype>(table()->entries.size()) : 0;
}

Security* SecurityRegistry::find(const QString& key) {
    if (!table())
        return nullptr;
    return table()->byFoldedKey.value(key.toCaseFolded(), nullptr);
}

Security& SecurityRegistry::findOrAdd(const QString& key) {
    if (Security* existing = find(key))
        return *existing;
    std::optional<SecurityTable>& securities = table();
    if (!securities)
        securities.emplace();
    Security* added = securities->entries.emplace_back(std::make_unique<Security>()).get();
    securities->byFoldedKey.insert(key.toCaseFolded(), added);
    return *added;
}

void SecurityRegistry::clear() {
    table().reset();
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
