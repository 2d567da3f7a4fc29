#pragma once

#include <QString>

namespace kelvrik {

// The few places where the program meets the operating system: folders and its own file.
namespace Platform {

// The user's per-user settings folder (~/.config on Linux), with a trailing separator.
QString appDataFolder();
// The running program file, and its folder with a trailing separator.
QString programFilePath();
QString programFolder();
// Where the open dialogs start: the user's Downloads folder, or Documents when there is none,
// or the home folder when neither exists.
QString downloadsFolder();

} // namespace Platform

} // namespace kelvrik
