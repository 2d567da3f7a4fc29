#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelvrik {

class ParsedTransaction;

// Turns transactions into the lines of an IIF file for one of three targets and writes the
// file. Each transaction gives a TRNS line, its SPL lines and an ENDTRNS line.
namespace IIFParser {

// What the writer writes with, read-only while it writes; each conversion keeps its own (see
// ConversionContext) and sets them before it writes.
struct Settings {
    // Offset account of a line with a zero or negative amount and no mapped category.
    QString expensesAccount = QStringLiteral("Expenses");
    // Offset account of a line with a positive amount and no mapped category.
    QString incomeAccount = QStringLiteral("Income");
    // A normalised date pattern (see formatDatePattern()).
    QString dateFormat = QStringLiteral("MM\"/\"DD\"/\"YYYY");
    // Account of a TRNS line whose transaction has no final account name.
    QString defaultBankAccount = QStringLiteral("Bank");
    QChar decimalSeparator = u'.';
    // An iconv code page name.
    QString codePage = QStringLiteral("WINDOWS-1252");

    void reset() { *this = Settings{}; }
};

// Target indexes, in the order getIIFTargets() lists them.
inline constexpr int kTargetTransactions = 0;
inline constexpr int kTargetDonations = 1;
inline constexpr int kTargetBills = 2;

// What callers show when saveIIFFile() fails.
inline constexpr char kCannotSaveMessage[] = "Cannot save to this file";

// "Transactions", "Donations", "Bills".
QStringList getIIFTargets();
// The target's three header lines; nothing for an unknown target.
void addIIFHeader(QStringList& lines, int target);
// The lines of one transaction. A split part writes nothing (its parent writes it); an unknown
// target gives only the ENDTRNS line.
void transactionToIIF(const Settings& settings, QStringList& lines,
                      const ParsedTransaction& transaction, int target);
// The text between double quotes; nothing inside is escaped.
QString quoteIIF(const QString& text);
// Every "[" and "]" becomes "-".
QString replaceBrackets(const QString& text);
// Joins the fields with TABs into one line. TABs inside a field are dropped and every line
// break (CR, LF or CR LF) inside a field becomes one space, so no text can split the line.
void joinIIFFields(const QStringList& fields, QStringList& lines);

// `value` with two decimals (halves away from zero), a leading "-" only when the rounded value
// is not zero, no thousands separator, and `decimalSeparator`.
QString formatIIFAmount(double value, QChar decimalSeparator);
// A day number formatted with the settings' date pattern.
QString formatIIFDate(const Settings& settings, double date);

// Writes the header and then every given transaction, in the given order, in the settings' code
// page with CR LF after every line. The file is written under a temporary name and renamed over
// `fileName`, so a failure leaves an existing file untouched. False when anything failed.
bool saveIIFFile(const Settings& settings, const QString& fileName,
                 const QList<ParsedTransaction*>& transactions, int target);

// The output name proposed for `inputFileName`: its name without extension plus ".iif", in the
// same folder, with "-new" before the extension when that equals the input's own name (letter
// case ignored); "file1.iif" when there is no input name.
QString proposeOutputFileName(const QString& inputFileName, bool inputIsPlaceholder);
// `chosenName` with its extension replaced by (or, without one, extended by) ".iif".
QString forceIIFExtension(const QString& chosenName);

} // namespace IIFParser

} // namespace kelvrik
