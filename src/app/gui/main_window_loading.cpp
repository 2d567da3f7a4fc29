#include "main_window.h"

#include "account_panel.h"
#include "parsed_account.h"
#include "platform.h"
#include "source_view.h"
#include "statement_check_panel.h"
#include "statement_view.h"
#include "transaction_list_model.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace kelvrik {

namespace {
constexpr qint64 kProgressInterval = 200; // milliseconds between two updates of the count
}

void MainWindow::loadFromCommandLine(const QStringList& arguments) {
    QStringList files;
    for (const QString& argument : arguments) {
        if (QFileInfo(argument).isFile())
            files.append(argument);
    }
    if (!files.isEmpty())
        loadFiles(files);
}

void MainWindow::startFolderForOpening(QString& folder, QString& fileName) const {
    folder = m_openFolder;
    fileName = m_openName;
    const QString typed = edFileName->text();
    if (!typed.isEmpty()) {
        const QFileInfo file(typed);
        if (folder.isEmpty())
            folder = file.absoluteDir().exists() && file.exists() ? file.absolutePath()
                                                                  : Platform::downloadsFolder();
        fileName = file.fileName();
    } else if (folder.isEmpty()) {
        folder = Platform::downloadsFolder();
    }
}

void MainWindow::browse() {
    if (m_loading)
        return;
    QString folder;
    QString fileName;
    startFolderForOpening(folder, fileName);
    const QStringList chosen = m_dialogs.openFiles(folder, fileName);
    if (!chosen.isEmpty())
        loadFiles(chosen);
}

void MainWindow::loadFiles(const QStringList& fileNames) {
    if (m_loading)
        return;
    clearListView();
    meFileSource->setLines({});
    for (const QString& fileName : fileNames) {
        edFileName->setText(QFileInfo(fileName).absoluteFilePath());
        m_openFolder = QFileInfo(fileName).absolutePath();
        m_openName = QFileInfo(fileName).fileName();
        loadInputFile(fileName);
        QCoreApplication::processEvents();
    }
}

void MainWindow::inputFieldEntered() {
    if (m_loading)
        return;
    const QString typed = edFileName->text();
    if (!QFileInfo(typed).isFile()) {
        browse();
        return;
    }
    clearListView();
    meFileSource->setLines({});
    loadInputFile(typed);
}

// "Input Dates:" and "PDF Library:" read the current input again.
void MainWindow::reloadCurrentInput() {
    if (m_loading)
        return;
    const QString current = edFileName->text();
    if (!QFileInfo(current).isFile())
        return;
    clearListView();
    loadInputFile(current);
}

void MainWindow::loadInputFile(const QString& fileName) {
    takeRulesFromGrids();
    // The reader may drop what it handed over so far: the preview lets go of it first.
    m_model->clear();
    runInBackground([this, fileName] { m_session.loadInputFile(fileName); }, fileName);
    setHint(QString(), true);
    showRulesInGrids();
    updateTransactionsView(false);
    updateAccountPanel();
    showSource();
}

void MainWindow::onWindowThread(const std::function<void()>& work) {
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
}

// Files are read on a thread of their own so that the window keeps painting and shows the count
// of transactions read so far. Meanwhile the controls are disabled: nothing may change the
// options or the transactions while the reader works on them.
void MainWindow::runInBackground(const std::function<void()>& work, const QString& fileName) {
    m_loading = true;
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);
    setCursor(Qt::BusyCursor);
    loadStatus->setText(m_texts.reading.arg(QFileInfo(fileName).fileName()));
    loadStatus->show();
    loadProgress->show();

    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_session.setProgressCallback([this, timer](int, int) {
        if (timer->elapsed() < kProgressInterval)
            return;
        timer->restart();
        const qsizetype count = m_session.transactions().size();
        QMetaObject::invokeMethod(
            this, [this, count] { setTransactionCount(count); }, Qt::QueuedConnection);
    });

    const std::unique_ptr<QThread> reader(QThread::create(work));
    QEventLoop loop;
    connect(reader.get(), &QThread::finished, &loop, &QEventLoop::quit);
    reader->start();
    loop.exec();
    reader->wait();
    // Counts posted by the reader must not overwrite the final one.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);

    m_session.setProgressCallback({});
    loadProgress->hide();
    loadStatus->hide();
    loadStatus->clear();
    unsetCursor();
    menuBar()->setEnabled(true);
    centralWidget()->setEnabled(true);
    m_loading = false;
    if (m_closeWhenLoaded)
        QTimer::singleShot(0, this, &QWidget::close);
}

void MainWindow::setTransactionCount(qsizetype count) {
    m_shownCount = count;
    pcMain->setTabText(0, m_texts.transactions + QStringLiteral(" (%1)").arg(count));
}

void MainWindow::clearListView() {
    m_model->clear();
    m_session.clear();
    checkPanel->showChecks({});
    statementView->setStatements({}, {});
    accountPanel->clear();
    setTransactionCount(0);
}

void MainWindow::updateTransactionsView(bool fill) {
    if (fill)
        m_session.fillAllTransactions();
    useHistory();
    m_session.findConverted();
    m_model->rebuild(m_session.transactions());
    QHeaderView* header = lvImport->horizontalHeader();
    header->blockSignals(true);
    header->setSortIndicator(0, Qt::AscendingOrder);
    header->blockSignals(false);
    lvImport->resizeColumnsToContents();
    checkPanel->showChecks(m_session.statementChecks());
    statementView->setStatements(m_session.statementChecks(), [this](const ParsedTransaction* t) {
        return m_model->isChecked(m_model->rowOf(t));
    });
    setTransactionCount(m_session.transactions().size());
}

// New accounts of the load get a group below the earlier ones.
void MainWindow::updateAccountPanel() {
    const QList<ParsedAccount*>& accounts = m_session.mappedAccounts();
    for (qsizetype i = accountPanel->count(); i < accounts.size(); ++i) {
        const ParsedAccount* account = accounts[i];
        accountPanel->addAccount(accountTitle(*account), account->targetAccountName(),
                                 m_session.memorizedAccounts());
    }
    fitOutputPanel();
}

// An account's label, or for an account the file gives neither a name, a number nor a type,
// the word for the default account.
QString MainWindow::accountTitle(const ParsedAccount& account) const {
    const QString label = account.accountLabel();
    return label == ParsedAccount::getAccountLabel({}, {}, {}) ? m_texts.defaultAccount : label;
}

// One list row per line: a file of 500,000 lines shows at once and scrolls smoothly.
void MainWindow::showSource() {
    meFileSource->setLines(m_session.sourceLines().toStringList());
}

} // namespace kelvrik
