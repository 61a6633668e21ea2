#pragma once

#include "data/csql.h"
#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"

#include <algorithm>

namespace tandoril::testing {

// The open company's stream handing each chunk on in parts of `size` rows, so that a computation that sums
// while reading shows it gives the same figures in any chunks.
inline sql::Stream inChunksOf(qsizetype size) {
    return [size](const sql::Statement& statement, const sql::ChunkSink& sink) {
        return data::companyStream()(statement, [&](const sql::RecordSet& chunk) {
            for (qsizetype first = chunk.cursor(); first < chunk.rowCount(); first += size) {
                sql::RecordSetBuilder part(chunk.columnNames());
                for (qsizetype row = first; row < std::min(first + size, chunk.rowCount()); ++row) {
                    for (int column = 0; column < chunk.columnCount(); ++column)
                        part.append(chunk.value(row, column));
                    part.endRow();
                }
                if (!sink(part.finish()))
                    return false;
            }
            return true;
        });
    };
}

} // namespace tandoril::testing
