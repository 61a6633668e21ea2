#pragma once

#include <QString>

// File names as the tables' code writes them: backslashes or slashes, relative to the current folder,
// matched without case ("TMPsbco" finds "tmpsbco.dbf").
namespace tandoril::xbase::detail {

// Absolute, with '/' separators, `suffix` (".dbf") added when the name has no extension.
QString normalizedPath(const QString& path, const QString& suffix = {});

// The file on disk whose path equals `path` without regard to case, or an empty text.
QString findIgnoringCase(const QString& absolutePath);

// Where to create `absolutePath`: the existing file of that name in any case, or the name as given in the
// existing folder (found without case). Empty when the folder does not exist.
QString placeForNewFile(const QString& absolutePath);

} // namespace tandoril::xbase::detail
