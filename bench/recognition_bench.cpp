/*
 * Times single calls of the three recognisers used on statement text: dates, amounts and column
 * captions. The date and amount loops take one sample per iteration in rotation, so their result
 * is an average over accepted and rejected texts, while the caption loops repeat one fixed
 * caption. Each benchmark first creates a Conversion, because the regional settings must be in
 * place before a helper is called. Items processed equal iterations, so the item rate is calls per
 * second.
 */
#include "amount_helper.h"
#include "conversion_context.h"
#include "date_helper.h"
#include "match_helper.h"
#include "regional.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

using namespace kelvrik;

namespace {

// Date texts as statements write them, in every style the converter meets.
const QStringList& dateSamples() {
    // Built on the first call and kept, so the returned reference stays valid and no strings are
    // made in the timed loop. Texts such as "CORNER MARKET" and "$15.03" are included so that the
    // cost of turning down a text that is no date is measured too.
    static const QStringList samples{QStringLiteral("03/15/2018"),
                                     QStringLiteral("15.03.18"),
                                     QStringLiteral("2018-03-15T10:30:00"),
                                     QStringLiteral("March 15th, 2018"),
                                     QStringLiteral("15 MAR"),
                                     QStringLiteral("15MAR2018"),
                                     QStringLiteral("15 de marzo 2018"),
                                     QStringLiteral("Mar. 15, 2018"),
                                     QStringLiteral("20180315"),
                                     QStringLiteral("CORNER MARKET"),
                                     QStringLiteral("$15.03"),
                                     QStringLiteral("BALANCE 03/15/2018")};
    return samples;
}

// Mixes both decimal conventions, signs before and after the number, brackets, currency marks and
// CR/DR suffixes. A date and a check number stand for texts that only resemble amounts.
const QStringList& amountSamples() {
    static const QStringList samples{
        QStringLiteral("1,234.56"),   QStringLiteral("1.234,56"),     QStringLiteral("1 234,56"),
        QStringLiteral("(12.50)"),    QStringLiteral("12.50-"),       QStringLiteral("12.50 CR"),
        QStringLiteral("€12,50"),     QStringLiteral("USD 1,234.00"), QStringLiteral("-45.00"),
        QStringLiteral("03/15/2018"), QStringLiteral("CHECK 1234"),   QStringLiteral("999.99 DR")};
    return samples;
}

// The longest column-caption list a statement reader matches against (description captions).
const QString kLongestCaptionList = QString::fromUtf16(
    u"\"DETAILS\",\"DESCRIPTION\",\"MEMO\",\"NARRATIVE\",\"Merchant Name\",\"SOURCE\",\"LOCATION\","
    u"\"TRANSACTION\",\"beskrywing\",\"HISTÓRICO\",\"Histórico\",\"PARTICULARS\",\"Descrição\","
    u"\"ACTIVITY DESCRIPTION\",\"Payment type and details\",\"Payments Credits\","
    u"\"Purchases Cash Advances\",\"Favorecido\",\"DESCRIPTION DE L'OPÉRATION\","
    u"\"Omschrijving\",\"Libell\",\"Destination\","
    u"\"MERCHANT NAME OR TRANSACTION DESCRIPTION\",\"eskrivning\",\"TEXT\",\"DESCRIZIONE\","
    u"\"Popis transakce\",\"Descripción\",\"PAYMENT PURPOSE\",\"ACTIVITY\",\"Transaktion\","
    u"\"TRANSACTION DESCRIPTION\",\"DETAIL\",\"ADDITIONAL\",\"Lançamento\",\"KETERANGAN\",\"NOM\","
    u"\"DESC\",\"Buchungstext\",\"Opération\",\"DETAILS\",\"DESCRIPTION\",\"MEMO\",\"NARRATIVE\","
    u"\"Merchant Name\",\"SOURCE\",\"LOCATION\",\"TRANSACTION\",\"beskrywing\",\"eskrivning\","
    u"\"HISTÓRICO\",\"PARTICULARS\",\"ACTIVITY DESCRIPTION\",\"Payment type and details\","
    u"\"Nome do\",\"Favorecido\",\"Libell\",\"Merchant Name or Transaction Description\","
    u"\"TEXT\",\"DESCRIZIONE\",\"Descripción\",\"DESCRIPCION\",\"ACTIVITY\",\"DESCRIÇÃO\","
    u"\"Transaktion\",\"Lançamento\",\"descrição\"");

// While it lives: US English regional settings and a conversion context of the benchmark's own
// that reads month-first dates.
class Conversion {
public:
    // The regional settings are process-wide, whereas the date format goes into this object's own
    // date state. Month-first order settles texts such as 03/04/2018, which could be read either
    // way.
    Conversion() {
        Regional::setCurrent(Regional::usEnglish());
        DateHelper::setPreferredDateFormat(m_context.dates, QStringLiteral("M/D/Y"));
    }

    // Refers into the member context, so it must not be used after the Conversion is gone.
    DateState& dates() { return m_context.dates; }

private:
    ConversionContext m_context;
};

void BM_ConvertDate(benchmark::State& state) {
    // Not const, unlike in the other benchmarks, because dates() hands out modifiable state. The
    // same state serves all iterations.
    Conversion conversion;
    const QStringList& samples = dateSamples();
    qsizetype i = 0;
    for (auto _ : state) {
        // Declared inside the loop, so each call starts from 0 and not from the previous sample's
        // result.
        double date = 0;
        benchmark::DoNotOptimize(DateHelper::convertDate(conversion.dates(), samples[i], date, 0));
        benchmark::DoNotOptimize(date);
        // Returns to the first sample after the last: with twelve samples, index 11 is followed by
        // 0. This keeps the index in range however many iterations run.
        i = (i + 1) % samples.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertDate);

void BM_ParseAmount(benchmark::State& state) {
    // Created for what its constructor does; parseAmount takes no context and is given nothing
    // from it.
    const Conversion conversion;
    const QStringList& samples = amountSamples();
    qsizetype i = 0;
    for (auto _ : state) {
        double value = 0;
        benchmark::DoNotOptimize(AmountHelper::parseAmount(samples[i], value, false));
        // Keeps the parsed number in use as well as the return value, so the compiler cannot
        // discard the work of producing it.
        benchmark::DoNotOptimize(value);
        i = (i + 1) % samples.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseAmount);

// A 30-character caption against the longest caption list, in contains mode: the list must be
// parsed once, not per call.
void BM_MatchLongestCaptionList(benchmark::State& state) {
    const Conversion conversion;
    // Contains "Transaction" in mixed case, while the list holds that word alone in capitals and
    // also within longer captions.
    const QString caption = QStringLiteral("Transaction Date / Posting Ref");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            MatchHelper::match(caption, kLongestCaptionList, false, false, QString()));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchLongestCaptionList);

// Differs from the benchmark above in the caption and in the third argument, which is true here to
// ask for a whole match. "Merchant Name" is the fifth entry of the list, spelt exactly so, which
// means an equal entry exists near the front.
void BM_MatchExact(benchmark::State& state) {
    const Conversion conversion;
    const QString caption = QStringLiteral("Merchant Name");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            MatchHelper::match(caption, kLongestCaptionList, true, false, QString()));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchExact);

} // namespace
