#pragma once

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace tandoril::gui {

struct MessageRequest;

// The named-button box. ALERT returns the number (from 1, in caption order) of the button that closed it,
// or 0 when it was closed without a button (Esc, the window's close button).
//   message: any value, shown in its text form; a null QVariant gives the default text.
//   captions: one push button per caption, "&" marks the mnemonic; an empty list gives the one "&OK" button.
//   defaultButton: the button that has the focus when the box opens; out of range gives button 1.
//   icon: a file name, the name of a Qt resource (":/" + name), or a stock icon number (32512 application,
//         32513 stop, 32514 question, 32515 exclamation, 32516 information, 32518 shield); null or anything
//         that cannot be found gives the exclamation.
// The box goes through the current message presenter (msgbox.h) as a BoxKind::Named request.
int ALERT(const QVariant& message = QStringLiteral("Alert dialog box"),
          const QStringList& captions = {QStringLiteral("&OK")},
          const QString& title = QStringLiteral("Attention"), int defaultButton = 1,
          const QVariant& icon = {});

// Text form of a message value: text as it is, a Decimal with at least two places ("1234.50"), a date as
// "dd/mm/yyyy", a logical as ".T."/".F.", other values as QVariant gives them.
QString messageText(const QVariant& message);

// Geometry of the box, computed from its contents. All measures in pixels, client coordinates.
struct AlertMetrics {
    int charHeight = 15; // the font's character height: the buttons' height derives from it
    int lineHeight = 15; // the height a text line takes in the text box
    std::function<int(const QString&)> textWidth;
    int scrollBarExtent = 0; // room added for a vertical bar alone, which would cover the widest line's end
};

struct AlertLayout {
    QStringList lines; // the text's lines: wrapped at 254 characters, trailing blanks removed
    QRect icon;
    QRect textBox;
    bool verticalScrollBar = false;
    bool horizontalScrollBar = false;
    QList<QRect> buttons;
    int defaultButton = 0; // 1-based; 0 when there are no buttons
    QSize dialog;
};

inline constexpr int kAlertLineLimit = 254;

// Splits at line breaks (CR LF, LF or CR), wraps a longer line at 254 characters (after its last blank
// within the limit when it has one) and removes every line's trailing blanks. A final line break adds no
// empty line; an empty text has no lines.
QStringList alertLines(const QString& text);

// The box's layout:
//   text box at (70, 25), lines x lineHeight high and the widest line + 10 wide; above 400 high it is cut
//   to 400 with a vertical scroll bar (the box then widens by scrollBarExtent, up to 500), above 500 wide cut
//   to 500 with both bars; with a bar at least 100 high.
//   icon 32 x 32 at (18, 20).
//   width W = max(text box width, title width) + 80; button width B = max(100, widest caption + 50);
//   button top T = max(text box height, 20) + 50; button height 1.7 x charHeight; height = that + T + 50.
//   n buttons need n x B + (n + 2) x 7; when W is smaller it becomes that + 10. Button i stands at
//   (W - n x B - (n + 14)) / 2 + (i - 1) x (B + 7).
AlertLayout layoutAlert(const QString& text, const QString& title, const QStringList& captions,
                        int defaultButton, const AlertMetrics& metrics);

// "Segoe UI LIGHT", 15 pixels, normal weight; Open Sans Light stands in where that face is missing.
QFont alertFont();

// The icon ALERT shows for an icon argument (see ALERT).
QIcon alertIcon(const QVariant& icon);

// The on-screen box: a dialog built from a Named request. exec() gives the pressed button's number or 0.
class AlertDialog final : public QDialog {
    Q_OBJECT
public:
    explicit AlertDialog(const MessageRequest& request, const QVariant& icon = {}, QWidget* parent = nullptr);

    const AlertLayout& alertLayout() const { return m_layout; }

private:
    void buildTextBox();
    void buildButtons(const QStringList& captions);

    AlertLayout m_layout;
};

} // namespace tandoril::gui
