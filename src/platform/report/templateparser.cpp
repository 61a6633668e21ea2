/*
 * Turns the XML text of a report template into a ReportTemplate, or into one Spanish message that
 * says why it cannot be used. The Parser walks the XML once, forwards, with a single stream
 * reader: each read method starts on its element's start tag, takes the attributes, then reads
 * through the matching end tag, which leaves the reader ready for the next sibling. The first
 * fault throws, and parseTemplate turns the exception into the message, so a half-filled template
 * is not returned. The page setup has to come before any band, because band heights and default
 * item widths are measured against it. Texts and outline entries are split into segments by
 * parseSegments.
 */
#include "platform/report/templateparser.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <map>

namespace tandoril::report {

namespace {

// The root's version must equal this number. The new template and the message about an unknown
// format take it from here too, so the three stay in step.
constexpr int kFormatVersion = 1;

// A template that cannot be used; `line` 0 when the fault has no place in the file.
struct Failure {
    QString reason;
    qint64 line = 0;
};

// Matches what stands between the brackets of a placeholder, in any letter case. Group 1 is page
// or pages, groups 2 and 3 the data set and field, 4 and 5 the same inside sum(), 6 the format
// after the bar. So "sum(data.total) | 0.00" gives 4 = data, 5 = total, 6 = 0.00. parseSegments
// relies on these numbers: a new group in front shifts them.
const QRegularExpression& placeholderPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(?:(pages|page)|(data|var)\.([a-z_][a-z0-9_]*)|)"
                       R"(sum\s*\(\s*(data|var)\.([a-z_][a-z0-9_]*)\s*\))\s*(?:\|\s*(.*?)\s*)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Joins neighbouring literals and drops empty ones, so two literal segments never follow each
// other however often parseSegments adds a piece.
void appendLiteral(std::vector<Segment>& segments, const QString& text) {
    if (text.isEmpty())
        return;
    if (!segments.empty() && segments.back().kind == Segment::Kind::Literal)
        segments.back().text += text;
    else
        segments.push_back({Segment::Kind::Literal, text, DataSetId::Data, {}});
}

// Compares without regard to case because the pattern lets "VAR" through as well.
DataSetId dataSetOf(const QString& name) {
    return name.compare(QLatin1String("var"), Qt::CaseInsensitive) == 0 ? DataSetId::Var : DataSetId::Data;
}

class Parser {
public:
    Parser(const QByteArray& bytes) : m_xml(bytes) {}

    // readRoot comes first, since nextChild only makes sense inside an element. Children may come
    // in any order except that <page> precedes bands and groups; that order is enforced by
    // readPage, not here.
    ReportTemplate parse() {
        readRoot();
        while (nextChild()) {
            const QString name = m_xml.name().toString();
            if (name == QLatin1String("page"))
                readPage();
            else if (name == QLatin1String("group"))
                readGroup();
            else if (std::optional<Band>* slot = bandSlot(name))
                readBandInto(*slot, name);
            else
                fail(QStringLiteral("elemento desconocido <%1> dentro de <report>").arg(name));
        }
        finishDocument();
        return m_report;
    }

    qint64 line() const { return m_xml.lineNumber(); }
    bool rootSeen() const { return m_rootSeen; }

    // Reports the line the reader has reached, so a check should run before reading on. Being
    // noreturn, it may end a function that returns a value, and a pointer tested before it is
    // known to be set after it.
    [[noreturn]] void fail(const QString& reason) const { throw Failure{reason, m_xml.lineNumber()}; }

    // A fault of the XML itself.
    [[noreturn]] void failXml() const {
        // Called where the reader ran out of tokens before an expected end tag, or where
        // finishDocument finds an error left in the reader. The message depends on the reader's
        // error, so nothing may be read in between.
        QString reason;
        switch (m_xml.error()) {
        case QXmlStreamReader::PrematureEndOfDocumentError:
            reason = m_rootSeen ? QStringLiteral("el archivo termina antes de cerrar <report>")
                                : QStringLiteral("no contiene nada");
            break;
        case QXmlStreamReader::NotWellFormedError:
            reason = QStringLiteral("el texto no es XML bien formado");
            break;
        default:
            reason = QStringLiteral("no se puede leer como XML");
            break;
        }
        throw Failure{reason, m_xml.lineNumber()};
    }

private:
    using Attributes = std::map<QString, QString>;

