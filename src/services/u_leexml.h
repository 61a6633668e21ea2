#pragma once

#include "services/u_leexml_compute.h"

#include <QString>
#include <QStringList>

namespace tandoril::services {

// Reads the XML files `names` of `folder` into the local table `xml` of the current folder, made anew (the
// table is closed first when open), one row per element; the table stays open, exclusive. Every file is
// read before the table is touched: a file that is missing or refused (malformed, too deep, too large,
// expanding too far), or files giving more rows together than `rowBound`, show why and leave the table as it
// was; so does a table that cannot be written (a full disk): the rows are written whole under another name
// before they take its place. False then.
bool U_LEEXML(const QStringList& names, const QString& folder, const XmlLimits& limits = {},
              qint64 rowBound = kXmlImportRows);

} // namespace tandoril::services
