// The dBASE table reader on any bytes as a table file: opened, every field of every row read, an index on
// each field built and sought, each field written back and the table written out. Damaged files must be
// refused with the engine's Error, never crash or read out of bounds.
#include "fuzzinput.h"

#include "platform/xbase/error.h"
#include "platform/xbase/workspace.h"

#include <algorithm>

using namespace tandoril;

namespace {

// The rows each input reads and writes back: enough to reach every path, few enough to stay quick.
constexpr std::uint32_t kRows = 64;

void readEveryField(xbase::WorkArea& area, std::vector<xbase::FieldValue>& firstRow) {
    const int fields = area.fieldCount();
    area.goTop();
    for (std::uint32_t row = 0; row < kRows && !area.eof(); ++row, area.skip(1)) {
        for (int f = 1; f <= fields; ++f) {
            (void)area.text(f);
            xbase::FieldValue value = area.value(f);
            if (row == 0)
                firstRow.push_back(std::move(value));
        }
        (void)area.isDeleted();
    }
    area.goBottom();
    area.skip(-1);
}

void indexAndSeek(xbase::WorkArea& area, const std::vector<xbase::FieldValue>& firstRow) {
    const std::vector<xbase::FieldSpec> fields = area.fields();
    for (std::size_t f = 0; f < fields.size(); ++f) {
        try {
            area.createIndex(fuzz::scratch().filePath(QStringLiteral("i%1.ntx").arg(f)), fields[f].name);
        } catch (const xbase::Error&) {
            continue; // a field that no key can be made of
        }
        if (f < firstRow.size())
            (void)area.seek(firstRow[f]);
        (void)area.seek(QStringLiteral("A"));
        area.skip(1);
        area.goTop();
    }
    area.setOrder(0);
}

void writeBack(xbase::WorkArea& area) {
    const int fields = area.fieldCount();
    area.goTop();
    for (std::uint32_t row = 0; row < kRows && !area.eof(); ++row, area.skip(1)) {
        for (int f = 1; f <= fields; ++f) {
            try {
                area.setValue(f, area.value(f));
            } catch (const xbase::Error&) {
            }
        }
    }
    try {
        if (area.tryAppend())
            for (int f = 1; f <= fields; ++f)
                area.setValue(f, area.value(f));
    } catch (const xbase::Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::writeInput(QStringLiteral("t.dbf"), fuzz::bytesOf(data, size));
    xbase::Workspace workspace;
    try {
        xbase::WorkArea& area =
            workspace.use(path, QStringLiteral("t"), xbase::OpenOptions(xbase::Share::Exclusive));
        std::vector<xbase::FieldValue> firstRow;
        readEveryField(area, firstRow);
        indexAndSeek(area, firstRow);
        writeBack(area);
        workspace.close(u"t");
    } catch (const xbase::Error&) {
    }
    return 0;
}
