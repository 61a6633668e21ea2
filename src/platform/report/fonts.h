#pragma once

#include "platform/report/template.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tandoril::report {

// The installed font that stands in for a family the templates name: "Calibri" is Carlito, "Arial" and
// "Helvetica" Liberation Sans, "Courier" and "Courier New" Liberation Mono, "Times New Roman" Liberation
// Serif; other names are kept.
QString installedFamily(const QString& family);

// The face at `points` for a device whose painter draws in its own pixels; hinting is off so that text
// keeps the width it was measured with on every device, and ligatures are off so that a PDF's text reads
// as printed.
QFont fontFor(const FontFace& face, double points);

// Text widths in millimetres, and text cut to a width. Needs a running QGuiApplication.
class TextMeasurer {
public:
    TextMeasurer();
    ~TextMeasurer();
    TextMeasurer(const TextMeasurer&) = delete;
    TextMeasurer& operator=(const TextMeasurer&) = delete;

    double width(const FontFace& face, const QString& text);
    // The text as it fits `width`: whole when it fits, else cut at the end. A number is never cut: it
    // prints whole, past its box when it must, so that no amount is hidden or loses digits.
    QString fit(const FontFace& face, const QString& text, double width, bool number);
    // The text in lines that each fit `width`: one line when it fits, else broken at blanks (a word wider
    // than the width is broken where it must). Nothing of the text is lost but the blanks at the breaks.
    QStringList wrap(const FontFace& face, const QString& text, double width);
    // The distance from one line to the next in that face, in millimetres.
    double lineHeight(const FontFace& face);

private:
    struct Face;
    Face& faceFor(const FontFace& face);
    double estimate(Face& face, const QString& text);
    static double exact(const Face& face, const QString& text);

    std::vector<std::unique_ptr<Face>> m_faces;
};

} // namespace tandoril::report