    void readRoot() {
        // Passes over the XML declaration, comments and a document type until the first element.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                break;
        }
        // A file that is no XML, has another root or another version is told as an unknown format,
        // without a line, rather than as a damaged template.
        if (m_xml.hasError() || m_xml.tokenType() != QXmlStreamReader::StartElement)
            throw UnknownFormat{};
        if (m_xml.name() != QLatin1String("report"))
            throw UnknownFormat{};
        const Attributes attributes = attributesOf({QStringLiteral("version"), QStringLiteral("name")});
        const auto version = attributes.find(QStringLiteral("version"));
        // Compared as text after trimming: " 1 " is accepted, "1.0" and "01" are not. A missing
        // version is refused as well.
        if (version == attributes.end() || version->second.trimmed() != QString::number(kFormatVersion))
            throw UnknownFormat{};
        m_rootSeen = true;
        if (const auto name = attributes.find(QStringLiteral("name")); name != attributes.end())
            m_report.name = name->second;
    }

    void finishDocument() {
        // The loop in parse stopped at </report>. Reading on to the end is what brings out faults
        // that come after it; comments and blanks there are accepted.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.tokenType() == QXmlStreamReader::StartElement)
                fail(QStringLiteral("hay contenido después de </report>"));
        }
        if (m_xml.hasError())
            failXml();
    }

