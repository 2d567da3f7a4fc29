#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>

// The texts of one section of a built-in language file, by key.
std::map<quint16, QString> languageTexts(const QString& language, const QString& section);

// Tells whether a text a window shows is made of a language file's texts. A file's text is a
// template: "%1", "%2" (and "%s") stand for parts put in when the window composes a line. A shown
// text is covered when it is
//   - data: nothing but digits, signs and punctuation ("1,545.90", "2018-03-01", "■"), or one of
//     the data texts given (file names, account names, language names …), or
//   - a template with each placeholder replaced by a covered text, with data of no letters
//     allowed before and after ("Transactions (3)", "■ Rows").
class TextCoverage {
public:
    TextCoverage(QStringList templates, QSet<QString> data);

    bool covers(const QString& text);
    // No letter at all.
    static bool isLetterless(QStringView text);

private:
    struct Template {
        // The words between the placeholders; one more than there are placeholders.
        QStringList literals;
    };

    bool covered(const QString& text, int depth);
    bool matchesFrom(const QString& text, const Template& t, qsizetype literal, qsizetype from,
                     int depth);

    QList<Template> m_templates;
    QSet<QString> m_data;
    QHash<QString, bool> m_known;
};
