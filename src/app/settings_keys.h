#pragma once

#include <QStringView>

#include <array>
#include <optional>
#include <span>
#include <variant>

namespace kelvrik {

// Every key of the product's settings file: its name, kind, default and when it is read. The
// window and the command line take names and defaults from here and nowhere else.
namespace SettingsKeys {

enum class Kind { Text, Integer, Boolean, TextList };

// Keys the quiet conversion skips are read only when the window is shown.
enum class ReadAt { Start, InteractiveStart, Never };

// No fixed default: the value comes from elsewhere (the translator's language, the first PDF
// engine, the window's designed geometry) or the key simply has none. Lists default to empty.
using Default = std::variant<std::monostate, QStringView, int, bool>;

struct Key {
    QStringView name;
    Kind kind;
    Default defaultValue;
    ReadAt readAt;
    bool writtenAtClose; // in table order, just before the window closes
};

// Key names.
inline constexpr QStringView Language = u"language";
inline constexpr QStringView LoadPath = u"loadpath";
inline constexpr QStringView SavePath = u"savepath";
inline constexpr QStringView OpenAfterSave = u"OpenAfterSave";
// Whether converted transactions are remembered, so that none is imported twice.
inline constexpr QStringView History = u"history";
inline constexpr QStringView PayeeMemoDuplicate = u"payeememoduplicate";
inline constexpr QStringView IIFTarget = u"iiftarget";
inline constexpr QStringView PDFLib = u"pdflib";
inline constexpr QStringView InputDateFormat = u"inputdateformat";
inline constexpr QStringView FormTop = u"formtop";
inline constexpr QStringView FormLeft = u"formleft";
inline constexpr QStringView FormWidth = u"formwidth";
inline constexpr QStringView FormHeight = u"formheight";
inline constexpr QStringView Maximized = u"Maximized";
inline constexpr QStringView CurrentProfile = u"CurrentProfile";
inline constexpr QStringView NoBodyDetection = u"nobodydetection";
inline constexpr QStringView CreditCardSwitch = u"creditcardswitch";
inline constexpr QStringView SwitchPayeeDescription = u"switchpayeedescription";
inline constexpr QStringView PayeeMapping = u"payeemapping";
inline constexpr QStringView PayeeCategoryMapping = u"payeecategorymapping";
inline constexpr QStringView CategoryMapping = u"categorymapping";
inline constexpr QStringView PayeeMappingHeight = u"PayeeMapping.height";
inline constexpr QStringView CategoryMappingHeight = u"CategoryMapping.height";
inline constexpr QStringView MemorizedAccountNames = u"memorizedaccountnames";
inline constexpr QStringView AccountMapping = u"AccountMapping";
inline constexpr QStringView ShowDates = u"showdates";
inline constexpr QStringView Installed = u"installed";
// Where finished translations are sent: the product's home address, to which
// "lib/translate.php" is added. Set by whoever installs the program; empty disables sending.
inline constexpr QStringView TranslationHome = u"translationhome";
// The update server (the folder holding "kelvrik.inf" and "kelvrik.zip"), the product's download
// page and the public key (base64) that signs the archives. Without a server there is no update
// check. Build options give the defaults.
inline constexpr QStringView UpdateServer = u"updateserver";
inline constexpr QStringView DownloadPage = u"downloadpage";
inline constexpr QStringView UpdatePublicKey = u"updatepublickey";
// Where the first start is reported; empty: nothing is sent.
inline constexpr QStringView ReportUrl = u"reporturl";

// Choice lists whose items are stored as their text.
inline constexpr std::array<QStringView, 3> IIFTargets{u"Transactions", u"Donations", u"Bills"};
inline constexpr std::array<QStringView, 3> InputDateFormats{u"M/D/Y", u"D/M/Y", u"Y/M/D"};
inline constexpr std::array<QStringView, 4> ShowDatesFormats{u"MM/DD/YYYY", u"DD/MM/YYYY",
                                                             u"YYYY-MM-DD", u"DD.MM.YYYY"};

// Defaults.
inline constexpr bool OpenAfterSaveDefault = false;
inline constexpr bool HistoryDefault = true;
inline constexpr bool PayeeMemoDuplicateDefault = true;
inline constexpr QStringView IIFTargetDefault = IIFTargets[0];
inline constexpr QStringView InputDateFormatDefault = InputDateFormats[0];
inline constexpr bool NoBodyDetectionDefault = false;
inline constexpr int CreditCardSwitchDefault = 0;
inline constexpr bool SwitchPayeeDescriptionDefault = false;
inline constexpr int PayeeMappingHeightDefault = 135;
inline constexpr int CategoryMappingHeightDefault = 107;
inline constexpr QStringView ShowDatesDefault = ShowDatesFormats[0];

// Every key, in the order the window writes them when it closes.
inline constexpr std::array<Key, 32> all{{
    {Language, Kind::Text, {}, ReadAt::Start, false},
    {LoadPath, Kind::Text, {}, ReadAt::Start, true},
    {SavePath, Kind::Text, {}, ReadAt::Start, true},
    {OpenAfterSave, Kind::Boolean, OpenAfterSaveDefault, ReadAt::Start, true},
    {PayeeMemoDuplicate, Kind::Boolean, PayeeMemoDuplicateDefault, ReadAt::Start, true},
    {IIFTarget, Kind::Text, IIFTargetDefault, ReadAt::Start, true},
    {PDFLib, Kind::Text, {}, ReadAt::Start, true},
    {InputDateFormat, Kind::Text, InputDateFormatDefault, ReadAt::Start, true},
    {FormTop, Kind::Integer, {}, ReadAt::InteractiveStart, true},
    {FormLeft, Kind::Integer, {}, ReadAt::InteractiveStart, true},
    {FormWidth, Kind::Integer, {}, ReadAt::InteractiveStart, true},
    {FormHeight, Kind::Integer, {}, ReadAt::InteractiveStart, true},
    {Maximized, Kind::Boolean, {}, ReadAt::Never, true},
    {CurrentProfile, Kind::Text, {}, ReadAt::Start, true},
    {NoBodyDetection, Kind::Boolean, NoBodyDetectionDefault, ReadAt::Start, true},
    {CreditCardSwitch, Kind::Integer, CreditCardSwitchDefault, ReadAt::Start, true},
    {SwitchPayeeDescription, Kind::Boolean, SwitchPayeeDescriptionDefault, ReadAt::Start, true},
    {PayeeMapping, Kind::TextList, {}, ReadAt::Start, true},
    {PayeeCategoryMapping, Kind::TextList, {}, ReadAt::Start, true},
    {CategoryMapping, Kind::TextList, {}, ReadAt::Start, true},
    {PayeeMappingHeight, Kind::Integer, PayeeMappingHeightDefault, ReadAt::Start, true},
    {CategoryMappingHeight, Kind::Integer, CategoryMappingHeightDefault, ReadAt::Start, true},
    {MemorizedAccountNames, Kind::TextList, {}, ReadAt::InteractiveStart, true},
    {AccountMapping, Kind::TextList, {}, ReadAt::InteractiveStart, true},
    {ShowDates, Kind::Text, ShowDatesDefault, ReadAt::Start, true},
    {History, Kind::Boolean, HistoryDefault, ReadAt::Start, true},
    {Installed, Kind::Text, {}, ReadAt::Start, false},
    {TranslationHome, Kind::Text, {}, ReadAt::Start, false},
    {UpdateServer, Kind::Text, {}, ReadAt::Start, false},
    {DownloadPage, Kind::Text, {}, ReadAt::Start, false},
    {UpdatePublicKey, Kind::Text, {}, ReadAt::Start, false},
    {ReportUrl, Kind::Text, {}, ReadAt::Start, false},
}};

// The table's entry for a key name (exact spelling), if there is one.
std::optional<Key> find(QStringView name);

// The index of a stored item text in a choice list; a text that is no item selects the first.
qsizetype choiceIndex(QStringView stored, std::span<const QStringView> items);

} // namespace SettingsKeys

} // namespace kelvrik
