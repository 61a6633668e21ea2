#pragma once

// The warnings Qt logs while a test runs a stretch of code, caught instead of only printed.

#include <QStringList>
#include <QtGlobal>

namespace tandoril::testing {

// Records the warnings Qt logs while it lives (and still passes them on); one at a time.
class QtWarnings {
public:
    QtWarnings() {
        logged().clear();
        s_previous = qInstallMessageHandler(&QtWarnings::record);
    }
    ~QtWarnings() { qInstallMessageHandler(s_previous); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    const QStringList& messages() const { return logged(); }

private:
    static QStringList& logged() {
        static QStringList messages;
        return messages;
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtWarningMsg)
            logged() << message;
        if (s_previous != nullptr)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace tandoril::testing
