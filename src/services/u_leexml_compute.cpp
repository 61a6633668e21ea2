#include "services/u_leexml_compute.h"

#include <QXmlStreamReader>

namespace tandoril::services {

namespace {

// An open element gathers its text up to this many characters: enough for 100 after the surrounding blanks
// are taken off, without copying a long text into every element around it.
constexpr qsizetype kGathered = 4096;

XmlRows refused(const QString& why) {
    XmlRows rows;
    rows.error = why;
    return rows;
}

} // namespace

XmlRows readXmlNodes(const QByteArray& bytes, const XmlLimits& limits) {
    if (bytes.size() > limits.bytes)
        return refused(QStringLiteral("El documento XML excede el límite de %1 bytes").arg(limits.bytes));
    QXmlStreamReader reader(bytes);
    XmlRows result;
    std::vector<size_t> open;   // the rows of the elements not yet closed
    std::vector<QString> texts; // their gathered text
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (static_cast<int>(open.size()) >= limits.depth)
                return refused(QStringLiteral("El documento XML tiene más de %1 niveles (línea %2)")
                                   .arg(limits.depth)
                                   .arg(reader.lineNumber()));
            open.push_back(result.rows.size());
            texts.emplace_back();
            result.rows.push_back({reader.qualifiedName().toString().left(kXmlTextWidth), QString()});
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                for (QString& text : texts)
                    if (text.size() < kGathered)
                        text += reader.text().left(kGathered - text.size());
            break;
        case QXmlStreamReader::EndElement:
            result.rows[open.back()].text = texts.back().trimmed().left(kXmlTextWidth);
            open.pop_back();
            texts.pop_back();
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return refused(QStringLiteral("El documento XML no es válido (línea %1): %2")
                           .arg(reader.lineNumber())
                           .arg(reader.errorString()));
    if (result.rows.empty())
        return refused(QStringLiteral("El documento XML no tiene elementos"));
    return result;
}

} // namespace tandoril::services
