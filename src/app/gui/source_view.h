#pragma once

#include <QListView>
#include <QStringList>

class QStringListModel;

namespace kelvrik {

// The raw text of the last input, one list row per line, in a fixed-width font: a file of half a
// million lines shows at once and scrolls smoothly, and long lines scroll sideways instead of
// being cut off. Ctrl+C copies the current line.
class SourceView : public QListView {
    Q_OBJECT

public:
    explicit SourceView(QWidget* parent = nullptr);

    void setLines(const QStringList& lines);
    QStringList lines() const;

private:
    class LinesModel;
    LinesModel* m_model;
};

} // namespace kelvrik
