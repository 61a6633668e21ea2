/*
 * Places a report's bands on pages and turns them into drawable elements in two passes.
 * Construction comes first: it resolves field names to positions, collects the fonts and notes
 * warnings, so that later steps work by index. paginate then walks the data rows once, gives each
 * band a page, a height and a range of rows, and records which rows each page holds. After that,
 * run resolves the texts for drawing, since the page total and the rows of a page header or footer
 * are not known earlier. Both passes break texts into lines through the same helper.
 */
#include "platform/report/layout.h"

#include "platform/report/fonts.h"
#include "platform/report/format.h"

#include <algorithm>
#include <unordered_map>

namespace tandoril::report {

QString Document::pageText(int page) const {
    QStringList lines;
    if (page < 0 || page >= pageCount())
        return {};
    // Each further line of a wrapped text is an element of its own, so it also gets a line of its
    // own here.
    for (const Element& element : pages[static_cast<std::size_t>(page)].elements) {
        if (element.kind == Element::Kind::Text)
            lines << element.text;
    }
    return lines.join(u'\n');
}

namespace {

// Tolerance for millimetres summed in doubles: 0.1 added three times gives 0.30000000000000004,
// and an exact comparison would push a band that just fits to a new page.
constexpr double kEpsilon = 1e-6;

// Rows a band reads: `row` for its fields of "data" (-1: none), [first, end) for its sums.
struct Context {
    int row = -1;
    int first = 0;
    int end = 0;
};

// The band points into the template, which must outlive the layout. Page headers and footers get
// their context late, in run; the other bands keep the one they were placed with.
struct Placement {
    const Band* band = nullptr;
    double y = 0;
    Context context;
    double height = 0; // the band's, or more when a text of its row runs over several lines
};

struct PageRows {
    int first = -1; // -1: no detail row on the page
    int end = -1;
};

// An item with its field positions found and its font in the document's list.
struct PreparedItem {
    int font = 0;
    std::vector<int> fields; // per segment: the field's position in its data set, -1 when unknown
    bool number = false;     // shows an amount: printed whole, never cut
    bool wraps = false;      // a text of a row's band: what does not fit goes on further lines
};

// The bands printed once a row (or a group of rows): a row's text that does not fit its box runs on
// below, and the band grows to hold it.
bool repeatsByRow(BandKind kind) {
    return kind == BandKind::Detail || kind == BandKind::GroupHeader || kind == BandKind::GroupFooter;
}

// Good for one layout: run moves the document out, so it is called once. The template and the data
// are held by reference and must stay alive and unchanged meanwhile.
class Layout {
public:
    Layout(const ReportTemplate& report, const DataSets& data) : m_report(report), m_data(data) {
        m_document.title = report.name;
        m_document.paper = report.page.size;
        m_document.landscape = report.page.landscape;
        m_document.width = report.page.width();
        m_document.height = report.page.height();
        m_rowCount = static_cast<int>(data.data.rows.size());
        m_footerHeight = report.pageFooter ? report.pageFooter->height : 0;
        prepareAll();
    }

    Document run() {
        paginate();
        const int pages = static_cast<int>(m_placements.size());
        m_document.pages.resize(static_cast<std::size_t>(pages));
        for (int page = 0; page < pages; ++page) {
            const PageRows rows = m_pageRows[static_cast<std::size_t>(page)];
            const Context pageContext{-1, std::max(rows.first, 0), std::max(rows.end, 0)};
            for (Placement& placement : m_placements[static_cast<std::size_t>(page)]) {
                const BandKind kind = placement.band->kind;
                if (kind == BandKind::PageHeader || kind == BandKind::PageFooter) {
                    placement.context = pageContext;
                    // With rows 5 to 9 on the page, stored as 5 and 10, the header shows row 5 and
                    // the footer row 9. A page without rows gives both -1, so their fields of
                    // "data" print blank.
                    placement.context.row = kind == BandKind::PageHeader ? rows.first
                                            : rows.end > 0               ? rows.end - 1
                                                                         : -1;
                }
                emitBand(m_document.pages[static_cast<std::size_t>(page)], placement, page, pages);
            }
        }
        return std::move(m_document);
    }

private:
    // --- Preparation -------------------------------------------------------------------------------

    const DataSet& dataSet(DataSetId id) const { return id == DataSetId::Var ? m_data.var : m_data.data; }

