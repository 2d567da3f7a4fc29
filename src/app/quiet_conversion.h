#pragma once

#include "conversion_session.h"
#include "diagnostic_trace.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace kelvrik {

// The conversion without a window: "kelvrik INPUT... OUTPUT.iif" and the batch form, one IIF
// file per input, converted side by side.
namespace CommandLine {

void printOut(const QString& text);
// "kelvrik: <text>" and a line break, on stderr.
void printError(const QString& text);

// What the command line sets beside the settings, for this run only.
struct ConversionOverrides {
    std::optional<int> pdfLibrary;
    int year = 0;
    std::optional<int> target;
    QString account;
    QString inputDates;
    QString iifDateFormat;
    QString expenseCategory;
    QString incomeCategory;
    bool noRules = false;
    // Where the pages of each PDF statement go, drawn with the reader's boxes.
    QString overlayFolder;
    // Transactions converted before are written again.
    bool includeConverted = false;
    // Where each conversion's diagnostic lines go (none: nowhere); called from any thread.
    DiagnosticTrace::Sink trace;
};

// The settings file's options with the overrides applied, read once for every conversion of
// the run (the first-run mark is written here).
struct QuietSettings {
    ConversionOptions options;
    IIFOutputOptions output;
    bool history = true;
};
QuietSettings readQuietSettings(const ConversionOverrides& overrides);

// Where one conversion's lines go: straight to the terminal, or kept until flush() so that
// conversions running side by side are reported in input order.
class ConversionReport {
public:
    explicit ConversionReport(bool kept) : m_kept(kept) {}
    bool kept() const { return m_kept; }
    void out(const QString& text);
    void error(const QString& text);
    // Prints what was kept, in the order it came.
    void flush();

private:
    bool m_kept;
    std::vector<std::pair<bool, QByteArray>> m_lines; // on stderr?, bytes
};

// What follows a conversion. When the process ends, the loaded rows are left for the system to
// take back at exit instead of being freed one by one (100,000 rows take a tenth of a second).
enum class AfterConversion { ProcessGoesOn, ProcessEnds };

// Converts the inputs into one IIF file; the exit status.
int convertQuietly(const QStringList& inputs, const QString& output, const QuietSettings& settings,
                   const ConversionOverrides& overrides, ConversionReport& report,
                   AfterConversion after = AfterConversion::ProcessGoesOn);

// The file names the window would propose for the inputs, in `folder`; a name two inputs share
// gets "-2", "-3"... from the second on.
QStringList batchOutputs(const QStringList& inputs, const QString& folder);

// Converts each input on its own into `folder`, on up to `threads` threads, and reports them in
// input order. Inputs that give nothing make the run "some skipped"; none written, "nothing
// converted".
int convertBatch(const QStringList& inputs, const QString& folder, const QuietSettings& settings,
                 const ConversionOverrides& overrides, int threads);

} // namespace CommandLine

} // namespace kelvrik
