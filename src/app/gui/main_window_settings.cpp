/*
 * Moves the options between the settings store, the window's controls and the session. The restore
 * methods need the controls that buildLayout makes; several values are set on a control first and
 * then read back from it into the session's options, so both agree even when the stored text was
 * not usable. writeSettings goes the other way and collects from controls, members and session.
 * Paths and window placement are checked against the files and screens present before they are
 * used.
 */
#include "main_window.h"

#include "date_helper.h"
#include "day_number.h"
#include "first_run.h"
#include "maintenance_defaults.h"
#include "mapping_rules.h"
#include "parsed_transaction_view.h"
#include "rule_grid.h"
#include "settings_keys.h"
#include "storage.h"
#include "web_addresses.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSplitter>

namespace kelvrik {

namespace {

namespace Keys = SettingsKeys;

// Compares the whole text, including case. findText gives -1 for an unknown text, which becomes 0,
// so the first item is chosen.
int indexOf(QComboBox* box, const QString& text) {
    return std::max(box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive), 0);
}

// A window placed where no screen shows it any more (a monitor was removed) starts at its
// designed place instead.
bool onSomeScreen(const QRect& geometry) {
    // Any overlap is enough, even a small corner of the window. The available geometry leaves out
    // areas such as task bars.
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(geometry))
            return true;
    }
    return false;
}

} // namespace

// The open and save dialogs start where the last input and output files were, while they exist.
void MainWindow::restorePaths() {
    // A path whose file is gone leaves the members as they were. m_openName is only the file name,
    // while m_saveName is the full path, because writeSettings stores it unchanged.
    const Storage& store = productStore();
    const QFileInfo loaded(store.readString(Keys::LoadPath));
    if (loaded.isFile()) {
        m_openFolder = loaded.absolutePath();
        m_openName = loaded.fileName();
    }
    const QFileInfo saved(store.readString(Keys::SavePath));
    if (saved.isFile()) {
        m_saveFolder = saved.absolutePath();
        m_saveName = saved.absoluteFilePath();
    }
}

void MainWindow::restoreSettings() {
    const Storage& store = productStore();
    ConversionOptions& options = m_session.options();

    // The rules go to the session first, as showRulesInGrids fills the grids from there.
    options.payeeMapping = store.readStringList(Keys::PayeeMapping);
    options.payeeCategoryMapping = store.readStringList(Keys::PayeeCategoryMapping);
    options.categoryMapping = store.readStringList(Keys::CategoryMapping);
    showRulesInGrids();
    m_payeeGridHeight =
        store.readInteger(Keys::PayeeMappingHeight, Keys::PayeeMappingHeightDefault);
    m_categoryGridHeight =
        store.readInteger(Keys::CategoryMappingHeight, Keys::CategoryMappingHeightDefault);
    // The splitter treats the three heights as proportions and may scale them. setSizes does not
    // emit splitterMoved, so the members keep the stored heights until the user drags a handle,
    // and writeSettings saves them unscaled.
    mappingSplitter->setSizes({m_payeeGridHeight, 400, m_categoryGridHeight});
    connect(mappingSplitter, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = mappingSplitter->sizes();
        m_payeeGridHeight = sizes.value(0);
        m_categoryGridHeight = sizes.value(2);
    });

    m_noBodyDetection = store.readBoolean(Keys::NoBodyDetection, Keys::NoBodyDetectionDefault);
    m_creditCardSwitch = store.readInteger(Keys::CreditCardSwitch, Keys::CreditCardSwitchDefault);

    cbInputDateFormat->setCurrentIndex(int(Keys::choiceIndex(
        store.readString(Keys::InputDateFormat, Keys::InputDateFormatDefault.toString()),
        Keys::InputDateFormats)));
    // Taken from the box and not from the store, so the session uses the format the user sees.
    options.inputDateFormat = cbInputDateFormat->currentText();
    DuplicatePayeeMemo->setChecked(
        store.readBoolean(Keys::PayeeMemoDuplicate, Keys::PayeeMemoDuplicateDefault));
    options.duplicatePayeeMemo = DuplicatePayeeMemo->isChecked();
    PDFLibrary->setCurrentIndex(indexOf(PDFLibrary, store.readString(Keys::PDFLib)));
    // A box without items has the index -1, which becomes 0 here.
    options.pdfLibrary = std::max(PDFLibrary->currentIndex(), 0);
    const int target = int(Keys::choiceIndex(
        store.readString(Keys::IIFTarget, Keys::IIFTargetDefault.toString()), Keys::IIFTargets));
    // An id without a button leaves the first target checked, as buildRightPanel set it.
    if (QAbstractButton* button = iifTargets->button(target))
        button->setChecked(true);
    SwitchPayeeMemo->setChecked(
        store.readBoolean(Keys::SwitchPayeeDescription, Keys::SwitchPayeeDescriptionDefault));
    options.switchPayeeMemo = SwitchPayeeMemo->isChecked();
    ShowDates->setCurrentIndex(
        int(Keys::choiceIndex(store.readString(Keys::ShowDates, Keys::ShowDatesDefault.toString()),
                              Keys::ShowDatesFormats)));
    // The list gets the normalized format, while writeSettings saves the text of the box as it
    // stands.
    m_model->view().setViewDateFormat(DateHelper::normalizeDateFormat(ShowDates->currentText()));
    ckOpenAfterSave->setChecked(store.readBoolean(Keys::OpenAfterSave, Keys::OpenAfterSaveDefault));
    // A stored value that differs from the present check mark emits toggled and so calls
    // useHistory.
    mnRememberConverted->setChecked(store.readBoolean(Keys::History, Keys::HistoryDefault));
    m_currentProfile = store.readString(Keys::CurrentProfile);
    // The built-in addresses and key apply only where the store has no value of its own. The key
    // is stored as Base64 text and kept in decoded form.
    m_updateServer =
        store.readString(Keys::UpdateServer, QString::fromUtf8(kUpdateServer)).trimmed();
    m_downloadPage =
        store.readString(Keys::DownloadPage, QString::fromUtf8(kProductPage)).trimmed();
    m_updatePublicKey = QByteArray::fromBase64(
        store.readString(Keys::UpdatePublicKey, QString::fromUtf8(kUpdatePublicKey)).toLatin1());
}

