#include "platform/report/format.h"

#include "platform/text/collation.h"
#include "platform/text/date.h"

namespace tandoril::report {
namespace {

struct Picture {
    QString functions; // the letters after '@'
    QString mask;      // the rest, e.g. "999,999.99"
};

Picture splitPicture(const QString& picture) {
    const QString trimmed = picture.trimmed();
    if (!trimmed.startsWith(u'@'))
        return {{}, trimmed};
    const qsizetype blank = trimmed.indexOf(u' ');
    if (blank < 0)
        return {trimmed.mid(1).toUpper(), {}};
    return {trimmed.mid(1, blank - 1).toUpper(), trimmed.mid(blank + 1).trimmed()};
}

bool isDigitSlot(QChar c) {
    return c == u'9' || c == u'#';
}

// The number through a mask like "999,999.99"; empty when the mask has no digit slots.
QString maskedNumber(const text::Decimal& value, const QString& mask, bool* overflow) {
    *overflow = false;
    const qsizetype point = mask.indexOf(u'.');
    const QString intMask = point < 0 ? mask : mask.left(point);
    const QString decMask = point < 0 ? QString() : mask.mid(point + 1);
    int places = 0;
    for (QChar c : decMask)
        places += isDigitSlot(c) ? 1 : 0;
    if (std::none_of(intMask.begin(), intMask.end(), isDigitSlot) && places == 0)
        return {};

    const text::Decimal rounded = value.rounded(places);
    const QString plain = rounded.abs().toString(places); // "1234.50"
    const QString intDigits = places > 0 ? plain.left(plain.size() - places - 1) : plain;
    const QString decDigits = places > 0 ? plain.right(places) : QString();

    QString out(intMask.size(), u' ');
    qsizetype next = intDigits.size() - 1; // the next integer digit to place, from the right
    qsizetype leftmostDigit = intMask.size();
    for (qsizetype i = intMask.size() - 1; i >= 0; --i) {
        const QChar c = intMask[i];
        if (isDigitSlot(c)) {
            if (next >= 0) {
                out[i] = intDigits[next--];
                leftmostDigit = i;
            }
        } else if (c == u',') {
            if (next >= 0)
                out[i] = u',';
        } else {
            out[i] = c;
        }
    }
    // A mask without integer places shows a zero integer part as nothing (".50").
    if (next >= 0 && intDigits != QLatin1String("0")) {
        *overflow = true;
        return QString(mask.size(), u'*');
    }
    if (rounded.isNegative()) {
        if (leftmostDigit == 0 || out[leftmostDigit - 1] != u' ') {
            *overflow = true;
            return QString(mask.size(), u'*');
        }
        out[leftmostDigit - 1] = u'-';
    }
    if (point >= 0) {
        out += u'.';
        qsizetype d = 0;
        for (QChar c : decMask)
            out += isDigitSlot(c) ? decDigits[d++] : c;
    }
    return out;
}

QString formatNumber(const text::Decimal& value, int decimals, const Picture& picture) {
    bool overflow = false;
    QString shown = maskedNumber(value, picture.mask, &overflow);
    if (overflow)
        return shown;
    if (shown.isNull())
        shown = value.rounded(decimals).toString(decimals);
    if (picture.functions.contains(u'Z')) {
        // A value that shows as zero is left blank.
        if (std::none_of(shown.begin(), shown.end(), [](QChar c) { return c.isDigit() && c != u'0'; }))
            return {};
    }
    return shown.trimmed();
}

} // namespace

QString formatValue(const Value& value, int decimals, const QString& picture) {
    const Picture parts = splitPicture(picture);
    if (const auto* text = std::get_if<QString>(&value)) {
        qsizetype end = text->size();
        while (end > 0 && text->at(end - 1) == u' ')
            --end;
        const QString shown = text->left(end);
        return parts.functions.contains(u'!') ? text::upper(shown) : shown;
    }
    if (const auto* number = std::get_if<text::Decimal>(&value))
        return formatNumber(*number, decimals, parts);
    if (const auto* date = std::get_if<QDate>(&value))
        return date->isNull() ? QString() : text::dateToText(*date);
    return std::get<bool>(value) ? QStringLiteral("S") : QStringLiteral("N");
}

} // namespace tandoril::report