    // The next child element of the current element, skipping text that is only blanks and comments;
    // false at the current element's end.
    bool nextChild() {
        // Keeps no count of depth: the first end tag met is taken for the current element's. That
        // holds only because each child is read through its own end tag before the next call; a
        // reader that left its element early would end the parent too soon.
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::Characters:
                // Quotes at most the first 40 characters, so a long stray paragraph does not fill
                // the message.
                if (!m_xml.isWhitespace())
                    fail(QStringLiteral("texto suelto \"%1\" fuera de un elemento <text>")
                             .arg(m_xml.text().toString().trimmed().left(40)));
                break;
            default:
                break;
            }
        }
        failXml();
    }

    // Must be called while the reader is still on the start tag; the values are copied into the
    // map and outlive the next read. An unknown name fails, so a misspelt "heigth" is reported
    // instead of silently giving a default.
    Attributes attributesOf(const QSet<QString>& allowed) {
        Attributes result;
        for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
            const QString name = attribute.qualifiedName().toString();
            if (!allowed.contains(name))
                fail(
                    QStringLiteral("atributo desconocido \"%1\" en <%2>").arg(name, m_xml.name().toString()));
            result[name] = attribute.value().toString();
        }
        return result;
    }

    // An absent attribute gives the fallback unchecked; a present one must be a number from 0 to
    // 10000, both included. The decimal sign is a point in any locale: "1.5" passes, "1,5" fails,
    // and so do an empty value and a negative one.
    double number(const Attributes& attributes, const QString& name, double fallback) {
        const auto it = attributes.find(name);
        if (it == attributes.end())
            return fallback;
        bool ok = false;
        const double value = it->second.trimmed().toDouble(&ok);
        // Written so that a NaN, which compares false with everything, fails too.
        if (!ok || !(value >= 0 && value <= 10000))
            fail(QStringLiteral("valor no válido \"%1\" para el atributo \"%2\"").arg(it->second, name));
        return value;
    }

    // Only true and false count, in any letter case; "1" or "yes" fails rather than being taken
    // for either.
    bool flag(const Attributes& attributes, const QString& name, bool fallback) {
        const auto it = attributes.find(name);
        if (it == attributes.end())
            return fallback;
        const QString value = it->second.trimmed().toLower();
        if (value == QLatin1String("true"))
            return true;
        if (value == QLatin1String("false"))
            return false;
        fail(QStringLiteral("valor no válido \"%1\" para el atributo \"%2\" (true o false)")
                 .arg(it->second, name));
    }

    // Takes what QColor reads from text: names such as "red" and forms such as "#ff0000".
    QColor color(const Attributes& attributes, const QString& name, const QColor& fallback) {
        const auto it = attributes.find(name);
        if (it == attributes.end())
            return fallback;
        const QColor value(it->second.trimmed());
        if (!value.isValid())
            fail(QStringLiteral("color no válido \"%1\" para el atributo \"%2\"").arg(it->second, name));
        return value;
    }

    // Picks the value whose word matches. The words in `choices` must be lower case, because the
    // attribute is lowered before comparing. On a mismatch the loop has gathered all the words,
    // and the message lists them.
    template <typename T>
    T choice(const Attributes& attributes, const QString& name, T fallback,
             const std::vector<std::pair<const char*, T>>& choices) {
        const auto it = attributes.find(name);
        if (it == attributes.end())
            return fallback;
        const QString value = it->second.trimmed().toLower();
        QStringList names;
        for (const auto& [text, result] : choices) {
            if (value == QLatin1String(text))
                return result;
            names << QString::fromLatin1(text);
        }
        fail(QStringLiteral("valor no válido \"%1\" para el atributo \"%2\" (%3)")
                 .arg(it->second, name, names.join(QStringLiteral(", "))));
    }

    // A present attribute replaces the fallback instead of adding to it: border="left" on a box
    // leaves only the left line, and an empty value leaves none. Words add up, as in "top bottom".
    // "none" takes nothing back, so "left none" still has the left line.
    Borders borders(const Attributes& attributes, Borders fallback) {
        const auto it = attributes.find(QStringLiteral("border"));
        if (it == attributes.end())
            return fallback;
        Borders result;
        for (const QString& word : it->second.simplified().toLower().split(u' ', Qt::SkipEmptyParts)) {
            if (word == QLatin1String("none"))
                continue;
            else if (word == QLatin1String("all"))
                result = {true, true, true, true};
            else if (word == QLatin1String("left"))
                result.left = true;
            else if (word == QLatin1String("top"))
                result.top = true;
            else if (word == QLatin1String("right"))
                result.right = true;
            else if (word == QLatin1String("bottom"))
                result.bottom = true;
            else
                fail(QStringLiteral("valor no válido \"%1\" para el atributo \"border\" "
                                    "(none, all, left, top, right, bottom)")
                         .arg(it->second));
        }
        return result;
    }

    FontFace font(const Attributes& attributes, const FontFace& fallback) {
        // Starts from the fallback and changes only what the attributes name: on a page with bold
        // 9 point text, an item with just font-size="12" prints bold at 12.
        FontFace face = fallback;
        if (const auto it = attributes.find(QStringLiteral("font")); it != attributes.end()) {
            face.family = it->second.trimmed();
            if (face.family.isEmpty())
                fail(QStringLiteral("el atributo \"font\" está vacío"));
        }
        face.points = number(attributes, QStringLiteral("font-size"), fallback.points);
        // Narrower than the range number() allows: 0 passes there but is refused here.
        if (face.points < 1 || face.points > 200)
            fail(QStringLiteral("tamaño de letra no válido: %1").arg(face.points));
        face.bold = flag(attributes, QStringLiteral("bold"), fallback.bold);
        face.italic = flag(attributes, QStringLiteral("italic"), fallback.italic);
        face.underline = flag(attributes, QStringLiteral("underline"), fallback.underline);
        return face;
    }

    void readPage() {
        if (m_pageSeen)
            fail(QStringLiteral("<page> aparece dos veces"));
        m_pageSeen = true;
        // Bands already read were checked against the page's height and took default widths from
        // it; a page setup arriving later would make those values wrong.
        if (m_bandSeen)
            fail(QStringLiteral("<page> debe ir antes de las bandas"));
        const Attributes a =
            attributesOf({"size", "orientation", "margins", "margin-left", "margin-top", "margin-right",
                          "margin-bottom", "font", "font-size", "bold", "italic", "underline"});
        PageSetup& page = m_report.page;
        page.size = choice<PaperSize>(a, QStringLiteral("size"), PaperSize::A4,
                                      {{"a4", PaperSize::A4},
                                       {"letter", PaperSize::Letter},
                                       {"legal", PaperSize::Legal},
                                       {"a3", PaperSize::A3}});
        page.landscape =
            choice<bool>(a, QStringLiteral("orientation"), false, {{"portrait", false}, {"landscape", true}});
        // The common margin serves as the fallback of the four single ones: margins="15" with
        // margin-left="20" gives 20 on the left and 15 elsewhere.
        const double margins = number(a, QStringLiteral("margins"), 10);
        page.marginLeft = number(a, QStringLiteral("margin-left"), margins);
        page.marginTop = number(a, QStringLiteral("margin-top"), margins);
        page.marginRight = number(a, QStringLiteral("margin-right"), margins);
        page.marginBottom = number(a, QStringLiteral("margin-bottom"), margins);
        // More than 10 mm must remain each way. On upright A4, 210 mm wide, side margins of 100
        // and 100 fail (200 >= 200), while 99 and 100 pass. Size and orientation must be set by
        // now, as width() and height() use both.
        if (page.marginLeft + page.marginRight >= page.width() - 10 ||
            page.marginTop + page.marginBottom >= page.height() - 10)
            fail(QStringLiteral("los márgenes no dejan espacio en la página"));
        page.font = font(a, page.font);
        // Besides refusing children, this call reads the end tag; without it the loop in parse
        // would take </page> for the end of the report.
        if (nextChild())
            fail(QStringLiteral("<page> no lleva elementos dentro"));
    }

    // Gives the place in the report for a band name, filled or not, so that readBandInto can
    // notice a second one; null for other names. Group bands are not listed, which makes them
    // unknown directly under <report>.
    std::optional<Band>* bandSlot(const QString& name) {
        if (name == QLatin1String("title"))
            return &m_report.title;
        if (name == QLatin1String("page-header"))
            return &m_report.pageHeader;
        if (name == QLatin1String("column-header"))
            return &m_report.columnHeader;
        if (name == QLatin1String("detail"))
            return &m_report.detail;
        if (name == QLatin1String("summary"))
            return &m_report.summary;
        if (name == QLatin1String("page-footer"))
            return &m_report.pageFooter;
        return nullptr;
    }

    static BandKind kindOf(const QString& name) {
        static const std::map<QString, BandKind> kinds{
            {QStringLiteral("title"), BandKind::Title},
            {QStringLiteral("page-header"), BandKind::PageHeader},
            {QStringLiteral("column-header"), BandKind::ColumnHeader},
            {QStringLiteral("group-header"), BandKind::GroupHeader},
            {QStringLiteral("group-footer"), BandKind::GroupFooter},
            {QStringLiteral("detail"), BandKind::Detail},
            {QStringLiteral("summary"), BandKind::Summary},
            {QStringLiteral("page-footer"), BandKind::PageFooter}};
        // at() throws std::out_of_range for a name not in the map, which parseTemplate does not
        // catch. Callers pass only names that bandSlot or readGroup accepted, so a new band name
        // has to be added here as well.
        return kinds.at(name);
    }

    void readBandInto(std::optional<Band>& slot, const QString& name) {
        // Tested before the band is read, so the message carries the line of the second start tag.
        if (slot)
            fail(QStringLiteral("<%1> aparece dos veces").arg(name));
        slot = readBand(name);
    }

    Band readBand(const QString& name) {
        // From here on a <page> is refused.
        m_bandSeen = true;
        const Attributes a = attributesOf({QStringLiteral("height")});
        // The height has no default, so it is asked for by name; the 0 passed to number() below is
        // not used.
        if (a.find(QStringLiteral("height")) == a.end())
            fail(QStringLiteral("falta el atributo \"height\" en <%1>").arg(name));
        Band band;
        band.kind = kindOf(name);
        band.height = number(a, QStringLiteral("height"), 0);
        // Upright A4 with margins of 10 leaves 277 mm: a band of 277 passes, one of 278 fails. A
        // band that fits no page could not be placed anywhere.
        const double pageRoom = m_report.page.height() - m_report.page.marginTop - m_report.page.marginBottom;
        if (band.height > pageRoom)
            fail(QStringLiteral("<%1> es más alta (%2 mm) que el espacio de la página")
                     .arg(name)
                     .arg(band.height));
        while (nextChild())
            band.items.push_back(readItem(band));
        return band;
    }

    double printableWidth() const {
        return m_report.page.width() - m_report.page.marginLeft - m_report.page.marginRight;
    }

    // Reads one item with its end tag. The band is passed for its height, which sets the default
    // height of texts and boxes, so readBand fills that in before reading items.
    Item readItem(const Band& band) {
        const QString name = m_xml.name().toString();
        Item item;
        item.sourceLine = static_cast<int>(m_xml.lineNumber());
        if (name == QLatin1String("text")) {
            item.kind = Item::Kind::Text;
            const Attributes a = attributesOf({"x", "y", "w", "h", "font", "font-size", "bold", "italic",
                                               "underline", "color", "fill", "align", "valign", "format",
                                               "border", "border-width", "border-color", "padding"});
            readBox(item, a, band);
            // A text inherits from the page's font, which is final because <page> came first.
            item.font = font(a, m_report.page.font);
            item.color = color(a, QStringLiteral("color"), Qt::black);
            item.align = choice<HAlign>(
                a, QStringLiteral("align"), HAlign::Left,
                {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}});
            item.valign = choice<VAlign>(
                a, QStringLiteral("valign"), VAlign::Middle,
                {{"top", VAlign::Top}, {"middle", VAlign::Middle}, {"bottom", VAlign::Bottom}});
            // Kept exactly as written, blanks included; it serves the segments that bring no
            // format of their own.
            if (const auto it = a.find(QStringLiteral("format")); it != a.end())
                item.picture = it->second;
            item.padding = number(a, QStringLiteral("padding"), item.padding);
            readFrame(item, a, Borders{});
            // Has to be last: reading the content moves past the start tag and through the end
            // tag.
            item.segments = parseSegments(readContent());
            return item;
        }
        if (name == QLatin1String("box")) {
            item.kind = Item::Kind::Box;
            const Attributes a =
                attributesOf({"x", "y", "w", "h", "fill", "border", "border-width", "border-color"});
            readBox(item, a, band);
            // A box without a border attribute gets all four sides, a text none.
            readFrame(item, a, Borders{true, true, true, true});
            if (nextChild())
                fail(QStringLiteral("<box> no lleva elementos dentro"));
            return item;
        }
        if (name == QLatin1String("line")) {
            item.kind = Item::Kind::Line;
            const Attributes a = attributesOf({"x1", "y1", "x2", "y2", "width", "color"});
            // A line needs both its points; a missing one would otherwise quietly become 0.
            for (const char* required : {"x1", "y1", "x2", "y2"}) {
                if (a.find(QLatin1String(required)) == a.end())
                    fail(QStringLiteral("falta el atributo \"%1\" en <line>").arg(QLatin1String(required)));
            }
            item.x = number(a, QStringLiteral("x1"), 0);
            item.y = number(a, QStringLiteral("y1"), 0);
            // Stored as a distance from the first point, which may be negative: x1="50" x2="20"
            // gives x = 50 and w = -30. A level line has h = 0.
            item.w = number(a, QStringLiteral("x2"), 0) - item.x;
            item.h = number(a, QStringLiteral("y2"), 0) - item.y;
            item.lineWidth = number(a, QStringLiteral("width"), item.lineWidth);
            item.lineColor = color(a, QStringLiteral("color"), Qt::black);
            if (nextChild())
                fail(QStringLiteral("<line> no lleva elementos dentro"));
            return item;
        }
        fail(QStringLiteral("elemento desconocido <%1> dentro de una banda").arg(name));
    }

    void readBox(Item& item, const Attributes& a, const Band& band) {
        item.x = number(a, QStringLiteral("x"), 0);
        item.y = number(a, QStringLiteral("y"), 0);
        // Without w the box reaches the right margin, so x must be read first. On upright A4 with
        // margins of 10, 190 mm are printable: x="150" gives w = 40, and x="195" gives 0 instead
        // of -5. The height works likewise down to the band's lower edge. Given sizes are not cut
        // to fit.
        item.w = number(a, QStringLiteral("w"), std::max(0.0, printableWidth() - item.x));
        item.h = number(a, QStringLiteral("h"), std::max(0.0, band.height - item.y));
    }

    void readFrame(Item& item, const Attributes& a, Borders fallback) {
        item.borders = borders(a, fallback);
        item.lineWidth = number(a, QStringLiteral("border-width"), item.lineWidth);
        item.lineColor = color(a, QStringLiteral("border-color"), Qt::black);
        // Set only when the attribute is there, because an empty fill means that nothing is
        // painted behind the item, which is not the same as white.
        if (a.find(QStringLiteral("fill")) != a.end())
            item.fill = color(a, QStringLiteral("fill"), Qt::white);
    }

    // The text of a <text> element: characters only; line breaks and tabs print as blanks.
    QString readContent() {
        // The reader may deliver one text in several pieces, for example around a comment, so they
        // are gathered until the end tag.
        QString content;
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                content += m_xml.text();
                break;
            case QXmlStreamReader::StartElement:
                fail(QStringLiteral("<text> no lleva elementos dentro (<%1>)").arg(m_xml.name().toString()));
            case QXmlStreamReader::EndElement:
                // Changes character for character and joins nothing: a line break followed by two
                // blanks prints as three blanks.
                for (QChar& c : content) {
                    if (c == u'\n' || c == u'\r' || c == u'\t')
                        c = u' ';
                }
                return content;
            default:
                break;
            }
        }
        failXml();
    }

    void readGroup() {
        // Set here too, so that even a group without bands closes the way for a later <page>.
        m_bandSeen = true;
        const Attributes a = attributesOf({QStringLiteral("field"), QStringLiteral("outline")});
        const auto field = a.find(QStringLiteral("field"));
        // A bare field name, without its data set: "cuenta" passes, "data.cuenta" does not.
        static const QRegularExpression fieldName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (field == a.end() || !fieldName.match(field->second.trimmed()).hasMatch())
            fail(QStringLiteral("<group> necesita el atributo \"field\" con un campo de \"data\", "
                                "por ejemplo field=\"cuenta\""));
        Group group;
        group.field = field->second.trimmed();
        // Takes the same placeholders as a text, for example "Cuenta [data.cuenta]".
        if (const auto outline = a.find(QStringLiteral("outline")); outline != a.end())
            group.outline = parseSegments(outline->second);
        while (nextChild()) {
            const QString name = m_xml.name().toString();
            // The slots belong to this group, so every group may have its own header and footer,
            // but no more than one of each.
            std::optional<Band>* slot = name == QLatin1String("group-header")   ? &group.header
                                        : name == QLatin1String("group-footer") ? &group.footer
                                                                                : nullptr;
            if (slot == nullptr)
                fail(QStringLiteral("elemento desconocido <%1> dentro de <group>").arg(name));
            readBandInto(*slot, name);
        }
        // Appended in file order, which is the nesting order: the outermost group must be written
        // first.
        m_report.groups.push_back(std::move(group));
    }

