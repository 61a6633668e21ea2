#pragma once

#include <QStringList>

namespace tandoril::xbase {

enum class Share {
    Shared,    // other handles may open the file too
    Exclusive, // no other handle, in this process or another, may hold the file
};

// When changes reach the file.
enum class WritePolicy {
    OnClose,  // when the last handle closes, on flush, and when the workspace closes everything
    OnChange, // every change at once (a changed record and the header in place)
};

// Who holds the lock that made an attempt fail.
enum class LockHolder {
    None,
    ThisProcess,  // another handle of this process: waiting for it would wait forever
    OtherProcess, // another program
};

struct OpenOptions {
    OpenOptions(Share share = Share::Shared, WritePolicy writes = WritePolicy::OnClose,
                QStringList indexes = {})
        : share(share), writes(writes), indexes(std::move(indexes)) {}
    static OpenOptions withIndexes(QStringList indexes, Share share = Share::Shared) {
        return {share, WritePolicy::OnClose, std::move(indexes)};
    }

    Share share;
    WritePolicy writes;
    // Index files to open with the table, in order (orders 1, 2, ... follow their tags); the first becomes
    // the current order.
    QStringList indexes;
};

} // namespace tandoril::xbase
