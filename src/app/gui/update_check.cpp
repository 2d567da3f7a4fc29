#include "update_check.h"

#include "self_update_dialog.h"

#include <QCoreApplication>

void runUpdateCheck(bool quiet, const SelfUpdater::Settings& settings, const QString& ownVersion,
                    const QString& runningProgram,
                    const std::function<void(const QString&)>& inform, QWidget* parent) {
    const auto tell = [quiet, &inform](const QString& message) {
        if (!quiet && inform)
            inform(message);
    };
    if (settings.descriptorUrl.isEmpty()) {
        tell(QStringLiteral("No update address is set."));
        return;
    }

    SelfUpdater updater(settings);
    const SelfUpdater::Result result = updater.doUpdate(
        ownVersion, SelfUpdater::setupArguments(runningProgram),
        [parent](const QString& version, const QString& description, SelfUpdater& offered) {
            return SelfUpdateDialog::showUpdate(version, description, offered, parent);
        });
    switch (result) {
    case SelfUpdater::UpToDate:
        tell(QStringLiteral("The application is up to date"));
        break;
    case SelfUpdater::Failed:
        tell(QStringLiteral("Updates are not available at this moment"));
        break;
    case SelfUpdater::Started:
        // The new program replaces this one: leave once the caller is done.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
        break;
    case SelfUpdater::NotChecked:
        break;
    }
}
