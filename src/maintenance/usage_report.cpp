/*
 * Builds a small form post and sends it through the HTTP client. The installation report passes
 * its four fields to the general form function, which joins them into the body, posts it and turns
 * the reply into a result.
 */
#include "usage_report.h"

#include "http_client.h"

namespace kelvrik {

namespace UsageReport {

QByteArray formBody(const QList<Field>& fields) {
    QString body;
    for (const Field& field : fields)
        body += field.first + u'=' + field.second + u'&';
    return body.toUtf8();
}

PostResult postForm(const QUrl& address, const QList<Field>& fields, int timeoutMs) {
    const QList<HttpClient::Header> headers{
        {"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"},
        {"Accept-Charset", "UTF-8"}};
    const HttpClient::Reply reply = HttpClient::post(address, formBody(fields), headers, timeoutMs);
    PostResult result;
    result.success = reply.success;
    // After a failed post the text stays empty, so callers must look at success first.
    if (reply.success)
        result.reply = QString::fromUtf8(reply.body);
    return result;
}

// Chosen when the program is compiled; a build for neither Windows nor macOS says "linux".
QString platformName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("win");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("mac");
#else
    return QStringLiteral("linux");
#endif
}

void reportInstallation(const QUrl& address, const QString& app, const QString& version) {
    if (address.isEmpty() || !address.isValid())
        return;
    postForm(address, {{QStringLiteral("app"), app},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("installed"), QStringLiteral("1")},
                       {QStringLiteral("os"), platformName()}});
}

} // namespace UsageReport

} // namespace kelvrik
