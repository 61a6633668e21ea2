#pragma once

#include "platform/report/dataset.h"
#include "platform/report/document.h"
#include "platform/report/template.h"

namespace tandoril::report {

// Lays the template out over the data sets: the page header on every page, then the title on the first
// page, the column header on every page, for each row of "data" the headers of the groups that start
// there, the detail band and the footers of the groups that end there, the summary after the last row and
// the page footer at the foot of every page. A band that does not fit the room left on a page starts the
// next page (a group header keeps a detail row with it). Without rows the report is one page with its
// title, headers and summary.
//
// What items show: fields of "data" take the band's row (the group's first row in a group header and its
// last in a group footer; the page's first row in the page header and its last in the page footer; the
// first row in the title, the last in the summary); fields of "var" its one row. A sum adds its field over
// the group in group bands, over the page's rows in page bands and over every row elsewhere. A field that
// the data set does not have prints blank and is listed in the document's warnings. Texts are cut to
// their box.
//
// A pure function of its arguments; it measures text, so a QGuiApplication must be running.
Document layoutReport(const ReportTemplate& report, const DataSets& data);

} // namespace tandoril::report
