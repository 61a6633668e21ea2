#include "services/u_leexml_compute.h"

#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <limits>
#include <optional>

namespace tandoril::services {

namespace {

// The most one entity may expand to, the entities inside it included: the parser refuses more.
constexpr int kEntityExpansion = 4096;

// An open element gathers its text up to this many characters: enough for 100 after the surrounding blanks
// are taken off, without copying a long text into every element around it.
constexpr qsizetype kGathered = 4096;

XmlRows refused(const QString& why) {
    XmlRows rows;
    rows.error = why;
    return rows;
}

qint64 plus(qint64 a, qint64 b) {
    return a > std::numeric_limits<qint64>::max() - b ? std::numeric_limits<qint64>::max() : a + b;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The characters that end an entity's name in a reference or a declaration.
bool endsName(char c) {
    return isBlank(c) || c == ';' || c == '&' || c == '%' || c == '<' || c == '>' || c == '"' || c == '\'';
}

// The entities the document declares, general ('&') and parameter ('%'), each with what a reference to it may
// expand to: the length of a plain text, the parser's bound for anything else (text with references in it,
// an outside entity). Every "<!ENTITY" is looked at, also one inside another entity's text; a name declared
// twice keeps the larger.
struct Declared {
    QHash<QByteArray, qint64> general;
    QHash<QByteArray, qint64> parameter;
};

Declared declaredEntities(QByteArrayView bytes, qint64 perEntity) {
    Declared declared;
    static constexpr QByteArrayView kEntity("<!ENTITY");
    for (qsizetype at = bytes.indexOf(kEntity); at >= 0; at = bytes.indexOf(kEntity, at + 1)) {
        qsizetype i = at + kEntity.size();
        const auto skipBlanks = [&] {
            while (i < bytes.size() && isBlank(bytes[i]))
                ++i;
        };
        skipBlanks();
        bool parameter = false;
        if (i < bytes.size() && bytes[i] == '%') {
            parameter = true;
            ++i;
            skipBlanks();
        }
        const qsizetype nameStart = i;
        while (i < bytes.size() && !endsName(bytes[i]))
            ++i;
        if (i == nameStart)
            continue;
        const QByteArray name = bytes.sliced(nameStart, i - nameStart).toByteArray();
        skipBlanks();
        qint64 length = perEntity;
        if (i < bytes.size() && (bytes[i] == '"' || bytes[i] == '\'')) {
            const qsizetype close = bytes.indexOf(bytes[i], i + 1);
            if (close >= 0) {
                const QByteArrayView text = bytes.sliced(i + 1, close - i - 1);
                if (!text.contains('&') && !text.contains('%'))
                    length = std::min<qint64>(text.size(), perEntity);
            }
        }
        QHash<QByteArray, qint64>& kind = parameter ? declared.parameter : declared.general;
        kind[name] = std::max(kind.value(name, 0), length);
    }
    return declared;
}

} // namespace

qint64 xmlExpandedSize(const QByteArray& document, qint64 perEntity) {
    // The markup looked at is ASCII: a document in UTF-16 or UTF-32 is looked at in UTF-8.
    QByteArray converted;
    QByteArrayView bytes(document);
    const std::optional<QStringConverter::Encoding> encoding =
        QStringDecoder::encodingForData(document, u'<');
    if (encoding && *encoding != QStringConverter::Utf8) {
        QStringDecoder decoder(*encoding);
        converted = QString(decoder(document)).toUtf8();
        bytes = converted;
    }
    qint64 size = document.size();
    if (!bytes.contains(QByteArrayView("<!DOCTYPE")))
        return size; // without a declaration no entity but the predefined ones, which only shorten
    const Declared declared = declaredEntities(bytes, perEntity);
    static constexpr QByteArrayView kPredefined[] = {"amp", "lt", "gt", "quot", "apos"};
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        const char mark = bytes[at];
        if (mark != '&' && mark != '%')
            continue;
        qsizetype end = at + 1;
        while (end < bytes.size() && !endsName(bytes[end]))
            ++end;
        if (end == at + 1 || end >= bytes.size() || bytes[end] != ';')
            continue;
        const QByteArrayView name = bytes.sliced(at + 1, end - at - 1);
        if (mark == '&' && (name.startsWith('#') || std::find(std::begin(kPredefined), std::end(kPredefined),
                                                              name) != std::end(kPredefined)))
            continue;
        const QHash<QByteArray, qint64>& kind = mark == '&' ? declared.general : declared.parameter;
        size = plus(size, kind.value(name.toByteArray(), perEntity));
        at = end;
    }
    return size;
}

QString xmlImportTooLarge(qint64 rows) {
    return QStringLiteral("Los archivos XML dan más de %1 filas: la tabla xml pasaría de %2 MB. No se "
                          "importó nada.")
        .arg(rows)
        .arg((rows * kXmlRecordBytes + (1 << 20) - 1) >> 20);
}

XmlRows readXmlNodes(const QByteArray& bytes, const XmlLimits& limits) {
    if (bytes.size() > limits.bytes)
        return refused(QStringLiteral("El documento XML excede el límite de %1 bytes").arg(limits.bytes));
    if (xmlExpandedSize(bytes, kEntityExpansion) > limits.text)
        return refused(QStringLiteral("El documento XML se expande a más de %1 caracteres con sus entidades")
                           .arg(limits.text));
    QXmlStreamReader reader(bytes);
    reader.setEntityExpansionLimit(kEntityExpansion);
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
            if (static_cast<qint64>(result.rows.size()) >= limits.nodes) {
                XmlRows many = refused(QStringLiteral("El documento XML tiene más de %1 elementos (línea %2)")
                                           .arg(limits.nodes)
                                           .arg(reader.lineNumber()));
                many.tooManyNodes = true;
                return many;
            }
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
