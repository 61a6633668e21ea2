#include "platform/gui/reportwindow.h"
#include "platform/gui/color.h"

#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/text/collation.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workspace.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace tandoril::gui {

namespace {

constexpr int kBarHeight = 70;

int px(double value) {
    return static_cast<int>(value);
}

QSize screenOf(const QWidget* widget) {
    const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().size() : QSize(1024, 768);
}

bool sameAlias(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QRect gridRect(GridPlacement placement, const QSize& screen) {
    const double W = screen.width();
    const double H = screen.height();
    switch (placement) {
    case GridPlacement::FullHalf:
        return {0, px(H * 0.1), px(W), px(H / 2)};
    case GridPlacement::RightChart:
        return {px(W * 0.17), px(H * 0.1), px(W * 0.83), px(H / 2)};
    case GridPlacement::RightShort:
        return {200, 65, px(W - 205), px(H - 330)};
    case GridPlacement::RightTall:
        return {200, 65, px(W - 202), px(H - 67)};
    case GridPlacement::DetailFull:
        return {0, px(H * 0.1), px(W), px(H * 0.9)};
    case GridPlacement::DetailTall:
        return {0, 65, px(W - 5), px(H - 67)};
    }
    return {};
}

ReportWindow::ReportWindow(ReportWindowDefinition definition, xbase::Workspace& workspace, QWidget* parent)
    : QWidget(parent, Qt::Window), m_definition(std::move(definition)), m_workspace(workspace),
      m_screen(screenOf(nullptr)), m_bar(new QToolBar(this)) {
    const WindowStyle& style = m_definition.style;
    setWindowTitle(m_definition.title);
    setFont(style.font);
    if (!style.defaultColors) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, windowsColor(style.background));
        palette.setColor(QPalette::WindowText, windowsColor(style.text));
        setPalette(palette);
        setAutoFillBackground(true);
    }

    m_bar->setObjectName(QStringLiteral("BRWBTNBAR"));
    m_bar->setMovable(false);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_bar->setGeometry(0, 0, m_screen.width(), kBarHeight);

    if (!m_definition.filters.empty())
        buildFilters();

