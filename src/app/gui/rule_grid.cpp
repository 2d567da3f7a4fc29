#include "rule_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMetaProperty>
#include <QStringView>
#include <QStyledItemDelegate>

#include <functional>
#include <utility>

namespace kelvrik {

namespace {

// Hands every finished cell edit to the grid instead of writing it into the model, so the grid
// can refuse or clean the text before it becomes part of a rule.
class CommitDelegate : public QStyledItemDelegate {
public:
    using Commit = std::function<void(int row, int column, const QString& text)>;

    CommitDelegate(Commit commit, QObject* parent)
        : QStyledItemDelegate(parent), m_commit(std::move(commit)) {}

    void setModelData(QWidget* editor, QAbstractItemModel* /*model*/,
                      const QModelIndex& index) const override {
        const QMetaProperty value = editor->metaObject()->userProperty();
        m_commit(index.row(), index.column(), value.read(editor).toString());
    }

private:
    Commit m_commit;
};

} // namespace

RuleGrid::RuleGrid(QWidget* parent) : QTableWidget(1, 2, parent) {
    setItemDelegate(new CommitDelegate(
        [this](int row, int column, const QString& text) { commitEdit(row, column, text); }, this));

    // Patterns and outputs share the width: both are names of about the same length.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setVisible(false);
    const int rowHeight = fontMetrics().height() + 4;
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);

    // Removing rows from outside (setRowCount(0), removeRow) still leaves one row to type into.
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] {
        if (rowCount() == 0) {
            insertRow(0);
        }
    });
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        m_focusWatch = connect(app, &QApplication::focusChanged, this, &RuleGrid::onFocusChanged);
    }
}

RuleGrid::~RuleGrid() {
    // The base class destructors move the focus and delete the model; this part is gone by then.
    disconnect(m_focusWatch);
    disconnect(model(), nullptr, this, nullptr);
}

void RuleGrid::setTitles(const QString& inputTitle, const QString& outputTitle) {
    setHorizontalHeaderLabels({inputTitle, outputTitle});
}

QStringList RuleGrid::lines() const {
    QStringList result;
    result.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row) {
        const QString pattern = cellText(row, 0);
        const QString output = cellText(row, 1);
        if (!pattern.isEmpty() || !output.isEmpty()) {
            result.append(pattern + u'=' + output);
        }
    }
    return result;
}

void RuleGrid::setLines(const QStringList& lines) {
    // An edit still open belongs to the rows being replaced.
    if (QWidget* editor = indexWidget(currentIndex()); editor && state() == EditingState) {
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    const bool endsBlank = !lines.isEmpty() && (lines.last().isEmpty() || lines.last() == u"=");
    setUpdatesEnabled(false);
    clearContents();
    setRowCount(static_cast<int>(lines.size()) + (endsBlank ? 0 : 1));
    for (int row = 0; row < lines.size(); ++row) {
        const QString& line = lines[row];
        const qsizetype equals = line.indexOf(u'=');
        const QString pattern = equals < 0 ? line : line.left(equals);
        const QString output = equals < 0 ? QString() : line.mid(equals + 1);
        setItem(row, 0, new QTableWidgetItem(pattern));
        setItem(row, 1, new QTableWidgetItem(output));
    }
    setUpdatesEnabled(true);
}

void RuleGrid::commitEdit(int row, int column, const QString& text) {
    QString value = text;
    if (column == 0) {
        // The rule is stored as "pattern=output": an "=" in the pattern would move the split.
        value.remove(u'=');
        if (repeatsPattern(row, value)) {
            return; // the cell keeps its previous text
        }
    }
    if (value == cellText(row, column)) {
        return;
    }
    if (QTableWidgetItem* cell = item(row, column)) {
        cell->setText(value);
    } else {
        setItem(row, column, new QTableWidgetItem(value));
    }
    keepBlankLastRow();
    emit rulesEdited();
}

bool RuleGrid::repeatsPattern(int row, const QString& pattern) const {
    const QStringView key = QStringView(pattern).trimmed();
    if (key.isEmpty()) {
        return false;
    }
    for (int other = 0; other < rowCount(); ++other) {
        if (other == row) {
            continue;
        }
        const QTableWidgetItem* cell = item(other, 0);
        if (cell == nullptr) {
            continue;
        }
        const QString otherPattern = cell->text();
        if (QStringView(otherPattern).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QString RuleGrid::cellText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell == nullptr ? QString() : cell->text();
}

void RuleGrid::keepBlankLastRow() {
    const int last = rowCount() - 1;
    if (last < 0 || !cellText(last, 0).isEmpty() || !cellText(last, 1).isEmpty()) {
        insertRow(last + 1);
    }
}

void RuleGrid::onFocusChanged(QWidget* old, QWidget* now) {
    // Focus going nowhere (another program became active) is not leaving: it comes back here.
    if (now == nullptr || !holds(old) || holds(now)) {
        return;
    }
    if (state() == EditingState) {
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    emit left();
}

bool RuleGrid::holds(const QWidget* widget) const {
    // Follows parents across windows too, so a cell editor's own pop-up menu counts as inside.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w == this) {
            return true;
        }
    }
    return false;
}

} // namespace kelvrik