public:
    // Carries no data because its message names only the file and the expected version. Public so
    // that parseTemplate can catch it.
    struct UnknownFormat {};

private:
    QXmlStreamReader m_xml;
    // Filled piece by piece while reading; bandSlot hands out pointers into it.
    ReportTemplate m_report;
    bool m_rootSeen = false;
    bool m_pageSeen = false;
    bool m_bandSeen = false;
};

QString quoted(const QString& fileName) {
    return QStringLiteral("\"%1\"").arg(fileName);
}

} // namespace

// Splits a text at its placeholders: "Pág. [page] de [pages]" becomes the literal "Pág. ", the
// page number, the literal " de " and the page count. It does not fail: what is no placeholder
// stays as text. An empty text gives no segments.
std::vector<Segment> parseSegments(const QString& content) {
    std::vector<Segment> segments;
    qsizetype from = 0;
    while (from < content.size()) {
        const qsizetype open = content.indexOf(u'[', from);
        if (open < 0)
            break;
        // The first closing bracket ends the placeholder, so a format cannot contain one.
        const qsizetype close = content.indexOf(u']', open + 1);
        if (close < 0)
            break;
        const QRegularExpressionMatch match =
            placeholderPattern().match(content.mid(open + 1, close - open - 1));
        // Only the opening bracket is taken as text, and the search goes on right behind it, so a
        // placeholder further in is still found: "[x [page]" gives the literal "[x " and the page
        // number.
        if (!match.hasMatch()) {
            appendLiteral(segments, content.mid(from, open + 1 - from));
            from = open + 1;
            continue;
        }
        appendLiteral(segments, content.mid(from, open - from));
        Segment segment;
        // Empty when there is no bar, which leaves the item's own format in force.
        segment.picture = match.captured(6);
        // Exactly one of groups 1, 2 and 4 takes part in a match, so the last branch can only be a
        // sum.
        if (match.hasCaptured(1)) {
            segment.kind = match.captured(1).toLower() == QLatin1String("pages") ? Segment::Kind::Pages
                                                                                 : Segment::Kind::Page;
        } else if (match.hasCaptured(2)) {
            segment.kind = Segment::Kind::Field;
            segment.dataSet = dataSetOf(match.captured(2));
            segment.text = match.captured(3);
        } else {
            segment.kind = Segment::Kind::Sum;
            segment.dataSet = dataSetOf(match.captured(4));
            segment.text = match.captured(5);
        }
        segments.push_back(std::move(segment));
        from = close + 1;
    }
    // Takes what follows the last placeholder, or everything from a bracket that is not closed. At
    // the end of the text it is empty and appendLiteral drops it.
    appendLiteral(segments, content.mid(from));
    return segments;
}

