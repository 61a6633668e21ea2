#pragma once

#include <QString>
#include <QStringList>

namespace tandoril::services {

// Extracts every ZIP archive of `folder` (by name order), each into its own folder "zip/<archive name>"
// under the work folder TMPRUTA, files only, under the wait message "Descomprimiendo". An archive that is
// refused (damaged, encrypted, a name that is no file name, too large) shows why and writes nothing; the
// others are extracted. The folders written, in order.
QStringList ZIP_XML(const QString& folder);

} // namespace tandoril::services
