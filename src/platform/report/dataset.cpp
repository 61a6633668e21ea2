/*
 * Finds a field by linear search; among names differing only in case, the first wins.
 */
#include "platform/report/dataset.h"

namespace tandoril::report {

int DataSet::fieldIndex(QStringView field) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace tandoril::report
