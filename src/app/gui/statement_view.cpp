/*
 * Shows the pages of a PDF statement with marks over them and links the marks to transaction rows.
 * StatementView keeps the statements that have pages and hands a pointer to one of them to
 * StatementPages, which stacks, renders and caches its pages. Sizes and boxes come in reader
 * pixels and are multiplied by one scale to give widget pixels; a click is divided by it to find a
 * row. A click comes out as rowClicked, and showRow goes the other way, from a row to its place on
 * a page.
 */
#include "statement_view.h"

#include "page_renderer.h"
#include "parsed_transaction.h"
#include "statement_pictures.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kelvrik {

namespace {

using Kind = StatementPictures::Kind;

constexpr double kReaderDotsPerInch = 300;
// Space around and between pages, in widget pixels.
constexpr int kMargin = 8;
constexpr double kSmallest = 0.08;
constexpr double kLargest = 1.2;
constexpr double kZoomStep = 1.25;
// Pages kept drawn, in kilobytes: about twenty Letter pages at a readable size.
constexpr int kCacheKilobytes = 80 * 1024;

// A square in the colour the pages use for `kind`, and its caption.
QString legendText(Kind kind, const QString& caption) {
    return QStringLiteral("<span style=\"color:%1\">\u25a0</span> %2")
        .arg(StatementPictures::colourOf(kind).name(), caption.toHtmlEscaped());
}

QLabel* legendEntry(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::RichText);
    return label;
}

} // namespace

