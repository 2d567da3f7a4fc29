// Renders the main window with a loaded statement on a real X server (Xvfb) and saves it as a
// PNG, then checks what a look at it would: every caption and button fits its control, and the
// panels are filled.
//
//   window_screenshot OUTPUT.png [STATEMENT|-] [LANGUAGE]
//
// Without a statement ("-"), a bank file and a generated PDF statement are loaded.

#include "account_panel.h"
#include "main_window.h"
#include "mini_pdf.h"
#include "regional.h"
#include "statement_pdf.h"
#include "storage.h"
#include "transaction_list_model.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace kelvrik;

namespace {

// The screen the window is made for.
constexpr int kWidth = 1366;
constexpr int kHeight = 768;

// Texts that do not fit are cut off: a control narrower than its text needs, or one that a
// scrolled or too small parent shows only in part.
QStringList clippedControls(const QWidget& window) {
    QStringList clipped;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        const auto* label = qobject_cast<const QLabel*>(widget);
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if ((!label || label->wordWrap() || label->text().isEmpty()) && !button)
            continue;
        const int shown = widget->visibleRegion().boundingRect().width();
        if (std::min(widget->width(), shown) < widget->minimumSizeHint().width())
            clipped.append(QStringLiteral("%1 \"%2\": %3 < %4")
                               .arg(widget->objectName(), label ? label->text() : button->text())
                               .arg(std::min(widget->width(), shown))
                               .arg(widget->minimumSizeHint().width()));
    }
    return clipped;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: window_screenshot OUTPUT.png [STATEMENT] [LANGUAGE]\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QByteArray language = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    QTemporaryDir home;
    // Without a statement of its own: a bank file and a PDF statement whose pages the Statement
    // tab shows.
    QStringList statements;
    if (argc > 2 && QByteArray(argv[2]) != "-") {
        statements << QString::fromLocal8Bit(argv[2]);
    } else {
        const QString pdf = home.filePath(QStringLiteral("statement.pdf"));
        if (!MiniPdf::writeFile(pdf, StatementPdf::checking("1,545.90", "1,500.00"))) {
            std::fputs("window_screenshot: cannot write the statement\n", stderr);
            return 1;
        }
        statements << QStringLiteral(KELVRIK_TEST_DATA_DIR "/cli/checking.qfx") << pdf;
    }
    setupStorage(home.path());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    Regional::setCurrent(Regional::usEnglish());
    QFile installed(home.filePath(QStringLiteral("Halvane/Kelvrik.ini")));
    if (installed.open(QIODevice::WriteOnly))
        installed.write("[main]\ninstalled=46000\n" +
                        (language.isEmpty() ? QByteArray() : "language=" + language + "\n"));
    installed.close();

    WindowDialogs dialogs;
    dialogs.openFiles = [](const QString&, const QString&) { return QStringList(); };
    MainWindow window(statements, dialogs);
    window.resize(kWidth, kHeight);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fputs("window_screenshot: the window was not shown\n", stderr);
        return 1;
    }
    QTest::qWait(300);
    window.setHint(QStringLiteral("cbIIFDateFormat"));
    QTest::qWait(100);
    if (!window.grab().save(output)) {
        std::fprintf(stderr, "window_screenshot: cannot write %s\n", qPrintable(output));
        return 1;
    }
    std::printf("screenshot: %s\n", qPrintable(QFileInfo(output).absoluteFilePath()));
    // The other tabs beside it: main_window-source.png, -statement.png (with the fifth row
    // selected, so that its boxes show highlighted), -mapping.png, and the list again with the
    // buttons for the selected rows (-selected.png); the captions are checked on that one.
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("pcMain"));
    auto* sourceTabs = window.findChild<QTabWidget*>(QStringLiteral("pcSource"));
    const QFileInfo info(output);
    const std::pair<int, const char*> others[] = {
        {1, "source"}, {2, "statement"}, {3, "mapping"}, {0, "selected"}};
    auto* list = window.findChild<QTableView*>(QStringLiteral("lvImport"));
    if (window.previewModel().rowCount() > 4)
        list->selectRow(4);
    for (const auto& [tab, name] : others) {
        tabs->setCurrentIndex(tab);
        sourceTabs->setCurrentIndex(1);
        QTest::qWait(100);
        const QString path = info.dir().filePath(info.completeBaseName() + u'-' +
                                                 QLatin1String(name) + u'.' + info.suffix());
        if (!window.grab().save(path)) {
            std::fprintf(stderr, "window_screenshot: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("screenshot: %s\n", qPrintable(path));
    }

    int failures = 0;
    // A window that needs more room than the screen's width cuts its right edge off.
    if (window.width() > kWidth || window.minimumSizeHint().width() > kWidth) {
        std::fprintf(stderr, "the window needs %d pixels, more than %d\n",
                     std::max(window.width(), window.minimumSizeHint().width()), kWidth);
        ++failures;
    }
    for (const QString& problem : clippedControls(window)) {
        std::fprintf(stderr, "clipped: %s\n", qPrintable(problem));
        ++failures;
    }
    if (window.previewModel().rowCount() == 0) {
        std::fputs("the preview is empty\n", stderr);
        ++failures;
    }
    if (window.findChild<AccountPanel*>()->count() == 0) {
        std::fputs("the account panel is empty\n", stderr);
        ++failures;
    }
    window.close();
    return failures == 0 ? 0 : 1;
}
