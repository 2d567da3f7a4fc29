/*
 * Builds one coloured label per loaded statement from two stored inputs, the list of checks and
 * the wording. Either setter stores its copy and calls showLines, which throws the old labels away
 * and makes new ones, so the two can be called in any order. For each label toneOf turns the check
 * into a tone and styleOf turns that into colours. The delegate works apart from this: it
 * recolours list rows from two model roles.
 */
#include "statement_check_panel.h"

#include "transaction_list_model.h"

#include <QLabel>
#include <QLayoutItem>
#include <QVBoxLayout>

namespace kelvrik {

namespace {

struct ToneStyle {
    const char* name;
    const char* sheet;
};

// Dark text on a light ground: readable in light and dark themes alike.
ToneStyle styleOf(StatementCheckPanel::Tone tone) {
    switch (tone) {
    case StatementCheckPanel::Tone::Balanced:
        return {"balanced", "background:#dcf2e0; color:#14532d; border:1px solid #9fd4aa;"};
    case StatementCheckPanel::Tone::Differs:
        return {"differs", "background:#fff1cc; color:#6b3f00; border:1px solid #e8c060;"};
    case StatementCheckPanel::Tone::Unchecked:
        break;
    }
    return {"unchecked", "background:#ececec; color:#3c3c3c; border:1px solid #c8c8c8;"};
}

// The printed totals against the rows read, one per side, and why rows are marked.
QString toolTipOf(const ConversionSession::CheckedStatement& check,
                  const StatementCheckPanel::Texts& texts) {
    QStringList lines;
    for (const StatementCheck::SideTotals& side : check.result.totals)
        lines << side.comparison(texts.lines.check);
    if (check.result.rowsOutsidePeriod > 0)
        lines << texts.rowsMarked;
    return lines.join(u'\n');
}

} // namespace

StatementCheckPanel::StatementCheckPanel(QWidget* parent) : QWidget(parent) {
    m_lines = new QVBoxLayout(this);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(2);
    hide();
}

StatementCheckPanel::Tone
StatementCheckPanel::toneOf(const ConversionSession::CheckedStatement& check) {
    // Tested before the outcome, so a bank file stays Unchecked even if its result says Balanced.
    if (check.bankFile)
        return Tone::Unchecked;
    switch (check.result.outcome) {
    case StatementCheck::Outcome::Balanced:
        return Tone::Balanced;
    case StatementCheck::Outcome::Differs:
        return Tone::Differs;
    case StatementCheck::Outcome::CannotCheck:
        break;
    }
    return Tone::Unchecked;
}

void StatementCheckPanel::showChecks(const QList<ConversionSession::CheckedStatement>& checks) {
    m_checks = checks;
    showLines();
}

void StatementCheckPanel::setTexts(const Texts& texts) {
    m_texts = texts;
    showLines();
}

void StatementCheckPanel::showLines() {
    // takeAt gives up the layout item, which does not own its label, so both are deleted. The
    // label goes first, since it is reached through the item. takeAt returns null once the layout
    // is empty, which ends the loop.
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ConversionSession::CheckedStatement& check : std::as_const(m_checks)) {
        auto* line = new QLabel(check.line(m_texts.lines), this);
        line->setObjectName(QStringLiteral("laStatementCheck"));
        const ToneStyle style = styleOf(toneOf(check));
        line->setProperty("tone", QString::fromLatin1(style.name));
        // Each sheet has to end with a semicolon, as the padding follows straight after it in the
        // same rule.
        line->setStyleSheet(
            QStringLiteral("QLabel { %1 padding:2px 6px; }").arg(QString::fromLatin1(style.sheet)));
        line->setToolTip(toolTipOf(check, m_texts));
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->setWordWrap(true);
        m_lines->addWidget(line);
    }
    setVisible(!m_checks.isEmpty());
}

void OutsidePeriodDelegate::initStyleOption(QStyleOptionViewItem* option,
                                            const QModelIndex& index) const {
    // The base call fills the option from the model and could overwrite the colours if it came
    // last.
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(TransactionListModel::OutsidePeriodRole).toBool()) {
        option->backgroundBrush = QColor(0xff, 0xe0, 0x9e);
        option->palette.setColor(QPalette::Text, QColor(0x3a, 0x26, 0x00));
    }
    // Converted before or loaded twice: greyed, in italics.
    if (index.data(TransactionListModel::ConvertedRole).toBool()) {
        // Runs second, so a row with both roles keeps the amber ground but gets grey italic text
        // in place of the dark brown.
        option->palette.setColor(QPalette::Text, QColor(0x80, 0x80, 0x80));
        option->font.setItalic(true);
    }
}

} // namespace kelvrik
