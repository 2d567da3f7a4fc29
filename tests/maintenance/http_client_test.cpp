/*
 * Drives the static calls of HttpClient against a LoopbackHttpServer and checks status, error
 * text, body and timing. An exchange runs on one thread: the test scripts a path, and the server
 * answers from the local event loop in which the client waits. A reply must therefore be scripted
 * before the call, and the recorded requests are read after it. Tables cover status codes and
 * downloads to a device; single tests cover timeouts, unusable addresses and posted data.
 */
#include "http_client.h"
#include "loopback_http_server.h"

#include "qt_printers.h"
#include "row_name.h"

#include <QBuffer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace kelvrik;

namespace {

struct StatusCase {
    const char* name;
    int status;
    bool success;
};

class HttpStatus : public ::testing::TestWithParam<StatusCase> {};

// Every status carries the same body, so an empty body for 404 shows that the client drops the
// text of an error answer and reports the failure through `error`.
TEST_P(HttpStatus, OnlyTwoHundredsSucceed) {
    const StatusCase& c = GetParam();
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    ScriptedReply reply;
    reply.status = c.status;
    reply.body = "answer";
    server.setReply("/file", reply);

    const HttpClient::Reply got = HttpClient::get(server.url("/file"), 3000);
    EXPECT_EQ(got.success, c.success);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.error.isEmpty(), c.success) << got.error.toStdString();
    EXPECT_EQ(got.body, c.success ? QByteArray("answer") : QByteArray());
}

const StatusCase statusCases[] = {
    {"Ok", 200, true},          {"Created", 201, true},      {"Accepted", 202, true},
    {"BadRequest", 400, false}, {"Forbidden", 403, false},   {"NotFound", 404, false},
    {"Gone", 410, false},       {"ServerError", 500, false}, {"Unavailable", 503, false},
};

INSTANTIATE_TEST_SUITE_P(Http, HttpStatus, ::testing::ValuesIn(statusCases), RowName());

TEST(HttpClient, ReadTimeoutEndsASilentExchange) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    ScriptedReply silent;
    silent.silent = true;
    server.setReply("/slow", silent);

    QElapsedTimer clock;
    clock.start();
    const HttpClient::Reply got = HttpClient::get(server.url("/slow"), 300);
    EXPECT_FALSE(got.success);
    // No status line arrived, so the status is 0.
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(got.error.contains(QStringLiteral("300 ms"))) << got.error.toStdString();
    // Timers may fire a few per cent early.
    EXPECT_GE(clock.elapsed(), 270);
    EXPECT_LT(clock.elapsed(), 3000);
    // The request did reach the server, so the time ran out waiting for an answer and not while
    // connecting.
    ASSERT_EQ(server.requests().size(), 1);
}

// The timeout counts the time without data, not the whole exchange.
TEST(HttpClient, EveryBlockRestartsTheReadTimeout) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    ScriptedReply steady;
    // Ten bytes in five parts give two bytes each, sent at about 0, 150, 300, 450 and 600 ms. The
    // whole takes longer than the 400 ms limit below, while each planned gap stays well under it.
    steady.body = "0123456789";
    steady.parts = 5;
    steady.pauseMs = 150;
    server.setReply("/steady", steady);

    const HttpClient::Reply got = HttpClient::get(server.url("/steady"), 400);
    EXPECT_TRUE(got.success) << got.error.toStdString();
    EXPECT_EQ(got.body, QByteArray("0123456789"));
}

