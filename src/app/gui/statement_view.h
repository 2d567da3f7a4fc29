#pragma once

#include "conversion_session.h"

#include <QCache>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace kelvrik {

class PageRenderer;

// The pages of one statement stacked top to bottom, drawn by the engine that read them with the
// reader's boxes over them. Pages are drawn when first shown and kept in a cache, so that a long
// statement opens at once.
class StatementPages : public QWidget {
    Q_OBJECT

public:
    explicit StatementPages(QWidget* parent = nullptr);
    ~StatementPages() override;

    // Shows `statement` (nullptr: nothing); `isChecked` tells how a row is drawn.
    void setStatement(const ConversionSession::CheckedStatement* statement,
                      std::function<bool(const ParsedTransaction*)> isChecked);
    // Device pixels per reader pixel (the reader's pages are 300 dots per inch).
    double scale() const { return m_scale; }
    void setScale(double scale);
    // The widest page's width in reader pixels (0 without a statement).
    int widestPage() const;
    // The page (from 1) at a height of the widget, and the top of a page.
    int pageAt(int y) const;
    int pageTop(int page) const;
    // The selected row's boxes are drawn highlighted; the rectangle around them, else empty.
    QRect select(const ParsedTransaction* row);
    const ParsedTransaction* selected() const { return m_selected; }
    // Where a box of the reader's page stands in the widget.
    QRect boxRect(const PageBox& box) const;
    // The rows' check boxes changed: the boxes are drawn again.
    void refresh();
    QSize sizeHint() const override;

signals:
    void rowClicked(ParsedTransaction* row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect pageRect(int page) const;
    const QImage* pageImage(int page);

    const ConversionSession::CheckedStatement* m_statement = nullptr;
    std::function<bool(const ParsedTransaction*)> m_isChecked;
    const ParsedTransaction* m_selected = nullptr;
    std::unique_ptr<PageRenderer> m_renderer;
    bool m_rendererTried = false;
    double m_scale = 0.3;
    QCache<int, QImage> m_images;
};

// The "Statement" tab: which statement, zoom (fit width, larger, smaller, Ctrl+wheel), a legend
// of the colours, and the pages. Page Up and Page Down go a page at a time.
class StatementView : public QWidget {
    Q_OBJECT

public:
    // The captions of the bar, its tooltips and the text of the empty view.
    struct Texts {
        QString fitWidth = QStringLiteral("Fit width");
        QString smaller = QStringLiteral("Smaller (Ctrl+wheel)");
        QString larger = QStringLiteral("Larger (Ctrl+wheel)");
        QString rows = QStringLiteral("Rows");
        QString captions = QStringLiteral("Captions");
        QString checkFigures = QStringLiteral("Balances, totals");
        QString likelyMisses = QStringLiteral("Not read");
        QString noStatement = QStringLiteral("Load a PDF statement to see its pages here.");
    };

    explicit StatementView(QWidget* parent = nullptr);

    // Shows `texts` in place of the current ones (another language).
    void setTexts(const Texts& texts);

    // The statements loaded; only PDF statements have pages to show.
    void setStatements(const QList<ConversionSession::CheckedStatement>& statements,
                       std::function<bool(const ParsedTransaction*)> isChecked);
    // Brings the row's statement and page into view with its boxes highlighted.
    void showRow(const ParsedTransaction* row);
    void refresh();
    StatementPages& pages() { return *m_pages; }
    const QList<ConversionSession::CheckedStatement>& statements() const { return m_statements; }

signals:
    void rowClicked(ParsedTransaction* row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showStatement(int index);
    void zoomBy(double factor);
    void fitWidth();
    void goToPage(int step);

    QList<ConversionSession::CheckedStatement> m_statements;
    std::function<bool(const ParsedTransaction*)> m_isChecked;
    QComboBox* m_choice = nullptr;
    QToolButton* m_fit = nullptr;
    QToolButton* m_smaller = nullptr;
    QToolButton* m_larger = nullptr;
    QLabel* m_legendRows = nullptr;
    QLabel* m_legendCaptions = nullptr;
    QLabel* m_legendCheckFigures = nullptr;
    QLabel* m_legendLikelyMisses = nullptr;
    QLabel* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    StatementPages* m_pages = nullptr;
    bool m_fitsWidth = true;
};

} // namespace kelvrik
