#pragma once

#include <QString>

namespace kelvrik {

// The explanation shown for a control of the main window.
struct HintPackage {
    // Empty when no hint fits the control.
    QString hint;
    // Address of a further help page; the window offers a "Help" button when it is not empty.
    QString buttonURL;
};

// Finds the hint for a control by keywords contained in its name: "cbIIFDateFormat" and every
// other name holding DateFormat get the date format advice. The hint texts are replaceable
// through the main window's translation keys. Process-wide; main thread only.
class HintHelper {
public:
    // The hint of the first table row whose keywords the control name contains (letter case,
    // spaces and punctuation ignored); an empty package when none does or s is empty. product
    // is the application's name and does not change the answer. buttonURL stays empty.
    static HintPackage getHint(const QString& s, const QString& product = QString());

    // Replaces the hint text that the main window's translation key names (10439 to 10460,
    // 10503 to 10505); false when the key names no hint.
    static bool setHintText(int translationKey, const QString& text);
    // The current text of the hint the key names; empty for a key that names none.
    static QString hintText(int translationKey);
    // Back to the built-in texts (for tests).
    static void resetTexts();
};

} // namespace kelvrik
