#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace kelvrik {

// Tells the maker's web service that the program was installed: one form post, fire and forget.
namespace UsageReport {

using Field = QPair<QString, QString>;

struct PostResult {
    bool success = false;
    QString reply; // the server's answer as UTF-8 text, on success
};

// name "=" value "&" for every field in order, as UTF-8 and without percent-encoding, so the
// body ends with "&".
QByteArray formBody(const QList<Field>& fields);

// Posts the fields as a form; success only on a 2xx answer.
PostResult postForm(const QUrl& address, const QList<Field>& fields, int timeoutMs = 15000);

// "linux", "win" or "mac": the system the program runs on.
QString platformName();

// Posts app, version, installed=1 and os; the outcome is ignored and an empty or invalid address
// sends nothing.
void reportInstallation(const QUrl& address, const QString& app, const QString& version);

} // namespace UsageReport

} // namespace kelvrik
