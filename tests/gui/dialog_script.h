/*
 * Plays the user for window tests: dialogs() builds callbacks that record their calls in this
 * struct and return answers stored in it beforehand. Answers are read when a callback runs, so a
 * test can change them between two dialogs.
 */
#pragma once

#include "window_dialogs.h"

#include <QList>
#include <QStringList>
#include <QUrl>

using namespace kelvrik;

// The user's side of every dialog: answers given in advance, and a record of what was shown.
struct DialogScript {
    QStringList openAnswer;
    QString saveAnswer;
    bool questionAnswer = false;
    int openCalls = 0;
    int saveCalls = 0;
    int noticeCalls = 0;
    QStringList messages;
    QStringList questions;
    QList<QUrl> openedUrls;
    QString lastOpenFolder;
    QString lastSaveName;

    // The callbacks capture this, so the script must outlive the returned object and stay at the
    // same address.
    WindowDialogs dialogs() {
        WindowDialogs d;
        d.openFiles = [this](const QString& folder, const QString&) {
            ++openCalls;
            lastOpenFolder = folder;
            return openAnswer;
        };
        d.saveFile = [this](const QString&, const QString& name) {
            ++saveCalls;
            lastSaveName = name;
            return saveAnswer;
        };
        // Shares its counter, last name and answer with saveFile, so a test cannot tell the two
        // apart.
        d.saveFileAs = [this](const QString&, const QString& name, const QString&) {
            ++saveCalls;
            lastSaveName = name;
            return saveAnswer;
        };
        d.message = [this](const QString&, const QString& text, WindowDialogs::Icon) {
            messages.append(text);
        };
        d.question = [this](const QString& text) {
            questions.append(text);
            return questionAnswer;
        };
        // An empty optional means that no password was given.
        d.password = [] { return std::optional<QString>(); };
        d.openUrl = [this](const QUrl& url) { openedUrls.append(url); };
        d.firstRunNotice = [this](QWidget*) { ++noticeCalls; };
        return d;
    }
};
