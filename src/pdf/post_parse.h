#pragma once

#include "diagnostic_trace.h"
#include "page.h"

#include <memory>
#include <vector>

namespace kelvrik {

// Turns the raw pieces of each page (Page::chars, as a PDF engine delivered them) into visual
// lines (Page::lines) and joined words and phrases (Page::texts), in reading order. Each page
// is noted in the conversion's trace.
void postParse(const DiagnosticTrace::Sink& trace, std::vector<std::unique_ptr<Page>>& pages);

} // namespace kelvrik
