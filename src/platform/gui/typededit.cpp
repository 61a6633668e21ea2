/*
 * Reads dates and amounts typed into line edits, holding the focus on text that cannot be read.
 * The shared base decides when reading happens: Enter and Tab read at once, while a focus change
 * by other means queues the check until the focus has settled. Both paths ask the derived field
 * for refusal(), then either call showRead() to rewrite the text in its standard form or tell the
 * user and select it again. The date field edits a fixed ten-character layout key by key; the
 * amount field filters keys through a validator and remembers the last value it was given along
 * with its text.
 */
#include "platform/gui/typededit.h"

#include "platform/gui/keyboard.h"
#include "platform/gui/msgbox.h"
#include "platform/text/date.h"
#include "platform/text/picture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>
#include <QTimer>
#include <QValidator>

namespace tandoril::gui {

bool ReadingEdit::leave() {
    return read(false);
}

// Accepted text clears m_told, so the same bad text typed later is told afresh. With quiet set,
// text already told still gets the focus and selection back, but no second box.
bool ReadingEdit::read(bool quiet) {
    const QString why = refusal();
    if (why.isEmpty()) {
        m_told.clear();
        showRead();
        return true;
    }
    setFocus(Qt::OtherFocusReason);
    selectAll();
    if (!quiet || text() != m_told) {
        m_told = text(); // before the box: its event loop may run a deferred read
        MsgAlert(why, QStringLiteral("Atención"));
        // The box took the focus while it was open, so the field claims it and selects its text
        // once more.
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
    return false;
}

// Tab and Backtab are caught here because QWidget::event turns them into focus moves before
// keyPressEvent would see them. Returning true swallows the key: after a refusal the focus stays,
// and Enter does not travel on to a dialog's default button.
bool ReadingEdit::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (leave())
                focusNextChild();
            return true;
        case Qt::Key_Tab:
            if (!leave())
                return true;
            break;
        case Qt::Key_Backtab:
            // The order matters: when going back unchecked is allowed, leave() is not called and
            // nothing is read or told.
            if (!goesBackUncheckedFrom(*this) && !leave())
                return true;
            break;
        default:
            break;
        }
    }
    return QLineEdit::event(event);
}

void ReadingEdit::focusOutEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    // Switching windows or opening a popup, such as the calendar or the message box, is not
    // leaving the field. Tab and Backtab are left out because event() has already dealt with them.
    const bool elsewhere = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                           reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason;
    // Shown as read before the edit's own end of editing, so that whoever listens reads the amount as taken.
    if (elsewhere && refusal().isEmpty())
        showRead();
    QLineEdit::focusOutEvent(event);
    if (!elsewhere || refusal().isEmpty())
        return;
    // Queued because the focus is still moving here; by the next turn of the event loop
    // focusWidget() names where it landed. With this as context, the call is dropped if the field
    // is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // A button's own action reads the field (or, for "Cancelar", has no need to).
        if (qobject_cast<QAbstractButton*>(QApplication::focusWidget()) == nullptr)
            read(true);
    });
}

namespace {

constexpr char16_t kDateTemplate[] = u"  /  /    ";
constexpr qsizetype kDateLength = 10;

bool isSlashPlace(qsizetype position) {
    return position == 2 || position == 5;
}

// Blanks the digits of `shown` from `from` on, `count` places, the slashes kept.
void blankDigits(QString& shown, qsizetype from, qsizetype count) {
    for (qsizetype i = from; i < from + count && i < kDateLength; ++i)
        if (!isSlashPlace(i))
            shown[i] = QLatin1Char(' ');
}

} // namespace

DateEdit::DateEdit(const QDate& date, QWidget* parent) : ReadingEdit(parent) {
    setMaxLength(kDateLength);
    setDate(date);
    QAction* calendar = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("calendario"));
    calendar->setToolTip(QStringLiteral("Calendario"));
    connect(calendar, &QAction::triggered, this, [this] { openCalendar(); });
}

QDate DateEdit::date() const {
    const text::TypedDate typed = text::readTypedDate(text());
    return typed.status == text::TypedDateStatus::Valid ? typed.date : QDate();
}

// An invalid date shows the blank layout, slashes only. showRead() relies on this when text is
// accepted without being a valid date.
void DateEdit::setDate(const QDate& date) {
    setText(date.isValid() ? text::dateToText(date) : QString::fromUtf16(kDateTemplate));
}