StatementPages::StatementPages(QWidget* parent) : QWidget(parent) {
    m_images.setMaxCost(kCacheKilobytes);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

// Defined here, where PageRenderer is complete: the header only declares it, and unique_ptr needs
// the whole type to delete it.
StatementPages::~StatementPages() = default;

// The statement is not copied, so it must outlive its display here. The selection and renderer
// belong to the previous statement, and cached images are keyed by page number alone, so all are
// dropped; otherwise page 1 of the old statement would appear as page 1 of the new.
void StatementPages::setStatement(const ConversionSession::CheckedStatement* statement,
                                  std::function<bool(const ParsedTransaction*)> isChecked) {
    m_statement = statement;
    m_isChecked = std::move(isChecked);
    m_selected = nullptr;
    m_renderer.reset();
    m_rendererTried = false;
    m_images.clear();
    updateGeometry();
    adjustSize();
    update();
}

void StatementPages::setScale(double scale) {
    scale = std::clamp(scale, kSmallest, kLargest);
    // A change this small would show no difference but throw away every cached image, for instance
    // when the same width is fitted again.
    if (std::fabs(scale - m_scale) < 1e-4)
        return;
    m_scale = scale;
    m_images.clear();
    // The scroll area does not resize its widget, so the widget takes its new size from sizeHint
    // itself.
    updateGeometry();
    adjustSize();
    update();
}

int StatementPages::widestPage() const {
    if (!m_statement)
        return 0;
    int widest = 0;
    for (const auto& size : m_statement->marks.pageSizes)
        widest = std::max(widest, size.width);
    return widest;
}

// Adds up the heights of the pages before this one. With pages 3300 high at scale 0.3, each is 990
// tall: page 1 starts at 8, page 2 at 8 + 990 + 8 = 1006. A number out of range gives an empty
// rectangle.
QRect StatementPages::pageRect(int page) const {
    if (!m_statement || page < 1 || page > int(m_statement->marks.pageSizes.size()))
        return {};
    int top = kMargin;
    for (int p = 1; p < page; ++p)
        top += int(m_statement->marks.pageSizes[std::size_t(p - 1)].height * m_scale) + kMargin;
    const auto& size = m_statement->marks.pageSizes[std::size_t(page - 1)];
    return {kMargin, top, int(size.width * m_scale), int(size.height * m_scale)};
}

int StatementPages::pageTop(int page) const {
    return pageRect(page).top();
}

// The gap below a page counts as part of it. QRect::bottom is the last pixel row inside, so in the
// example of pageRect page 1 ends at 997: y = 1004 is still page 1, 1005 is page 2. Heights past
// the end give the last page.
int StatementPages::pageAt(int y) const {
    if (!m_statement)
        return 0;
    const int pages = int(m_statement->marks.pageSizes.size());
    for (int page = 1; page <= pages; ++page) {
        if (y < pageRect(page).bottom() + kMargin)
            return page;
    }
    return pages;
}

QSize StatementPages::sizeHint() const {
    if (!m_statement || m_statement->marks.pageSizes.empty())
        return {kMargin * 2, kMargin * 2};
    const QRect last = pageRect(int(m_statement->marks.pageSizes.size()));
    return {int(widestPage() * m_scale) + 2 * kMargin, last.bottom() + kMargin};
}

const QImage* StatementPages::pageImage(int page) {
    if (QImage* cached = m_images.object(page))
        return cached;
    // Opening is tried once per statement: if it gives no renderer, later pages go straight to the
    // blank image instead of trying again.
    if (!m_rendererTried) {
        m_rendererTried = true;
        m_renderer = StatementPictures::openRenderer(*m_statement);
    }
    const QRect rect = pageRect(page);
    const double ratio = devicePixelRatioF();
    QImage image;
    if (m_renderer)
        image = StatementPictures::imageOf(
            m_renderer->render(page - 1, kReaderDotsPerInch * m_scale * ratio));
    if (image.isNull()) {
        image = QImage(int(rect.width() * ratio), int(rect.height() * ratio), QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    image.setDevicePixelRatio(ratio);
    // Cost in kilobytes, the unit of the cache limit. A Letter page of 765 by 990 pixels at 4
    // bytes each costs 2958, so 27 of them fit.
    const int cost = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    auto* kept = new QImage(std::move(image));
    m_images.insert(page, kept, cost);
    // The cache owns the image now and deletes it at once if its cost is above the limit, so it is
    // looked up again and the result may be null. A later insert can delete the image too, so the
    // pointer is for immediate use.
    return m_images.object(page);
}

void StatementPages::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The constructor promised opaque painting, so Qt does not clear the ground and the gaps
    // between pages have to be filled here.
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    if (!m_statement)
        return;
    const int pages = int(m_statement->marks.pageSizes.size());
    const StatementPictures::RowLook look{m_isChecked, m_selected};
    // Only the pages in sight are drawn: the widget is as tall as all of them.
    const QRect shown = event->rect().intersected(visibleRegion().boundingRect());
    for (int page = 1; page <= pages; ++page) {
        const QRect rect = pageRect(page);
        if (rect.top() > shown.bottom())
            break;
        if (!rect.intersects(shown))
            continue;
        if (const QImage* image = pageImage(page))
            painter.drawImage(rect, *image);
        // Marks are painted from the page's own corner and clipped to the page, so that none
        // spills into the gap; restore undoes both before the next page.
        painter.save();
        painter.translate(rect.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), rect.size()));
        painter.setRenderHint(QPainter::Antialiasing);
        StatementPictures::paintMarks(painter, m_scale, page, *m_statement, look);
        painter.restore();
    }
}

