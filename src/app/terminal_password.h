#pragma once

#include <QString>

#include <optional>

namespace kelvrik {

// Asks for a password on the terminal without echoing it. Nothing when standard input is not a
// terminal or the user ends the input.
std::optional<QString> askPasswordOnTerminal(const QString& prompt);

} // namespace kelvrik