QString DateEdit::refusal() const {
    return text::typedDateRefusal(text::readTypedDate(text()), text());
}

void DateEdit::showRead() {
    setDate(date());
}

// Gives the editing methods ten characters with slashes at 2 and 5, so they can index without
// checks. Text that did not come through keyPressEvent, such as a paste from the context menu, may
// lack that layout; it is laid out again if it reads as a date, else replaced by the blank one.
QString DateEdit::shaped() const {
    QString shaped = text().leftJustified(kDateLength, QLatin1Char(' '), true);
    if (shaped.at(2) != u'/' || shaped.at(5) != u'/') {
        const QDate read = date();
        shaped = read.isValid() ? text::dateToText(read) : QString::fromUtf16(kDateTemplate);
    }
    return shaped;
}

// Overwrites one place and steps over a slash. In "18/12/2026" with "12" selected, typing 7 blanks
// places 3 and 4, writes at 3 and gives "18/7 /2026" with the cursor at 4. At the end of the field
// the digit is dropped.
void DateEdit::typeDigit(QChar digit) {
    QString shown = shaped();
    qsizetype at = cursorPosition();
    if (hasSelectedText()) {
        at = selectionStart();
        if (at == 0 && selectedText().size() >= kDateLength)
            shown = QString::fromUtf16(kDateTemplate); // the whole field selected: a new date
        else
            blankDigits(shown, at, selectedText().size());
    }
    if (isSlashPlace(at))
        ++at;
    if (at >= kDateLength)
        return;
    shown[at++] = digit;
    if (isSlashPlace(at))
        ++at;
    setText(shown);
    setCursorPosition(static_cast<int>(at));
}

// After two digits typeDigit() has already passed the slash, so in "18/" the typed "/" finds the
// cursor at 3 and changes nothing.
void DateEdit::endPart() {
    if (hasSelectedText())
        return;
    QString shown = shaped();
    const qsizetype at = cursorPosition();
    // With "5" typed over the day of "18/12/2026" the text is "58/12/2026" and the cursor at 1;
    // "/" makes it "05/12/2026", the old second digit overwritten, and puts the cursor at 3.
    if ((at == 1 || at == 4) && shown.at(at - 1) != u' ') {
        // One digit typed at the start of the day or month: "1/" is "01/".
        shown[at] = shown.at(at - 1);
        shown[at - 1] = QLatin1Char('0');
        setText(shown);
        setCursorPosition(static_cast<int>(at + 2));
    } else if (isSlashPlace(at)) {
        setCursorPosition(static_cast<int>(at + 1));
    }
}

// Blanks digits instead of removing them, so nothing after them shifts. Backspace at 3 skips the
// slash and blanks place 1; at 0 it does nothing. Delete leaves the cursor on the place it
// blanked.
void DateEdit::erase(bool backwards) {
    QString shown = shaped();
    qsizetype at = cursorPosition();
    if (hasSelectedText()) {
        at = selectionStart();
        blankDigits(shown, at, selectedText().size());
    } else if (backwards) {
        --at;
        if (isSlashPlace(at))
            --at;
        if (at < 0)
            return;
        shown[at] = QLatin1Char(' ');
    } else {
        if (isSlashPlace(at))
            ++at;
        if (at >= kDateLength)
            return;
        shown[at] = QLatin1Char(' ');
    }
    setText(shown);
    setCursorPosition(static_cast<int>(at));
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    // A paste replaces the whole field, wherever the cursor is, and only when the clipboard holds
    // a valid date; otherwise the text stays as it was.
    if (event->matches(QKeySequence::Paste)) {
        const text::TypedDate pasted = text::readTypedDate(QApplication::clipboard()->text().trimmed());
        if (pasted.status == text::TypedDateStatus::Valid)
            setDate(pasted.date);
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        copy();
        erase(false);
        return;
    }
    // Typing and erasing go through setText(), which clears the line edit's undo history, so these
    // keys are swallowed.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return;
    switch (event->key()) {
    case Qt::Key_Backspace:
        erase(true);
        return;
    case Qt::Key_Delete:
        erase(false);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && typed.size() == 1 && typed.at(0).isPrint()) {
        const QChar c = typed.at(0);
        if (c >= u'0' && c <= u'9')
            typeDigit(c);
        else if (c == u'/' || c == u'-' || c == u'.')
            endPart();
        return; // no other character goes into a date
    }
    // Keys that type nothing printable, such as arrows and Home, and remaining shortcuts such as
    // Ctrl+A keep the line edit's own behaviour.
    QLineEdit::keyPressEvent(event);
}

void ReadingEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Selecting on a mouse entry is left to mousePressEvent(), since the press that follows would
    // clear a selection made here. Returning from a popup keeps the cursor and selection as they
    // were.
    m_focusedByPress = event->reason() == Qt::MouseFocusReason;
    if (!m_focusedByPress && event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void ReadingEdit::mousePressEvent(QMouseEvent* event) {
    // Taken before the base class handles the press, which moves the cursor and drops the
    // selection.
    const bool wholeSelected = hasSelectedText() && selectedText() == text();
    QLineEdit::mousePressEvent(event);
    // The click that enters the field, or a click on it while it stands selected whole (as a dialog opens
    // on it), selects it whole; a click inside it after that places the cursor.
    if (m_focusedByPress || wholeSelected)
        selectAll();
    m_focusedByPress = false;
}

void DateEdit::openCalendar() {
    auto* popup = new QCalendarWidget(this);
    popup->setWindowFlags(Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("calendario"));
    // Its months and days in Spanish, the week from Monday, as the program's texts are.
    popup->setLocale(QLocale(QLocale::Spanish, QLocale::Peru));
    popup->setFirstDayOfWeek(Qt::Monday);
    const QDate shown = date();
    if (shown.isValid())
        popup->setSelectedDate(shown);
    connect(popup, &QCalendarWidget::activated, this, [this, popup](const QDate& picked) {
        setDate(picked);
        popup->close();
        setFocus(Qt::PopupFocusReason);
    });
    // Forwards a single click as activated, so one click picks the date just as Enter does.
    connect(popup, &QCalendarWidget::clicked, popup, &QCalendarWidget::activated);
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
}

namespace {

// Keys that may go into an amount: no letters, and no integer digit beyond the picture's places; whether
// what they make can be read is told when the field is left.
class AmountValidator final : public QValidator {
public:
    AmountValidator(QString picture, QObject* parent) : QValidator(parent), m_picture(std::move(picture)) {}

    State validate(QString& input, int&) const override {
        for (QChar c : input)
            if (!(c >= u'0' && c <= u'9') && c != u'-' && c != u'+' && c != u'.' && c != u',' && c != u' ')
                return Invalid;
        switch (text::readTypedAmount(input, m_picture).status) {
        case text::TypedAmount::Status::Ok:
            return Acceptable;
        case text::TypedAmount::Status::TooWide:
            return Invalid; // a digit beyond the picture's places is not taken
        case text::TypedAmount::Status::Malformed:
        case text::TypedAmount::Status::RoundsPast: // told when the field is left
            break;
        }
        // Intermediate lets the key in. Invalid would make the line edit reject it, and an amount
        // that is unreadable halfway through typing could not be completed.
        return Intermediate;
    }

private:
    QString m_picture;
};

} // namespace

AmountEdit::AmountEdit(QString picture, QWidget* parent)
    : ReadingEdit(parent), m_picture(std::move(picture)) {
    setAlignment(Qt::AlignRight);
    // Uses m_picture because the parameter was moved from in the initializer list.
    setValidator(new AmountValidator(m_picture, this));
    setValue(text::Decimal());
}

// Value and text are stored as a pair; value(), refusal() and showRead() compare the field with
// m_shownText to tell whether it was edited.
void AmountEdit::setValue(const text::Decimal& value) {
    m_shownValue = value;
    m_shownText = text::amountFieldText(value, m_picture);
    setText(m_shownText);
}

std::optional<text::Decimal> AmountEdit::value() const {
    // Under a picture without decimals, 12.40 set here still comes back as 12.40 while the text is
    // unchanged, though the text shows no cents. Once the text differs, only what is typed counts.
    if (text() == m_shownText)
        return m_shownValue;
    const text::TypedAmount typed = text::readTypedAmount(text(), m_picture);
    if (typed.status != text::TypedAmount::Status::Ok)
        return std::nullopt;
    return typed.value;
}

QString AmountEdit::refusal() const {
    if (text() == m_shownText)
        return {};
    return text::typedAmountRefusal(text::readTypedAmount(text(), m_picture), text(), m_picture);
}

void AmountEdit::showRead() {
    if (text() == m_shownText)
        return;
    // Stores the typed amount as the new pair, so the value set before it is gone from here on.
    if (const std::optional<text::Decimal> read = value())
        setValue(*read);
}

} // namespace tandoril::gui
