/*
 * Shows a message box with captioned buttons and reports which one was pressed. ALERT turns its
 * arguments into a request with usable text, captions and default button, and hands that to
 * presentNamed. AlertDialog builds a window from such a request: layoutAlert first works out every
 * rectangle from the wrapped text and the measured widths, then the widgets are placed at those
 * fixed positions without a Qt layout manager. The two build methods read m_layout, so it has to
 * be filled before they run. layoutAlert itself touches no widget and measures text through the
 * function it is given.
 */
#include "platform/gui/alert.h"

#include "platform/gui/msgbox.h"
#include "platform/text/date.h"
#include "platform/text/decimal.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QtMath>
#include <algorithm>

namespace tandoril::gui {
namespace {

// Serves both as the font's pixel size and as the charHeight from which the button height derives:
// 15 * 17 / 10 gives 25 in whole numbers.
constexpr int kCharHeight = 15;
constexpr int kIconLeft = 18;
constexpr int kIconTop = 20;
constexpr int kIconSize = 32;
constexpr int kTextLeft = 70;
constexpr int kTextTop = 25;
constexpr int kTextPadding = 10;
constexpr int kMaxTextHeight = 400;
constexpr int kMaxTextWidth = 500;
constexpr int kMinScrolledHeight = 100;
constexpr int kSideMargins = 80;
constexpr int kMinButtonWidth = 100;
constexpr int kCaptionPadding = 50;
constexpr int kButtonGap = 7;
// stockIcon has no case of its own for this number; it reaches the default branch, as unknown
// numbers do.
constexpr int kExclamation = 32515;

// "&Descargar" shows as "Descargar"; "&&" shows one "&".
QString shownCaption(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The character after an "&" is copied unseen, which is how "&&" leaves one "&". An "&" at
        // the very end has nothing to mark and stays.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

QString trimmedRight(const QString& line) {
    qsizetype end = line.size();
    while (end > 0 && line[end - 1] == u' ')
        --end;
    return line.left(end);
}

// Cuts one line into pieces of at most kAlertLineLimit characters, after the last blank of a piece when
// the cut would fall inside a word.
void wrapLine(const QString& line, QStringList& out) {
    qsizetype start = 0;
    while (line.size() - start > kAlertLineLimit) {
        qsizetype cut = start + kAlertLineLimit;
        // A blank right at the limit means the piece already ends with a whole word; that blank
        // then opens the next piece. Otherwise the cut moves back: with the last blank at index
        // 250 of a 300-character line, the first piece keeps 250 characters and the next starts at
        // 251 with 49. A word without a blank to cut at is split at the limit.
        if (line[cut] != u' ') {
            const qsizetype blank = line.lastIndexOf(u' ', cut - 1);
            if (blank > start)
                cut = blank + 1;
        }
        out << trimmedRight(line.mid(start, cut - start));
        start = cut;
    }
    out << trimmedRight(line.mid(start));
}

// Logicals and strings do not count as numbers, although QVariant could convert them, so alertIcon
// does not take them for a stock icon number.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QIcon stockIcon(int id) {
    QStyle* style = QApplication::style();
    switch (id) {
    case 32512: // application
    case 32517: // system logo
        return QApplication::windowIcon().isNull() ? style->standardIcon(QStyle::SP_DesktopIcon)
                                                   : QApplication::windowIcon();
    case 32513:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case 32514:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case 32516:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case 32518:
        return style->standardIcon(QStyle::SP_VistaShield);
    default:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    }
}

// An image that cannot be loaded gives a null icon, which alertIcon replaces with the exclamation.
QIcon iconFromFile(const QString& path) {
    const QPixmap pixmap(path);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

} // namespace

QStringList alertLines(const QString& text) {
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QString unified = text;
    // CR LF must be replaced before the single CR, or each pair would count as two line breaks.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    QStringList pieces = unified.split(u'\n');
    // "A" plus one line break splits into "A" and an empty piece, which is dropped; with two line
    // breaks one empty line remains.
    if (pieces.size() > 1 && pieces.last().isEmpty())
        pieces.removeLast();
    for (const QString& piece : pieces)
        wrapLine(piece, lines);
    return lines;
}

AlertLayout layoutAlert(const QString& text, const QString& title, const QStringList& captions,
                        int defaultButton, const AlertMetrics& metrics) {
    AlertLayout layout;
    layout.lines = alertLines(text);
    layout.icon = QRect(kIconLeft, kIconTop, kIconSize, kIconSize);

    int widest = 0;
    for (const QString& line : std::as_const(layout.lines))
        widest = std::max(widest, metrics.textWidth(line));
    int textHeight = static_cast<int>(layout.lines.size()) * metrics.lineHeight;
    int textWidth = widest + kTextPadding;
    if (textHeight > kMaxTextHeight) {
        textHeight = kMaxTextHeight;
        layout.verticalScrollBar = true;
    }
    // The horizontal bar takes room from the text's height, so the vertical bar comes with it.
    if (textWidth > kMaxTextWidth) {
        textWidth = kMaxTextWidth;
        layout.horizontalScrollBar = true;
        layout.verticalScrollBar = true;
    }
    if (layout.verticalScrollBar)
        textHeight = std::max(textHeight, kMinScrolledHeight);
    if (layout.verticalScrollBar && !layout.horizontalScrollBar)
        textWidth = std::min(textWidth + metrics.scrollBarExtent, kMaxTextWidth);
    layout.textBox = QRect(kTextLeft, kTextTop, textWidth, textHeight);

    const int count = static_cast<int>(captions.size());
    int width = std::max(textWidth, metrics.textWidth(title)) + kSideMargins;
    int buttonWidth = kMinButtonWidth;
    // Measured without the mnemonic marks, since they take no room on the button. All buttons
    // share the width of the widest.
    for (const QString& caption : captions)
        buttonWidth = std::max(buttonWidth, metrics.textWidth(shownCaption(caption)) + kCaptionPadding);
    const int buttonTop = std::max(textHeight, 20) + 50;
    const int buttonHeight = metrics.charHeight * 17 / 10;
    const int needed = count * buttonWidth + (count + 2) * kButtonGap;
    if (needed > width)
        width = needed + 10;

    // With three buttons 100 wide, 335 is needed, so a narrower box becomes 345 wide; the first
    // button then stands at (345 - 300 - 17) / 2 = 14 and the others at 121 and 228.
    const int firstLeft = (width - count * buttonWidth - (count + 14)) / 2;
    for (int i = 0; i < count; ++i)
        layout.buttons << QRect(firstLeft + i * (buttonWidth + kButtonGap), buttonTop, buttonWidth,
                                buttonHeight);
    layout.defaultButton =
        count == 0 ? 0 : (defaultButton >= 1 && defaultButton <= count ? defaultButton : 1);
    layout.dialog = QSize(width, buttonHeight + buttonTop + 50);
    return layout;
}

QString messageText(const QVariant& message) {
    // Decimal is not one of Qt's built-in types and has no constant for the switch below, so it is
    // compared by its meta type first. An amount that rounding would change keeps all its places
    // instead of being shown rounded.
    if (message.metaType() == QMetaType::fromType<text::Decimal>()) {
        const auto amount = message.value<text::Decimal>();
        return amount.rounded(text::Decimal::kAmountPlaces) == amount
                   ? amount.toString(text::Decimal::kAmountPlaces)
                   : amount.toString();
    }
    switch (message.typeId()) {
    case QMetaType::QDate:
        return text::dateToText(message.toDate());
    case QMetaType::Bool:
        return message.toBool() ? QStringLiteral(".T.") : QStringLiteral(".F.");
    default:
        return message.toString();
    }
}

QFont alertFont() {
    QFont font;
    // The size is set in pixels, not points, because the layout's measures are pixels too.
    font.setFamilies({QStringLiteral("Segoe UI LIGHT"), QStringLiteral("Open Sans Light")});
    font.setPixelSize(kCharHeight);
    font.setWeight(QFont::Normal);
    return font;
}

QIcon alertIcon(const QVariant& icon) {
    if (icon.typeId() == QMetaType::QString) {
        const QString name = icon.toString();
        // A file on disk wins over a resource of the same name. If that file is no readable image,
        // the resource is not tried and the exclamation is shown.
        QIcon found;
        if (!name.isEmpty() && QFileInfo(name).isFile())
            found = iconFromFile(name);
        else if (!name.isEmpty() && QFile::exists(QStringLiteral(":/") + name))
            found = iconFromFile(QStringLiteral(":/") + name);
        return found.isNull() ? stockIcon(kExclamation) : found;
    }
    if (isNumber(icon))
        return stockIcon(icon.toInt());
    return stockIcon(kExclamation);
}

AlertDialog::AlertDialog(const MessageRequest& request, const QVariant& icon, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("alert"));
    setWindowTitle(request.title);
    const QFont font = alertFont();
    // The child widgets inherit this font, so the text is drawn in the font it is measured with.
    setFont(font);
    const QFontMetrics fontMetrics(font);
    // A text line takes the font's full line spacing on screen, more than its character height: the text
    // box is sized by it so that no line is cut.
    const int lineHeight = qCeil(QFontMetricsF(font).lineSpacing());
    // textWidth refers to the local fontMetrics, so these metrics must not be kept beyond the
    // constructor; the resulting layout holds no reference to them.
    const AlertMetrics metrics{
        kCharHeight, std::max(kCharHeight, lineHeight),
        [&fontMetrics](const QString& text) { return fontMetrics.horizontalAdvance(text); },
        style()->pixelMetric(QStyle::PM_ScrollBarExtent)};
    m_layout = layoutAlert(request.text, request.title, request.buttons, request.defaultButton, metrics);

    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("icon"));
    iconLabel->setGeometry(m_layout.icon);
    iconLabel->setPixmap(alertIcon(icon).pixmap(kIconSize, kIconSize));

