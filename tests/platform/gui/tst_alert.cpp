// The named-button box: its line splitting, its computed layout, and the real dialog answering keys and
// clicks offscreen with the geometry the layout gives.
#include "platform/gui/alert.h"

#include "platform/gui/msgbox.h"
#include "platform/text/decimal.h"
#include "support/application.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

using namespace tandoril::gui;
using tandoril::testing::guiApp;
using tandoril::testing::whenModal;

// Seven pixels a character, the Part's character height for lines and buttons.
AlertMetrics fixedMetrics() {
    // Three values are given, so the scroll bar extent keeps its default and adds nothing to a
    // box's width until a test sets it. The lambda counts UTF-16 units, so an accented letter is 7
    // pixels wide like any other.
    return {15, 15, [](const QString& text) { return static_cast<int>(text.size()) * 7; }};
}

// From the tenth line on, each line has 8 characters, which fixedMetrics() measures as 8 * 7 = 56
// pixels. The lines are joined without a closing line break, so the count is exact.
QString numberedLines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Línea %1").arg(i);
    return lines.join(u'\n');
}

// A line ends at "\r\n", "\n" or a lone "\r", and loses its trailing blanks but keeps its leading
// ones. A final line break adds no line, an empty line in the middle stays, and an empty text
// gives no lines. No line passes 254 characters: 300 characters without a blank are cut into 254
// and 46. With 250 characters, a blank and 10 more, the break falls at the blank, which is
// dropped. After a cut at exactly 254 characters, the blanks that follow stay at the head of the
// next line.
TEST(AlertLines, SplitWrapAndTrim) {
    const QString as250(250, u'a');
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("uno\r\ndos  \ntres\rcuatro"), {"uno", "dos", "tres", "cuatro"}},
        {QStringLiteral("  sangría   "), {"  sangría"}},
        {QStringLiteral("fin\r\n"), {"fin"}},
        {QStringLiteral("a\n\nb"), {"a", "", "b"}},
        {QString(), {}},
        {QString(300, u'x'), {QString(254, u'x'), QString(46, u'x')}},
        {as250 + QStringLiteral(" ") + QString(10, u'b'), {as250, QString(10, u'b')}},
        {QString(254, u'y') + QStringLiteral("   z"), {QString(254, u'y'), QStringLiteral("   z")}},
    };
    for (const auto& c : cases) {
        // Only the first 40 characters go into the trace, to keep the 300-character cases readable
        // in a failure.
        SCOPED_TRACE(c.text.left(40).toStdString());
        EXPECT_EQ(alertLines(c.text), c.lines);
    }
}

// With no long title and a single button, the text alone sets the size: 16 characters give 16 * 7
// + 10 = 122 pixels, and one line is 15 high.
TEST(AlertLayout, DefaultBox) {
    const AlertLayout layout = layoutAlert(QStringLiteral("Alert dialog box"), QStringLiteral("Attention"),
                                           {"&OK"}, 1, fixedMetrics());
    EXPECT_EQ(layout.icon, QRect(18, 20, 32, 32));
    EXPECT_EQ(layout.textBox, QRect(70, 25, 16 * 7 + 10, 15));
    EXPECT_FALSE(layout.verticalScrollBar);
    EXPECT_FALSE(layout.horizontalScrollBar);
    // W = 122 + 80; T = max(15, 20) + 50; height = 25 + T + 50; left = (202 - 100 - 15) / 2.
    EXPECT_EQ(layout.dialog, QSize(202, 145));
    // The division is a whole-number one: (202 - 100 - 15) / 2 is 87 / 2, which gives 43. The
    // button's top is T = 20 + 50 = 70, so the dialog's height is 25 + 70 + 50 = 145.
    EXPECT_EQ(layout.buttons, QList<QRect>{QRect(43, 70, 100, 25)});
    EXPECT_EQ(layout.defaultButton, 1);
}

