#pragma once

#include "pdf_engine.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace kelvrik {

// Reads the pages of a source on a thread of its own while the pages read so far are taken
// and worked on: the engine's reading overlaps the work that follows it.
class PageReadAhead {
public:
    explicit PageReadAhead(PDFPageSource& source);
    // Stops after the page being read.
    ~PageReadAhead();
    PageReadAhead(const PageReadAhead&) = delete;
    PageReadAhead& operator=(const PageReadAhead&) = delete;

    // The next page in order; nothing once all are taken. When the source failed on a page,
    // the pages before it come first and then its PDFReadError is thrown here.
    std::optional<RawPage> next();

private:
    void readAll();
    bool stopping();
    void hand(std::optional<RawPage> page, std::exception_ptr failure, bool finished);

    PDFPageSource& m_source;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<RawPage> m_pages;
    std::exception_ptr m_failure;
    bool m_finished = false;
    bool m_stopping = false;
    // Last: the thread starts once everything above exists.
    std::thread m_reader;
};

} // namespace kelvrik
