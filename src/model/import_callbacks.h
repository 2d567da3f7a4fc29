#pragma once

#include <functional>

namespace kelvrik {

class ParsedTransaction;
class ParsedCategory;

// How a reader hands its results to the host. The reader keeps ownership of nothing it hands
// over: a transaction lives in its account (see ParsedAccount), a category entry is copied.

// One finished transaction.
using ImportItemCallback = std::function<void(ParsedTransaction* transaction)>;
// One entry of a category list.
using ImportCategoryItemCallback = std::function<void(const ParsedCategory& category)>;
// One memorized transaction.
using ImportMemorizedItemCallback = std::function<void(ParsedTransaction* transaction)>;
// Progress of a load: kLoadStarted once, kLoadProgress repeatedly with the position reached,
// kLoadFinished once. A reader stops reading when a kLoadProgress call answers false.
using LoadCallback = std::function<bool(int loadMode, int progress)>;
// Asks the host to discard everything the reader has handed over so far.
using ImportResetCallback = std::function<void()>;

inline constexpr int kLoadStarted = 0;
inline constexpr int kLoadProgress = 1;
inline constexpr int kLoadFinished = 2;

} // namespace kelvrik