// The first start of the program for this user is noted and reported.
void MainWindow::markFirstRun() {
    // The callback handles pending events, so noteFirstRun can let the window react while it
    // works.
    m_firstTimeRun =
        noteFirstRun(productStore(), m_versionText, [] { QCoreApplication::processEvents(); });
}

// What only a window shown to the user reads: the remembered account names and its placement.
void MainWindow::restoreInteractiveSettings() {
    const Storage& store = productStore();
    m_session.memorizedAccounts() = store.readStringList(Keys::MemorizedAccountNames);
    m_session.memorizedAccountMapping() = store.readStringList(Keys::AccountMapping);
    // Each missing value is replaced by the designed one separately. A width or height of 0 makes
    // the rectangle invalid, and the window then stays where it is.
    const QRect designed = geometry();
    const QRect placed(store.readInteger(Keys::FormLeft, designed.left()),
                       store.readInteger(Keys::FormTop, designed.top()),
                       store.readInteger(Keys::FormWidth, designed.width()),
                       store.readInteger(Keys::FormHeight, designed.height()));
    if (placed.isValid() && onSomeScreen(placed))
        setGeometry(placed);
}

// Every option goes back to the settings file, in the order of the key table.
void MainWindow::writeSettings() {
    Storage& store = productStore();
    ConversionOptions& options = m_session.options();
    // For a maximized or full-screen window the normal geometry is saved, so that its size before
    // maximizing is not lost. Whether it was maximized is stored on its own.
    const QRect placement = isMaximized() || isFullScreen() ? normalGeometry() : geometry();

    // An empty field stores its placeholder, which restorePaths passes over because no file has
    // that name.
    store.writeString(Keys::LoadPath, edFileName->text().isEmpty() ? edFileName->placeholderText()
                                                                   : edFileName->text());
    // Without a save name the path stored earlier stays, for instance when its file was missing at
    // the start.
    if (!m_saveName.isEmpty())
        store.writeString(Keys::SavePath, m_saveName);
    store.writeBoolean(Keys::OpenAfterSave, ckOpenAfterSave->isChecked());
    store.writeBoolean(Keys::PayeeMemoDuplicate, DuplicatePayeeMemo->isChecked());
    // With no button checked the id is -1, which becomes 0 and so the first target.
    store.writeString(
        Keys::IIFTarget,
        Keys::IIFTargets[std::size_t(std::max(iifTargets->checkedId(), 0))].toString());
    store.writeString(Keys::PDFLib, PDFLibrary->currentText());
    store.writeString(Keys::InputDateFormat, cbInputDateFormat->currentText());
    store.writeInteger(Keys::FormTop, placement.top());
    store.writeInteger(Keys::FormLeft, placement.left());
    store.writeInteger(Keys::FormWidth, placement.width());
    store.writeInteger(Keys::FormHeight, placement.height());
    store.writeBoolean(Keys::Maximized, isMaximized());
    // No profile is stored as a missing key, not as an empty text.
    if (m_currentProfile.isEmpty())
        store.deleteValue(Keys::CurrentProfile);
    else
        store.writeString(Keys::CurrentProfile, m_currentProfile);
    store.writeBoolean(Keys::NoBodyDetection, m_noBodyDetection);
    store.writeInteger(Keys::CreditCardSwitch, m_creditCardSwitch);
    store.writeBoolean(Keys::SwitchPayeeDescription, SwitchPayeeMemo->isChecked());
    // The cleanup changes the session's lists in place, and the grids are filled again so that
    // they show what is written. What is saved are the rules in the session, so edits in the grids
    // must have reached it before this call.
    MappingRules::mappingCleanup(options.payeeMapping);
    MappingRules::mappingCleanup(options.payeeCategoryMapping);
    MappingRules::mappingCleanup(options.categoryMapping);
    showRulesInGrids();
    store.writeStringList(Keys::PayeeMapping, options.payeeMapping);
    store.writeStringList(Keys::PayeeCategoryMapping, options.payeeCategoryMapping);
    store.writeStringList(Keys::CategoryMapping, options.categoryMapping);
    store.writeInteger(Keys::PayeeMappingHeight, m_payeeGridHeight);
    store.writeInteger(Keys::CategoryMappingHeight, m_categoryGridHeight);
    store.writeStringList(Keys::MemorizedAccountNames, m_session.memorizedAccounts());
    store.writeStringList(Keys::AccountMapping, m_session.memorizedAccountMapping());
    store.writeString(Keys::ShowDates, ShowDates->currentText());
    store.writeBoolean(Keys::History, mnRememberConverted->isChecked());
}

} // namespace kelvrik
