#pragma once

// The date and amount fields of every filter panel and entry dialog: what is typed is read when the field
// is left, and what cannot be read is refused with the reason.

#include <QDate>
#include <QLineEdit>
#include <QString>
#ifndef Q_MOC_RUN // moc cannot read the standard library's concepts that these bring in
#include "platform/text/decimal.h"
#include <optional>
#endif

namespace tandoril::gui {

// An edit field whose text is read when it is left (Enter, Tab, Shift+Tab unless it goes back unchecked, a
// click elsewhere) and again before its value is used. Entered by a click, Tab or as its window opens on it,
// it stands selected whole, so that what is typed replaces it (a click on it while it stands so keeps it so);
// a further click places the cursor. What cannot be read keeps the focus, selected, and the user is told why;
// a field left by a click on a button is read by that button's action (PROCESAR, "Aceptar"), "Cancelar" reads
// nothing.
class ReadingEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    // Reads the field as leaving it does: true when its text can be read (the field then shows it as read).
    bool leave();

protected:
    virtual QString refusal() const = 0; // why the text cannot be read; empty when it can
    virtual void showRead() = 0;         // shows the text as read
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool read(bool quiet);
    QString m_told; // the text last refused: a deferred read does not tell it again
    bool m_focusedByPress = false;
};

// The date field of every panel and dialog. It shows "dd/mm/yyyy"; what is typed overwrites it from the
// cursor, the slashes kept in place and skipped, so that "18/12/2026", "18122026" or "18/12/26" typed give
// that date. With the field selected whole (entered, or Ctrl+A) the first digit typed starts a new date;
// "/" ends a part ("1/" is "01/"). A date that does not exist is refused with the
// reason, never moved to a neighbour. The button at its right opens a calendar.
class DateEdit final : public ReadingEdit {
    Q_OBJECT
public:
    explicit DateEdit(const QDate& date, QWidget* parent = nullptr);

    QDate date() const; // invalid while what is typed cannot be read
    void setDate(const QDate& date);

protected:
    QString refusal() const override;
    void showRead() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString shaped() const; // the text in the "  /  /    " layout
    void typeDigit(QChar digit);
    void endPart();
    void erase(bool backwards);
    void openCalendar();
};

// The numeric field of every amount: what may be typed and how it is read is the text layer's
// readTypedAmount under the field's picture; once read it shows the amount under the picture.
class AmountEdit final : public ReadingEdit {
    Q_OBJECT
public:
    explicit AmountEdit(QString picture, QWidget* parent = nullptr);

    // Shows the amount under the picture.
    void setValue(const text::Decimal& value);
    // The amount the field holds: while it shows what setValue gave it, that value (its cents kept under a
    // picture without decimals); else the amount typed; nothing while what is typed cannot be read.
    std::optional<text::Decimal> value() const;
    const QString& picture() const { return m_picture; }

protected:
    QString refusal() const override;
    void showRead() override;

private:
    QString m_picture;
    QString m_shownText;
    text::Decimal m_shownValue;
};

} // namespace tandoril::gui
