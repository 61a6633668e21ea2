#pragma once

// How a failing assertion shows the values the tests compare: text quoted in UTF-8 ("Año", blanks kept
// visible, control characters escaped), amounts with at least two decimals ("12.50"), dates as the
// program writes them ("15/03/2024"). gtest finds these through the argument's namespace: Qt's types are
// in the global one, the project's in their own. A test file includes this header once and defines no
// printer of its own for these types.

#include "platform/text/decimal.h"

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <QVariant>
#include <ostream>
#include <string>

namespace tandoril::testing::printing {

inline void quoted(const std::string& utf8, std::ostream* out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    *out << '"';
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            *out << '\\' << c;
        else if (c == '\n')
            *out << "\\n";
        else if (c == '\r')
            *out << "\\r";
        else if (c == '\t')
            *out << "\\t";
        else if (byte < 0x20 || byte == 0x7F)
            *out << "\\x" << kHex[byte >> 4] << kHex[byte & 0xF];
        else
            *out << c;
    }
    *out << '"';
}

} // namespace tandoril::testing::printing

namespace tandoril::text {

inline void PrintTo(const Decimal& value, std::ostream* out) {
    const QString exact = value.toString();
    const qsizetype point = exact.indexOf(u'.');
    const qsizetype places = point < 0 ? 0 : exact.size() - point - 1;
    *out << (places < Decimal::kAmountPlaces ? value.toString(Decimal::kAmountPlaces) : exact).toStdString();
}

} // namespace tandoril::text

inline void PrintTo(const QString& text, std::ostream* out) {
    if (text.isNull())
        *out << "QString(null)";
    else
        tandoril::testing::printing::quoted(text.toStdString(), out);
}

inline void PrintTo(QStringView text, std::ostream* out) {
    PrintTo(text.toString(), out);
}

inline void PrintTo(const QChar& character, std::ostream* out) {
    tandoril::testing::printing::quoted(QString(character).toStdString(), out);
}

// Bytes as they are (table records, files in Windows-1252): printable ASCII as is, the rest escaped.
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    *out << "b\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            *out << '\\' << c;
        else if (byte >= 0x20 && byte < 0x7F)
            *out << c;
        else
            *out << "\\x" << kHex[byte >> 4] << kHex[byte & 0xF];
    }
    *out << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            *out << ", ";
        PrintTo(list[i], out);
    }
    *out << '}';
}

inline void PrintTo(const QDate& date, std::ostream* out) {
    *out << (date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")).toStdString() : "QDate(null)");
}

inline void PrintTo(const QTime& time, std::ostream* out) {
    *out << (time.isValid() ? time.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString() : "QTime(null)");
}

inline void PrintTo(const QDateTime& moment, std::ostream* out) {
    *out << (moment.isValid() ? moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz")).toStdString()
                              : "QDateTime(null)");
}

// The value with its type, so that a text "12.50" and a decimal 12.50 differ: QVariant(QString, "12.50").
inline void PrintTo(const QVariant& value, std::ostream* out) {
    if (!value.isValid()) {
        *out << "QVariant()";
        return;
    }
    *out << "QVariant(" << value.metaType().name() << ", ";
    if (value.isNull())
        *out << "null";
    else if (value.metaType() == QMetaType::fromType<tandoril::text::Decimal>())
        PrintTo(value.value<tandoril::text::Decimal>(), out);
    else if (value.metaType() == QMetaType::fromType<QString>())
        PrintTo(value.toString(), out);
    else if (value.metaType() == QMetaType::fromType<QByteArray>())
        PrintTo(value.toByteArray(), out);
    else if (value.metaType() == QMetaType::fromType<QDate>())
        PrintTo(value.toDate(), out);
    else if (value.metaType() == QMetaType::fromType<QStringList>())
        PrintTo(value.toStringList(), out);
    else if (value.canConvert<QString>())
        *out << value.toString().toStdString();
    else
        *out << '?';
    *out << ')';
}

inline void PrintTo(const QColor& color, std::ostream* out) {
    if (!color.isValid())
        *out << "QColor(invalid)";
    else
        *out << "QColor(" << color.red() << ", " << color.green() << ", " << color.blue() << ", "
             << color.alpha() << ')';
}
