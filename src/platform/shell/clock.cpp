/*
 * A valid moment held in one static overrides the system time; now() checks it at each call, and
 * today() follows now().
 */
#include "platform/shell/clock.h"

namespace tandoril::shell {
namespace {
QDateTime& fixedMoment() {
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime now() {
    return fixedMoment().isValid() ? fixedMoment() : QDateTime::currentDateTime();
}
QDate today() {
    return now().date();
}
void setClock(const QDateTime& fixed) {
    fixedMoment() = fixed;
}

} // namespace tandoril::shell
