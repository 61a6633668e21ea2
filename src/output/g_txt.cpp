/*
 * Turns the rows of a scratch line table into fixed-width text files, in folders taken from the
 * application state. G_TXT, G_TXT2, G_TXT5 and G_TXT8 go through writeAndCopy: writeLines gathers
 * the bytes, closes the table and puts the file on disk, then copyBeside duplicates it under WNOM.
 * G_TXT3 opens its file instead of copying it, and G_TXT44 writes one text without touching the
 * table. The table is closed before the file is written, so a caller has to open and fill it again
 * even to retry a failed write.
 */
#include "output/g_txt.h"

#include "appstate/appstate.h"
#include "platform/gui/msgbox.h"
#include "platform/shell/opener.h"
#include "platform/shell/wholefile.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tandoril::output {

namespace {

const QByteArray kLineEnd("\r\n");

// Whether the table's last row gets a line end like the others, or the file stops right after that
// row's fill.
enum class LastLine { Ended, Open };

struct Written {
    bool ok = false;
    // Blank rows are counted too, so this can exceed the lines in the file; it stays 0 when there
    // is no `txt` to select.
    std::uint32_t rows = 0; // rows of txt (the line table's row count)
};

// Strips only the blank character; QString::trimmed() would also take tabs and line breaks.
QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

void reportUnwritable(const QString& message) {
    gui::MsgStop(message, QStringLiteral("Atención"));
}

// Writes the rows of `txt` to the file and closes `txt`. The file is replaced whole or not at all.
Written writeLines(xbase::Workspace& workspace, const QString& path, LastLine last) {
    Written result;
    QByteArray bytes;
    if (xbase::WorkArea* txt = workspace.select(u"txt")) {
        txt->goTop();
        result.rows = txt->recCount();
        for (; !txt->eof(); txt->skip(1)) {
            const QString line = txt->text("ltxt");
            if (trimBlanks(line).isEmpty())
                continue;
            bytes += fixedLine(line);
            // Compared with the count of all rows, blank ones included: with three rows and the
            // third blank, row 2 is not the last and keeps its CR LF even under Open.
            if (last == LastLine::Ended || txt->recNo() != result.rows)
                bytes += kLineEnd;
        }
    }
    try {
        workspace.close(u"txt");
    } catch (const xbase::Error&) {
        // the line table is scratch: its rows need not reach the disk
    }
    const std::optional<QString> failed = shell::writeWholeFile(path, bytes);
    result.ok = !failed;
    if (failed)
        reportUnwritable(*failed);
    // Pending events run here, before writeAndCopy reads WNOM, so a handler that changes WNOM also
    // changes the copy's name.
    QCoreApplication::processEvents();
    return result;
}

QString folderFile(const QString& folder, const QString& name) {
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

// The copy under `name`, taken in the folder of the written file: the copy stays beside it, in the work
// folder, and never lands in the program's own folder.
bool copyBeside(const QString& from, const QString& name) {
    const QString target = QFileInfo(from).dir().filePath(name);
    // When WNOM names the file just written, there is nothing to copy and the call counts as done.
    if (QFileInfo(from).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return true;
    QFile source(from);
    const std::optional<QString> failed =
        source.open(QIODevice::ReadOnly)
            ? shell::writeWholeFile(target, source.readAll())
            : shell::unwritableFile(target, QStringLiteral("no se pudo leer %1").arg(from));
    if (failed)
        reportUnwritable(*failed);
    return !failed;
}

bool writeAndCopy(const QString& name, xbase::Workspace& workspace, LastLine last, bool markEmpty) {
    AppState& state = appState();
    const QString path = folderFile(state.RUTA, name);
    const Written written = writeLines(workspace, path, last);
    if (!written.ok)
        return false;
    // The marked name is stored back in the state and outlasts this call. A table holding only
    // blank rows gives an empty file but no mark, because its row count is not 0.
    if (markEmpty && written.rows == 0)
        state.WNOM = emptyMarkName(state.WNOM);
    return copyBeside(path, state.WNOM);
}

} // namespace

// The cut comes after the conversion, where each character is one byte, so the width holds in
// bytes: "  AB " at width 5 gives "AB" and three blanks. It also keeps the fill count from going
// negative.
QByteArray fixedLine(const QString& text, int width) {
    QByteArray bytes = text::toCp1252(trimBlanks(text));
    if (bytes.size() > width)
        bytes.truncate(width);
    return bytes + QByteArray(width - bytes.size(), ' ');
}

// "ABCD1.TXT" has 9 characters, so index 2 changes and the result is "AB0D1.TXT"; under 7
// characters that index would be negative.
QString emptyMarkName(const QString& name) {
    if (name.size() < 7)
        return name;
    QString marked = name;
    marked[name.size() - 7] = QLatin1Char('0');
    return marked;
}

bool G_TXT2(const QString& name, xbase::Workspace& workspace) {
    return writeAndCopy(name, workspace, LastLine::Ended, true);
}

bool G_TXT(const QString& name, xbase::Workspace& workspace) {
    return G_TXT2(name, workspace);
}

bool G_TXT5(const QString& name, xbase::Workspace& workspace) {
    return writeAndCopy(name, workspace, LastLine::Ended, false);
}

bool G_TXT8(const QString& name, xbase::Workspace& workspace) {
    return writeAndCopy(name, workspace, LastLine::Open, true);
}

bool G_TXT3(const QString& name, xbase::Workspace& workspace) {
    const QString path = folderFile(appState().RUTATXT, name);
    if (!writeLines(workspace, path, LastLine::Ended).ok)
        return false;
    // The file is already on disk by now, so a failure to open it only raises an alert and the
    // result stays true.
    if (!shell::opener().openDocument(path))
        gui::MsgAlert(QStringLiteral("No hay un programa para abrir el archivo %1").arg(path),
                      QStringLiteral("Atención"));
    return true;
}

bool G_TXT44(const QString& text) {
    const QString path = folderFile(appState().RUTATXT, QStringLiteral("datatxt.txt"));
    const std::optional<QString> failed = shell::writeWholeFile(path, fixedLine(text, 1024) + kLineEnd);
    if (failed)
        reportUnwritable(*failed);
    return !failed;
}

} // namespace tandoril::output