// The text box grows with its lines up to 500 by 400. 40 lines need 40 * 15 = 600 and are held to
// 400 with a vertical bar, while 26 lines need 390 and get no bar. A line of 100 characters needs
// 710 and is held to 500; its box is 100 high although the text is one line, and both bars are on.
// The buttons start 50 below the box's height, as in 390 + 50 = 440.
TEST(AlertLayout, TextBoxLimits) {
    const struct {
        const char* name;
        QString text;
        QSize box;
        bool vertical;
        bool horizontal;
        int buttonTop;
    } cases[] = {
        {"40 lines", numberedLines(40), {8 * 7 + 10, 400}, true, false, 450},
        {"wide line", QString(100, u'w'), {500, 100}, true, true, 150},
        {"both", numberedLines(50) + QStringLiteral("\n") + QString(90, u'w'), {500, 400}, true, true, 450},
        {"just under", numberedLines(26), {8 * 7 + 10, 390}, false, false, 440},
    };
    // This is a copy that can be changed, because the checks after the loop give the scroll bar a
    // width. The cases in the loop run without one, so their widths are text and margin alone.
    AlertMetrics metrics = fixedMetrics();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AlertLayout layout = layoutAlert(c.text, QStringLiteral("Attention"), {"&OK"}, 1, metrics);
        EXPECT_EQ(layout.textBox.size(), c.box);
        EXPECT_EQ(layout.verticalScrollBar, c.vertical);
        EXPECT_EQ(layout.horizontalScrollBar, c.horizontal);
        // value(0) answers an empty rectangle when there is no button, so a missing button fails
        // the comparison instead of reading past the list.
        EXPECT_EQ(layout.buttons.value(0).top(), c.buttonTop);
        EXPECT_EQ(layout.dialog.height(), c.buttonTop + 25 + 50);
    }
    // Room for a vertical bar alone, never past 500.
    metrics.scrollBarExtent = 14;
    // The bar's 14 pixels are added to the text's own width: 56 + 10 + 14 = 80.
    EXPECT_EQ(layoutAlert(numberedLines(40), {}, {"&OK"}, 1, metrics).textBox.width(), 8 * 7 + 10 + 14);
    // 70 characters need 70 * 7 + 10 = 500, which is already the limit, so the vertical bar's 14
    // pixels must not be added on top.
    const QString wideAndLong = numberedLines(40) + QStringLiteral("\n") + QString(70, u'w');
    EXPECT_EQ(layoutAlert(wideAndLong, {}, {"&OK"}, 1, metrics).textBox.width(), 500);
    EXPECT_EQ(layoutAlert(QString(100, u'w'), {}, {"&OK"}, 1, metrics).textBox.width(), 500);
}

