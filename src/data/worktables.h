#pragma once

#include "platform/xbase/field.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace tandoril::data {

// One local table of the work folder: its name as it is created and its fields in order.
struct LocalTable {
    QString name;
    std::vector<xbase::FieldSpec> fields;
};

// Every local table of the work folder, in the order CREATMP creates them: the work tables the windows
// fill, the report header `var`, the log of refused voucher lines `NoPaso`, the helper tables and the
// mirrors of book tables.
const std::vector<LocalTable>& localTables();
// The table of that name (compared without case), or null.
const LocalTable* localTable(QStringView name);

// The work folder under the base folder: "<base>/TANDO".
QString workFolder(const QString& baseFolder);

// Prepares the work folder and creates its tables, each replacing any earlier one with an empty table,
// except the cash-flow table `tmpfc` and the log `NoPaso`, which are created only when missing and keep
// their rows. Missing folders are made with mode 0700: the base folder (the folder's parent), "tmp" in it,
// then the folder. A folder that cannot be made or written, or a table that cannot be created (another
// program holds it, a table of the folder is still open), is shown in a message naming it and the answer is
// false; the caller then gives up the company opening.
bool CREATMP(const QString& folder);

} // namespace tandoril::data
