#include "source_view.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringListModel>

#include <algorithm>

namespace kelvrik {

// Rows all share the size of the longest line, so the view never measures them one by one.
class SourceView::LinesModel : public QStringListModel {
public:
    using QStringListModel::QStringListModel;

    QSize rowSize;

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::SizeHintRole)
            return rowSize;
        return QStringListModel::data(index, role);
    }
};

SourceView::SourceView(QWidget* parent) : QListView(parent), m_model(new LinesModel(this)) {
    setModel(m_model);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void SourceView::setLines(const QStringList& lines) {
    // The font has one width for every character: the longest line in characters is the widest.
    qsizetype longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, line.size());
    const QFontMetrics metrics(font());
    m_model->rowSize =
        QSize(int(longest + 2) * metrics.horizontalAdvance(u'M') + 8, metrics.height() + 2);
    m_model->setStringList(lines);
}

QStringList SourceView::lines() const {
    return m_model->stringList();
}

} // namespace kelvrik
