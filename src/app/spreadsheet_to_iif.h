#pragma once

#include <QString>

#include <functional>

namespace kelvrik {

// Some users prepare IIF data in a spreadsheet: one row per IIF line, one cell per IIF field.
// This turns such a workbook, or a comma-separated text file, into a tab-separated ".IIF" file
// beside it, without interpreting the content.
namespace SpreadsheetToIIF {

// Shown whenever the input cannot be read or the target cannot be written.
inline constexpr char kCannotOpenMessage[] =
    "It looks like I cannot open this excel file. Please make sure it is not opened in Excel "
    "right now, otherwise save it as CSV or copy to clipboard (press CTRL+A, then CTRL+C) and "
    "click Paste from clipboard here.";

// The target's name for %1.
inline constexpr char kCreatedMessage[] = "%1 is created.";
inline constexpr char kOverwriteQuestion[] = "File %1 exists. Overwrite?";

enum class Outcome { Created, Declined, Failed };

struct Result {
    Outcome outcome = Outcome::Failed;
    // What the caller shows with the information icon: target + " is created." or
    // kCannotOpenMessage; empty when the user chose not to overwrite.
    QString message;
};

// Asked "File <target> exists. Overwrite?"; true only for Yes.
using OverwriteQuestion = std::function<bool(const QString& question)>;

// The file name with its extension (from the last "." of the last path part) replaced by
// ".IIF", or ".IIF" appended when it has none.
QString targetName(const QString& fileName);

// A ".CSV" file (any case) is read as lines of text with every "," turned into a TAB, quoted
// fields included. Any other file is opened as a workbook (xlsx and ods by their content, xls)
// and its active sheet becomes one line per row from A1 to the last used row and column, the
// cells separated by TAB. The target is written in Windows-1252 with CR LF line ends, through a
// temporary file, so a failure leaves an existing target as it was. An existing target is only
// replaced when confirmOverwrite answers true.
Result convert(const QString& fileName, const OverwriteQuestion& confirmOverwrite);

} // namespace SpreadsheetToIIF

} // namespace kelvrik
