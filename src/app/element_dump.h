#pragma once

#include "page.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kelvrik {

// The final elements of every page as JSON, one element per line, so a person (or a test) can
// see what the statement reader will see: text, box, type and visual line.
QByteArray dumpElements(const QString& fileName, const std::vector<std::unique_ptr<Page>>& pages);

// Pages read back from such a dump, so the statement reader can run without the PDF (a dump
// holds no more than the reader needs); the elements are read with the conversion's date state.
// The dumped file name goes to the first page. Nothing when the bytes are no dump.
std::optional<std::vector<std::unique_ptr<Page>>> readElementDump(DateState& dates,
                                                                  const QByteArray& dump);

} // namespace kelvrik
