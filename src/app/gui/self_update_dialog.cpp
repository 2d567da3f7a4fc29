/*
 * Builds the update offer and runs the update inside the button's click handler, on the GUI
 * thread. updateNow() calls the updater's proceed() and gets control back only through callbacks;
 * progressStatus() and checkForCancel() process pending events there, so clicks and repaints get
 * through while proceed() is still on the stack. m_downloading tells reject() whether that is the
 * case, and m_cancelRequested carries the wish to stop back to the updater. Texts arrive through
 * translate(), and postTranslate() then puts the version line together.
 */
#include "self_update_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace kelvrik {

namespace {

constexpr quint16 kCaptionKey = 31001;
constexpr quint16 kVersionPatternKey = 31002;
constexpr quint16 kDetailsKey = 31003;
constexpr quint16 kUpdateNowKey = 31004;
constexpr quint16 kLaterKey = 31005;

// The download page in the link colour, bold while the mouse is over it; a click opens it.
class PageLink : public QLabel {
public:
    PageLink(const QString& text, std::function<void()> open, QWidget* parent)
        : QLabel(text, parent), m_open(std::move(open)) {
        // Keeps QLabel from guessing the format, so an address is never rendered as rich text.
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
        QPalette linkColours = palette();
        linkColours.setColor(QPalette::WindowText, linkColours.color(QPalette::Link));
        setPalette(linkColours);
    }

protected:
    void enterEvent(QEnterEvent* event) override {
        setBold(true);
        QLabel::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        setBold(false);
        QLabel::leaveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Letting go outside the label opens nothing, so a press can be taken back by dragging off
        // the link.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_open();
        QLabel::mouseReleaseEvent(event);
    }

private:
    void setBold(bool bold) {
        QFont linkFont = font();
        linkFont.setBold(bold);
        setFont(linkFont);
    }

    std::function<void()> m_open;
};

} // namespace

SelfUpdateDialog::SelfUpdateDialog(const QString& version, const QString& description,
                                   SelfUpdater& updater, QWidget* parent)
    : QDialog(parent), m_updater(updater), m_version(version),
      m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setWindowTitle(QStringLiteral("Auto Update"));
    setModal(true);

    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("lblVersion"));
    QFont large = m_versionLabel->font();
    // pointSizeF() is -1 for a font sized in pixels, so that case scales the pixel size instead,
    // in whole numbers: 13 becomes 13 * 3 / 2 = 19.
    if (large.pointSizeF() > 0)
        large.setPointSizeF(large.pointSizeF() * 1.5);
    else
        large.setPixelSize(large.pixelSize() * 3 / 2);
    large.setBold(true);
    m_versionLabel->setFont(large);

    m_detailsLabel = new QLabel(QStringLiteral("Additional details:"), this);
    m_detailsLabel->setObjectName(QStringLiteral("lblDetails"));

    m_description = new QPlainTextEdit(description, this);
    m_description->setObjectName(QStringLiteral("memDescription"));
    m_description->setReadOnly(true);
    m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    const QUrl page = updater.settings().downloadPage;
    // The address is copied into the callback, but m_openUrl is read at the click, so a later
    // setOpenUrl() takes effect and an empty function makes the click do nothing.
    m_link = new PageLink(
        page.toString(),
        [this, page] {
            if (m_openUrl)
                m_openUrl(page);
        },
        this);
    m_link->setObjectName(QStringLiteral("lblDownloadPage"));
    m_link->setVisible(!page.isEmpty());

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setRange(0, 100);
    m_progress->setVisible(false);

    m_updateButton = new QPushButton(QStringLiteral("Update Now"), this);
    m_updateButton->setObjectName(QStringLiteral("btnUpdateNow"));
    m_updateButton->setDefault(true);
    // Marked as needing more rights, where the style has such a symbol.
    const QIcon shield = style()->standardIcon(QStyle::SP_VistaShield);
    if (!shield.isNull())
        m_updateButton->setIcon(shield);
    m_laterButton = new QPushButton(QStringLiteral("Later"), this);
    m_laterButton->setObjectName(QStringLiteral("btnLater"));
    // Without this the button would become the default when it gets the focus, and Enter would no
    // longer mean "Update Now".
    m_laterButton->setAutoDefault(false);
    connect(m_updateButton, &QPushButton::clicked, this, &SelfUpdateDialog::updateNow);
    connect(m_laterButton, &QPushButton::clicked, this, &SelfUpdateDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_updateButton);
    buttons->addWidget(m_laterButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_versionLabel);
    layout->addWidget(m_detailsLabel);
    layout->addWidget(m_description, 1);
    layout->addWidget(m_link);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    resize(460, 300);

    // Fills the version label from the built-in pattern before the translator is asked. Both calls
    // must follow the creation of the widgets, which translate() and postTranslate() use without
    // checking.
    postTranslate();
    translator().translate(*this);
}

