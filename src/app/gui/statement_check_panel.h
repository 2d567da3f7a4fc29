#pragma once

#include "conversion_session.h"

#include <QList>
#include <QStyledItemDelegate>
#include <QWidget>

class QVBoxLayout;

// Above the preview: one line per statement loaded, saying whether the rows read add up to the
// balances and totals it prints. Green when they do, amber when they differ, grey when the
// statement cannot be checked (and for OFX family files, which show their closing balance).
class StatementCheckPanel : public QWidget {
public:
    explicit StatementCheckPanel(QWidget* parent = nullptr);

    // Shows a line for each statement; hides the panel when there is none.
    void showChecks(const QList<ConversionSession::CheckedStatement>& checks);

    // The colour a line gets.
    enum class Tone { Balanced, Differs, Unchecked };
    static Tone toneOf(const ConversionSession::CheckedStatement& check);

private:
    QVBoxLayout* m_lines = nullptr;
};

// Paints the preview's rows dated outside their statement's period on an amber ground, and the
// rows converted before (or loaded twice) grey.
class OutsidePeriodDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