// The dialog takes the widest of three needs: the text box plus 80, the title plus 80, and the row
// of buttons. "Hola" makes a box of 4 * 7 + 10 = 38, so the text asks for only 118 and the title
// or the buttons decide each case. Buttons share one width, at least 100: the 17-character caption
// makes both buttons 169 wide, and the dialog 338 + 28 + 10 = 376.
TEST(AlertLayout, WidthFromTitleAndButtons) {
    const struct {
        const char* name;
        QString title;
        QStringList captions;
        int width;
        int buttonWidth;
        int firstLeft;
    } cases[] = {
        // A long title: 60 x 7 + 80 even for a short message.
        {"long title", QString(60, u't'), {"&OK"}, 500, 100, 192},
        // Four short captions need 4 x 100 + 6 x 7 = 442 > 38 + 80: the box becomes 452 wide.
        {"four buttons", QStringLiteral("T"), {"&A", "&B", "&C", "&D"}, 452, 100, 17},
        // A caption of 17 characters: 119 + 50; the "&" takes no width.
        {"long caption",
         QStringLiteral("T"),
         {"Ultima Reposici&ón", "Todo el Mes"},
         2 * 169 + 4 * 7 + 10,
         169,
         11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AlertLayout layout =
            layoutAlert(QStringLiteral("Hola"), c.title, c.captions, 1, fixedMetrics());
        EXPECT_EQ(layout.dialog.width(), c.width);
        // The run stops for a wrong count, because the next lines index the buttons directly.
        ASSERT_EQ(layout.buttons.size(), c.captions.size());
        EXPECT_EQ(layout.buttons[0].left(), c.firstLeft);
        for (qsizetype i = 0; i < layout.buttons.size(); ++i) {
            EXPECT_EQ(layout.buttons[i].width(), c.buttonWidth);
            if (i > 0) {
                // QRect::right() is left + width - 1, so one more is taken off to get the free
                // space. In the four-button case the first button spans 17 to 116 and the second
                // starts at 124: 124 - 116 - 1 = 7.
                EXPECT_EQ(layout.buttons[i].left() - layout.buttons[i - 1].right() - 1, 7);
            }
        }
    }
}

// Button numbers count from 1. A request outside the captions, whether 0 or 3 of two, falls back
// to the first button; with no captions there is nothing to choose, and the default is 0.
TEST(AlertLayout, DefaultButtonInRange) {
    const struct {
        QStringList captions;
        int requested;
        int expected;
    } cases[] = {{{"A", "B"}, 2, 2}, {{"A", "B"}, 3, 1}, {{"A", "B"}, 0, 1}, {{}, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        const AlertLayout layout =
            layoutAlert(QStringLiteral("x"), {}, c.captions, c.requested, fixedMetrics());
        EXPECT_EQ(layout.defaultButton, c.expected);
        EXPECT_EQ(layout.buttons.size(), c.captions.size());
    }
}

// QImage's comparison also looks at size and format, so both sides are brought to 32 by 32 and one
// pixel format. Otherwise two equal pictures from different sources could compare as different.
QImage iconImage(const QIcon& icon) {
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

// An icon can be asked for by file path, by resource name or by number. Whatever names no icon
// falls back to the exclamation: an empty value, an unknown name, or a path where no file exists.
TEST(AlertIcon, FileResourceStockOrExclamation) {
    guiApp();
    QStyle* style = QApplication::style();
    const QImage exclamation = iconImage(style->standardIcon(QStyle::SP_MessageBoxWarning));
    const QImage own = iconImage(QIcon(QStringLiteral(":/testicon.xpm")));
    // Without this, a resource that failed to load would leave null images on the expected side,
    // and the comparisons would say nothing about the lookup.
    ASSERT_FALSE(own.isNull());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mine.xpm"));
    // The resource is copied out to disk so that the same picture can be asked for by a real path
    // and compared with `own`.
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/testicon.xpm"), file));

    EXPECT_EQ(iconImage(alertIcon(file)), own);
    EXPECT_EQ(iconImage(alertIcon(QStringLiteral("testicon.xpm"))), own); // a resource name
    EXPECT_EQ(iconImage(alertIcon(32516)), iconImage(style->standardIcon(QStyle::SP_MessageBoxInformation)));
    EXPECT_EQ(iconImage(alertIcon(32513)), iconImage(style->standardIcon(QStyle::SP_MessageBoxCritical)));
    EXPECT_EQ(iconImage(alertIcon(32514)), iconImage(style->standardIcon(QStyle::SP_MessageBoxQuestion)));
    EXPECT_EQ(iconImage(alertIcon(QVariant())), exclamation);
    EXPECT_EQ(iconImage(alertIcon(32515)), exclamation);
    EXPECT_EQ(iconImage(alertIcon(QStringLiteral("no-such-icon"))), exclamation);
    EXPECT_EQ(iconImage(alertIcon(dir.filePath(QStringLiteral("missing.ico")))), exclamation);
}

// --- the real dialog, offscreen ---

MessageRequest named(const QString& text, const QStringList& captions,
                     const QString& title = QStringLiteral("T")) {
    // The default button and the icon are left as MessageRequest sets them, so tests that need
    // others go through ALERT() instead.
    MessageRequest request;
    request.kind = BoxKind::Named;
    request.text = text;
    request.title = title;
    request.buttons = captions;
    return request;
}

QTextEdit* textBox(QWidget* dialog) {
    return dialog->findChild<QTextEdit*>(QStringLiteral("text"));
}

// QTest sends the key straight to the widget it is given, so the one holding the dialog's focus
// has to be found first. The dialog itself takes the key when none of its children has the focus.
void press(QWidget* dialog, Qt::Key key) {
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, key);
}

// The answer is the number of the button, counted from 1, or 0 when the box is left by Esc or
// closed. Enter answers the default button, even while the text box receives the key, and a
// default of 7 among two buttons acts as 1.
TEST(AlertDialogRun, KeysAndClicksGiveTheButtonNumber) {
    guiApp();
    const struct {
        const char* name;
        QStringList captions;
        int defaultButton;
        std::function<void(QWidget*)> act;
        int expected;
    } cases[] = {
        {"Enter on the default",
         {"Descargar", "Cancelar"},
         1,
         [](QWidget* d) { press(d, Qt::Key_Return); },
         1},
        {"Enter on default 2", {"Descargar", "Cancelar"}, 2, [](QWidget* d) { press(d, Qt::Key_Enter); }, 2},
        {"default beyond count",
         {"Descargar", "Cancelar"},
         7,
         [](QWidget* d) { press(d, Qt::Key_Return); },
         1},
        {"Esc", {"Descargar", "Cancelar"}, 1, [](QWidget* d) { press(d, Qt::Key_Escape); }, 0},
        {"close", {"&OK"}, 1, [](QWidget* d) { d->close(); }, 0},
        {"click third",
         {"A", "B", "C"},
         1,
         [](QWidget* d) {
             QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("button3")), Qt::LeftButton);
         },
         3},
        {"Enter in the text",
         {"Descargar", "Cancelar"},
         2,
         [](QWidget* d) { QTest::keyClick(textBox(d), Qt::Key_Return); },
         2},
        {"Tab then Enter",
         {"Sí", "No"},
         1,
         [](QWidget* d) {
             // The focus is set directly, with no Tab key sent. Enter then answers the focused
             // button 2, although the default is 1.
             d->findChild<QPushButton*>(QStringLiteral("button2"))->setFocus();
             press(d, Qt::Key_Return);
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString seenClass;
        // The action has to be set up before ALERT() is called, because that call returns only
        // once the box has been answered. The class name is stored outside the callback: if the
        // callback never ran, it would stay empty and the check on it would fail.
        whenModal([&c, &seenClass](QWidget* dialog) {
            seenClass = QString::fromLatin1(dialog->metaObject()->className());
            c.act(dialog);
        });
        EXPECT_EQ(ALERT(QStringLiteral("Tenemos una nueva actualización  "), c.captions,
                        QStringLiteral("22.12.22.12"), c.defaultButton),
                  c.expected);
        EXPECT_EQ(seenClass, QStringLiteral("tandoril::gui::AlertDialog"));
    }
}

TEST(AlertDialogRun, NoArgumentsShowsTheDefaults) {
    guiApp();
    QString title, text, caption;
    QImage icon;
    // Everything is read while the box is open and copied out, so the checks after ALERT() don't
    // touch the dialog's widgets.
    whenModal([&](QWidget* dialog) {
        title = dialog->windowTitle();
        text = textBox(dialog)->toPlainText();
        caption = dialog->findChild<QPushButton*>(QStringLiteral("button1"))->text();
        icon = dialog->findChild<QLabel*>(QStringLiteral("icon"))
                   ->pixmap()
                   .toImage()
                   .convertToFormat(QImage::Format_ARGB32);
        press(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(ALERT(), 1);
    EXPECT_EQ(title, QStringLiteral("Attention"));
    EXPECT_EQ(text, QStringLiteral("Alert dialog box"));
    EXPECT_EQ(caption, QStringLiteral("&OK"));
    EXPECT_EQ(icon, iconImage(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)));
}

TEST(AlertDialogRun, NumberAsMessage) {
    guiApp();
    QString text;
    whenModal([&](QWidget* dialog) {
        text = textBox(dialog)->toPlainText();
        press(dialog, Qt::Key_Escape);
    });
    // The number is shown with two decimals, so 1234.5 reads "1234.50". Esc closes the box, hence
    // the 0.
    EXPECT_EQ(ALERT(QVariant::fromValue(tandoril::text::Decimal::fromString(QStringLiteral("1234.5")))), 0);
    EXPECT_EQ(text, QStringLiteral("1234.50"));
}

// The widgets stand where the layout, computed with the dialog's own font, puts them.
void expectWidgetsFollowLayout(AlertDialog& dialog) {
    const AlertLayout& layout = dialog.alertLayout();
    EXPECT_EQ(dialog.size(), layout.dialog);
    EXPECT_EQ(textBox(&dialog)->geometry(), layout.textBox);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("icon"))->geometry(), layout.icon);
    // The layout's list counts from 0 and the buttons' object names from 1, so entry 0 is compared
    // with "button1".
    for (qsizetype i = 0; i < layout.buttons.size(); ++i)
        EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("button%1").arg(i + 1))->geometry(),
                  layout.buttons[i]);
}

