#include "amount_helper.h"
#include "conversion_context.h"
#include "date_helper.h"
#include "regional.h"

#include <QString>

#include <cstddef>
#include <cstdint>

using namespace kelvrik;

namespace {

// The first byte picks the settings the text is read with; the rest is the text, read once as
// UTF-8 and once as raw UTF-16 so that lone surrogates reach the recognisers too. Each reading is
// a conversion of its own, so that what one learned about dates does not steer the next.
void recognise(const QString& text, std::uint8_t mode) {
    Regional regional = Regional::usEnglish();
    if (mode & 1)
        regional.decimalSeparator = u',';
    Regional::setCurrent(regional);
    ConversionContext context;
    static const char* const kFormats[] = {"M/D/Y", "D/M/Y", "Y/M/D"};
    DateHelper::setPreferredDateFormat(context.dates,
                                       QString::fromLatin1(kFormats[(mode >> 1) % 3]));
    DateHelper::considerDotAsSeparator(context.dates, mode & 8);

    double date = 0;
    DateHelper::convertDate(context.dates, text, date, (mode & 16) ? -1 : 0);
    double first = 0;
    double second = 0;
    DateHelper::findDateRange(context.dates, text, first, second);
    double amount = 0;
    AmountHelper::parseAmount(text, amount, mode & 32);
    AmountHelper::isAmount(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = static_cast<qsizetype>(size - 1);
    recognise(QString::fromUtf8(text, length), mode);
    recognise(QString(reinterpret_cast<const QChar*>(text), length / 2), mode);
    return 0;
}
