#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

namespace tandoril::report {

// A report template as read from its file (docs/report-templates.md describes the file). It holds layout and
// bindings only: which band prints when, what each item shows, in which font and format. Lengths are in
// millimetres; font sizes in points.

// The data sets a template reads: "data" (the table printed, one detail band per row) and "var" (the
// one-row header table).
enum class DataSetId { Data, Var };

// One piece of an item's text: literal text, a field, a sum of a field, the page number or the page count.
struct Segment {
    enum class Kind { Literal, Field, Sum, Page, Pages };
    Kind kind = Kind::Literal;
    QString text; // Literal: the text; Field, Sum: the field name as written
    DataSetId dataSet = DataSetId::Data;
    QString picture; // the segment's own format (after '|'), else the item's
};

struct FontFace {
    QString family; // as the template names it ("Calibri"); fonts.h maps it to an installed font
    double points = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const FontFace&, const FontFace&) = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// Which sides of an item's box get a line.
struct Borders {
    bool left = false, top = false, right = false, bottom = false;
    bool any() const { return left || top || right || bottom; }
    friend bool operator==(const Borders&, const Borders&) = default;
};

struct Item {
    enum class Kind { Text, Line, Box };
    Kind kind = Kind::Text;
    double x = 0, y = 0, w = 0, h = 0; // Line: from (x, y) to (x + w, y + h)
    // Text
    std::vector<Segment> segments;
    FontFace font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    QString picture;
    double padding = 0.5; // left and right inner space
    QColor color = Qt::black;
    // Text and box
    std::optional<QColor> fill;
    Borders borders;
    // Border and line width, and line colour
    double lineWidth = 0.2;
    QColor lineColor = Qt::black;
    int sourceLine = 0;
};

enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    GroupFooter,
    Detail,
    Summary,
    PageFooter
};

struct Band {
    BandKind kind = BandKind::Detail;
    double height = 0;
    std::vector<Item> items;
};

// Rows that share the value of one field of "data" form a group; groups nest in the order written, the
// first being the outermost.
struct Group {
    QString field; // a field of "data"
    std::optional<Band> header;
    std::optional<Band> footer;
    std::vector<Segment> outline; // the outline entry of each group; empty: the field's value
};

enum class PaperSize { A4, Letter, Legal, A3 };

struct PageSetup {
    PaperSize size = PaperSize::A4;
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    FontFace font{QStringLiteral("Calibri"), 9};
    // The paper in millimetres, orientation applied.
    double width() const;
    double height() const;
};

struct ReportTemplate {
    QString name; // a title of its own, for the PDF's properties
    PageSetup page;
    std::optional<Band> title, pageHeader, columnHeader, detail, summary, pageFooter;
    std::vector<Group> groups;
};

} // namespace tandoril::report
