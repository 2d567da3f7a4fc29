/*
 * Checks the form text built from a list of fields, then the HTTP requests that carry it. The body
 * cases need no network. The posting tests script a reply on a loopback server, make the call, and
 * then inspect both the result and the request the server recorded. The last test uses addresses
 * where nothing can answer and measures the time taken.
 */
#include "usage_report.h"

#include "loopback_http_server.h"

#include "qt_printers.h"
#include "row_name.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

struct BodyCase {
    const char* name;
    QList<UsageReport::Field> fields;
    // Held as bytes, so the comparison also fixes the encoding of non-ASCII text.
    QByteArray body;
};

class FormBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(FormBody, JoinsFieldsAsTheyAre) {
    EXPECT_EQ(UsageReport::formBody(GetParam().fields), GetParam().body);
}

// Each field adds "name=value&", so the last one also leaves an ampersand, and an empty list gives
// an empty body. Values go in unescaped: "a b&c=d%" keeps its blank, ampersand and percent sign.
const BodyCase bodyCases[] = {
    {"NoFields", {}, ""},
    {"OneField", {{"app", "Kelvrik"}}, "app=Kelvrik&"},
    {"InstallationReport",
     {{"app", "Kelvrik"}, {"version", "3.3.2.0-web"}, {"installed", "1"}, {"os", "linux"}},
     "app=Kelvrik&version=3.3.2.0-web&installed=1&os=linux&"},
    {"NoPercentEncoding", {{"note", "a b&c=d%"}}, "note=a b&c=d%&"},
    {"Utf8",
     {{"name", QString::fromUtf8("Grüße")}},
     "name=Gr\xC3\xBC\xC3\x9F"
     "e&"},
    {"EmptyValue", {{"version", ""}}, "version=&"},
};

INSTANTIATE_TEST_SUITE_P(UsageReport, FormBody, ::testing::ValuesIn(bodyCases), RowName());

TEST(UsageReport, PostFormSendsTheFormAndReadsTheReply) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    ScriptedReply reply;
    reply.body = "Danke sch\xC3\xB6n";
    server.setReply("/lib/installed.php", reply);

    const UsageReport::PostResult result = UsageReport::postForm(
        server.url(QStringLiteral("/lib/installed.php")), {{"a", "1"}, {"b", "x y"}}, 3000);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.reply, QString::fromUtf8("Danke schön"));
    // Stops the test here when nothing was recorded, since front() on an empty list is undefined.
    // A count of one also rules out a repeated request.
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest& request = server.requests().front();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QByteArray("/lib/installed.php"));
    EXPECT_EQ(request.body, QByteArray("a=1&b=x y&"));
    EXPECT_EQ(request.header("content-type"),
              QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
    EXPECT_EQ(request.header("accept-charset"), QByteArray("UTF-8"));
}

// A reply with status 500 counts as failure, and its body "broken" must not reach the caller.
TEST(UsageReport, ServerErrorIsNoSuccess) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    ScriptedReply reply;
    reply.status = 500;
    reply.body = "broken";
    server.setReply("/report", reply);
    const UsageReport::PostResult result =
        UsageReport::postForm(server.url(QStringLiteral("/report")), {{"a", "1"}}, 3000);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.reply, QString());
}

TEST(UsageReport, ReportInstallationPostsTheFourFields) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setReply("/installed", ScriptedReply());
    // The caller passes just the address, app and version; "installed=1" and "os=linux" in the
    // expected body are added by the call itself. The request has to be recorded by the time it
    // returns, because the test looks at once without waiting.
    UsageReport::reportInstallation(server.url(QStringLiteral("/installed")),
                                    QStringLiteral("Kelvrik"), QStringLiteral("3.3.2.0-web"));
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest& request = server.requests().front();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.body, QByteArray("app=Kelvrik&version=3.3.2.0-web&installed=1&os=linux&"));
    EXPECT_EQ(request.header("content-type"),
              QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
}

// Covers a closed port, an empty URL and one that is malformed by its unclosed IPv6 bracket. The
// reportInstallation calls are checked just for returning, as they hand back nothing to inspect
// here.
TEST(UsageReport, UnreachableAddressReturnsQuickly) {
    QElapsedTimer clock;
    clock.start();
    const QUrl closed = LoopbackHttpServer::closedPortUrl(QStringLiteral("/installed"));
    EXPECT_FALSE(UsageReport::postForm(closed, {{"app", "Kelvrik"}}).success);
    UsageReport::reportInstallation(closed, QStringLiteral("Kelvrik"), QStringLiteral("1.0"));
    UsageReport::reportInstallation(QUrl(), QStringLiteral("Kelvrik"), QStringLiteral("1.0"));
    UsageReport::reportInstallation(QUrl(QStringLiteral("http://[::1")), QStringLiteral("Kelvrik"),
                                    QStringLiteral("1.0"));
    // One limit of 3000 milliseconds covers all four calls together, not each one.
    EXPECT_LT(clock.elapsed(), 3000);
}

} // namespace
