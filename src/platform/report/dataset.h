#pragma once

#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <variant>
#include <vector>

namespace tandoril::report {

// A value of a data set: text (with its trailing blanks), number, date (null = empty), logical.
using Value = std::variant<QString, text::Decimal, QDate, bool>;

enum class FieldKind { Text, Number, Date, Logical };

struct FieldInfo {
    QString name;
    FieldKind kind = FieldKind::Text;
    int width = 0;
    int decimals = 0;
};

// The rows of one data set, read whole before the report is laid out, in the order they print.
struct DataSet {
    QString name;
    std::vector<FieldInfo> fields;
    std::vector<std::vector<Value>> rows; // each row holds one value per field

    // The field's position (name compared without case), or -1.
    int fieldIndex(QStringView field) const;
};

// What a template reads: the table printed and the header row.
struct DataSets {
    DataSet data;
    DataSet var;
};

} // namespace tandoril::report
