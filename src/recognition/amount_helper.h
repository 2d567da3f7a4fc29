#pragma once

#include <QString>

namespace kelvrik {

// Decides whether a text is a money amount and reads it as a signed number. Knows the usual
// currency marks, the banks' debit and credit markers, and which of "." and "," separates the
// decimals. Reads the decimal separator of the current regional settings; keeps no state.
class AmountHelper {
public:
    // The largest value accepted as an amount; there is no lower bound.
    static constexpr double maxAmount = 999999999999.99;
    // Texts longer than this are never amounts.
    static constexpr qsizetype maxTextLength = 120;

    // True with the amount in value when text is one; false with value 0 otherwise. Strict
    // parsing refuses texts with anything but the amount and its markers around the number;
    // lenient parsing drops leading and trailing characters that cannot belong to a number.
    static bool parseAmount(const QString& text, double& value, bool strict);
    // Lenient parse for a field known to hold an amount: its value, or 0 when it is none.
    static double strToAmount(const QString& text);
    // Strict test whether text is an amount; false for an empty text.
    static bool isAmount(const QString& text);
    // Normalises markers, currency signs and a decimal comma, so that only the number, its
    // sign and its separators remain in the common cases.
    static QString cleanAmountText(const QString& text);
};

} // namespace kelvrik
