#pragma once

#include "self_updater.h"

#include <QString>

#include <functional>

class QWidget;

namespace kelvrik {

// The whole "Check For Updates...": asks the update server, offers a newer version in
// SelfUpdateDialog and, when the new program was started, asks the application to quit (queued,
// so the caller finishes first). Unless `quiet`, `inform` shows "The application is up to date",
// "Updates are not available at this moment" (the update failed or was stopped) or, without a
// descriptor address, "No update address is set."; an unreachable server or "Later" shows
// nothing.
inline constexpr char kUpToDateMessage[] = "The application is up to date";
inline constexpr char kUpdateFailedMessage[] = "Updates are not available at this moment";
inline constexpr char kNoUpdateAddressMessage[] = "No update address is set.";

void runUpdateCheck(bool quiet, const SelfUpdater::Settings& settings, const QString& ownVersion,
                    const QString& runningProgram,
                    const std::function<void(const QString&)>& inform, QWidget* parent);

} // namespace kelvrik
