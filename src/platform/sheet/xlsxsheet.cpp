#include "platform/sheet/xlsxsheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <xlsxwriter.h>

namespace tandoril::sheet {

namespace {

constexpr qsizetype kSheetNameLength = 31;

QString trimmedName(const QString& name) {
    qsizetype begin = 0;
    qsizetype end = name.size();
    const auto loose = [](QChar c) { return c.isSpace() || c == QLatin1Char('\''); };
    while (begin < end && loose(name[begin]))
        ++begin;
    while (end > begin && loose(name[end - 1]))
        --end;
    return name.mid(begin, end - begin);
}

} // namespace

QString sheetName(const QString& title) {
    QString name = title;
    for (QChar& c : name)
        if (QStringView(u"[]:*?/\\").contains(c))
            c = QLatin1Char(' ');
    // Counted in characters, as the spreadsheet counts them, not in UTF-16 units.
    name = trimmedName(name);
    qsizetype end = 0;
    for (qsizetype count = 0; end < name.size() && count < kSheetNameLength; ++count)
        end += name[end].isHighSurrogate() && end + 1 < name.size() ? 2 : 1;
    name = trimmedName(name.left(end));
    return name.isEmpty() ? QStringLiteral("Hoja1") : name;
}

struct XlsxSheet::State {
    QString path;
    QString partPath; // written here first, renamed to path once complete
    QByteArray partPathBytes;
    std::vector<SheetColumn> columns;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* heading = nullptr;
    lxw_format* date = nullptr;
    std::map<int, lxw_format*> numbers; // by places
    lxw_row_t row = 0;
    lxw_error error = LXW_NO_ERROR;

    lxw_format* numberFormat(int places) {
        auto found = numbers.find(places);
        if (found != numbers.end())
            return found->second;
        lxw_format* format = workbook_add_format(workbook);
        QByteArray pattern("#,##0");
        if (places > 0)
            pattern += '.' + QByteArray(places, '0');
        format_set_num_format(format, pattern.constData());
        numbers.emplace(places, format);
        return format;
    }

    void note(lxw_error result) {
        if (error == LXW_NO_ERROR && result != LXW_NO_ERROR)
            error = result;
    }
};

XlsxSheet::XlsxSheet(const QString& path, std::vector<SheetColumn> columns, const QString& title)
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.path = path;
    s.partPath = path + QStringLiteral(".part");
    s.partPathBytes = QFile::encodeName(s.partPath);
    s.columns = std::move(columns);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    s.workbook = workbook_new_opt(s.partPathBytes.constData(), &options);
    if (s.workbook == nullptr) {
        s.error = LXW_ERROR_CREATING_XLSX_FILE;
        return;
    }
    const QByteArray name = sheetName(title).toUtf8();
    s.sheet = workbook_add_worksheet(s.workbook, name.constData());
    if (s.sheet == nullptr) // a name the library still refuses ("History")
        s.sheet = workbook_add_worksheet(s.workbook, "Hoja1");
    s.heading = workbook_add_format(s.workbook);
    format_set_bold(s.heading);
    s.date = workbook_add_format(s.workbook);
    format_set_num_format(s.date, "dd/mm/yyyy");
    for (std::size_t c = 0; c < s.columns.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        if (s.columns[c].width > 0)
            s.note(worksheet_set_column(s.sheet, col, col, s.columns[c].width, nullptr));
        const QByteArray heading = s.columns[c].heading.toUtf8();
        s.note(worksheet_write_string(s.sheet, 0, col, heading.constData(), s.heading));
    }
    s.row = 1;
}

XlsxSheet::~XlsxSheet() {
    if (m_state->workbook != nullptr) {
        workbook_close(m_state->workbook);
        QFile::remove(m_state->partPath);
    }
}

void XlsxSheet::addRow(const std::vector<Cell>& cells) {
    State& s = *m_state;
    if (s.sheet == nullptr || s.error != LXW_NO_ERROR)
        return;
    const lxw_row_t row = s.row++;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        const Cell& cell = cells[c];
        if (const auto* text = std::get_if<QString>(&cell)) {
            qsizetype end = text->size();
            while (end > 0 && text->at(end - 1) == QLatin1Char(' '))
                --end;
            if (end == 0)
                continue;
            const QByteArray bytes = QStringView(*text).left(end).toUtf8();
            s.note(worksheet_write_string(s.sheet, row, col, bytes.constData(), nullptr));
        } else if (const auto* number = std::get_if<text::Decimal>(&cell)) {
            const int places = c < s.columns.size() ? s.columns[c].decimals : 2;
            s.note(worksheet_write_number(s.sheet, row, col, number->toDouble(), s.numberFormat(places)));
        } else if (const auto* date = std::get_if<QDate>(&cell)) {
            if (!date->isValid())
                continue;
            lxw_datetime when{date->year(), date->month(), date->day(), 0, 0, 0.0};
            s.note(worksheet_write_datetime(s.sheet, row, col, &when, s.date));
        } else if (const auto* logical = std::get_if<bool>(&cell)) {
            s.note(worksheet_write_boolean(s.sheet, row, col, *logical ? 1 : 0, nullptr));
        }
    }
}

std::optional<QString> XlsxSheet::finish() {
    State& s = *m_state;
    if (s.workbook == nullptr)
        return QStringLiteral("No se pudo crear el archivo %1.").arg(s.path);
    lxw_workbook* workbook = std::exchange(s.workbook, nullptr);
    const lxw_error writing = s.error;
    const lxw_error closing = workbook_close(workbook);
    if (writing != LXW_NO_ERROR || closing != LXW_NO_ERROR) {
        QFile::remove(s.partPath);
        const lxw_error reason = writing != LXW_NO_ERROR ? writing : closing;
        return QStringLiteral("No se pudo escribir el archivo %1 (%2).")
            .arg(s.path, QString::fromUtf8(lxw_strerror(reason)));
    }
    QFile::remove(s.path);
    if (!QFile::rename(s.partPath, s.path)) {
        QFile::remove(s.partPath);
        return QStringLiteral("No se pudo escribir el archivo %1.").arg(s.path);
    }
    return std::nullopt;
}

} // namespace tandoril::sheet
