#pragma once

#include "platform/report/dataset.h"

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::report {

// The visible rows of a local table from its first row to the end, in its current order, as a data set
// named `name`; the work area is left on its first row.
DataSet readTable(xbase::WorkArea& area, const QString& name);

} // namespace tandoril::report
