/*
 * Checks that pages come out of the read-ahead in order, that a read failure surfaces at its own
 * place, and that reading ends when the reader is dropped. A fake source stands in for the engine
 * and counts its reads, which shows how far reading went. The source is declared before the reader
 * in each test, so it outlives it.
 */
#include "page_read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace kelvrik;

namespace {

// Pages numbered 1..count; the engine has no page at the numbers in `missing` and fails on
// `failing`.
class FakeSource : public PDFPageSource {
public:
    // Page numbers start at 1, so the default of 0 for failing means that no page fails.
    FakeSource(int count, std::set<int> missing = {}, int failing = 0,
               std::chrono::milliseconds perPage = {})
        : m_count(count), m_missing(std::move(missing)), m_failing(failing), m_perPage(perPage) {}

    int pageCount() const override { return m_count; }

    std::optional<RawPage> read(int number) override {
        ++reads;
        std::this_thread::sleep_for(m_perPage);
        if (number == m_failing)
            throw PDFReadError(PDFReadError::Kind::Damaged);
        if (m_missing.count(number))
            return std::nullopt;
        RawPage page;
        page.number = number;
        page.chars.push_back({QString::number(number), 0, 0, 1, 1, {}});
        return page;
    }

    // Atomic, so that it can be counted up in one thread while a test reads it in another.
    std::atomic<int> reads = 0;

private:
    int m_count;
    std::set<int> m_missing;
    int m_failing;
    std::chrono::milliseconds m_perPage;
};

std::vector<int> takeAll(PageReadAhead& ahead) {
    std::vector<int> numbers;
    // An empty result ends the loop, so a missing page has to be skipped by the reader itself;
    // otherwise the list would stop at page 6.
    while (const std::optional<RawPage> page = ahead.next()) {
        EXPECT_EQ(page->chars.front().text, QString::number(page->number));
        numbers.push_back(page->number);
    }
    return numbers;
}

TEST(PageReadAhead, HandsOutThePagesInOrder) {
    FakeSource source(50, {7, 50});
    PageReadAhead ahead(source);
    std::vector<int> expected;
    for (int n = 1; n <= 50; ++n) {
        if (n != 7 && n != 50)
            expected.push_back(n);
    }
    EXPECT_EQ(takeAll(ahead), expected);
    EXPECT_FALSE(ahead.next()); // and stays finished
}

TEST(PageReadAhead, AFailingPageComesAfterThePagesBeforeIt) {
    FakeSource source(10, {}, 4);
    PageReadAhead ahead(source);
    for (int n = 1; n <= 3; ++n) {
        const std::optional<RawPage> page = ahead.next();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->number, n);
    }
    try {
        ahead.next();
        FAIL() << "the damaged page was not reported";
    } catch (const PDFReadError& error) {
        EXPECT_EQ(error.kind(), PDFReadError::Kind::Damaged);
    }
    // Pages 1 to 3 and the failing fourth make four reads.
    EXPECT_EQ(source.reads, 4); // nothing read after the failure
}

TEST(PageReadAhead, StopsWhenLeftEarly) {
    // A slow engine: reading every page would take minutes.
    FakeSource source(100000, {}, 0, std::chrono::milliseconds(1));
    {
        // The inner block destroys the reader before the count is checked.
        PageReadAhead ahead(source);
        ASSERT_TRUE(ahead.next());
    }
    EXPECT_LT(source.reads, 100000);
}

TEST(PageReadAhead, AFileWithoutPagesEndsAtOnce) {
    FakeSource source(0);
    PageReadAhead ahead(source);
    EXPECT_FALSE(ahead.next());
}

} // namespace