    buildTextBox();
    buildButtons(request.buttons);

    resize(m_layout.dialog);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void AlertDialog::buildTextBox() {
    auto* box = new QTextEdit(this);
    box->setObjectName(QStringLiteral("text"));
    box->setGeometry(m_layout.textBox);
    box->setFrameShape(QFrame::NoFrame);
    box->setReadOnly(true);
    box->setLineWrapMode(QTextEdit::NoWrap);
    // Qt's default margin would shift the text and hide part of it, as the layout's text box
    // leaves no room for one. Wrapping is off for the same reason: extra lines would not fit the
    // computed height.
    box->document()->setDocumentMargin(0);
    // Set as plain text, so markup in a message appears literally.
    box->setPlainText(m_layout.lines.join(u'\n'));
    box->viewport()->setCursor(Qt::ArrowCursor);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box->setPalette(palette);
    box->setVerticalScrollBarPolicy(m_layout.verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAlwaysOff);
    // A box widened for its vertical bar up to the limit may still hide a line's end: let it be scrolled to.
    box->setHorizontalScrollBarPolicy(m_layout.horizontalScrollBar ? Qt::ScrollBarAlwaysOn
                                      : m_layout.verticalScrollBar ? Qt::ScrollBarAsNeeded
                                                                   : Qt::ScrollBarAlwaysOff);
}

void AlertDialog::buildButtons(const QStringList& captions) {
    // The captions must be the list that layoutAlert was given, since it made one rectangle per
    // caption and captions[i] relies on that.
    for (qsizetype i = 0; i < m_layout.buttons.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        auto* button = new QPushButton(captions[i], this);
        button->setObjectName(QStringLiteral("button%1").arg(number));
        button->setGeometry(m_layout.buttons[i]);
        button->setAutoDefault(true);
        // Numbers start at 1 because QDialog gives 0 when it is rejected, as by Esc.
        connect(button, &QPushButton::clicked, this, [this, number] { done(number); });
        if (number == m_layout.defaultButton) {
            button->setDefault(true);
            button->setFocus();
        }
    }
}

int ALERT(const QVariant& message, const QStringList& captions, const QString& title, int defaultButton,
          const QVariant& icon) {
    MessageRequest request;
    request.kind = BoxKind::Named;
    // An empty string is a valid message and stays empty; the default text replaces a null
    // QVariant.
    request.text = message.isValid() ? messageText(message) : QStringLiteral("Alert dialog box");
    request.title = title;
    request.buttons = captions.isEmpty() ? QStringList{QStringLiteral("&OK")} : captions;
    // Checked against the final button list, after "&OK" has filled an empty one, so the request
    // carries a number that exists.
    request.defaultButton = defaultButton >= 1 && defaultButton <= request.buttons.size() ? defaultButton : 1;
    return presentNamed(request, icon);
}

} // namespace tandoril::gui
