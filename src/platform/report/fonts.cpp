#include "platform/report/fonts.h"

#include <algorithm>

namespace tandoril::report {

QString installedFamily(const QString& family) {
    const QString name = family.trimmed().toLower();
    if (name == QLatin1String("calibri"))
        return QStringLiteral("Carlito");
    if (name == QLatin1String("arial") || name == QLatin1String("helvetica"))
        return QStringLiteral("Liberation Sans");
    if (name == QLatin1String("courier") || name == QLatin1String("courier new"))
        return QStringLiteral("Liberation Mono");
    if (name == QLatin1String("times new roman") || name == QLatin1String("times"))
        return QStringLiteral("Liberation Serif");
    return family.trimmed();
}

QFont fontFor(const FontFace& face, double points) {
    QFont font(installedFamily(face.family));
    font.setPointSizeF(points);
    font.setBold(face.bold);
    font.setItalic(face.italic);
    font.setUnderline(face.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    // No ligatures: a PDF maps a ligature glyph ("ti" in Carlito) to no text, so that copied or searched
    // text would read "U lidad" for "Utilidad". Each letter its own glyph keeps the words as printed.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

namespace {
// Widths are measured on a large size, where rounding does not matter, and scaled down.
constexpr double kReferencePoints = 100;
} // namespace

struct TextMeasurer::Face {
    FontFace face;
    QFont font;
    QFontMetricsF metrics;
    double mmPerUnit; // millimetres at the face's size per reference-size pixel
    QHash<char16_t, double> advances;

    explicit Face(const FontFace& f)
        : face(f), font(fontFor(f, kReferencePoints)), metrics(font),
          mmPerUnit(25.4 / metrics.fontDpi() * (f.points / kReferencePoints)) {}
};

TextMeasurer::TextMeasurer() = default;
TextMeasurer::~TextMeasurer() = default;

TextMeasurer::Face& TextMeasurer::faceFor(const FontFace& face) {
    for (const auto& known : m_faces) {
        if (known->face == face)
            return *known;
    }
    m_faces.push_back(std::make_unique<Face>(face));
    return *m_faces.back();
}

double TextMeasurer::estimate(Face& face, const QString& text) {
    double units = 0;
    for (const QChar c : text) {
        auto it = face.advances.find(c.unicode());
        if (it == face.advances.end())
            it = face.advances.insert(c.unicode(), face.metrics.horizontalAdvance(c));
        units += *it;
    }
    return units * face.mmPerUnit;
}

double TextMeasurer::exact(const Face& face, const QString& text) {
    return face.metrics.horizontalAdvance(text) * face.mmPerUnit;
}

double TextMeasurer::width(const FontFace& face, const QString& text) {
    return exact(faceFor(face), text);
}

QString TextMeasurer::fit(const FontFace& face, const QString& text, double width, bool number) {
    Face& f = faceFor(face);
    // Shaping whole strings is slow: the sum of single advances settles most texts, and only those near
    // the limit are measured whole.
    const double room = std::max(0.0, width);
    const double guess = estimate(f, text);
    if (number || guess < room * 0.9 || exact(f, text) <= room)
        return text;
    qsizetype low = 0, high = text.size(); // text.left(low) fits, text.left(high) does not
    while (high - low > 1) {
        const qsizetype middle = (low + high) / 2;
        if (exact(f, text.left(middle)) <= room)
            low = middle;
        else
            high = middle;
    }
    return text.left(low);
}

namespace {

qsizetype leadingOf(const QString& text) {
    qsizetype leading = 0;
    while (leading < text.size() && text.at(leading) == u' ')
        ++leading;
    return leading;
}

} // namespace

QStringList TextMeasurer::wrap(const FontFace& face, const QString& text, double width) {
    Face& f = faceFor(face);
    const double room = std::max(0.0, width);
    if (estimate(f, text) < room * 0.9 || exact(f, text) <= room)
        return {text};
    // The lines after the first keep the indentation of the first (the rows under a heading).
    const qsizetype leading = leadingOf(text);
    const QString indent = exact(f, text.left(leading)) < room / 2 ? text.left(leading) : QString();
    QStringList lines;
    QString rest = text;
    while (!rest.isEmpty()) {
        if (exact(f, rest) <= room) {
            lines << rest;
            break;
        }
        // The longest start that fits, then back to its last blank when there is one.
        // At least one character past the indentation a line, even where not one fits, rather than none.
        const qsizetype fits = std::max(fit(face, rest, room, false).size(), leadingOf(rest) + 1);
        qsizetype cut = fits;
        if (fits < rest.size() && !rest.at(fits).isSpace()) {
            qsizetype start = 0; // the blanks an indented text starts with are not a break
            while (start < fits && rest.at(start).isSpace())
                ++start;
            const qsizetype blank = rest.left(fits).lastIndexOf(u' ');
            if (blank > start)
                cut = blank;
        }
        QString line = rest.left(cut);
        while (line.endsWith(u' '))
            line.chop(1);
        lines << line;
        rest = rest.mid(cut);
        while (rest.startsWith(u' '))
            rest.remove(0, 1);
        if (!rest.isEmpty())
            rest.prepend(indent);
    }
    return lines;
}

double TextMeasurer::lineHeight(const FontFace& face) {
    const Face& f = faceFor(face);
    return f.metrics.lineSpacing() * f.mmPerUnit;
}

} // namespace tandoril::report
