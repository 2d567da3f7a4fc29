#pragma once

#include <QStringList>

namespace kelvrik {

// The kelvrik command line: "--help", "--version", and the quiet conversion
// "kelvrik INPUT... OUTPUT.iif", which reads the inputs with the options kept in the settings
// and writes one IIF file without showing a window.
namespace CommandLine {

// Exit statuses.
inline constexpr int kSuccess = 0;
inline constexpr int kNothingConverted = 1;
inline constexpr int kUsageError = 2;
inline constexpr int kSomeInputsSkipped = 3;
inline constexpr int kStatementDiffers = 4;

// True when the arguments ask for a quiet conversion: at least two, the last ending in ".iif".
bool isQuietConversion(const QStringList& positional);

// Runs the command line (arguments without the program name) and returns the exit status.
int run(const QStringList& arguments);

} // namespace CommandLine

} // namespace kelvrik
