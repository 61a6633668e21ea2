// The answers of the rate and update services on any bytes: the day's rate (JSON array), the second rate
// service (JSON object), the month-rate page, the regulator's page, the version text and the leading number
// of a page. Whatever a host answers, each gives a rate or nothing, never a crash.
#include "fuzzinput.h"

#include "startup/tcdia_parse.h"

using namespace tandoril;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray answer = fuzz::bytesOf(data, size);
    const QString page = QString::fromUtf8(answer);
    const QDate day(2024, 3, 15);
    const rates::DayRate rate = rates::readDayRate(answer, day);
    if (rate.answer == rates::DayAnswer::Rate && !(rate.rate > text::Decimal()))
        __builtin_trap(); // only a positive number is a rate
    (void)rates::readSecondRate(answer);
    (void)rates::readMonthRatePage(page, day);
    (void)rates::readRegulatorPage(page, day);
    (void)rates::readVersionAnswer(page, QStringLiteral("22.12.22.12"));
    (void)rates::leadingRate(page);
    return 0;
}
