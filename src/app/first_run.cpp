#include "first_run.h"

#include "day_number.h"
#include "maintenance_defaults.h"
#include "settings_keys.h"
#include "storage.h"
#include "usage_report.h"

#include <QDate>
#include <QUrl>

namespace kelvrik {

bool noteFirstRun(Storage& store, const QString& versionText,
                  const std::function<void()>& beforeReport) {
    if (!store.readString(SettingsKeys::Installed).isEmpty())
        return false;
    const qint64 today = static_cast<qint64>(DayNumber::fromDate(QDate::currentDate()));
    store.writeString(SettingsKeys::Installed, QString::number(today));
    store.flush();
    if (beforeReport)
        beforeReport();
    const QString address =
        store.readString(SettingsKeys::ReportUrl, QString::fromUtf8(kInstallReportAddress));
    UsageReport::reportInstallation(QUrl(address.trimmed()), QStringLiteral("Kelvrik"),
                                    versionText);
    return true;
}

} // namespace kelvrik
