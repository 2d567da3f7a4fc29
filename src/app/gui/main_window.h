#pragma once

#include "about_dialog.h"
#include "conversion_session.h"
#include "message_wording.h"
#include "statement_check_panel.h"
#include "statement_view.h"
#include "transaction_list_model.h"
#include "translator.h"
#include "window_dialogs.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QAction;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace kelvrik {

class AccountPanel;
class HintTooltips;
class RuleGrid;
class SourceView;

// The program's window: the input file and options on the left, the preview of the loaded
// transactions, the raw input and the mapping rules in the middle, and the output accounts and
// IIF options on the right. It drives a ConversionSession: loading, reviewing, mapping and
// converting happen there; the window shows them and keeps the options between runs.
class MainWindow : public QMainWindow, public ITranslatable {
    Q_OBJECT

public:
    // `arguments` are the command line's (without the program name): every one naming an
    // existing file is loaded, in order. Empty `dialogs` members use the standard dialogs.
    explicit MainWindow(const QStringList& arguments = {}, WindowDialogs dialogs = {},
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // "Browse", "Load...": asks for files and loads them together into one preview.
    void browse();
    // Clears the preview and loads `fileNames` one after the other, as when they are chosen
    // together in the open dialog.
    void loadFiles(const QStringList& fileNames);
    // "Convert", "Save...": asks for the output name and writes the checked transactions in the
    // order shown. False when nothing was written.
    bool convert();
    // "Convert Excel with IIF layout to IIF format...".
    void convertSpreadsheet();
    // The help area: with asIs, shows `s` itself; otherwise `s` names a control and its hint is
    // shown (the general help text when it has none). Returns the hint found (empty for none).
    QString setHint(const QString& s, bool asIs = false);

    ConversionSession& session() { return m_session; }
    TransactionListModel& previewModel() { return *m_model; }
    // True while a file is being read.
    bool isLoading() const { return m_loading; }
    // The "CSV Mappings" folder, with a trailing separator.
    QString profilesFolder() const { return m_profilesFolder; }

    // Translation (main_window_translation.cpp): section "TfmMain".
    void translate(quint16 key, const QString& value) override;
    QString getTranslateSectionName() const override;
    void postTranslate() override;
    // Every key the window takes from a language file.
    static QList<quint16> translationKeys();
    // Makes `code` the interface language and keeps it in the settings.
    void chooseLanguage(const QString& code);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Window set-up (main_window_layout.cpp).
    void buildLayout();
    QWidget* buildTopBar();
    QWidget* buildLeftPanel();
    QWidget* buildCentre();
    QWidget* buildTransactionsTab();
    QWidget* buildSourceTab();
    QWidget* buildMappingTab();
    QWidget* buildRightPanel();
    void buildMenus();
    void connectControls();
    void populateColumnHeader();
    void fitLeftPanel();
    void fitOutputPanel();

    // Translation (main_window_translation.cpp).
    void startTranslation();
    void fillLanguageMenu();
    void addEditTranslation();
    void submitTranslation();

    // Settings (main_window_settings.cpp).
    void restoreSettings();
    void restoreInteractiveSettings();
    void restorePaths();
    void markFirstRun();
    void writeSettings();

    // Loading (main_window_loading.cpp).
    void loadFromCommandLine(const QStringList& arguments);
    void loadInputFile(const QString& fileName);
    void runInBackground(const std::function<void()>& work, const QString& fileName);
    void clearListView();
    // Rows for every loaded transaction, numbered and checked; with `fill`, payees, memos and
    // mapped values are derived again first.
    void updateTransactionsView(bool fill = true);
    void updateAccountPanel();
    QString accountTitle(const ParsedAccount& account) const;
    void showSource();
    void reloadCurrentInput();
    void inputFieldEntered();
    void setTransactionCount(qsizetype count);
    void startFolderForOpening(QString& folder, QString& fileName) const;
    void updateInputFieldStyle();
    // Runs `work` on the window's thread, waiting for it when called from the reading thread.
    void onWindowThread(const std::function<void()>& work);

    // Preview and options (main_window.cpp).
    QList<int> selectedRows() const;
    void updateSelectedPanel();
    void checkSelected(bool checked);
    void changeSignOfSelected();
    void showDatesChanged();
    void yearChanged(int year);
    void payeeMemoOptionChanged();
    void rulesLeft();
    void takeRulesFromGrids();
    void showRulesInGrids();
    IIFOutputOptions outputOptions() const;
    void showMessage(const QString& text);
    void firstIdle();
    void openMappingFolder();
    void showAbout();
    void checkForUpdates();

    // Menus and their items.
    QMenu* mnFile = nullptr;
    QAction* mnLoad = nullptr;
    QAction* mnSave = nullptr;
    QAction* OpenMappingFolder1 = nullptr;
    QAction* ConvertExcel = nullptr;
    QAction* mnExit = nullptr;
    QMenu* mnEdit = nullptr;
    QAction* mnRememberConverted = nullptr;
    QAction* mnForgetConverted = nullptr;
    QMenu* mnLanguage = nullptr;
    QAction* mnAddEditTranslation = nullptr;
    QAction* Submitselectedtranslation1 = nullptr;
    QMenu* mnHelp = nullptr;
    QAction* mnOnlineHelp = nullptr;
    QAction* mnCheckForUpdates = nullptr;
    QAction* mnAbout = nullptr;

    // Controls; the names are the ones the hints and the translations know them by.
    QWidget* pnLeft = nullptr;
    QLineEdit* edFileName = nullptr;
    QPushButton* btReadFile = nullptr;
    QLabel* laCSVDateFormat = nullptr;
    QComboBox* cbInputDateFormat = nullptr;
    QLabel* laDefaultYear = nullptr;
    QSpinBox* edYear = nullptr;
    QLabel* laPDFLibrary = nullptr;
    QComboBox* PDFLibrary = nullptr;
    QCheckBox* SwitchPayeeMemo = nullptr;
    QLabel* laHelpHint = nullptr;
    QPushButton* btHint = nullptr;
    QTabWidget* pcMain = nullptr;
    QTableView* lvImport = nullptr;
    StatementCheckPanel* checkPanel = nullptr;
    StatementView* statementView = nullptr;
    QWidget* SelectedPanel = nullptr;
    QLabel* laSelected = nullptr;
    QPushButton* btCheck = nullptr;
    QPushButton* btUncheck = nullptr;
    QPushButton* btChangeSign = nullptr;
    QLabel* laShowDates = nullptr;
    QComboBox* ShowDates = nullptr;
    QPushButton* btSave = nullptr;
    QTabWidget* pcSource = nullptr;
    QTableWidget* lvSource = nullptr;
    SourceView* meFileSource = nullptr;
    QSplitter* mappingSplitter = nullptr;
    RuleGrid* PayeeMapping = nullptr;
    RuleGrid* PayeeCategoryMapping = nullptr;
    RuleGrid* CategoryMapping = nullptr;
    QLabel* laMappingNote = nullptr;
    QScrollArea* sbOutput = nullptr;
    AccountPanel* accountPanel = nullptr;
    QLabel* laIIFExpensesAccountName = nullptr;
    QLineEdit* edIIFExpensesAccountName = nullptr;
    QLabel* laIIFIncomeAccountName = nullptr;
    QLineEdit* edIIFIncomeAccountName = nullptr;
    QLabel* laIIFDateFormat = nullptr;
    QComboBox* cbIIFDateFormat = nullptr;
    QGroupBox* rgIIFTarget = nullptr;
    QButtonGroup* iifTargets = nullptr;
    QCheckBox* DuplicatePayeeMemo = nullptr;
    QCheckBox* ckOpenAfterSave = nullptr;
    QProgressBar* loadProgress = nullptr;
    QLabel* loadStatus = nullptr;

    // Texts the code shows, as the current language has them.
    struct Texts {
        QString transactions = QStringLiteral("Transactions");
        QString cannotSave = QStringLiteral("Cannot save to this file");
        QString defaultHelp = QStringLiteral(
            "Hover your mouse over things that are not clear. Visit Help page to see a brief "
            "introduction about how the process works");
        // the file being read
        QString reading = QStringLiteral("Reading %1");
        QString forgetQuestion =
            QStringLiteral("Forget the conversions of the loaded accounts? Their transactions "
                           "will no longer be left out.");
        QString mapAccounts = QStringLiteral("Map Accounts:");
        QString accountName = QStringLiteral("Account Name:");
        QString defaultAccount = QStringLiteral("Default");
        AboutDialog::Texts about;
        StatementView::Texts statement;
        StatementCheckPanel::Texts checks;
        TransactionListModel::Wording rows;
        // What the session, the history and the update check say.
        MessageWording messages;
    };
    Texts m_texts;
    std::shared_ptr<DialogTexts> m_dialogTexts = std::make_shared<DialogTexts>();
    WindowDialogs m_dialogs;
    ConversionSession m_session;
    // What was converted before; opened at the first load while the menu item is on.
    std::unique_ptr<ConversionHistory> m_history;
    void useHistory();
    void forgetConverted();
    TransactionListModel* m_model = nullptr;
    std::unique_ptr<HintTooltips> m_hintTooltips;
    QString m_versionText;
    QString m_profilesFolder;
    QString m_helpLink;
    // Where the open and save dialogs start, and the names they propose.
    QString m_openFolder;
    QString m_openName;
    QString m_saveFolder;
    QString m_saveName;
    // Options of panels this program does not show, kept as they were read.
    bool m_noBodyDetection = false;
    int m_creditCardSwitch = 0;
    QString m_currentProfile;
    int m_payeeGridHeight = 0;
    int m_categoryGridHeight = 0;
    bool m_firstTimeRun = false;
    bool m_loading = false;
    bool m_closeWhenLoaded = false;
    // The number shown on the preview's tab; none before the first load.
    std::optional<qsizetype> m_shownCount;
    // Where finished translations are sent (settings); empty: not sent.
    QString m_translationHome;
    // The update server, the download page and the key update archives are signed with.
    QString m_updateServer;
    QString m_downloadPage;
    QByteArray m_updatePublicKey;
};

} // namespace kelvrik
