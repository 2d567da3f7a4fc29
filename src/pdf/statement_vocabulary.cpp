/*
 * Supplies the keyword lists by which statement texts are recognised as column captions, section
 * titles or summary lines. Each list is a single string of quoted entries separated by commas,
 * built on the first call and then returned by reference, so callers share one unchanging copy.
 * The plain lists are literals; the combined ones are joined from them, so an entry added to a
 * plain list also reaches the combined lists that name it. The order of entries and any duplicates
 * are kept.
 */
#include "statement_vocabulary.h"

#include <QStringList>

#include <initializer_list>

namespace kelvrik {

namespace StatementVocabulary {

namespace {

// Puts one comma between neighbouring lists: "A","B" and "C" become "A","B","C". A list must
// therefore not begin or end with a comma, and an empty one would leave two commas in a row.
// Nothing is sorted or deduplicated.
QString joinLists(std::initializer_list<QString> lists) {
    return QStringList(lists).join(u',');
}

} // namespace

// The year rules use this list too: a first column whose caption matches lets a number printed
// left of that caption's right edge set the default year, and a matching text lets later dates set
// it. A broad new entry can therefore change the year as well as the columns.
const QString& dateCaptions() {
    // The compiler joins the raw pieces into one string, so each piece but the last has to end
    // with a comma; without it two entries would run together. The accented, Cyrillic and Japanese
    // entries need the source to be read as UTF-8.
    static const QString list = QStringLiteral(
        R"("DATE","DATUM","POST","TRANS","TRAN","DIA","Data Mov","Data do",)"
        R"("DATE OF TRANSACTION","POST DATE","EFF DATE","DATE OF","DATE OF TRANSACTION",)"
        R"("OKFDATUM","COMPLETION TIME","TRANSACTION DATE","POSTING DATE","DATE OF TRANSACTION",)"
        R"("TRANSACTION DATE","ENTRY DATE","VALUEDATE","OKFDATUM","Dt balancete",)"
        R"("Dt. movimento","DATA","DATE DE L'OPÉRATION","DATE D'INSCRIPTION","POSTED","DATEDE",)"
        R"("EFFECTIVE","TRANS DATE","OKFDATUM","Дата","日付","TXN DATE","BOKFDATUM","FECHA",)"
        R"("OKFDATUM","EFF DATE","DATE PAID","TRANSMMDD","RECEIVED BY US","DUE DATE",)"
        R"("Dt. Contábil","DATE POSTED","Buchungsdatum","Valutadatum","VALUATIONDATE",)"
        R"("FECHAPROC","FECHAVALOR","FECHATRANS","FECHAENTRADA")");
    return list;
}

// Holds fragments such as "OF TRANSACTION" and "BOOKED AND", which mean little alone. They go into
// headerCaptions() but not into allCaptions().
const QString& dateWordCaptions() {
    static const QString list = QStringLiteral(
        R"("DATE","EFF","POST","TRANS","TRAN","OF TRANSACTION","POSTING","POSTED","Datum",)"
        R"("transactie","boeking","DATE DE","EFFECTIVE","TXN","OPER","LIQ","BOOKED AND",)"
        R"("OPERAZIONE","COMPLETION")");
    return list;
}

// Not a subset of dateCaptions(): "MMDD" and "TANGGAL" are entries here only, while ambiguous
// words such as "POST" and "TRANS" are left out. No combined list includes this one, so a new date
// caption may have to be added in both places.
const QString& exactDateCaptions() {
    static const QString list = QStringLiteral(
        R"("DATE","DATUM","DIA","Data Mov","Data do","DATE DE","BOKFDATUM","OKFDATUM",)"
        R"("TRANSACTION DATE","Data Valuta","FECHA","MMDD","TANGGAL","Buchungsdatum",)"
        R"("Valutadatum","COMPLETION TIME")");
    return list;
}

// Unlike exactDateCaptions(), this list takes in "EFF", "TRANS" and "Txn", which also begin words
// unrelated to dates. "DtContábil" is written without the dot and blank that "Dt. Contábil" has in
// dateCaptions().
const QString& shortDateCaptions() {
    static const QString list = QStringLiteral(
        R"("DATE","DATUM","DIA","Data Mov","Data do","data","DATE DE","BOKFDATUM","OKFDATUM",)"
        R"("EFF","TRANS","FECHA","MMDD","EFFECT","Txn","DtContábil","COMPLETION TIME")");
    return list;
}

// "DŽBITO", "D_BITO" and "DBITO" are "DÉBITO" with its accented letter changed, replaced or
// dropped. They are separate entries on purpose of matching such texts, so correcting their
// spelling would lose those matches. "PAYMENT" differs from the money-in entry "PAYMENTS" by one
// letter, so a text containing the longer word contains both.
const QString& debitCaptions() {
    static const QString list = QStringLiteral(
        R"("CHARGES","DEBIT","WITHDRAWAL","WTHDRAWAL","WITHDRAWN","MONEY OUT","SUBTRACT",)"
        R"("FROM YOUR","PAYMENT","Retrait","PAID OUT","Subtractions","DÉBIT","ChequesDebits",)"
        R"("CHEQUE DEBIT","saídas","débitos","Débit","CARGOS","DEBIT AMOUNT","USCITE","DEBITS",)"
        R"("MONTO DEL RETIRO","RETIRO","CHEQUE/DEBIT","DŽBITO","D_BITO","DBITO","AMOUNT DEBIT",)"
        R"("Zahlung","zurücktreten","Расход","soll","Ausgabe","subtract","支払総額","DÉBITO",)"
        R"("EXPENSE","saídas")");
    return list;
}

// "CRŽDITO", "CR_DITO" and "CRDITO" stand beside "CRÉDITO" in the same way as the damaged
// spellings in debitCaptions().
const QString& creditCaptions() {
    static const QString list = QStringLiteral(
        R"("PAYMENTS","CREDIT","DEPOSIT","MONEY IN","ADDED","ADDITION","TO YOUR","RECEIPT",)"
        R"("Dépôt","PAID IN","CRÉDITO","DepositsCredits","DEPOSIT CREDIT","entrada","créditos",)"
        R"("Crédit","CRÉDIT","ABONOS","CREDIT AMOUNT","ENTRATE","CREDITS","MONTO DEL DEPOSITO",)"
        R"("DEPOSIT/CREDIT","Dépôt","entradas","Kredit","CRŽDITO","CR_DITO","CRDITO",)"
        R"("Credit Amount","Amount credit","paid in","money in","Deposit","Приход",)"
        R"("amount added","CRÉDITO")");
    return list;
}

// Besides words for an amount the list holds the currency code "USD" and short words such as "net"
// and "wert", which can also occur inside longer words.
const QString& amountCaptions() {
    static const QString list = QStringLiteral(
        R"("AMOUNT","transaksiebedrag","Valor","Bedrag","MONTANT","TRANSACTION AMOUNT","BELOPP",)"
        R"("Připsáno","Cantidad","TRANS AMOUNT","MONTANT","menge","wert","net","MUTASI","量",)"
        R"("Betrag","USD","Movimento")");
    return list;
}

// Neither headerCaptions() nor allCaptions() draws on this list, so an entry added here reaches
// only code that asks for balance captions directly.
const QString& balanceCaptions() {
    static const QString list = QStringLiteral(
        R"("BALANCE","SOLDE","saldo","RESULTING BALANCE","STATEMENT BALANCE","ANCIEN SOLDE",)"
        R"("BOOKED BALANCE","NEWBALANCE","ACCOUNTBALANCE")");
    return list;
}

// These captions go into allCaptions() but not headerCaptions(): they can be part of a header row
// without being a reason to start one.
const QString& checkCaptions() {
    static const QString list = QStringLiteral(
        R"("CHECK","CHEQUE","SERIAL NO","SERIAL","SERIAL NO","Nr. Doc.","NUMBER","CHECK NO.",)"
        R"("CHECK NUMBER","chkref","docnum","Schecknummer","Numéro de mouvement",)"
        R"("Nœmero de Referencia","Nmero de Referencia","N_mero de Referencia","Dcto",)"
        R"("Instrument No","DRAFTNUMBER","CK NUM","CHECKNBR")");
    return list;
}

namespace {

// The description captions in two parts: the header row test uses only the second part, which
// starts at the second "DETAILS".
const QString& firstDescriptionCaptions() {
    // These 40 entries reach descriptionCaptions() and allCaptions() only. Words such as
    // "KETERANGAN" and "Popis transakce" occur just here, so they do not count as the start of a
    // header row.
    static const QString list = QStringLiteral(
        R"("DETAILS","DESCRIPTION","MEMO","NARRATIVE","Merchant Name","SOURCE","LOCATION",)"
        R"("TRANSACTION","beskrywing","HISTÓRICO","Histórico","PARTICULARS","Descrição",)"
        R"("ACTIVITY DESCRIPTION","Payment type and details","Payments Credits",)"
        R"("Purchases Cash Advances","Favorecido","DESCRIPTION DE L'OPÉRATION","Omschrijving",)"
        R"("Libell","Destination","MERCHANT NAME OR TRANSACTION DESCRIPTION","eskrivning",)"
        R"("TEXT","DESCRIZIONE","Popis transakce","Descripción","PAYMENT PURPOSE","ACTIVITY",)"
        R"("Transaktion","TRANSACTION DESCRIPTION","DETAIL","ADDITIONAL","Lançamento",)"
        R"("KETERANGAN","NOM","DESC","Buchungstext","Opération")");
    return list;
}

// An entry here reaches headerCaptions() as well as descriptionCaptions() and allCaptions(), so
// moving one between the two parts changes which rows can start a table.
const QString& laterDescriptionCaptions() {
    static const QString list = QStringLiteral(
        R"("DETAILS","DESCRIPTION","MEMO","NARRATIVE","Merchant Name","SOURCE","LOCATION",)"
        R"("TRANSACTION","beskrywing","eskrivning","HISTÓRICO","PARTICULARS",)"
        R"("ACTIVITY DESCRIPTION","Payment type and details","Nome do","Favorecido","Libell",)"
        R"("Merchant Name or Transaction Description","TEXT","DESCRIZIONE","Descripción",)"
        R"("DESCRIPCION","ACTIVITY","DESCRIÇÃO","Transaktion","Lançamento","descrição")");
    return list;
}

} // namespace

// "eskrivning" is "Beskrivning" without its first letter, so it also covers a text that has lost
// its initial.
const QString& descriptionWords() {
    static const QString list = QStringLiteral(
        R"("DETAILS","DESCRIPTION","TRANSACTION","ACTIVITY DESCRIPTION","eskrivning",)"
        R"("Beskrivning","beskrywing")");
    return list;
}

// "TRANSACTION TYPE" is in referenceCaptions() too, so code that tests both lists gets a result
// that depends on which it tries first.
const QString& typeCaptions() {
    static const QString list = QStringLiteral(R"("TRANSACTION TYPE","TYPE","GST TYPE")");
    return list;
}

const QString& referenceCaptions() {
    static const QString list = QStringLiteral(
        R"("REF NUMBER","REFERENCE","ACCOUNT","DOCUMENTO","CPF CNPJ","Agência","Banco do",)"
        R"("CPF dos","TRANSACTION ID","TRANSACTION TYPE","TicketNo","REF","FOREIGN SPEND",)"
        R"("RECEIPT NO","Referencia","TRACEID")");
    return list;
}

// "CCY" is repeated in extraCaptions(), so a match there does not rule out a currency column.
const QString& currencyCaptions() {
    static const QString list = QStringLiteral(R"("CCY","Currency","MONEDA","DEVISE","Валюта")");
    return list;
}

// "ADDITIONAL" is also a description caption and "CCY" a currency caption; a match here alone does
// not show that a column has no other meaning.
const QString& extraCaptions() {
    static const QString list =
        QStringLiteral(R"("INSTRUMENT","VALUE","ADDITIONAL","CCY","ITEM","FEE","CARD")");
    return list;
}

// Several entries stop in mid-word so that one covers many endings: "TOTAL WITH" begins "TOTAL
// WITHDRAWALS". The list feeds both summaryLineTitles() and sectionTitles(), so a change affects
// both.
const QString& totalTitles() {
    static const QString list = QStringLiteral(
        R"("TOTAL DEBITS","TOTAL CREDITS","TOTAL INTEREST","TOTAL DEPOSIT","TOTAL WITH",)"
        R"("TOTAL CHAR","TOTAL PAY","TOTAL EL","TOTAL ADD","TOTAL SUB","TOTAL NEW","TOTAL CHE",)"
        R"("TOTAL ATM","TOTAL FEE","TOTAL DES")");
    return list;
}

// Some titles contain words from other groups: "RETURNED CHECKS" includes "CHECKS" from
// checkSectionTitles(). Where texts are matched by part, the order in which the groups are tested
// decides the kind of section.
const QString& summarySectionTitles() {
    static const QString list = QStringLiteral(
        R"("RETURNED CHECKS","Summary of checks written","Items returned unpaid",)"
        R"("CHECKS LISTED ARE ALSO","Summary of Automatic Deductions","DAILY LEDGER",)"
        R"("DAILY BALANCES","DAILY BALANCE SUMMARY","DAILY ENDING","DAILY BALANCE",)"
        R"("SERVICE CHARGE SUMMARY","CHECKS PAID SUMMARY","Daily Ledger Balances",)"
        R"("INTEREST CHARGE CALCULATION","SUMMARY OF YOUR","DAILY BALANCE INFORMATION",)"
        R"("SUMMARY OF ACCOUNTS","Summary of Checks","Interessi Creditori","Riassunto scalare",)"
        R"("Saldo complessivo"," Movimentazione depositi vincolati","Zůstatek podle data",)"
        R"("Business Value Checking Summary","Premier Rewards","Activity summary",)"
        R"("DAILY BALANCE SUMMARY","ACCOUNT BALANCE SUMMARY","BALANCE BY DATE",)"
        R"("IMPORTANT INFORMATION","ACCOUNT SUMMARY","Your Credit Interest Rate Summary")");
    return list;
}

// Entries such as "TRANSACTIONDETAIL" and "HERESWHATHAPPENED" are written without blanks and are
// not misspellings of the spaced titles.
const QString& activitySectionTitles() {
    static const QString list = QStringLiteral(
        R"("ACCOUNT ACTIVITY","ACCOUNT ACTIVITY SUMMARY","Transactions by Date",)"
        R"("Transaksiegeskiedenis","TRANSACTIONS","TRANSACTION HISTORY","ACCOUNT DETAIL",)"
        R"("Details of your account activity","TRANSACTIONDETAIL",)"
        R"("TRANSACTION DETAILS CONTINUED","Account Activity Details","ATM Transaction Summary",)"
        R"("Your Premier Bank Account details","ACTIVITY IN DATE ORDER",)"
        R"("YOUR DETAILED STATEMENT","Account transaction details","Card transaction details",)"
        R"("DAILY ACCOUNT ACTIVITY","Extrato","ACCOUNT DETAIL","DETAILEDSTATEMENT",)"
        R"("HERESWHATHAPPENED","NEW ACTIVITY","TRANSACCIONES")");
    return list;
}

// "designates gap in check sequence" is a note rather than a title, and it contains the stop
// phrase "Gap in check sequence" apart from letter case.
const QString& checkSectionTitles() {
    static const QString list = QStringLiteral(
        R"("CHECKS","CHEQUES","PAPER CHECKS","designates gap in check sequence",)"
        R"("SUMMARY BY CHECK NUMBER","CHECKS CLEARED","Checks and Substitute Checks",)"
        R"("CHECK TRANSACTIONS","CHECKS IN NUMBER ORDER")");
    return list;
}

// "RÉDITOS" is "CRÉDITOS" without its first letter, kept for titles whose initial is missing.
const QString& creditSectionTitles() {
    static const QString list = QStringLiteral(
        R"("DEPOSITS","ADDITIONS","PAYMENTS AND OTHER CREDITS","CREDITS","CUSTOMERDEPOSITS",)"
        R"("Electronic Deposits","ALL CREDIT ACTIVITY","OTHERDEPOSITS","ATM DEPOSITS",)"
        R"("OTHER ADDITIONS","ACH ADDITIONS","ATM Deposits and Additions","CRÉDITOS","RÉDITOS",)"
        R"("Transfer In and Credits","Money Added","OTHERDEPOSITS")");
    return list;
}

// "CHARGES", "DEBITS" and "CARGOS" are also money-out column captions, so the word alone does not
// tell a section title from a column caption. "ÉBITOS" and "ARGOS" again lack their first letter.
const QString& debitSectionTitles() {
    static const QString list = QStringLiteral(
        R"("PURCHASES","WITHDRAWALS","ELECTRONIC PAYMENTS","SUBTRACTIONS","CHARGES",)"
        R"("OTHER WITHDRAWALS AND CHARGES","FEES","DEBITS","SERVICE FEES","NEW CHARGES",)"
        R"("SERVICE CHARGES","CARDWITHDRAWALS","BANKING CHECK CARD WITHDRAWALS",)"
        R"("ONLINE AND ELECTRONIC BANKING DEDUCTIONS","OTHER DEDUCTIONS","OTHER DEBITS",)"
        R"("ATM DEBIT CARD WITHDRAWALS","OTHER WITHDRAWALS","ELECTRONIC DEBITS","OTHER DEBITS",)"
        R"("CHECK CARD PURCHASES","ATM/Misc. Check Card Transactions","ACH DEDUCTIONS",)"
        R"("OTHER DEDUCTIONS","POS Purchases","ELECTRONIC WITHDRAWALS","plateb","OTROS DÉBITOS",)"
        R"("DÉBITOS","CARGOS","ÉBITOS","ARGOS","Transfer Out and Debits","STANDARD PURCHASES",)"
        R"("Purchases and Adjustments","PURCHASE","Online and Electronic Banking Deductions",)"
        R"("ATMMisc Check Card Transactions","NEWCHARGES")");
    return list;
}

// The 49 entries written here and the 15 from totalTitles() make 64, with "TOTAL ATM" present in
// both. The last raw piece has no closing comma because joinLists() adds the one between the two
// parts.
const QString& summaryLineTitles() {
    static const QString list = joinLists(
        {QStringLiteral(
             R"("START BALANCE","CLOSING TOTAL","TOTAL OF","SUBTOTAL","SALDO AWAL","SALDO AKHIR",)"
             R"("CLOSING BALANCE","NEW BALANCE","OPENING BALANCE","TOTALS YEAR",)"
             R"("BALANCE BROUGHT FORWARD","Saldo oorgebring","Average credit balance",)"
             R"("SALDO ANTERIOR","SALDO INICIAL","Openingsaldo","Afsluitingsaldo",)"
             R"("BALANCE FORWARD","TOTALS","TOTAL WITHDRAWALS","TOTAL DEPOSITS",)"
             R"("NET AMOUNT ACTIVITY","CLOSING TOTALS","TOTAL CHECKS","TOTAL CHECKS PAID",)"
             R"("Votre ancien solde","Votre nouveau solde","TOTAL PAYMENT ACTIVITY",)"
             R"("TOTAL PURCHASE ACTIVITY","TOTAL CHECKS PAID","Total des opérations",)"
             R"("Nouveau solde","TOTAL TRANSACTIONS THIS","TOTAL OTHER","SALDO INIZIALE",)"
             R"("SALDO FINALE","TOTAL ATM","Zůstatek","ALANCE","MINIMUM DUE",)"
             R"("PLEASE PAY AT LEAST","OPEN BALANCE","CLOSE BALANCE","RESULTS TOTAL",)"
             R"("TOTAL TRANSACTIONS FOR","TOTAL PURCHASES","NET AMOUNT OF MONTHLY",)"
             R"("CLOSING BALANCE","LESSTHAN")"),
         totalTitles()});
    return list;
}

const QString& stopPhrases() {
    static const QString list = QStringLiteral(
        R"("Please detach here","Gap in check sequence","THERE WERE","continued on")");
    return list;
}

// The first part gives 40 entries and the later part 27, so the second "DETAILS" is entry 41 of
// 67.
const QString& descriptionCaptions() {
    static const QString list = joinLists({firstDescriptionCaptions(), laterDescriptionCaptions()});
    return list;
}

// Splitting these would produce false columns: "PAYMENT DUE DATE" contains the date caption "DUE
// DATE", and "ACCOUNT NUMBER" contains a reference caption and a check caption.
const QString& unbreakableCaptionStarts() {
    static const QString list = QStringLiteral(
        R"("PAYMENT DUE DATE","STATEMENT CLOSING DATE","ACCOUNT NUMBER","Debit Card No.",)"
        R"("vreemde valuta","in euro's","PAYMENT METHOD")");
    return list;
}

// Made of "TRANS" and "POST", each a date caption by itself, so one text here stands for two
// columns.
const QString& transPostCaption() {
    static const QString list = QStringLiteral(R"("TRANSPOST")");
    return list;
}

// The quotes are part of the value, so the string has to be used as a keyword list; comparing it
// directly with a cell's text would not find NIL.
const QString& nilAmountWords() {
    static const QString list = QStringLiteral(R"("NIL")");
    return list;
}

// Check, reference, currency and extra captions are left out, as is the first description part, so
// that a row holding just one of those does not qualify as a header start.
const QString& headerCaptions() {
    static const QString list =
        joinLists({dateCaptions(), dateWordCaptions(), amountCaptions(), debitCaptions(),
                   creditCaptions(), laterDescriptionCaptions(), typeCaptions()});
    return list;
}

// The unbreakable texts are included so that they are recognised whole. "PAYMENT DUE DATE" and
// "ACCOUNT" are named again although their own lists already supply them; the repeats add no new
// word.
const QString& allCaptions() {
    static const QString list = joinLists(
        {dateCaptions(), debitCaptions(), creditCaptions(), amountCaptions(), checkCaptions(),
         descriptionCaptions(), typeCaptions(), unbreakableCaptionStarts(),
         QStringLiteral(R"("PAYMENT DUE DATE")"), referenceCaptions(),
         QStringLiteral(R"("APACCOUNT","ACCOUNT")"), currencyCaptions(), extraCaptions()});
    return list;
}

// "TRANSFERS" is given only here because it says nothing about money going in or out. Stop phrases
// are included too, so a match can mean the end of a table and not just a title.
const QString& sectionTitles() {
    static const QString list =
        joinLists({totalTitles(), summarySectionTitles(), activitySectionTitles(),
                   QStringLiteral(R"("TRANSFERS")"), checkSectionTitles(), creditSectionTitles(),
                   debitSectionTitles(), stopPhrases()});
    return list;
}

// Each entry contains a real header caption: "AMOUNTS" holds "AMOUNT", "MINIMUM PAYMENT" holds
// "PAYMENT", and "TRANSFER" and "TRANSIT" hold "TRANS". A new header caption that occurs inside
// ordinary words may need its exceptions added here.
const QString& notHeaderWords() {
    static const QString list =
        QStringLiteral(R"("AMOUNTS","MINIMUM PAYMENT","TRANSFER","TRANSIT")");
    return list;
}

} // namespace StatementVocabulary

} // namespace kelvrik
