/*
 * Searches the settings table and the choice lists front to back, so the first match wins.
 */
#include "settings_keys.h"

#include <algorithm>

namespace kelvrik {

namespace SettingsKeys {

std::optional<Key> find(QStringView name) {
    const auto* it =
        std::find_if(all.begin(), all.end(), [name](const Key& key) { return key.name == name; });
    if (it == all.end())
        return std::nullopt;
    return *it;
}

qsizetype choiceIndex(QStringView stored, std::span<const QStringView> items) {
    const auto it = std::find(items.begin(), items.end(), stored);
    // Case counts: in IIFTargets "Bills" gives 2, but "bills" gives 0, like "Transactions".
    return it == items.end() ? 0 : it - items.begin();
}

} // namespace SettingsKeys

} // namespace kelvrik
