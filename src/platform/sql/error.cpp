#include "platform/sql/error.h"

#include <QStringList>

namespace tandoril::sql {

QString Error::report() const {
    QStringList lines{description};
    if (!source.isEmpty())
        lines << QStringLiteral("Origen: %1").arg(source);
    if (!nativeCode.isEmpty())
        lines << QStringLiteral("Error nativo: %1").arg(nativeCode);
    if (!state.isEmpty())
        lines << QStringLiteral("Estado SQL: %1").arg(state);
    return lines.join(QLatin1Char('\n'));
}

bool Error::connectionLost() const {
    return nativeCode == QLatin1String("2006") || nativeCode == QLatin1String("2013") ||
           nativeCode == QLatin1String("2055") || state.startsWith(QLatin1String("08"));
}

} // namespace tandoril::sql
