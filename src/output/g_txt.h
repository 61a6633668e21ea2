#pragma once

#include "platform/xbase/workspace.h"

#include <QByteArray>
#include <QString>

namespace tandoril::output {

// The text-file writers of the line table `tmptxt`, open and filled by the caller under the alias `txt`
// (one field `ltxt` of 510 characters, a row per line). Each writes every row that is not blank, without
// its leading and trailing blanks and filled with blanks to 512 characters, in Windows-1252, then closes
// `txt`. Every file is written whole or not at all, an earlier file of its name kept until then. A file
// that cannot be written is reported with its name and the reason (and then not copied nor opened): the
// result is false.

// `RUTA` "/" name, CR LF after every line; then copied to `WNOM`, a name taken in that same folder. When
// `txt` had no rows, `WNOM`'s seventh character from the end becomes "0" first.
bool G_TXT2(const QString& name, xbase::Workspace& workspace = xbase::Workspace::instance());
// The same file as G_TXT2.
bool G_TXT(const QString& name, xbase::Workspace& workspace = xbase::Workspace::instance());
// As G_TXT2 without the "0" rule.
bool G_TXT5(const QString& name, xbase::Workspace& workspace = xbase::Workspace::instance());
// As G_TXT2, but the table's last row (its row number equals the row count) ends without a line end.
bool G_TXT8(const QString& name, xbase::Workspace& workspace = xbase::Workspace::instance());
// `RUTATXT` "/" name, CR LF after every line, then opened with the desktop's text editor.
bool G_TXT3(const QString& name, xbase::Workspace& workspace = xbase::Workspace::instance());
// "datatxt.txt" in the output folder `RUTATXT`: the one text without its outer blanks, filled to 1024, CR LF.
bool G_TXT44(const QString& text);

// One line as the writers put it: the text without leading and trailing blanks, cut or filled with blanks
// to `width` characters, in Windows-1252.
QByteArray fixedLine(const QString& text, int width = 512);
// The name with its seventh character from the end set to "0" (shorter names stay as they are).
QString emptyMarkName(const QString& name);

} // namespace tandoril::output