    // Equal faces share one entry. Faces are only appended, so a position handed out earlier stays
    // valid.
    int fontIndex(const FontFace& face) {
        for (std::size_t i = 0; i < m_document.fonts.size(); ++i) {
            if (m_document.fonts[i] == face)
                return static_cast<int>(i);
        }
        m_document.fonts.push_back(face);
        return static_cast<int>(m_document.fonts.size() - 1);
    }

    void warn(const QString& warning) {
        if (!m_document.warnings.contains(warning))
            m_document.warnings << warning;
    }

    int bindField(DataSetId id, const QString& name) {
        const DataSet& set = dataSet(id);
        const int position = set.fieldIndex(name);
        if (position < 0) {
            warn(QStringLiteral("El campo \"%1\" no está en los datos \"%2\".")
                     .arg(name, id == DataSetId::Var ? QStringLiteral("var") : QStringLiteral("data")));
        }
        return position;
    }

    // Returns one entry per segment, -1 for literals and page numbers too, because resolve reads
    // both lists with the same index. `number` is never set back to false, so the caller must
    // start it there.
    std::vector<int> bindSegments(const std::vector<Segment>& segments, bool* number) {
        std::vector<int> fields;
        for (const Segment& segment : segments) {
            int position = -1;
            if (segment.kind == Segment::Kind::Field || segment.kind == Segment::Kind::Sum) {
                position = bindField(segment.dataSet, segment.text);
                const DataSet& set = dataSet(segment.dataSet);
                // One amount makes the whole item count as a number, literals included: "Total: "
                // followed by a sum is printed uncut.
                if (position >= 0 && set.fields[static_cast<std::size_t>(position)].kind == FieldKind::Number)
                    *number = true;
                if (position >= 0 && segment.kind == Segment::Kind::Sum &&
                    set.fields[static_cast<std::size_t>(position)].kind != FieldKind::Number) {
                    warn(QStringLiteral("El campo \"%1\" no es numérico: no se puede sumar.")
                             .arg(segment.text));
                    // From here on the sum is treated like an unknown field, for which sumText
                    // returns an empty text.
                    position = -1;
                }
            }
            fields.push_back(position);
        }
        return fields;
    }

    void prepareBand(const std::optional<Band>& band) {
        if (!band)
            return;
        for (const Item& item : band->items) {
            if (item.kind != Item::Kind::Text)
                continue;
            PreparedItem prepared;
            prepared.font = fontIndex(item.font);
            prepared.fields = bindSegments(item.segments, &prepared.number);
            // Only an item with a plain field of "data" may wrap; one made of literals or fields
            // of "var" is cut to its box even in a row's band.
            const bool showsData =
                std::any_of(item.segments.begin(), item.segments.end(), [](const Segment& s) {
                    return s.kind == Segment::Kind::Field && s.dataSet == DataSetId::Data;
                });
            prepared.wraps = repeatsByRow(band->kind) && showsData && !prepared.number;
            // The item's address is the key, so the template's item lists must not be copied or
            // reallocated between preparation and drawing.
            m_prepared.emplace(&item, std::move(prepared));
        }
    }

    // The lines an item prints for a row: one, cut to its box, unless it wraps.
    QStringList linesOf(const Item& item, const PreparedItem& prepared, const QString& text) {
        // Padding comes off both sides: a 40 mm box with 2 mm padding leaves 36 mm. The measurer
        // takes a negative room as 0.
        const double room = item.w - 2 * item.padding;
        if (prepared.wraps)
            return m_measurer.wrap(item.font, text, room);
        return {m_measurer.fit(item.font, text, room, prepared.number)};
    }

    // The band's height for the row: taller when one of its texts runs over several lines.
    double heightFor(const Band& band, const Context& context) {
        double height = band.height;
        // Leaving here also means that a page header or footer can be placed before its rows are
        // known: its texts are not looked at.
        if (!repeatsByRow(band.kind))
            return height;
        for (const Item& item : band.items) {
            if (item.kind != Item::Kind::Text)
                continue;
            const PreparedItem& prepared = m_prepared.at(&item);
            if (!prepared.wraps)
                continue;
            const QString text = resolve(item.segments, prepared.fields, item.picture, context, 0, 0);
            const auto lines = linesOf(item, prepared, text).size();
            // Each further line adds one line height below the item's box. An item at y 1, 5 mm
            // high, with three lines of 4 mm needs 1 + 5 + 2 * 4 = 14 mm, so an 8 mm band grows to
            // 14.
            if (lines > 1)
                height =
                    std::max(height, item.y + item.h +
                                         static_cast<double>(lines - 1) * m_measurer.lineHeight(item.font));
        }
        return height;
    }

