#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tandoril::gui {

// The standard message boxes of the system and the named-button box (ALERT, alert.h). Every box goes through
// the current presenter: on screen a modal QMessageBox, or the ALERT dialog for a Named box; in tests a
// presenter that records the box and answers it.
enum class BoxKind { Information, Alert, Stop, YesNo, NoYes, Named };

struct MessageRequest {
    BoxKind kind = BoxKind::Information;
    QString text;
    QString title;
    QStringList buttons;   // the captions of a Named box
    int defaultButton = 1; // 1-based
};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // Yes/no boxes answer 1 for Yes and 0 for No; a Named box answers the pressed button's number (from 1)
    // or 0 when closed without a button; the other boxes' answer is ignored.
    virtual int present(const MessageRequest& request) = 0;
    // A Named box with its icon (see ALERT). Presenters that show no icons answer it as present() does.
    virtual int presentNamed(const MessageRequest& request, const QVariant& icon) {
        Q_UNUSED(icon);
        return present(request);
    }
};

// Installs a presenter for the lifetime of the guard (tests, batch runs); the previous one comes back after.
class ScopedPresenter {
public:
    explicit ScopedPresenter(MessagePresenter& presenter);
    ~ScopedPresenter();
    ScopedPresenter(const ScopedPresenter&) = delete;
    ScopedPresenter& operator=(const ScopedPresenter&) = delete;

private:
    MessagePresenter* m_previous;
};

// The presenter in force: a guard may install one that hands every box on to it.
MessagePresenter& currentPresenter();

int presentMessage(const MessageRequest& request);
int presentNamed(const MessageRequest& request, const QVariant& icon);
// How many boxes have been presented so far: code that tells the user something only when nothing has
// been said meanwhile compares it before and after.
int messagesPresented();

void MsgInfo(const QString& text, const QString& title = QStringLiteral("Information"));
void MsgAlert(const QString& text, const QString& title = QStringLiteral("Alert"));
void MsgStop(const QString& text, const QString& title = QStringLiteral("Stop"));
bool MsgYesNo(const QString& text, const QString& title = QStringLiteral("Select an option"));
bool MsgNoYes(const QString& text, const QString& title = QStringLiteral("Select an option"));

} // namespace tandoril::gui