    QRect place = gridRect(m_definition.placement, m_screen);
    if (place.top() < kBarHeight)
        place.setTop(kBarHeight); // the bar stands above every placement
    if (m_definition.statusTitle)
        place.setBottom(std::min(place.bottom(), m_screen.height() - 30));
    m_grid = new GridView(workspace, m_definition.alias, m_definition.columns, style.grid,
                          m_definition.frozenColumns, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setGeometry(place);
    connect(m_grid, &GridView::enterPressed, this, [this] {
        if (m_definition.onEnter)
            m_definition.onEnter(*this);
    });
    connect(m_grid, &GridView::doubleClicked, this, [this] {
        if (m_definition.onDoubleClick)
            m_definition.onDoubleClick(*this);
    });

    if (m_definition.statusTitle) {
        m_status = new QStatusBar(this);
        auto* label = new QLabel(m_definition.title, m_status);
        label->setAlignment(Qt::AlignCenter);
        m_status->addWidget(label, 1);
        m_status->setGeometry(0, m_screen.height() - 28, m_screen.width(), 28);
    }

    if (m_definition.buildBar)
        m_definition.buildBar(*this);
    resize(m_screen);
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::buildFilters() {
    const WindowStyle& style = m_definition.style;
    auto* title = new QLabel(QStringLiteral("FILTRO"), this);
    title->setObjectName(QStringLiteral("FILTRO"));
    title->setFont(style.titleFont);
    title->adjustSize();
    title->move(60, std::max(77, kBarHeight + 4));

    const int panelWidth = px(m_screen.width() * 0.17);
    const int top = title->geometry().bottom() + 8;
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("filterPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 0, 6, 0);
    for (const FilterField& field : m_definition.filters)
        layout->addWidget(buildFilter(field, panel));
    layout->addStretch(1);
    panel->setGeometry(0, top, panelWidth, std::max(100, m_screen.height() - 100 - top - 8));

    m_procesar = new QPushButton(QStringLiteral("PROCESAR"), this);
    m_procesar->setObjectName(QStringLiteral("PROCESAR"));
    m_procesar->setGeometry(10, m_screen.height() - 100, 180, 60);
    connect(m_procesar, &QPushButton::clicked, this, [this] { compute(); });
}

QWidget* ReportWindow::buildFilter(const FilterField& field, QWidget* panel) {
    auto* box = new QWidget(panel);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(2);
    if (field.kind != FilterKind::Options && field.kind != FilterKind::Check && !field.label.isEmpty())
        layout->addWidget(new QLabel(field.label, box));
    QWidget* control = nullptr;
    switch (field.kind) {
    case FilterKind::Text:
    case FilterKind::Code: {
        auto* edit = new QLineEdit(field.defaultValue.toString(), box);
        if (field.width > 0)
            edit->setMaxLength(field.width);
        if (field.picture.contains(QLatin1Char('!'))) {
            connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
                const int at = edit->cursorPosition();
                edit->setText(text::upper(text));
                edit->setCursorPosition(at);
            });
        }
        control = edit;
        if (field.kind == FilterKind::Code) {
            auto* name = new QLabel(box);
            name->setObjectName(field.id + QStringLiteral("_nombre"));
            m_names.insert(field.id, name);
            layout->addWidget(edit);
            layout->addWidget(name);
            connect(edit, &QLineEdit::editingFinished, this, [this, field] { checkCode(field); });
            edit->setObjectName(field.id);
            m_controls.insert(field.id, edit);
            return box;
        }
        break;
    }
    case FilterKind::Date: {
        auto* edit = new QDateEdit(
            field.defaultValue.toDate().isValid() ? field.defaultValue.toDate() : QDate::currentDate(), box);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setCalendarPopup(true);
        control = edit;
        break;
    }
    case FilterKind::Options: {
        auto* group = new QGroupBox(field.label, box);
        auto* buttons = new QButtonGroup(group);
        auto* inner = new QVBoxLayout(group);
        for (int i = 0; i < field.choices.size(); ++i) {
            auto* radio = new QRadioButton(field.choices[i], group);
            buttons->addButton(radio, i + 1);
            inner->addWidget(radio);
        }
        if (QAbstractButton* chosen = buttons->button(std::max(1, field.defaultValue.toInt())))
            chosen->setChecked(true);
        group->setProperty("buttons", QVariant::fromValue(static_cast<QObject*>(buttons)));
        control = group;
        break;
    }
    case FilterKind::Check: {
        auto* check = new QCheckBox(field.label, box);
        check->setChecked(field.defaultValue.toBool());
        control = check;
        break;
    }
    case FilterKind::List: {
        auto* list = new QComboBox(box);
        list->addItems(field.choices);
        list->setCurrentIndex(std::max(0, field.defaultValue.toInt() - 1));
        control = list;
        break;
    }
    }
    control->setObjectName(field.id);
    m_controls.insert(field.id, control);
    layout->addWidget(control);
    return box;
}

QWidget* ReportWindow::filterControl(const QString& id) const {
    return m_controls.value(id);
}

bool ReportWindow::checkCode(const FilterField& field) {
    auto* edit = qobject_cast<QLineEdit*>(m_controls.value(field.id));
    if (edit == nullptr || !field.validate)
        return true;
    QString code = edit->text();
    QString name;
    const bool accepted = field.validate(code, name);
    if (accepted) {
        edit->setText(code);
        if (auto* label = qobject_cast<QLabel*>(m_names.value(field.id)))
            label->setText(name);
    }
    return accepted;
}

FilterValues ReportWindow::filterValues() const {
    FilterValues values;
    for (const FilterField& field : m_definition.filters) {
        QWidget* control = m_controls.value(field.id);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            values.set(field.id, edit->text());
        else if (auto* date = qobject_cast<QDateEdit*>(control))
            values.set(field.id, date->date());
        else if (auto* check = qobject_cast<QCheckBox*>(control))
            values.set(field.id, check->isChecked());
        else if (auto* list = qobject_cast<QComboBox*>(control))
            values.set(field.id, list->currentIndex() + 1);
        else if (auto* group = qobject_cast<QGroupBox*>(control))
            values.set(
                field.id,
                qobject_cast<QButtonGroup*>(group->property("buttons").value<QObject*>())->checkedId());
    }
    return values;
}

bool ReportWindow::usesAlias(const QString& alias) const {
    if (m_leaving)
        return false;
    if (sameAlias(alias, m_definition.alias))
        return true;
    for (const QString& table : m_definition.tables)
        if (sameAlias(alias, table))
            return true;
    return false;
}

bool ReportWindow::compute() {
    for (const FilterField& field : m_definition.filters) {
        if (field.kind == FilterKind::Code && !checkCode(field)) {
            m_controls.value(field.id)->setFocus();
            return false;
        }
    }
    if (m_definition.compute) {
        const FilterValues values = filterValues();
        m_grid->clearFooters();
        ComputeContext context{*this, *m_grid, values};
        m_definition.compute(context);
    }
    m_grid->refresh();
    std::vector<int> set;
    for (int c = 0; c < m_grid->columnCount(); ++c)
        if (!m_grid->footer(c).isEmpty())
            set.push_back(c);
    m_grid->setTotalFooters(set);
    update();
    return true;
}

void ReportWindow::setExit(QStringList aliases, std::function<void()> then) {
    m_exitAliases = std::move(aliases);
    m_exitThen = std::move(then);
}

void ReportWindow::salir() {
    if (m_leaving)
        return;
    m_leaving = true;
    for (const QString& alias : m_exitAliases)
        closeUnlessInUse(m_workspace, alias, this);
    if (m_exitThen)
        m_exitThen();
    hide();
    deleteLater();
}

void ReportWindow::closeEvent(QCloseEvent* event) {
    // The window manager's close is "Salir".
    if (!m_leaving)
        salir();
    event->accept();
}

void ReportWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The first display computes the windows without filters and puts the others on their first field.
    QTimer::singleShot(0, this, [this] {
        if (m_definition.computeOnShow)
            compute();
        if (!m_definition.filters.empty()) {
            if (QWidget* first = m_controls.value(m_definition.filters.front().id))
                first->setFocus();
        } else {
            m_grid->setFocus();
        }
    });
}

ReportWindow* openReportWindow(ReportWindowDefinition definition, xbase::Workspace& workspace) {
    auto* window = new ReportWindow(std::move(definition), workspace);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
    return window;
}

bool aliasInUse(const QString& alias, const QWidget* except) {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->window() == except)
            continue;
        if (auto* window = qobject_cast<ReportWindow*>(widget)) {
            if (window->usesAlias(alias))
                return true;
        } else if (auto* grid = qobject_cast<GridView*>(widget)) {
            auto* owner = qobject_cast<ReportWindow*>(grid->window());
            if ((owner == nullptr || owner->usesAlias(alias)) && sameAlias(grid->alias(), alias))
                return true;
        }
    }
    return false;
}

bool closeUnlessInUse(xbase::Workspace& workspace, const QString& alias, const QWidget* closingWindow) {
    if (aliasInUse(alias, closingWindow))
        return false;
    try {
        workspace.close(alias);
    } catch (const xbase::Error& error) {
        MsgStop(error.message(), QStringLiteral("Atención"));
    }
    return true;
}

} // namespace tandoril::gui
