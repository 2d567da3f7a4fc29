/*
 * Builds a modal dialog from a handful of text lines and two buttons, and places it over the main
 * window when there is one. The constructor takes its size from noticeSize and its rich text from
 * bodyText, and both the size and the title have a fallback for a null window.
 */
#include "first_run_notice.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRect>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kelvrik {

namespace {

constexpr QSize sizeWithoutWindow(300, 200);

// 70 % of the main window's width and 80 % of its height.
QSize noticeSize(const QWidget* mainWindow) {
    if (mainWindow == nullptr) {
        return sizeWithoutWindow;
    }
    // Multiplying before dividing matters, since 7 / 10 alone is 0 in integers: a 1000 × 700
    // window gives 700 × 560.
    return {mainWindow->width() * 7 / 10, mainWindow->height() * 8 / 10};
}

} // namespace

FirstRunNotice::FirstRunNotice(QWidget* mainWindow, const QString& guideUrl, const Texts& texts)
    : QDialog(mainWindow) {
    setModal(true);
    setWindowTitle(mainWindow == nullptr ? QString() : mainWindow->windowTitle());

    auto* body = new QTextBrowser(this);
    body->setOpenExternalLinks(true);
    body->setHtml(bodyText(texts));

    auto* openGuide = new QPushButton(texts.openGuide, this);
    // Push buttons in a dialog are auto-default, so without this the guide button could take the
    // Enter key from Ok when focused.
    openGuide->setAutoDefault(false);
    connect(openGuide, &QPushButton::clicked, this,
            [guideUrl] { QDesktopServices::openUrl(QUrl(guideUrl)); });
    auto* ok = new QPushButton(texts.ok, this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(openGuide);
    buttons->addStretch();
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(body, 1);
    layout->addLayout(buttons);

    QRect frame(QPoint(), noticeSize(mainWindow));
    if (mainWindow != nullptr) {
        // A dialog's geometry is in screen coordinates, so the window's centre is mapped to the
        // screen first.
        frame.moveCenter(mainWindow->mapToGlobal(mainWindow->rect().center()));
        setGeometry(frame);
    } else {
        resize(frame.size());
    }
}

// Each line is escaped before the breaks are added, so markup in a text shows literally while the
// breaks still work. Lines A, B and C give A<br><br>B<br>C; a single line stays without a break.
QString FirstRunNotice::bodyText(const Texts& texts) {
    QStringList lines;
    for (const QString& line : texts.lines)
        lines << line.toHtmlEscaped();
    // An empty line below the first one.
    if (lines.size() > 1)
        lines[1].prepend(QStringLiteral("<br>"));
    return lines.join(QStringLiteral("<br>"));
}

} // namespace kelvrik