SelfUpdateDialog::~SelfUpdateDialog() {
    translator().removeForm(*this);
}

int SelfUpdateDialog::showUpdate(const QString& version, const QString& description,
                                 SelfUpdater& updater, QWidget* parent) {
    SelfUpdateDialog dialog(version, description, updater, parent);
    return dialog.exec();
}

void SelfUpdateDialog::setOpenUrl(std::function<void(const QUrl&)> openUrl) {
    m_openUrl = std::move(openUrl);
}

void SelfUpdateDialog::translate(quint16 key, const QString& value) {
    switch (key) {
    case kCaptionKey:
        setWindowTitle(value);
        break;
    // Only stored here; the label changes when postTranslate() runs.
    case kVersionPatternKey:
        m_versionPattern = value;
        break;
    case kDetailsKey:
        m_detailsLabel->setText(value);
        break;
    case kUpdateNowKey:
        m_updateButton->setText(value);
        break;
    case kLaterKey:
        m_laterButton->setText(value);
        break;
    default:
        break;
    }
}

QString SelfUpdateDialog::getTranslateSectionName() const {
    return QStringLiteral("TfmSelfUpdate");
}

void SelfUpdateDialog::postTranslate() {
    // Works on a copy, so the pattern keeps its placeholder for the next language change. With
    // version 2.5 the built-in pattern gives "New version 2.5 is available!"; only the first %s is
    // replaced, and a pattern without one is shown as it is.
    QString line = m_versionPattern;
    const qsizetype placeholder = line.indexOf(QStringLiteral("%s"));
    if (placeholder >= 0)
        line.replace(placeholder, 2, m_version);
    m_versionLabel->setText(line);
}

void SelfUpdateDialog::reject() {
    // Closing now would end the dialog under a running proceed(), so only the wish is noted and
    // updateNow() closes the dialog afterwards.
    if (m_downloading) {
        m_cancelRequested = true;
        return;
    }
    QDialog::reject();
}

void SelfUpdateDialog::updateNow() {
    if (m_downloading)
        return;
    m_updateButton->setEnabled(false);
    // Must be set before proceed(), whose callbacks process events and can lead straight into
    // reject().
    m_downloading = true;
    m_cancelRequested = false;
    const bool started =
        m_updater.proceed([this](int position) { progressStatus(position); },
                          [this] { return checkForCancel(); }, [this] { failure(); });
    m_downloading = false;
    if (started)
        accept();
    else
        done(kAborted);
}

void SelfUpdateDialog::progressStatus(int position) {
    m_progress->setVisible(true);
    // QProgressBar ignores values outside its range of 0 to 100.
    m_progress->setValue(position);
    QCoreApplication::processEvents();
}

bool SelfUpdateDialog::checkForCancel() {
    // Events come first, so a click still waiting in the queue counts in this very answer.
    QCoreApplication::processEvents();
    return m_cancelRequested;
}

void SelfUpdateDialog::failure() {
    // Sets the result without closing; accept() or done() in updateNow() sets it again once
    // proceed() returns.
    setResult(kAborted);
}

} // namespace kelvrik
