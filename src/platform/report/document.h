#pragma once

#include "platform/report/template.h"

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tandoril::report {

// A laid-out report: every page as a list of things to draw at fixed places, in millimetres from the
// paper's top left corner. The preview, the printer and the PDF all paint this one document.

struct Element {
    enum class Kind { Text, Line, Box };
    Kind kind = Kind::Text;
    QRectF rect;  // Text, Box: the box; Line: unused
    QLineF line;  // Line
    QString text; // Text: already cut to fit the box; an amount whole, even past it
    int font = 0; // Text: index into Document::fonts
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    double padding = 0;
    QColor color = Qt::black;
    std::optional<QColor> fill;
    Borders borders;
    double lineWidth = 0.2;
    QColor lineColor = Qt::black;
};

struct Page {
    std::vector<Element> elements;
};

// A group's entry in the preview's outline.
struct OutlineEntry {
    int level = 0; // 0 = the outermost group
    QString text;
    int page = 0; // 0-based
    double y = 0; // millimetres from the top of the page
};

struct Document {
    QString title;
    PaperSize paper = PaperSize::A4;
    bool landscape = false;
    double width = 210, height = 297; // millimetres
    std::vector<FontFace> fonts;
    std::vector<Page> pages;
    std::vector<OutlineEntry> outline;
    // Things the template asks for that the data sets do not have (a field unknown to the table); those
    // items print blank where the missing field stands.
    QStringList warnings;

    int pageCount() const { return static_cast<int>(pages.size()); }
    // The texts of a page in drawing order, one per line (for finding and tests).
    QString pageText(int page) const;
};

} // namespace tandoril::report
