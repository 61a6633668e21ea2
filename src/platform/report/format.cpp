/*
 * Turns one data value into printed text: the shared picture formatter writes it, and the padding
 * is then stripped.
 */
#include "platform/report/format.h"

#include "platform/text/picture.h"

namespace tandoril::report {

QString formatValue(const Value& value, int decimals, const QString& picture) {
    if (const auto* date = std::get_if<QDate>(&value); date != nullptr && date->isNull())
        return {};
    const QString shown = text::formatValue(value, QStringView(picture).trimmed(), {0, decimals});
    if (!std::holds_alternative<QString>(value))
        return shown.trimmed();
    // Leading blanks of a text stay, because TextMeasurer::wrap repeats them as indentation.
    qsizetype end = shown.size();
    while (end > 0 && shown.at(end - 1) == u' ')
        --end;
    return shown.left(end);
}

} // namespace tandoril::report
