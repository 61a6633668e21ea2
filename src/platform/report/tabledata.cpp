/*
 * Copies a local table into a data set in memory. The field list is built first, and the kind
 * noted for each field then decides which typed getter reads its cells, so each row holds one
 * value per field in the same order.
 */
#include "platform/report/tabledata.h"

#include "platform/xbase/workarea.h"

namespace tandoril::report {
namespace {

FieldKind kindOf(xbase::FieldType type) {
    switch (type) {
    case xbase::FieldType::Numeric:
        return FieldKind::Number;
    case xbase::FieldType::Date:
        return FieldKind::Date;
    case xbase::FieldType::Logical:
        return FieldKind::Logical;
    case xbase::FieldType::Character:
        break;
    }
    // Character fields arrive here, as would a type the switch does not name.
    return FieldKind::Text;
}

} // namespace

DataSet readTable(xbase::WorkArea& area, const QString& name) {
    DataSet set;
    set.name = name;
    for (const xbase::FieldSpec& spec : area.fields())
        set.fields.push_back({spec.name.toLower(), kindOf(spec.type), spec.width, spec.decimals});
    const int count = static_cast<int>(set.fields.size());
    // Moves the work area's own position, so the caller's current row is lost.
    for (area.goTop(); !area.eof(); area.skip()) {
        std::vector<Value> row;
        row.reserve(set.fields.size());
        // The work area counts fields from 1 and the vector from 0: field 1 is fields[0].
        for (int field = 1; field <= count; ++field) {
            switch (set.fields[static_cast<std::size_t>(field - 1)].kind) {
            case FieldKind::Text:
                row.emplace_back(area.text(field));
                break;
            case FieldKind::Number:
                row.emplace_back(area.number(field));
                break;
            case FieldKind::Date:
                row.emplace_back(area.date(field));
                break;
            case FieldKind::Logical:
                row.emplace_back(area.logical(field));
                break;
            }
        }
        set.rows.push_back(std::move(row));
    }
    area.goTop();
    return set;
}

} // namespace tandoril::report