// Gives either a template or a message, not both. The Parser's two exceptions end here, so callers
// need no try block for a bad template.
TemplateResult parseTemplate(const QByteArray& bytes, const QString& fileName) {
    // Asked before parsing, because the parser would report a blank file as an unknown format.
    if (bytes.trimmed().isEmpty())
        return {std::nullopt, QStringLiteral("La plantilla de reporte %1 está vacía.").arg(quoted(fileName))};
    Parser parser(bytes);
    try {
        return {parser.parse(), {}};
    } catch (const Parser::UnknownFormat&) {
        return {std::nullopt, QStringLiteral("La plantilla de reporte %1 no tiene un formato conocido: "
                                             "se esperaba una plantilla <report version=\"%2\">.")
                                  .arg(quoted(fileName))
                                  .arg(kFormatVersion)};
    } catch (const Failure& failure) {
        return {std::nullopt, QStringLiteral("La plantilla de reporte %1 está dañada (línea %2): %3.")
                                  .arg(quoted(fileName))
                                  .arg(failure.line)
                                  .arg(failure.reason)};
    }
}

TemplateResult loadTemplate(const QString& path, const QString& shownName) {
    // The shown name is for messages only; the file is opened by its path.
    const QString name = shownName.isEmpty() ? path : shownName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt,
                QStringLiteral("No se puede leer la plantilla de reporte %1.").arg(quoted(name))};
    return parseTemplate(file.readAll(), name);
}

// The smallest useful template: a page setup without bands, which parseTemplate accepts as it
// stands.
QString newTemplateText() {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<report version=\"%1\">\n"
                          "  <page size=\"A4\" orientation=\"portrait\" margins=\"10\" font=\"Calibri\" "
                          "font-size=\"9\"/>\n"
                          "</report>\n")
        .arg(kFormatVersion);
}

} // namespace tandoril::report
