#pragma once

#include "complete_table.h"
#include "page.h"
#include "pdf_engine.h"
#include "statement_check.h"
#include "statement_marks.h"
#include "statement_period.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelvrik {

class ConversionContext;
class ParsedTransaction;

// Reads a PDF bank or credit-card statement into transactions: the chosen engine's text
// elements are walked once, page by page; section titles start tables, headers name their
// columns, rows are collected under them, and the tables are finally turned into transactions.
//
// The reader works for one conversion, whose context it is given: the run state it settles (the
// bank, the kind of statement), the dates it learns, the accounts its transactions join and the
// trace it writes. The rules get the parser, or just the member of the context they need.
//
// The reader is a long list of small rules; each group lives in its own file:
//   statement_run.cpp      the walk, page clean-up, joins, row dispatch, flushTable
//   table_header.cpp       header rows and caption roles
//   transaction_lines.cpp  rows (CompleteTable)
//   bank_detection.cpp     bank and statement type
//   statement_period.cpp   the period the statement prints, read before the walk
//   statement_year.cpp     the statement's year and period while walking
//   section_titles.cpp     section titles
//   statement_output.cpp   tables to transactions
class PDFStatementParser {
public:
    // Progress of parse(): stage 1 "extract" once the pages are read.
    using ProgressCallback = std::function<void(int stage, const QString& text)>;

    // `pdfLibrary` is an index of PDFEngine::libraryNames().
    explicit PDFStatementParser(ConversionContext& context, int pdfLibrary = 0);
    // The engine choice the pages are read with.
    int engineIndex() const { return m_pdfLibrary; }
    // The conversion the statement is read for.
    ConversionContext& context() const { return m_context; }
    ~PDFStatementParser();
    PDFStatementParser(const PDFStatementParser&) = delete;
    PDFStatementParser& operator=(const PDFStatementParser&) = delete;

    // Extracts the pages of `fileName` and runs the reader over them; the transactions found are
    // appended to `transactions` (they belong to their account). Returns true; throws
    // PDFReadError when the file cannot be read.
    bool parse(const QString& fileName, QList<ParsedTransaction*>& transactions,
               const PasswordCallback& askPassword, const ProgressCallback& progress = {});

    // Walks the pages and appends the statement's transactions to `transactions`.
    void run(std::vector<std::unique_ptr<Page>>& pages, QList<ParsedTransaction*>& transactions);
    // Traces the captions of every table found, for a statement that gave no transactions.
    void traceCaptionsSeen() const;
    // Traces the balances found for the statement check.
    void traceBalances() const;
    void markRowsOutsidePeriod(const QList<ParsedTransaction*>& rows) const;

    // ---- Headers (table_header.cpp) ----

    // A caption-like text: shorter than 46 characters, holding a caption word, not a word that
    // only looks like one.
    static bool headerMatch(const QString& s);
    // Whether t (followed by tnext, which may be nullptr) starts a header row.
    static bool headerMatchSure(const TextElement* t, const TextElement* tnext, int statement,
                                const QString& lastHeader);
    // Collects the header that starts at `first` (index `ifirst`) into table.header. True when
    // the header is complete; then `ifirst` is the index just after its last caption.
    bool findHeader(Page& page, CompleteTable& table, TextElement* first, int& ifirst);

    // ---- The walk (statement_run.cpp) ----

    // Closes the current table and starts a new one.
    void flushTable(bool keepHeader, const QString& newHeaderText, bool keepSkip);
    // "2 DEPOSITS" → "DEPOSITS": drops a leading section number.
    static QString sectionCleanUp(const QString& s);
    // Marks the current table as skipped when an earlier all-activity table with a balance
    // column already holds rows (the later one repeats it).
    void checkBalanceTable();

    // ---- Bank and statement type (bank_detection.cpp) ----

    // The bank the text names, from the code known so far; a known bank is noted in `trace`.
    static int determineBank(const DiagnosticTrace::Sink& trace, const QString& s,
                             int currentOption);
    static int determineType(const QString& s, int currentType);
    // The part of a statement's path that may name its bank: the file's own name, without its
    // folders and extension. Folders are where the user keeps files, not statement content.
    static QString bankNameOfFile(const QString& fileName);
    // Settles bank code and statement type from the file name and page 1 (and, when the type
    // stays unknown, the last pages); repairs a few texts of page 1.
    void scanFirstPage(Page& firstPage, const std::vector<std::unique_ptr<Page>>& pages);

    // ---- Year and period (statement_year.cpp) ----

    // Reads the statement period from the pages before the walk; when one is found, the
    // default year becomes its end's year and the walk's own year rules stand down.
    void findStatementPeriod(const std::vector<std::unique_ptr<Page>>& pages);

    // Whether f prints the statement period again (a page heading): no row, no title.
    bool printsStatementPeriod(const TextElement& f) const;
    // The date-caption rule, run for every element of the page clean-up.
    void applyDateCaptionYear(const TextElement& f);
    // The year and period rules for the element at index i of the walk. True when they end the
    // element's step.
    bool applyYearRules(Page& page, int i);

    // ---- Accounts (statement_run.cpp) ----

    // Finds the account numbers the page prints outside its rows, before the walk breaks texts.
    void collectAccountNumbers(const Page& page);
    // Called as the walk reaches `top`: tables from an account number on belong to its account.
    void reachAccountNumbers(int top);
    // Tables read before the first account number belong to the first one.
    void completeAccountNumbers();

    // ---- Section titles (section_titles.cpp) ----

    // The section-title rules for the element at index i. Returns the index the walk goes on
    // at when a rule ends the element's step (stopPage may then be set); nothing when the row
    // dispatch is to see the element.
    std::optional<int> applySectionTitles(Page& page, int i);

    // ---- Output (statement_output.cpp) ----

    // Turns completeTables into transactions appended to `transactions`.
    void writeTransactions(QList<ParsedTransaction*>& transactions);

    // ---- State of a run ----

    // Every table started, in order; the last one is currentTable.
    std::vector<std::unique_ptr<CompleteTable>> completeTables;
    CompleteTable* currentTable = nullptr;
    // The last table that received rows and is not skipped.
    CompleteTable* lastGoodTable = nullptr;
    // The statement was printed from a web browser.
    bool webPrinted = false;
    // Some page holds text: a statement without transactions is then no scan.
    bool pagesHaveText = false;
    // The account of the tables being read (StatementAccounts key).
    QString currentAccountNumber;
    // The account numbers of the page being walked, by their top, and the next one to reach.
    std::vector<std::pair<int, QString>> accountNumbers;
    std::size_t nextAccountNumber = 0;
    // The balances the statement prints, read before the walk, and how the rows read agree with
    // them.
    StatementCheck::PrintedBalances printedBalances;
    StatementCheck::Result checkResult;
    // What the reader used on the pages besides the rows' cells, for drawing over them.
    StatementMarks marks;
    // The period the statement prints; rows printed without a year are placed in it.
    StatementPeriod statementPeriod;
    // Empty for the whole run; each new table starts with it as its last date.
    QString lastDate;
    // Per page: a date caption was seen (year rule) and the rest of the page is ignored.
    bool dateCaptionSeen = false;
    bool stopPage = false;

private:
    ConversionContext& m_context;
    int m_pdfLibrary = 0;
};

} // namespace kelvrik