    void prepareAll() {
        // Pointers rather than values: a list of values would copy the bands, and m_prepared would
        // be keyed by the addresses of items in those copies.
        for (const auto* band : {&m_report.title, &m_report.pageHeader, &m_report.columnHeader,
                                 &m_report.detail, &m_report.summary, &m_report.pageFooter})
            prepareBand(*band);
        for (const Group& group : m_report.groups) {
            prepareBand(group.header);
            prepareBand(group.footer);
            // Outline texts are not cut to a box, so the number flag does not matter. Both lists
            // get one entry per group, which lets the group's level index them.
            bool ignored = false;
            m_groupFields.push_back(bindField(DataSetId::Data, group.field));
            m_outlineFields.push_back(bindSegments(group.outline, &ignored));
        }
    }

    // --- Pagination --------------------------------------------------------------------------------

    double bottom() const { return m_document.height - m_report.page.marginBottom - m_footerHeight; }

    void place(const Band& band, const Context& context, double height) {
        m_placements.back().push_back({&band, m_y, context, height});
        m_y += height;
    }
    void place(const Band& band, const Context& context) { place(band, context, heightFor(band, context)); }

    // The page footer goes last on its page, so that a page's things stand in reading order.
    void finishPage() {
        // The footer stands where bottom() ends the other bands: on a 297 mm page with a 10 mm
        // margin and an 8 mm footer, they end at 279 and the footer runs from there to 287. The
        // first startPage finds no page to finish.
        if (m_report.pageFooter && !m_placements.empty())
            m_placements.back().push_back({&*m_report.pageFooter, bottom(), {}});
    }

    void startPage() {
        // Must come before the new page is added, since the footer goes to the last page in the
        // list.
        finishPage();
        m_placements.emplace_back();
        m_pageRows.emplace_back();
        const bool first = m_placements.size() == 1;
        m_y = m_report.page.marginTop;
        const Context all{m_rowCount > 0 ? 0 : -1, 0, m_rowCount};
        // The page header is placed with an empty context, which run fills in once the page's rows
        // are known.
        if (m_report.pageHeader)
            place(*m_report.pageHeader, {});
        if (first && m_report.title)
            place(*m_report.title, all);
        // Shows the row being handled when the page starts; -1 comes up only when there are no
        // rows at all.
        if (m_report.columnHeader)
            place(*m_report.columnHeader, {m_nextRow < m_rowCount ? m_nextRow : -1, 0, m_rowCount});
        m_contentTop = m_y;
    }

    // Starts a new page unless `height` fits below the current position or nothing but the headers is
    // on the page yet (a band taller than a page then prints anyway).
    void makeRoom(double height) {
        // Without the second test, a band taller than the page would leave a page of headers alone
        // before it.
        if (m_y + height > bottom() + kEpsilon && m_y > m_contentTop + kEpsilon)
            startPage();
    }

    // Checks neither index, so callers must have ruled out -1 and rows past the end.
    static const Value& cell(const DataSet& set, int row, int field) {
        return set.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)];
    }

    // Outer levels count too: rows (A, 1) and (B, 1) agree in the inner field, yet belong to
    // different inner groups because the outer one changed. An unknown group field (-1) is passed
    // over, so that group breaks only where an outer one does.
    bool sameGroup(int level, int a, int b) const {
        for (int g = 0; g <= level; ++g) {
            const int field = m_groupFields[static_cast<std::size_t>(g)];
            if (field >= 0 && cell(m_data.data, a, field) != cell(m_data.data, b, field))
                return false;
        }
        return true;
    }

    // Only neighbouring rows are compared, so the data must come sorted to get one group per
    // value: A, B, A makes three groups.
    bool groupStarts(int level, int row) const { return row == 0 || !sameGroup(level, row - 1, row); }
    bool groupEnds(int level, int row) const {
        return row == m_rowCount - 1 || !sameGroup(level, row, row + 1);
    }

    // Looks ahead so that a group header can sum rows not yet placed: for A, A, B it returns 2
    // from row 0.
    int groupEnd(int level, int row) const {
        int end = row + 1;
        while (end < m_rowCount && sameGroup(level, row, end))
            ++end;
        return end;
    }

