/*
 * Loads the units into a vector in code order and answers from it: a unit's name, and which
 * first-level units head a statement. Comparing and cutting codes relies on unitCode having
 * brought them to one width. Separate helpers turn voucher lines into amounts and read record set
 * cells.
 */
#include "statements/businessunits.h"

#include "platform/text/collation.h"
#include "platform/xbase/workarea.h"

#include <algorithm>

namespace tandoril::statements {

QString unitCode(const QString& code) {
    return code.left(kUnitWidth).leftJustified(kUnitWidth, u' ');
}

bool isFirstLevelUnit(const QString& code) {
    const QString stored = unitCode(code);
    // The padding makes positions 2 and 3 exist even in a short code: "A" passes, "0101" does not.
    return !stored.trimmed().isEmpty() && stored.at(2) == u' ' && stored.at(3) == u' ';
}

std::vector<BusinessUnit> readBusinessUnits(xbase::WorkArea& mirror) {
    std::vector<BusinessUnit> units;
    for (mirror.goTop(); !mirror.eof(); mirror.skip())
        units.push_back({unitCode(mirror.text("codigo")), mirror.text("nom").trimmed()});
    // Stable, so codes the collation holds equal keep the mirror's order.
    std::stable_sort(units.begin(), units.end(), [](const BusinessUnit& a, const BusinessUnit& b) {
        return text::compare(a.code, b.code) < 0;
    });
    return units;
}

QString unitName(const std::vector<BusinessUnit>& units, const QString& code) {
    const QString wanted = unitCode(code);
    for (const BusinessUnit& unit : units)
        if (unit.code == wanted)
            return unit.name;
    return {};
}

std::vector<BusinessUnit> headingUnits(const std::vector<BusinessUnit>& units,
                                       const std::function<bool(const QString& prefix)>& hasMember) {
    std::vector<BusinessUnit> headings;
    // The prefix keeps its blank: unit "A" asks for "A ".
    for (const BusinessUnit& unit : units)
        if (isFirstLevelUnit(unit.code) && hasMember(unit.code.left(2)))
            headings.push_back(unit);
    return headings;
}

Decimal lineAmount(const Decimal& debe, const Decimal& haber, const QString& moneda, const Decimal& tc,
                   int currency, bool creditMinusDebit) {
    const Decimal amount = creditMinusDebit ? haber - debe : debe - haber;
    const QString kind = moneda.trimmed();
    // Any currency but 2 counts as local. In currency 2 a debit of 100 "S" at rate 4 gives 25.00;
    // in currency 1 a debit of 10 "D" at 3.75 gives 37.50.
    if (currency == 2) {
        if (kind == QLatin1String("S"))
            return tc.isZero() ? Decimal() : (amount / tc).amount();
        return amount.amount();
    }
    if (kind == QLatin1String("D"))
        return (amount * tc).amount();
    return amount.amount();
}

QString textAt(const sql::RecordSet& rows, qsizetype row, int column) {
    // A negative column gives a blank without touching the record set.
    return column < 0 ? QString() : rows.value(row, column).textOr(QString());
}

Decimal numberAt(const sql::RecordSet& rows, qsizetype row, int column) {
    return column < 0 ? Decimal() : rows.value(row, column).toDecimal();
}

} // namespace tandoril::statements
