#pragma once

#include <QStringList>
#include <QTableWidget>

namespace kelvrik {

// One grid of mapping rules: an input pattern and an output per row, row order being the order
// of precedence. The grid always shows at least one row, and a blank row at the end takes a new
// rule; when it is filled another blank row appears. A pattern is unique within the grid: an
// edit that would repeat another row's pattern (ignoring letter case) is undone.
class RuleGrid : public QTableWidget {
    Q_OBJECT

public:
    explicit RuleGrid(QWidget* parent = nullptr);
    ~RuleGrid() override;

    // The two column titles ("Input Payee", "Output Payee").
    void setTitles(const QString& inputTitle, const QString& outputTitle);

    // The rules as "pattern=output" lines in row order; rows whose pattern and output are both
    // empty are left out, a row with only one of them is kept (an offered rule reads
    // "pattern=").
    QStringList lines() const;
    // Replaces every row by the given lines (text before the first "=" is the pattern, the rest
    // the output).
    void setLines(const QStringList& lines);

signals:
    // The keyboard focus left the grid (an open edit is committed first).
    void left();
    // A cell's text was changed by the user.
    void rulesEdited();

private:
    // Applies a finished cell edit: drops "=" from a pattern and refuses a repeated pattern.
    void commitEdit(int row, int column, const QString& text);
    bool repeatsPattern(int row, const QString& pattern) const;
    QString cellText(int row, int column) const;
    void keepBlankLastRow();
    void onFocusChanged(QWidget* old, QWidget* now);
    bool holds(const QWidget* widget) const;

    // Watches the application's focus for left().
    QMetaObject::Connection m_focusWatch;
};

} // namespace kelvrik
