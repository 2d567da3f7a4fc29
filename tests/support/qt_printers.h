/*
 * Overloads of PrintTo that GoogleTest finds by argument type; the list version prints each
 * element through the string version, so entries stay quoted.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Lets GoogleTest print Qt values in failure messages.
inline void PrintTo(const QString& value, std::ostream* os) {
    *os << '"' << value.toStdString() << '"';
}

inline void PrintTo(const QStringList& value, std::ostream* os) {
    *os << '[';
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (i)
            *os << ", ";
        PrintTo(value[i], os);
    }
    *os << ']';
}

#include <QDate>

// toString() gives an empty string for an invalid date, hence the marker.
inline void PrintTo(const QDate& value, std::ostream* os) {
    *os << (value.isValid() ? value.toString(Qt::ISODate).toStdString() : std::string("(no date)"));
}
