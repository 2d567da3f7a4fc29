/*
 * Runs a reader thread that fills a queue while next empties it; one mutex guards the queue, the
 * failure and both flags. The reader publishes through hand, and its last call sets m_finished,
 * along with the failure if there was one. The queue has no limit, so the reader may get far
 * ahead.
 */
#include "page_read_ahead.h"

#include <utility>

namespace kelvrik {

PageReadAhead::PageReadAhead(PDFPageSource& source)
    : m_source(source), m_reader([this] { readAll(); }) {}

PageReadAhead::~PageReadAhead() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Joined after the lock is released, because the reader takes the same mutex in stopping and
    // hand and could not finish otherwise.
    m_reader.join();
}

bool PageReadAhead::stopping() {
    const std::lock_guard lock(m_mutex);
    return m_stopping;
}

void PageReadAhead::hand(std::optional<RawPage> page, std::exception_ptr failure, bool finished) {
    {
        const std::lock_guard lock(m_mutex);
        if (page)
            m_pages.push_back(std::move(*page));
        m_failure = std::move(failure);
        m_finished = finished;
    }
    m_changed.notify_one();
}

void PageReadAhead::readAll() {
    const int count = m_source.pageCount();
    for (int number = 1; number <= count && !stopping(); ++number) {
        try {
            hand(m_source.read(number), nullptr, false);
        } catch (...) {
            hand(std::nullopt, std::current_exception(), true);
            return;
        }
    }
    hand(std::nullopt, nullptr, true);
}

std::optional<RawPage> PageReadAhead::next() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_pages.empty() || m_finished; });
    if (!m_pages.empty()) {
        RawPage page = std::move(m_pages.front());
        m_pages.pop_front();
        return page;
    }
    // m_failure is kept, so each further call throws again.
    if (m_failure)
        std::rethrow_exception(m_failure);
    return std::nullopt;
}

} // namespace kelvrik
