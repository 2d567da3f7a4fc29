#pragma once

#include "hint_helper.h"
#include "regional.h"
#include "storage.h"

#include <QByteArray>
#include <QFile>
#include <QString>

using namespace kelvrik;

// Small file and state helpers shared by the window tests.

// A web-connect file covering March 2018 that holds a row of April.
inline const QByteArray kMarchWithAnAprilRow =
    "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
    "<CURDEF>USD<BANKACCTFROM><BANKID>011000015<ACCTID>123456789<ACCTTYPE>CHECKING"
    "</BANKACCTFROM><BANKTRANLIST><DTSTART>20180301<DTEND>20180331\n"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20180305<TRNAMT>-25.50<FITID>1<NAME>SHELL</STMTTRN>\n"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20180415<TRNAMT>-9.99<FITID>2<NAME>LATE</STMTTRN>\n"
    "</BANKTRANLIST><LEDGERBAL><BALAMT>2354.50<DTASOF>20180331</LEDGERBAL>"
    "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

// The whole file; empty when it cannot be read.
inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True when every byte was written.
inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Puts the process-wide state a window reads back to its start: the settings store in `home`
// (holding only "installed", so no first-start notice shows), US English regional settings, and
// the column titles and hints as built.
inline void resetWindowState(const QString& home) {
    resetStorage();
    setupStorage(home);
    // The history of converted transactions lives beside the settings, one per test.
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toLocal8Bit());
    Regional::setCurrent(Regional::usEnglish());
    HintHelper::resetTexts();
    writeAll(home + QStringLiteral("/Halvane/Kelvrik.ini"), "[main]\ninstalled=46000\n");
}