TEST(HttpClient, RefusedConnectionFailsQuickly) {
    QElapsedTimer clock;
    clock.start();
    // The limit is 5000 ms, so an end within 2000 ms shows that the refusal ended the call and not
    // the timeout.
    const HttpClient::Reply got = HttpClient::get(LoopbackHttpServer::closedPortUrl("/x"), 5000);
    EXPECT_FALSE(got.success);
    EXPECT_FALSE(got.error.isEmpty());
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(HttpClient, NoAddressFailsWithoutTrying) {
    // A null address and one with an unclosed bracket, which QUrl finds invalid; no server is
    // running here.
    EXPECT_FALSE(HttpClient::get(QUrl()).success);
    EXPECT_FALSE(HttpClient::post(QUrl(QStringLiteral("http://[::1")), "body", {}).success);
}

TEST(HttpClient, PostSendsBodyAndHeaders) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    ScriptedReply reply;
    reply.body = "thanks";
    server.setReply("/form", reply);

    const HttpClient::Reply got = HttpClient::post(
        server.url("/form"), "a=1&b=2&", {{"Content-Type", "text/plain"}, {"X-Kelvrik", "yes"}});
    EXPECT_TRUE(got.success) << got.error.toStdString();
    EXPECT_EQ(got.body, QByteArray("thanks"));
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest& request = server.requests().front();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QByteArray("/form"));
    EXPECT_EQ(request.body, QByteArray("a=1&b=2&"));
    EXPECT_EQ(request.header("content-type"), QByteArray("text/plain"));
    EXPECT_EQ(request.header("x-kelvrik"), QByteArray("yes"));
}

struct Block {
    qint64 received;
    qint64 total;
};

struct DownloadCase {
    const char* name;
    bool contentLength;
    int parts;
    // Answer "stop" at this question (from 1); 0 never.
    int stopAt;
    HttpClient::DownloadEnd end;
    QByteArray written;
};

class Download : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(Download, WritesBlocksAndReportsThem) {
    const DownloadCase& c = GetParam();
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    ScriptedReply reply;
    // Twelve bytes in three parts give four each, (12 + 3 - 1) / 3, so a stop at the second block
    // leaves "abcdefgh".
    reply.body = "abcdefghijkl";
    reply.parts = c.parts;
    // The pause keeps the parts from arriving as one block; the stopped rows depend on that.
    reply.pauseMs = 120;
    reply.contentLength = c.contentLength;
    server.setReply("/archive", reply);

    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    std::vector<Block> blocks;
    // Counted up before it is compared with `stopAt`, so the first question is number 1 and a
    // `stopAt` of 0 never matches.
    int questions = 0;
    const HttpClient::Download download = HttpClient::getToDevice(
        server.url("/archive"), sink,
        [&blocks](qint64 received, qint64 total) {
            blocks.push_back({received, total});
        },
        [&questions, &c] { return ++questions == c.stopAt; }, 3000);

    EXPECT_EQ(download.end, c.end) << download.error.toStdString();
    EXPECT_EQ(sink.data(), c.written);
    EXPECT_EQ(download.received, c.written.size());
    ASSERT_FALSE(blocks.empty());
    // One question follows each reported block. The block is written and reported first, so the
    // one that draws the stop stays in the sink.
    EXPECT_EQ(questions, static_cast<int>(blocks.size()));
    EXPECT_EQ(blocks.back().received, c.written.size());
    for (const Block& block : blocks)
        EXPECT_EQ(block.total, c.contentLength ? 12 : -1);
}

const DownloadCase downloadCases[] = {
    {"WithLength", true, 3, 0, HttpClient::DownloadEnd::Completed, "abcdefghijkl"},
    {"WithoutLength", false, 3, 0, HttpClient::DownloadEnd::Completed, "abcdefghijkl"},
    {"StoppedAtFirstBlock", true, 3, 1, HttpClient::DownloadEnd::Stopped, "abcd"},
    {"StoppedAtSecondBlock", false, 3, 2, HttpClient::DownloadEnd::Stopped, "abcdefgh"},
};

INSTANTIATE_TEST_SUITE_P(Http, Download, ::testing::ValuesIn(downloadCases), RowName());

TEST(HttpClient, ErrorPageIsNotWritten) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    int blocks = 0;
    // The path has no script, so the server answers 404 with a body of its own; that text must
    // reach neither the sink nor the block callback.
    const HttpClient::Download download = HttpClient::getToDevice(
        server.url("/missing.zip"), sink, [&blocks](qint64, qint64) { ++blocks; },
        [] { return false; }, 3000);
    EXPECT_EQ(download.end, HttpClient::DownloadEnd::Failed);
    EXPECT_EQ(download.status, 404);
    EXPECT_TRUE(sink.data().isEmpty());
    EXPECT_EQ(blocks, 0);
}

} // namespace
