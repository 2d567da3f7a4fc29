/*
 * Takes an empty stored mark as the first start, sets the mark, and only then hands a report to
 * the window module, if there is one.
 */
#include "first_run.h"

#include "app_modules.h"

#include "day_number.h"
#include "maintenance_defaults.h"
#include "settings_keys.h"
#include "storage.h"

#include <QDate>
#include <QUrl>

namespace kelvrik {

bool noteFirstRun(Storage& store, const QString& versionText,
                  const std::function<void()>& beforeReport) {
    if (!store.readString(SettingsKeys::Installed).isEmpty())
        return false;
    const qint64 today = static_cast<qint64>(DayNumber::fromDate(QDate::currentDate()));
    store.writeString(SettingsKeys::Installed, QString::number(today));
    // The mark is written out before the callback and the report run, so a start that breaks off
    // in either still counts as the first.
    store.flush();
    if (beforeReport)
        beforeReport();
    // An address of nothing but spaces trims to an empty one and ends the function below.
    const QUrl address(
        store.readString(SettingsKeys::ReportUrl, QString::fromUtf8(kInstallReportAddress))
            .trimmed());
    // Nothing to send: the network code, which lives with the window, stays unloaded.
    if (address.isEmpty() || !address.isValid())
        return true;
    if (const WindowModule* window = windowModule())
        window->reportInstallation(address, QStringLiteral("Kelvrik"), versionText);
    return true;
}

} // namespace kelvrik
