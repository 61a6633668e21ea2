#pragma once

// Small mirrors of the work folder for the lookup tests, in the layouts of the local tables, with the
// compound index tags that their loaders build.

#include "appstate/appstate.h"
#include "data/worktables.h"
#include "platform/xbase/workspace.h"

#include <QStringList>
#include <QTemporaryDir>
#include <initializer_list>
#include <vector>

namespace tandoril::testing {

inline xbase::FieldSpec cfield(const char* name, int width) {
    return {QString::fromLatin1(name), xbase::FieldType::Character, width, 0};
}
// The chart-of-accounts mirror as the work folder's creator lays it out.
inline std::vector<xbase::FieldSpec> planLayout() {
    return data::localTable(u"zep_plan")->fields;
}

// A mirror in the work folder: created, tagged, filled with rows of text values in field order.
inline void makeMirror(const QString& folder, const QString& name,
                       const std::vector<xbase::FieldSpec>& fields,
                       const std::vector<std::pair<QString, QString>>& tags,
                       const std::vector<QStringList>& rows) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const QString path = folder + QLatin1Char('/') + name;
    workspace.createTable(path, fields);
    xbase::WorkArea& area =
        workspace.use(path, QStringLiteral("mk_mirror"), xbase::OpenOptions(xbase::Share::Exclusive));
    for (const auto& [tag, key] : tags)
        area.createTag(path, tag, key);
    for (const QStringList& row : rows) {
        area.tryAppend();
        for (int i = 0; i < row.size(); ++i)
            area.setText(i + 1, row[i]);
    }
    workspace.close(QStringLiteral("mk_mirror"));
}

} // namespace tandoril::testing