    void paginate() {
        const std::size_t levels = m_report.groups.size();
        std::vector<int> groupStart(levels, 0);
        startPage();
        for (int row = 0; row < m_rowCount; ++row) {
            m_nextRow = row;
            const Context detailContext{row, 0, row + 1};
            const double detailHeight = m_report.detail ? heightFor(*m_report.detail, detailContext) : 0;
            for (std::size_t level = 0; level < levels; ++level) {
                if (!groupStarts(static_cast<int>(level), row))
                    continue;
                // Row 0 starts a group at every level, so each entry is set before a footer reads
                // it.
                groupStart[level] = row;
                const Group& group = m_report.groups[level];
                const Context context{row, row, groupEnd(static_cast<int>(level), row)};
                const double headerHeight = group.header ? heightFor(*group.header, context) : 0;
                // Asks for the header and the detail row together. With 10 mm left, an 8 mm header
                // alone would fit, but with a 6 mm detail row it needs 14 and a new page starts
                // before the header.
                makeRoom(headerHeight + detailHeight);
                // Goes between makeRoom and place, when the page is settled and m_y is still the
                // top of the header.
                addOutline(static_cast<int>(level), context);
                if (group.header)
                    place(*group.header, context, headerHeight);
            }
            if (m_report.detail) {
                makeRoom(detailHeight);
                place(*m_report.detail, detailContext, detailHeight);
            }
            // Read only after the detail band is placed, since that may have started a page: the
            // row belongs to the page it is printed on. A page that receives only group footers or
            // the summary keeps -1.
            PageRows& pageRows = m_pageRows.back();
            if (pageRows.first < 0)
                pageRows.first = row;
            pageRows.end = row + 1;
            // Inner groups close before outer ones. Testing before the decrement suits the
            // unsigned counter: two levels give 1, then 0, and no levels give no pass.
            for (std::size_t level = levels; level-- > 0;) {
                const Group& group = m_report.groups[level];
                if (!groupEnds(static_cast<int>(level), row) || !group.footer)
                    continue;
                const Context context{row, groupStart[level], row + 1};
                const double footerHeight = heightFor(*group.footer, context);
                makeRoom(footerHeight);
                place(*group.footer, context, footerHeight);
            }
        }
        if (m_report.summary) {
            makeRoom(m_report.summary->height);
            place(*m_report.summary, {m_rowCount - 1, 0, m_rowCount});
        }
        finishPage();
    }

    // A group gets its entry even without a header band. With no outline template the group
    // field's value is used, and if that field is unknown the text stays empty.
    void addOutline(int level, const Context& context) {
        const Group& group = m_report.groups[static_cast<std::size_t>(level)];
        QString text;
        if (!group.outline.empty()) {
            text = resolve(group.outline, m_outlineFields[static_cast<std::size_t>(level)], QString(),
                           context, 0, 0);
        } else if (const int field = m_groupFields[static_cast<std::size_t>(level)]; field >= 0) {
            const FieldInfo& info = m_data.data.fields[static_cast<std::size_t>(field)];
            text = formatValue(cell(m_data.data, context.row, field), info.decimals, QString());
        }
        m_document.outline.push_back({level, text.trimmed(), static_cast<int>(m_placements.size()) - 1, m_y});
    }

    // --- Items -------------------------------------------------------------------------------------

