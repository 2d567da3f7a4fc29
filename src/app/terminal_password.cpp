/*
 * Reads one line from the terminal with echo off and then puts the terminal's settings back. The
 * prompt goes to standard error, which keeps it out of redirected output.
 */
#include "terminal_password.h"

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace kelvrik {

std::optional<QString> askPasswordOnTerminal(const QString& prompt) {
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fputc(' ', stderr);
    std::fflush(stderr);

    termios saved{};
    const bool canHide = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (canHide) {
        termios hidden = saved;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also drops unread input typed before echo went off.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    std::string line;
    bool gotLine = false;
    for (int c = std::fgetc(stdin); c != EOF; c = std::fgetc(stdin)) {
        gotLine = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    if (canHide)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The user's Enter was not echoed, so the line is ended here.
    std::fputc('\n', stderr);
    // Enter alone is an answer, an empty password.
    if (!gotLine)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
}

} // namespace kelvrik
