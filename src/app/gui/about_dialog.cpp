/*
 * Builds a modal box from an icon, a few lines of text and an OK button, and opens the product
 * page in the system's browser on request. The link is a label that turns mouse and key events
 * into one stored callback; the dialog supplies that callback, which builds the address through
 * linkTarget() at the moment of the click.
 */
#include "about_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace kelvrik {

namespace {

const QString productName = QStringLiteral("Kelvrik");
constexpr int iconSize = 48;

// A web address shown in the link colour; it is underlined while the mouse is over it and a
// click (or Enter/Space when it has the focus) runs `open`.
class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, std::function<void()> open, QWidget* parent)
        : QLabel(text, parent), m_open(std::move(open)) {
        // Without this QLabel guesses the format, and text that looks like markup would be
        // rendered instead of shown as written.
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        QPalette linkColours = palette();
        // QLabel draws plain text in the WindowText role, so the link colour has to be copied into
        // that role to show.
        linkColours.setColor(QPalette::WindowText, linkColours.color(QPalette::Link));
        setPalette(linkColours);
        setUnderlined(false);
    }

protected:
    void enterEvent(QEnterEvent* event) override {
        setUnderlined(true);
        QLabel::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        setUnderlined(false);
        QLabel::leaveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The label that took the press also gets the release, even outside its area; the
        // rectangle test lets the user cancel by dragging off before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_open();
        }
        QLabel::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            event->key() == Qt::Key_Space) {
            m_open();
            // Skipping the base class leaves the event accepted. Passed on, Enter would reach the
            // dialog and press its default OK button, closing the box.
            return;
        }
        QLabel::keyPressEvent(event);
    }

private:
    void setUnderlined(bool underlined) {
        QFont linkFont = font();
        linkFont.setUnderline(underlined);
        setFont(linkFont);
    }

    std::function<void()> m_open;
};

QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

AboutDialog::AboutDialog(const QString& versionText, const QString& productPage, QWidget* parent,
                         const Texts& texts)
    : QDialog(parent) {
    setWindowTitle(texts.title);
    setModal(true);

    auto* iconLabel = new QLabel(this);
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        iconLabel->setPixmap(icon.pixmap(iconSize, iconSize));
    }
    iconLabel->setAlignment(Qt::AlignTop);

    // The callback holds its own copies of both strings, since it runs long after the
    // constructor's reference parameters may have gone.
    auto* link = new LinkLabel(
        productPage,
        [productPage, versionText] {
            QDesktopServices::openUrl(linkTarget(productPage, versionText));
        },
        this);
    link->setObjectName(QStringLiteral("productLink"));

    auto* lines = new QVBoxLayout;
    lines->addWidget(boldLabel(productName, this));
    lines->addWidget(new QLabel(texts.version.arg(versionText), this));
    lines->addWidget(link);
    // The stretch takes up spare height, keeping the text lines together at the top beside the
    // icon.
    lines->addStretch();

    auto* body = new QHBoxLayout;
    body->addWidget(iconLabel);
    body->addLayout(lines, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(texts.ok, QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
    // The dialog keeps to the size its layout asks for, so longer texts widen it and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QUrl AboutDialog::linkTarget(const QString& productPage, const QString& versionText) {
    // The query is appended as plain text, so productPage must not carry a query or fragment of
    // its own. Version text "2.1" gives an address ending in "Kelvrik-2.1".
    return QUrl(productPage + QStringLiteral("?utm_source=app-win&utm_campaign=about&utm_medium=") +
                productName + u'-' + versionText);
}

} // namespace kelvrik
