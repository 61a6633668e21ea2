#pragma once

#include "platform/report/template.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tandoril::report {

// A template read from text, or the Spanish message that says why it cannot be used. The message names the
// file as given and, for a damaged file, the line.
struct TemplateResult {
    std::optional<ReportTemplate> report;
    QString error;
    bool ok() const { return report.has_value(); }
};

TemplateResult parseTemplate(const QByteArray& bytes, const QString& fileName);
// Reads the file; `shownName` is the name the messages use (the file's path when empty).
TemplateResult loadTemplate(const QString& path, const QString& shownName = QString());

// The pieces of a text item's content: "[data.campo]", "[var.campo]", "[sum(data.campo)]", "[page]",
// "[pages]", each optionally followed by "| picture" inside the brackets. Any other bracketed text is
// literal.
std::vector<Segment> parseSegments(const QString& content);

// The text a new template starts from in the designer: a page and nothing else.
QString newTemplateText();

} // namespace tandoril::report