void StatementPages::mousePressEvent(QMouseEvent* event) {
    if (!m_statement || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    const int page = pageAt(at.y());
    const QRect rect = pageRect(page);
    if (!rect.contains(at))
        return;
    const int x = int((at.x() - rect.left()) / m_scale);
    const int y = int((at.y() - rect.top()) / m_scale);
    if (ParsedTransaction* row = StatementPictures::rowAt(*m_statement, page, x, y))
        emit rowClicked(row);
}

QRect StatementPages::select(const ParsedTransaction* row) {
    m_selected = row;
    update();
    // Starts null, and a null rectangle adds nothing to a union, so the first box sets it. A row
    // with boxes on two pages gets one rectangle across both.
    QRect around;
    if (!row)
        return around;
    for (const SourceBox& source : row->sourceBoxes())
        around = around.united(boxRect(source.box));
    return around;
}

QRect StatementPages::boxRect(const PageBox& box) const {
    const QRect page = pageRect(box.page);
    return {page.left() + int(box.left * m_scale), page.top() + int(box.top * m_scale),
            std::max(1, int(box.width * m_scale)), std::max(1, int(box.height * m_scale))};
}

void StatementPages::refresh() {
    update();
}

StatementView::StatementView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_choice = new QComboBox;
    m_choice->setObjectName(QStringLiteral("StatementChoice"));
    m_choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_fit = new QToolButton;
    m_fit->setObjectName(QStringLiteral("btFitWidth"));
    m_smaller = new QToolButton;
    m_smaller->setObjectName(QStringLiteral("btZoomOut"));
    m_smaller->setText(QStringLiteral("\u2212"));
    m_smaller->setShortcut(QKeySequence::ZoomOut);
    m_larger = new QToolButton;
    m_larger->setObjectName(QStringLiteral("btZoomIn"));
    m_larger->setText(QStringLiteral("+"));
    m_larger->setShortcut(QKeySequence::ZoomIn);
    m_legendRows = legendEntry("laLegendRows");
    m_legendCaptions = legendEntry("laLegendCaptions");
    m_legendCheckFigures = legendEntry("laLegendCheckFigures");
    m_legendLikelyMisses = legendEntry("laLegendLikelyMisses");
    bar->addWidget(m_choice);
    bar->addWidget(m_fit);
    bar->addWidget(m_smaller);
    bar->addWidget(m_larger);
    bar->addSpacing(12);
    for (QLabel* legend :
         {m_legendRows, m_legendCaptions, m_legendCheckFigures, m_legendLikelyMisses})
        bar->addWidget(legend);
    bar->addStretch(1);
    layout->addLayout(bar);

    m_empty = new QLabel;
    m_empty->setObjectName(QStringLiteral("laNoStatement"));
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty, 1);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("StatementScroll"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_pages = new StatementPages;
    m_pages->setObjectName(QStringLiteral("StatementPages"));
    m_scroll->setWidget(m_pages);
    // The viewport gets the wheel and resize events, the scroll area itself the keys, so both are
    // watched.
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->installEventFilter(this);
    layout->addWidget(m_scroll, 1);
    m_scroll->hide();

    connect(m_choice, &QComboBox::currentIndexChanged, this, &StatementView::showStatement);
    connect(m_fit, &QToolButton::clicked, this, [this] {
        m_fitsWidth = true;
        fitWidth();
    });
    connect(m_smaller, &QToolButton::clicked, this, [this] { zoomBy(1 / kZoomStep); });
    connect(m_larger, &QToolButton::clicked, this, [this] { zoomBy(kZoomStep); });
    connect(m_pages, &StatementPages::rowClicked, this, &StatementView::rowClicked);
    setTexts(Texts());
}

void StatementView::setTexts(const Texts& texts) {
    m_fit->setText(texts.fitWidth);
    m_smaller->setToolTip(texts.smaller);
    m_larger->setToolTip(texts.larger);
    m_legendRows->setText(legendText(Kind::Row, texts.rows));
    m_legendCaptions->setText(legendText(Kind::Caption, texts.captions));
    m_legendCheckFigures->setText(legendText(Kind::CheckFigure, texts.checkFigures));
    m_legendLikelyMisses->setText(legendText(Kind::LikelyMiss, texts.likelyMisses));
    m_empty->setText(texts.noStatement);
}

