#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tandoril::gui {

// A report window's chart, as a window declares it and its computation completes it: what the chart
// control draws and where. The window declares the fixed part once (type, placement, title, series); the
// computation adds the labels and the values of each run.
struct ChartRequest {
    int type = 0;   // 1 bars, 2 lines, 3 points, 4 pie; 0: the window has no chart
    int points = 0; // 12: the months "Ene" to "Dic"; 31: the days "01" to "31"; 0: the labels given
    QStringList labels;
    int seriesCount = 1; // chooses the series' colours (1 to 4)
    QStringList seriesNames;
    QList<QList<double>> data; // one list of values per series
    QString kind;              // the placement: "pie1", "pie2", "barra", "tlargo", else the standard one
    QString title;             // " " when null
    bool legends = false;
    bool values = false; // the value labels on the points

    bool operator==(const ChartRequest&) const = default;
};

} // namespace tandoril::gui