TEST(AlertDialogGeometry, LimitsAndScrollBars) {
    guiApp();
    const struct {
        const char* name;
        QString text;
        int boxWidth; // 0: from the text
        int boxHeight;
        bool vertical;
        bool horizontal;
    } cases[] = {
        {"40 lines", numberedLines(40), 0, 400, true, false},
        {"wide line", QString(120, u'M'), 500, 100, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlertDialog dialog(named(c.text, {"&OK"}));
        // isVisible() is true only for a widget whose parents are shown too, so the scroll bars
        // can't be checked before this.
        dialog.show();
        expectWidgetsFollowLayout(dialog);
        QTextEdit* box = textBox(&dialog);
        EXPECT_EQ(box->height(), c.boxHeight);
        // The width of the numbered lines depends on the real font, so the table gives none for
        // them; expectWidgetsFollowLayout() has already compared the box with the computed layout.
        if (c.boxWidth != 0) {
            EXPECT_EQ(box->width(), c.boxWidth);
        }
        EXPECT_EQ(box->verticalScrollBar()->isVisible(), c.vertical);
        EXPECT_EQ(box->horizontalScrollBar()->isVisible(), c.horizontal);
        // The hidden part can be reached.
        EXPECT_GT((c.horizontal ? box->horizontalScrollBar() : box->verticalScrollBar())->maximum(), 0);
    }
}

// Neither dialog is shown: the geometry must already be in place once the constructor is done. The
// title's width is measured with alertFont(), since the real dialog doesn't have fixedMetrics()'s
// 7 pixels a character.
TEST(AlertDialogGeometry, TitleAndButtons) {
    guiApp();
    const QFontMetrics metrics(alertFont());
    const QString title = QStringLiteral("Versión disponible del programa para esta instalación");
    AlertDialog titled(named(QStringLiteral("Sí"), {"&OK"}, title));
    expectWidgetsFollowLayout(titled);
    EXPECT_EQ(titled.width(), metrics.horizontalAdvance(title) + 80);

    AlertDialog four(named(QStringLiteral("Listar"), {"&A", "&B", "&C", "&D"}));
    expectWidgetsFollowLayout(four);
    const QList<QPushButton*> buttons = four.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QRect r = four.findChild<QPushButton*>(QStringLiteral("button%1").arg(i + 1))->geometry();
        EXPECT_EQ(r.width(), 100);
        if (i > 0) {
            // Names count from 1, so "button%1" with i is the button before the one just read,
            // which has i + 1.
            const QRect previous =
                four.findChild<QPushButton*>(QStringLiteral("button%1").arg(i))->geometry();
            EXPECT_EQ(r.left() - previous.right() - 1, 7);
        }
    }
}

// A box without scroll bars shows every line whole, descenders included.
TEST(AlertDialogGeometry, ShortTextFitsItsBox) {
    guiApp();
    AlertDialog dialog(
        named(QStringLiteral("Jugando gypsy quay\nsegunda línea, ¿Ñandú?\ntercera: pjqgy"), {"&OK"}));
    dialog.show();
    QTextEdit* box = textBox(&dialog);
    // The document's height is compared with the viewport, the area that really shows text, and
    // not with the box's outer height.
    EXPECT_LE(box->document()->size().height(), box->viewport()->height());
    EXPECT_EQ(box->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(box->isReadOnly());
}

} // namespace
