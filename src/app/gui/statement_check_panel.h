#pragma once

#include "conversion_session.h"

#include <QList>
#include <QStyledItemDelegate>
#include <QWidget>

class QVBoxLayout;

namespace kelvrik {

// Above the preview: one line per statement loaded, saying whether the rows read add up to the
// balances and totals it prints. Green when they do, amber when they differ, grey when the
// statement cannot be checked (and for OFX family files, which show their closing balance).
class StatementCheckPanel : public QWidget {
public:
    // The words of the lines and of their tooltips.
    struct Texts {
        ConversionSession::CheckedStatement::Wording lines;
        QString rowsMarked =
            QStringLiteral("Rows dated outside the statement period are marked in the list.");
    };

    explicit StatementCheckPanel(QWidget* parent = nullptr);

    // Shows a line for each statement; hides the panel when there is none.
    void showChecks(const QList<ConversionSession::CheckedStatement>& checks);
    // Words the lines shown, and those to come, in `texts` (another language).
    void setTexts(const Texts& texts);

    // The colour a line gets.
    enum class Tone { Balanced, Differs, Unchecked };
    static Tone toneOf(const ConversionSession::CheckedStatement& check);

private:
    void showLines();

    QVBoxLayout* m_lines = nullptr;
    Texts m_texts;
    QList<ConversionSession::CheckedStatement> m_checks;
};

// Paints the preview's rows dated outside their statement's period on an amber ground, and the
// rows converted before (or loaded twice) grey.
class OutsidePeriodDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace kelvrik
