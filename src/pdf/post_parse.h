#pragma once

#include "page.h"

#include <memory>
#include <vector>

// Turns the raw pieces of each page (Page::chars, as a PDF engine delivered them) into visual
// lines (Page::lines) and joined words and phrases (Page::texts), in reading order.
void postParse(std::vector<std::unique_ptr<Page>>& pages);