void StatementView::setStatements(const QList<ConversionSession::CheckedStatement>& statements,
                                  std::function<bool(const ParsedTransaction*)> isChecked) {
    m_statements.clear();
    for (const ConversionSession::CheckedStatement& statement : statements) {
        if (!statement.bankFile && !statement.marks.pageSizes.empty())
            m_statements.append(statement);
    }
    m_isChecked = std::move(isChecked);
    // Filling the box makes its first item current, which would call showStatement halfway
    // through; it is called once at the end instead. Items stand in the order of m_statements, so
    // one index serves for both.
    m_choice->blockSignals(true);
    m_choice->clear();
    for (const ConversionSession::CheckedStatement& statement : std::as_const(m_statements))
        m_choice->addItem(statement.fileName);
    m_choice->blockSignals(false);
    m_choice->setVisible(m_statements.size() > 1);
    m_empty->setVisible(m_statements.isEmpty());
    m_scroll->setVisible(!m_statements.isEmpty());
    // The pages point into m_statements, so they are set again after each rebuild of the list, to
    // nothing when it is empty.
    showStatement(m_statements.isEmpty() ? -1 : 0);
}

void StatementView::showStatement(int index) {
    const bool valid = index >= 0 && index < m_statements.size();
    m_pages->setStatement(valid ? &m_statements[index] : nullptr, m_isChecked);
    if (m_choice->currentIndex() != index && valid) {
        m_choice->blockSignals(true);
        m_choice->setCurrentIndex(index);
        m_choice->blockSignals(false);
    }
    if (m_fitsWidth)
        fitWidth();
}

void StatementView::showRow(const ParsedTransaction* row) {
    if (!row || row->sourceBoxes().empty()) {
        m_pages->select(nullptr);
        return;
    }
    for (qsizetype i = 0; i < m_statements.size(); ++i) {
        if (!m_statements[i].rows.contains(row))
            continue;
        if (m_choice->currentIndex() != i || m_statements.size() == 1)
            showStatement(int(i));
        // Comes after showStatement, which clears the selection and may change the scale the
        // rectangle depends on. The margins are half the rectangle plus some room: 600 by 20 gives
        // 340 and 90 around its centre.
        const QRect around = m_pages->select(row);
        m_scroll->ensureVisible(around.center().x(), around.center().y(), around.width() / 2 + 40,
                                around.height() / 2 + 80);
        return;
    }
    m_pages->select(nullptr);
}

void StatementView::refresh() {
    m_pages->refresh();
}

void StatementView::zoomBy(double factor) {
    // Zooming by hand ends the fit, or the next resize would undo it; the fit button turns it on
    // again.
    m_fitsWidth = false;
    m_pages->setScale(m_pages->scale() * factor);
}

void StatementView::fitWidth() {
    const int widest = m_pages->widestPage();
    if (widest <= 0)
        return;
    const int room = m_scroll->viewport()->width() - 2 * kMargin;
    // A viewport 781 wide leaves 765, and 765 / 2550 gives 0.3 for a Letter page. The floor of 100
    // keeps the ratio positive in a tiny viewport; setScale then raises 100 / 2550 = 0.039 to its
    // smallest scale.
    m_pages->setScale(double(std::max(room, 100)) / widest);
}

void StatementView::goToPage(int step) {
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // A page is scrolled to with its margin above it, so the margin is added to find the page at
    // the top and taken off to place the next. Page Up on page 1 stays there.
    const int page = m_pages->pageAt(bar->value() + kMargin) + step;
    bar->setValue(m_pages->pageTop(std::max(1, page)) - kMargin);
}

bool StatementView::eventFilter(QObject* watched, QEvent* event) {
    // Taken before the scroll area, which would move by its own page step and not to the top of a
    // page.
    if (watched == m_scroll && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
            goToPage(key == Qt::Key_PageDown ? 1 : -1);
            return true;
        }
    }
    // The room for a page is known once the viewport has its size.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_fitsWidth)
        fitWidth();
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            zoomBy(wheel->angleDelta().y() > 0 ? kZoomStep : 1 / kZoomStep);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StatementView::keyPressEvent(QKeyEvent* event) {
    // Keys pressed while the focus is elsewhere in the view, such as on a zoom button, arrive here
    // and not in the filter.
    if (event->key() == Qt::Key_PageDown) {
        goToPage(1);
        return;
    }
    if (event->key() == Qt::Key_PageUp) {
        goToPage(-1);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kelvrik
