#pragma once

#include <QString>

#include <functional>

namespace kelvrik {

class Storage;

// The first start of the program for this user: notes today's day number under "installed",
// writes the settings out and then reports the installation to the address the settings name
// (nothing is sent without one; the outcome is ignored). False, and nothing done, on every later
// start. `beforeReport` runs between the two (the window lets pending events run there).
bool noteFirstRun(Storage& store, const QString& versionText,
                  const std::function<void()>& beforeReport = {});

} // namespace kelvrik
