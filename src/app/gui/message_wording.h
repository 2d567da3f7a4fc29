#pragma once

#include <QList>
#include <QString>

#include <map>

namespace kelvrik {

// What the session, the readers, the history and the update check tell the user. They say it in
// English (the command line prints it so); the window shows it in its own language. Each message
// is known by its English text, with %1, %2 where a file name or a reason goes, under its
// translation key. A message no entry matches is shown as it came.
class MessageWording {
public:
    struct Entry {
        quint16 key;
        QString english;
    };
    // Every message the window can translate.
    static const QList<Entry>& entries();

    // The words of the message `key` names; false when no entry has that key.
    bool setText(quint16 key, const QString& text);
    // `english` in the current words, with its file names and reasons put in their places.
    QString translate(const QString& english) const;

private:
    std::map<quint16, QString> m_texts;
};

} // namespace kelvrik
