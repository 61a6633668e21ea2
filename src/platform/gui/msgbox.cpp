/*
 * Turns requests for message boxes into calls on the presenter in force and brings back its answer
 * as a number. The Msg functions fill a MessageRequest and pass it through presentMessage, which
 * counts it and hands it to g_presenter. That pointer starts at the on-screen presenter, and a
 * ScopedPresenter replaces it for as long as the guard lives. The yes/no functions take 1 as Yes
 * and anything else as No.
 */
#include "platform/gui/msgbox.h"

#include "platform/gui/alert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace tandoril::gui {
namespace {

// The cast fails both when there is no application object and when it is a plain QCoreApplication,
// which cannot show widgets.
bool hasGuiApplication() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Answers as if Enter had been pressed: NoYes gives 0 (No), YesNo falls to the last case and gives
// 1 (Yes), and a Named box gives its default button's number, counted from 1.
int defaultAnswer(const MessageRequest& request) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(request.title), qPrintable(request.text));
    switch (request.kind) {
    case BoxKind::NoYes:
        return 0;
    case BoxKind::Named:
        return request.defaultButton;
    default:
        return 1;
    }
}

// A box asked during long work (under a WaitCursor) shows the ordinary arrow while it is open.
class ArrowOverWaitCursor {
public:
    // Override cursors form a stack. The arrow goes on top of the wait cursor and its removal
    // uncovers that cursor again; m_pushed keeps the destructor from popping a cursor this object
    // did not push.
    ArrowOverWaitCursor() : m_pushed(QGuiApplication::overrideCursor() != nullptr) {
        if (m_pushed)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowOverWaitCursor() {
        if (m_pushed)
            QGuiApplication::restoreOverrideCursor();
    }
    ArrowOverWaitCursor(const ArrowOverWaitCursor&) = delete;
    ArrowOverWaitCursor& operator=(const ArrowOverWaitCursor&) = delete;

private:
    bool m_pushed;
};

// Shows the standard boxes with QMessageBox and the Named ones with the ALERT dialog; without a GUI
// application (command-line tools) the text goes to standard error and the default answer is taken.
class ScreenPresenter final : public MessagePresenter {
public:
    int present(const MessageRequest& request) override {
        // A Named box that comes without an icon is passed on with an invalid QVariant in its
        // place.
        if (request.kind == BoxKind::Named)
            return presentNamed(request, {});
        if (!hasGuiApplication())
            return defaultAnswer(request);
        const ArrowOverWaitCursor arrow;
        QMessageBox box;
        box.setWindowTitle(request.title);
        box.setText(request.text);
        switch (request.kind) {
        case BoxKind::Information:
            box.setIcon(QMessageBox::Information);
            box.addButton(QMessageBox::Ok);
            break;
        case BoxKind::Alert:
        case BoxKind::Named:
            box.setIcon(QMessageBox::Warning);
            box.addButton(QMessageBox::Ok);
            break;
        case BoxKind::Stop:
            box.setIcon(QMessageBox::Critical);
            box.addButton(QMessageBox::Ok);
            break;
        case BoxKind::YesNo:
        case BoxKind::NoYes:
            box.setIcon(QMessageBox::Question);
            break;
        }
        if (request.kind == BoxKind::YesNo || request.kind == BoxKind::NoYes) {
            QPushButton* yes = box.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
            QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
            // Only the button that Enter presses differs between the two kinds; Escape means No in
            // both, so leaving the box that way returns 0.
            box.setDefaultButton(request.kind == BoxKind::YesNo ? yes : no);
            box.setEscapeButton(no);
            box.exec();
            return box.clickedButton() == yes ? 1 : 0;
        }
        box.exec();
        return 1;
    }

    int presentNamed(const MessageRequest& request, const QVariant& icon) override {
        if (!hasGuiApplication())
            return defaultAnswer(request);
        const ArrowOverWaitCursor arrow;
        AlertDialog dialog(request, icon);
        return dialog.exec();
    }
};

ScreenPresenter g_screenPresenter;
MessagePresenter* g_presenter = &g_screenPresenter;

} // namespace

// Guards nest and must end in the reverse order of their making, since each puts back the pointer
// it found. The presenter is held by address, so it has to outlive its guard.
ScopedPresenter::ScopedPresenter(MessagePresenter& presenter) : m_previous(g_presenter) {
    g_presenter = &presenter;
}
ScopedPresenter::~ScopedPresenter() {
    g_presenter = m_previous;
}

MessagePresenter& currentPresenter() {
    return *g_presenter;
}

namespace {
int g_presented = 0;
}

int presentMessage(const MessageRequest& request) {
    // Counted before the box is shown, whichever presenter answers it, so a request answered on
    // standard error counts too.
    ++g_presented;
    return g_presenter->present(request);
}
int presentNamed(const MessageRequest& request, const QVariant& icon) {
    ++g_presented;
    return g_presenter->presentNamed(request, icon);
}
int messagesPresented() {
    return g_presented;
}

void MsgInfo(const QString& text, const QString& title) {
    presentMessage({BoxKind::Information, text, title, {}, 1});
}
void MsgAlert(const QString& text, const QString& title) {
    presentMessage({BoxKind::Alert, text, title, {}, 1});
}
void MsgStop(const QString& text, const QString& title) {
    presentMessage({BoxKind::Stop, text, title, {}, 1});
}
bool MsgYesNo(const QString& text, const QString& title) {
    return presentMessage({BoxKind::YesNo, text, title, {}, 1}) == 1;
}
// Button 2 stands for No here, but the on-screen presenter goes by the kind and does not read the
// number for yes/no boxes.
bool MsgNoYes(const QString& text, const QString& title) {
    return presentMessage({BoxKind::NoYes, text, title, {}, 2}) == 1;
}

} // namespace tandoril::gui
