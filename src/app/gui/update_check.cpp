/*
 * Runs one update check from start to finish: SelfUpdater does the work and returns a result,
 * which becomes a message, a queued quit or nothing. While it runs, doUpdate can call back to
 * offer a version through the dialog.
 */
#include "update_check.h"

#include "self_update_dialog.h"

#include <QCoreApplication>

namespace kelvrik {

void runUpdateCheck(bool quiet, const SelfUpdater::Settings& settings, const QString& ownVersion,
                    const QString& runningProgram,
                    const std::function<void(const QString&)>& inform, QWidget* parent) {
    // quiet holds back messages only: the offer below is passed on either way. An empty inform is
    // allowed and shows nothing.
    const auto tell = [quiet, &inform](const QString& message) {
        if (!quiet && inform)
            inform(message);
    };
    if (settings.descriptorUrl.isEmpty()) {
        tell(QString::fromLatin1(kNoUpdateAddressMessage));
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
        tell(QString::fromLatin1(kUpToDateMessage));
        break;
    case SelfUpdater::Failed:
        tell(QString::fromLatin1(kUpdateFailedMessage));
        break;
    case SelfUpdater::Started:
        // The new program replaces this one: leave once the caller is done.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
        break;
    // Ends without a message even when not quiet.
    case SelfUpdater::NotChecked:
        break;
    }
}

} // namespace kelvrik