    QString resolve(const std::vector<Segment>& segments, const std::vector<int>& fields,
                    const QString& picture, const Context& context, int page, int pages) const {
        QString text;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const Segment& segment = segments[i];
            const QString& shownPicture = segment.picture.isEmpty() ? picture : segment.picture;
            switch (segment.kind) {
            case Segment::Kind::Literal:
                text += segment.text;
                break;
            case Segment::Kind::Page:
                text += QString::number(page + 1);
                break;
            case Segment::Kind::Pages:
                text += QString::number(pages);
                break;
            case Segment::Kind::Field:
                text += fieldText(segment.dataSet, fields[i], context.row, shownPicture);
                break;
            case Segment::Kind::Sum:
                text += sumText(segment.dataSet, fields[i], context, shownPicture);
                break;
            }
        }
        return text;
    }

    QString fieldText(DataSetId id, int field, int row, const QString& picture) const {
        const DataSet& set = dataSet(id);
        // Set before the range check, so that a field of "var" also prints in a band that has no
        // row, such as the header of a page without detail rows.
        if (id == DataSetId::Var)
            row = 0;
        if (field < 0 || row < 0 || row >= static_cast<int>(set.rows.size()))
            return {};
        return formatValue(cell(set, row, field), set.fields[static_cast<std::size_t>(field)].decimals,
                           picture);
    }

    QString sumText(DataSetId id, int field, const Context& context, const QString& picture) const {
        if (field < 0)
            return {};
        const DataSet& set = dataSet(id);
        const int first = id == DataSetId::Var ? 0 : context.first;
        const int end = id == DataSetId::Var ? static_cast<int>(set.rows.size()) : context.end;
        text::Decimal total;
        for (int row = first; row < end; ++row) {
            if (const auto* value = std::get_if<text::Decimal>(&cell(set, row, field)))
                total += *value;
        }
        return formatValue(total, set.fields[static_cast<std::size_t>(field)].decimals, picture);
    }

    // Item positions are relative to the band and the left margin; the top margin is already part
    // of placement.y.
    void emitBand(Page& page, const Placement& placement, int pageIndex, int pages) {
        const double left = m_report.page.marginLeft;
        for (const Item& item : placement.band->items) {
            Element element;
            element.rect = QRectF(left + item.x, placement.y + item.y, item.w, item.h);
            element.fill = item.fill;
            element.borders = item.borders;
            element.lineWidth = item.lineWidth;
            element.lineColor = item.lineColor;
            switch (item.kind) {
            case Item::Kind::Line:
                element.kind = Element::Kind::Line;
                element.line = QLineF(left + item.x, placement.y + item.y, left + item.x + item.w,
                                      placement.y + item.y + item.h);
                break;
            case Item::Kind::Box:
                element.kind = Element::Kind::Box;
                break;
            case Item::Kind::Text: {
                const PreparedItem& prepared = m_prepared.at(&item);
                const QString text = resolve(item.segments, prepared.fields, item.picture, placement.context,
                                             pageIndex, pages);
                // A blank text is dropped only when nothing else of it would show; with a fill or
                // a border its box is still drawn.
                if (text.trimmed().isEmpty() && !item.fill && !item.borders.any())
                    continue;
                element.kind = Element::Kind::Text;
                element.font = prepared.font;
                const QStringList lines = linesOf(item, prepared, text);
                element.text = lines.value(0);
                element.align = item.align;
                element.valign = item.valign;
                element.padding = item.padding;
                element.color = item.color;
                // The lines after the first stand below the item's box, one line apart.
                if (lines.size() > 1) {
                    // Copied before the element is moved away, to keep font, color and padding.
                    // Fill and borders are cleared because they belong to the item's own box.
                    Element next = element;
                    next.fill.reset();
                    next.borders = {};
                    next.valign = VAlign::Middle;
                    const double step = m_measurer.lineHeight(item.font);
                    page.elements.push_back(std::move(element));
                    for (qsizetype l = 1; l < lines.size(); ++l) {
                        next.text = lines[l];
                        // With the item's bottom edge at 6 mm and a step of 4, the further lines
                        // start at 6 and 10.
                        next.rect = QRectF(next.rect.left(),
                                           placement.y + item.y + item.h + static_cast<double>(l - 1) * step,
                                           next.rect.width(), step);
                        page.elements.push_back(next);
                    }
                    // The first line is already stored, so the shared push_back after the switch
                    // must be skipped.
                    continue;
                }
                break;
            }
            }
            page.elements.push_back(std::move(element));
        }
    }

    const ReportTemplate& m_report;
    const DataSets& m_data;
    Document m_document;
    TextMeasurer m_measurer;
    std::unordered_map<const Item*, PreparedItem> m_prepared;
    std::vector<int> m_groupFields;
    std::vector<std::vector<int>> m_outlineFields;
    int m_rowCount = 0;
    // The row being placed. It does not advance while that row's group footers are placed, and it
    // stays at the last row for the summary.
    int m_nextRow = 0;
    double m_footerHeight = 0;

    std::vector<std::vector<Placement>> m_placements; // per page
    std::vector<PageRows> m_pageRows;                 // per page
    double m_y = 0;
    double m_contentTop = 0;
};

} // namespace

Document layoutReport(const ReportTemplate& report, const DataSets& data) {
    return Layout(report, data).run();
}

} // namespace tandoril::report
