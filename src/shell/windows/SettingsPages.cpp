/*
 * Builds the four settings pages and keeps them in step with the user's options held by the
 * context. The boxes are registered by name and the one-of-many choices by group; box names and
 * group keys are what a click is matched to its option by, so renaming one cuts it off from its
 * value. A change goes into the options at once, while LoadFromOptions copies the options back
 * into the controls with m_loading set, so that the copying is not taken for input.
 * showDependentControls then shows, hides or enables what depends on another option.
 */
#include "shell/windows/SettingsPages.h"

#include "shell/AppContext.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/LongMessageInformationUnit.h"
#include "shell/windows/MessageInformationUnit.h"
#include "ui/ColumnFlow.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

#include <tuple>

namespace kv {

namespace {

using Field = SystemOptions::Field;

// What a text field takes, as the options' rule says: a text the rule
// refuses is not typed or pasted at all.
class FieldValidator : public QValidator {
public:
    FieldValidator(Field field, QObject* parent) : QValidator(parent), m_field(field) {}
    State validate(QString& input, int&) const override
    {
        // There is no Intermediate answer, so each text on the way to the final one has to pass
        // the rule too: a rule that refused a half-typed value would make the value impossible to
        // type.
        return SystemOptions::Accepts(m_field, input) ? Acceptable : Invalid;
    }

private:
    Field m_field;
};

// A field whose whole text is selected when it is entered or clicked, so
// that typing replaces it.
class SelectAllEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QLineEdit::focusInEvent(e);
        // Put off until the event loop runs again, because a click gives the focus first and then
        // places the cursor, which would drop a selection made here at once.
        QTimer::singleShot(0, this, &QLineEdit::selectAll);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLineEdit::mouseReleaseEvent(e);
        // A part of the text that the user has marked by dragging stays marked; a plain click
        // selects the whole text.
        if (!hasSelectedText())
            selectAll();
    }
};

// A caption longer than a page column takes goes on two lines, split at the
// blank nearest the middle.
QString boxCaption(const QString& caption)
{
    // "Блокировать заказы после выгрузки платежных документов" has 54 characters and its middle is
    // 27. The blanks at 18, 24 and 33 lie 9, 3 and 6 away, so the line breaks at 24, after
    // "после", and the newline takes the place of the blank. Of two blanks equally near, the first
    // wins. A long caption without a blank stays on one line.
    constexpr int kLongest = 44;
    if (caption.size() <= kLongest || !caption.contains(u' '))
        return caption;
    qsizetype best = -1;
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption[i] == u' ' && (best < 0 || qAbs(i - caption.size() / 2) < qAbs(best - caption.size() / 2)))
            best = i;
    return caption.left(best) + u'\n' + caption.mid(best + 1);
}

// The personal boxes by name.
struct PersonalFlag {
    const char* name;
    // A pointer to the member lets one table serve both directions: boxClicked writes through it
    // and LoadFromOptions reads through it.
    bool PersonalOptions::*member;
};
// A name added here needs a box of the same name on one of the pages, because LoadFromOptions uses
// the box without testing for null.
const PersonalFlag kPersonalFlags[] = {
    {"OrderPriorityDesc", &PersonalOptions::OrderPriorityDesc},
    {"HideHeaders", &PersonalOptions::HideHeaders},
    {"HideZeros", &PersonalOptions::HideZeros},
    {"ThousandSeparate", &PersonalOptions::ThousandSeparate},
    {"HideTime", &PersonalOptions::HideTime},
    {"PageView", &PersonalOptions::PageView},
    {"TitleLines", &PersonalOptions::TitleLines},
    {"HorizontalLines", &PersonalOptions::HorizontalLines},
    {"VerticalLines", &PersonalOptions::VerticalLines},
    {"CleverMode", &PersonalOptions::CleverMode},
    {"FastMainMenu", &PersonalOptions::FastMainMenu},
    {"AutoMaximized", &PersonalOptions::AutoMaximized},
};

// Null means that the name is no personal option; boxClicked then goes on to the requisites and
// the system flags.
bool* personalFlag(PersonalOptions& o, const QString& name)
{
    for (const PersonalFlag& f : kPersonalFlags)
        if (name == QLatin1String(f.name))
            return &(o.*(f.member));
    return nullptr;
}

// Maps a group's key, as given to makeGroup, to the number that holds its choice, for reading and
// for writing. A key missing here gives null, and both callers then leave the option and the group
// as they are, so a new group needs its line here.
int* groupValue(UserSettings& o, const QString& key)
{
    if (key == u"GridFontSize")
        return &o.personal.GridFontSize;
    if (key == u"BandsShow")
        return &o.personal.BandsShow;
    if (key == u"SortType")
        return &o.personal.SortType;
    if (key == u"OrderPriority")
        return &o.personal.OrderPriority;
    if (key == u"FilterMode")
        return &o.system.FilterMode;
    if (key == u"CheckWorkerMode")
        return &o.system.CheckWorkerMode;
    if (key == u"SameMode")
        return &o.system.SameMode;
    if (key == u"PhoneFormat")
        return &o.system.PhoneFormat;
    if (key == u"ReportMargin")
        return &o.system.ReportMargin;
    return nullptr;
}

// Chooses the box of a value; a value the group has no box for leaves every
// box unticked.
void setGroupValue(QButtonGroup* g, int value)
{
    if (QAbstractButton* b = g->button(value)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group does not let its ticked box be unticked, so exclusivity is lifted for the
    // clearing and restored afterwards. Without this a stored font size of 7, where the boxes
    // stand for 1 to 3, would leave the box of the previous value ticked.
    g->setExclusive(false);
    for (QAbstractButton* b : g->buttons())
        b->setChecked(false);
    g->setExclusive(true);
}

// The position is the number of the option: "Банк" is the eleventh, so its boxes are OrderData11
// and ContractData11 and its values sit at index 10 of the two arrays. Moving an entry would
// attach stored choices to other requisites. The count of 14 is repeated in boxClicked and
// LoadFromOptions and has to change with the list.
const QStringList kRequisites = {
    QStringLiteral("ИНН/КПП"), QStringLiteral("ОГРН"), QStringLiteral("ОКАТО"), QStringLiteral("ОКПО"),
    QStringLiteral("Юридический адрес"), QStringLiteral("Фактический адрес"), QStringLiteral("Почтовый адрес"),
    QStringLiteral("Телефон"), QStringLiteral("Факс"), QStringLiteral("Расчетный счет"), QStringLiteral("Банк"),
    QStringLiteral("Корреспондентский счет"), QStringLiteral("БИК"), QStringLiteral("E-mail"),
};

}  // namespace

namespace {

// Shows a heading while one of the items under it shows: a group of links
// whose commands have no handler yet is left out with its heading.
class HeadingFollower : public QObject {
public:
    // The heading owns the follower, so it needs no other keeper. The first update() reads the
    // items as they are now, which is why the callers create it after the links have got their
    // visibility.
    HeadingFollower(QLabel* heading, const QList<QWidget*>& items)
        : QObject(heading), m_heading(heading), m_items(items)
    {
        for (QWidget* w : m_items)
            w->installEventFilter(this);
        update();
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        // These two events are sent when an item is shown or hidden by itself, even while the page
        // is off screen; the plain Show and Hide events would not come then.
        if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent)
            update();
        return false;
    }

private:
    void update()
    {
        bool any = false;
        // isVisible() would be false for all items while the page is off screen and the heading
        // would go away; isHidden() tells whether the item itself was hidden.
        for (const QWidget* w : m_items)
            any = any || !w->isHidden();
        m_heading->setVisible(any);
    }

    QLabel* m_heading;
    QList<QWidget*> m_items;
};

}  // namespace

// One column of groups on a page.
struct TSettingsPages::Column {
    // Parent given to new controls. Adding them to the column's layout moves them under the column
    // widget, so they end up as grandchildren of the page.
    QWidget* page = nullptr;
    QVBoxLayout* layout = nullptr;

    static Column in(QWidget* page)
    {
        auto* w = new QWidget(page);
        w->setObjectName(QStringLiteral("SettingsColumn"));
        auto* col = new QVBoxLayout(w);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(4);
        // Needs the layout that newPage puts on the page, so a column cannot be made for a bare
        // widget.
        page->layout()->addWidget(w);
        return {page, col};
    }

    QLabel* heading(const QString& text)
    {
        auto* l = new QLabel(text, page);
        l->setObjectName(QStringLiteral("SettingsHeading"));
        // A heading whatever name it is given later.
        l->setProperty("settingsHeading", true);
        l->setStyleSheet(QStringLiteral("font-weight: bold; color: #444444; padding-top: 8px;"));
        l->setIndent(0);
        layout->addWidget(l);
        return l;
    }
    void add(QWidget* w) { layout->addWidget(w, 0, Qt::AlignLeft); }
    // A line of widgets side by side.
    QHBoxLayout* line()
    {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        layout->addLayout(row);
        return row;
    }
};

namespace {

// A page of columns side by side (one below the other when the page is
// too narrow), each column its groups from the top.
QWidget* newPage(const QString& name)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    new ui::TColumnFlow(page, 44, 12);
    return page;
}

}  // namespace

// Makes the controls without their values. LoadFromOptions brings those and reaches for controls
// of all four pages, so it may run only after the four builders have finished.
TSettingsPages::TSettingsPages(TDesktopForm& desk) : QObject(&desk), m_desk(desk), m_ctx(desk.ctx())
{
    buildJournalPage();
    buildSystemPage();
    buildDocumentsPage();
    buildAdditionalPage();
}

TSettingsPages::~TSettingsPages() = default;

// Makes a box for a yes/no option and registers it under its name; placing it in a column is left
// to the caller.
QCheckBox* TSettingsPages::makeBox(QWidget* page, const QString& name, const QString& caption)
{
    auto* b = new QCheckBox(boxCaption(caption), page);
    b->setObjectName(name);
    m_boxes.insert(name, b);
    // toggled, unlike clicked, also reports setChecked(). That lets boxClicked tick another box
    // from code and have its option stored in the same way; during loading m_loading holds the
    // handler off.
    connect(b, &QCheckBox::toggled, this, [this, name](bool on) {
        if (!m_loading)
            boxClicked(name, on);
    });
    return b;
}

// names, captions and values are matched by position and must be equally long and not empty. A
// box's value becomes its button id and is the number stored in the option. It must not be -1,
// which QButtonGroup takes as a request to choose an id itself.
QButtonGroup* TSettingsPages::makeGroup(Column& col, const QString& key, const QStringList& names,
                                        const QStringList& captions, const QList<int>& values)
{
    auto* g = new QButtonGroup(this);
    g->setExclusive(true);
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* b = new QCheckBox(boxCaption(captions[i]), col.page);
        b->setObjectName(names[i]);
        m_boxes.insert(names[i], b);
        g->addButton(b, values[i]);
        col.add(b);
    }
    // The group is looked up later by the name of its first box, as with "CheckWorkerMode0", while
    // key names the option it edits.
    m_groups.insert(names.first(), g);
    m_groupKeys.insert(g, key);
    // idClicked follows a click and not setChecked(), so setGroupValue can move the tick without
    // coming back here.
    connect(g, &QButtonGroup::idClicked, this, ui::Guard([this, key](int value) {
        if (!m_loading)
            groupClicked(key, value);
    }));
    return g;
}

// Makes a text field tied to one option. Each accepted change is stored while the user types, and
// FinishText tidies the stored text when the editing ends. column tells apart fields that share
// one option, as the two titles of the date columns do.
QLineEdit* TSettingsPages::makeEdit(QWidget* page, const QString& name, int field, int column)
{
    const auto f = Field(field);
    // These three fields hold short values that are usually replaced whole, so entering one
    // selects its text.
    QLineEdit* e = f == Field::DayForPayValue || f == Field::Insure || f == Field::ReportFontSizeValue
                       ? new SelectAllEdit(page)
                       : new QLineEdit(page);
    e->setObjectName(name);
    ui::LimitToFormat(e, SystemOptions::MaxLength(f));
    e->setValidator(new FieldValidator(f, e));
    connect(e, &QLineEdit::textChanged, this, [this, f, column](const QString& text) {
        if (m_loading)
            return;
        SystemOptions& o = m_ctx.options().system;
        // A text that SetText turns down leaves the options, the cached term and the currency
        // example untouched.
        if (!o.SetText(f, text, column))
            return;
        // The caches hold their own copy of the payment term, which has to be renewed with the
        // option.
        if (f == Field::DayForPayValue)
            m_ctx.caches().DayForPay = o.DayForPay();
        // The currency text goes straight after the number, so a blank between them has to be part
        // of the option: " руб." gives "1000 руб.", while "руб." gives "1000руб.".
        if (f == Field::CurrencyValue || f == Field::FirstTarif || f == Field::SecondTarif)
            CurrencyExample->setText(QStringLiteral("1000") + o.CurrencyValue);
    });
    connect(e, &QLineEdit::editingFinished, this, [this, e, f] {
        SystemOptions& o = m_ctx.options().system;
        o.FinishText(f);
        // For the four fields named here the stored text may differ from the typed one after
        // FinishText, so it is read back. The other fields compare with their own text and stay as
        // they are.
        const QString shown = f == Field::DayForPayValue ? o.DayForPayValue
                              : f == Field::ReportFontSizeValue ? o.ReportFontSizeValue
                              : f == Field::Insure ? o.Insure
                              : f == Field::CurrencyRateSource ? o.CurrencyRateSource
                                                   : e->text();
        if (e->text() != shown) {
            // setText() runs the textChanged handler again. The cache is still renewed separately
            // below, so it is right even if SetText returns false for a text it already holds.
            e->setText(shown);
            if (f == Field::DayForPayValue)
                m_ctx.caches().DayForPay = o.DayForPay();
        }
    });
    return e;
}

ui::TLinkLabel* TSettingsPages::makeLink(QWidget* page, CommandId command, const QString& caption)
{
    auto* link = new ui::TLinkLabel(caption, page);
    link->setObjectName(CommandName(command));
    QAction* action = m_desk.PageCommand(command, caption);
    // Shown while a handler is bound and the rights let it.
    auto follow = [link, action] { link->setVisible(action->isVisible()); };
    // The link is the context of the connection, so the connection ends with it and the captured
    // pointer is not used afterwards. changed tells nothing about what has changed, so follow
    // reads the visibility anew.
    connect(action, &QAction::changed, link, follow);
    // changed reports later changes only; this call sets the state the link starts with.
    follow();
    connect(link, &ui::TLinkLabel::clicked, this, ui::Guard([this, command] { m_desk.RunCommand(command); }));
    return link;
}

void TSettingsPages::buildJournalPage()
{
    OrderListSettingsSheet = newPage(QStringLiteral("OrderListSettingsSheet"));
    auto column = [this] { return Column::in(OrderListSettingsSheet); };

    Column c1 = column();
    c1.heading(QStringLiteral("Размер шрифта"))->setObjectName(QStringLiteral("FontSizeLabel"));
    makeGroup(c1, QStringLiteral("GridFontSize"),
              {QStringLiteral("FontSize1"), QStringLiteral("FontSize2"), QStringLiteral("FontSize3")},
              {QStringLiteral("Мелкий"), QStringLiteral("Обычный"), QStringLiteral("Крупный")}, {1, 2, 3});
    c1.heading(QStringLiteral("Цветовое различие"))->setObjectName(QStringLiteral("ColorDifferenceLabel"));
    // Values pair with captions by position, so choosing "по статусу" stores 4.
    makeGroup(c1, QStringLiteral("BandsShow"),
              {QStringLiteral("ColorOff"), QStringLiteral("ColorRow"), QStringLiteral("ColorDate"),
               QStringLiteral("ColorCreator"), QStringLiteral("ColorStatus"), QStringLiteral("ColorFirm")},
              {QStringLiteral("нет"), QStringLiteral("по строкам"), QStringLiteral("по датам"),
               QStringLiteral("по автору"), QStringLiteral("по статусу"), QStringLiteral("по фирме")},
              {0, 1, 2, 3, 4, 5});

    Column c2 = column();
    c2.heading(QStringLiteral("Режим сортировки"))->setObjectName(QStringLiteral("SortTypeLabel"));
    makeGroup(c2, QStringLiteral("SortType"),
              {QStringLiteral("SortOff"), QStringLiteral("SortAlphabet"), QStringLiteral("SortFastFilter")},
              {QStringLiteral("нет"), QStringLiteral("алфавит"), QStringLiteral("быстрый фильтр")}, {0, 1, 2});
    c2.heading(QStringLiteral("Очередность заказов"))->setObjectName(QStringLiteral("OrderPriorityLabel"));
    makeGroup(c2, QStringLiteral("OrderPriority"),
              {QStringLiteral("OrderPriority1"), QStringLiteral("OrderPriority2"), QStringLiteral("OrderPriority3"),
               QStringLiteral("OrderPriority4"), QStringLiteral("OrderPriority5")},
              {QStringLiteral("по номеру"), QStringLiteral("по дате начала"), QStringLiteral("по дате окончания"),
               QStringLiteral("по дате создания"), QStringLiteral("по дате начала, группируя по клиентам")},
              {1, 2, 3, 4, 5});
    // Stands outside the exclusive group, so the reverse order can be combined with each of the
    // five orders above.
    c2.add(makeBox(OrderListSettingsSheet, QStringLiteral("OrderPriorityDesc"), QStringLiteral("Обратный порядок")));

    Column c3 = column();
    c3.heading(QStringLiteral("Особенности"));
    for (const auto& [name, caption] : QList<QPair<QString, QString>>{
             {QStringLiteral("HideHeaders"), QStringLiteral("Скрыть заголовки столбцов")},
             {QStringLiteral("HideZeros"), QStringLiteral("Не показывать копейки")},
             {QStringLiteral("ThousandSeparate"), QStringLiteral("Разделять тысячные знаки")},
             {QStringLiteral("HideTime"), QStringLiteral("Скрыть время в периоде заказа")},
             {QStringLiteral("PageView"), QStringLiteral("Постраничная навигация")}})
        c3.add(makeBox(OrderListSettingsSheet, name, caption));
    c3.heading(QStringLiteral("Сетка"));
    for (const auto& [name, caption] : QList<QPair<QString, QString>>{
             {QStringLiteral("TitleLines"), QStringLiteral("Заголовки столбцов")},
             {QStringLiteral("HorizontalLines"), QStringLiteral("Горизонтальные линии")},
             {QStringLiteral("VerticalLines"), QStringLiteral("Вертикальные линии")}})
        c3.add(makeBox(OrderListSettingsSheet, name, caption));
    c3.heading(QStringLiteral("Удобное"));
    for (const auto& [name, caption] : QList<QPair<QString, QString>>{
             {QStringLiteral("CleverMode"), QStringLiteral("Умное открытие окон")},
             {QStringLiteral("FastMainMenu"), QStringLiteral("Быстрое главное меню")},
             {QStringLiteral("AutoMaximized"), QStringLiteral("Всегда развернутые окна")}})
        c3.add(makeBox(OrderListSettingsSheet, name, caption));
    // The desktop gets a direct pointer to this box, so the line has to come after the box is
    // made. The same holds for ConfirmExit and MobileSending on the other pages.
    m_desk.AutoMaximized = box(QStringLiteral("AutoMaximized"));
}

void TSettingsPages::buildSystemPage()
{
    SystemConfigSheet = newPage(QStringLiteral("SystemConfigSheet"));
    QWidget* page = SystemConfigSheet;
    auto column = [page] { return Column::in(page); };
    // A name listed here must be a flag known to SystemOptions; otherwise boxClicked finds nothing
    // to set and the click has no effect.
    auto boxes = [&](Column& c, const QList<QPair<QString, QString>>& list) {
        for (const auto& [name, caption] : list)
            c.add(makeBox(page, name, caption));
    };

    Column c1 = column();
    c1.heading(QStringLiteral("Авторизация"));
    boxes(c1, {{QStringLiteral("NoSaveLogin"), QStringLiteral("Не запоминать логин")},
               {QStringLiteral("NoSavePassword"), QStringLiteral("Отключить сохранение паролей")}});
    c1.heading(QStringLiteral("Приложение"));
    boxes(c1, {{QStringLiteral("CheckUpdate"), QStringLiteral("Проверять обновления при запуске")},
               {QStringLiteral("ConfirmExit"), QStringLiteral("Подтверждать выход")},
               {QStringLiteral("AutoCloseMessage"), QStringLiteral("Автоматически скрывать уведомления")}});
    m_desk.ConfirmExit = box(QStringLiteral("ConfirmExit"));
    c1.heading(QStringLiteral("Валюта"));
    {
        QHBoxLayout* line = c1.line();
        CurrencyValue = makeEdit(page, QStringLiteral("CurrencyValue"), int(Field::CurrencyValue));
        CurrencyValue->setFixedWidth(90);
        line->addWidget(CurrencyValue);
        CurrencyExample = new QLabel(QStringLiteral("1000 руб."), page);
        CurrencyExample->setObjectName(QStringLiteral("CurrencyExample"));
        CurrencyExample->setStyleSheet(QStringLiteral("color: #808080;"));
        line->addWidget(CurrencyExample);
        line->addStretch(1);
    }
    c1.heading(QStringLiteral("Срок оплаты"));
    {
        QHBoxLayout* line = c1.line();
        line->addWidget(new QLabel(QStringLiteral("по умолчанию"), page));
        DayForPayValue = makeEdit(page, QStringLiteral("DayForPayValue"), int(Field::DayForPayValue));
        DayForPayValue->setFixedWidth(44);
        DayForPayValue->setAlignment(Qt::AlignCenter);
        line->addWidget(DayForPayValue);
        line->addWidget(new QLabel(QStringLiteral("рабочих дней"), page));
        line->addStretch(1);
    }
    c1.heading(QStringLiteral("Пароль на заявку"));
    DocumentPassword = makeEdit(page, QStringLiteral("DocumentPassword"), int(Field::DocumentPassword));
    DocumentPassword->setEchoMode(QLineEdit::Password);
    DocumentPassword->setToolTip(QStringLiteral("Защита от изменений в печатной заявке"));
    DocumentPassword->setFixedWidth(200);
    c1.add(DocumentPassword);
    c1.heading(QStringLiteral("Режима фильтра по умолчанию"));
    makeGroup(c1, QStringLiteral("FilterMode"),
              {QStringLiteral("FilterMode0"), QStringLiteral("FilterMode1"), QStringLiteral("FilterMode2")},
              {QStringLiteral("все заказы"), QStringLiteral("активные"), QStringLiteral("архив")}, {0, 1, 2});
    QLabel* payments = c1.heading(QStringLiteral("Способы и условия оплаты"));
    ui::TLinkLabel* paymentTypes = makeLink(page, cmd::PaymentTypeEditBtn, QStringLiteral("Настроить способы"));
    c1.add(paymentTypes);
    {
        auto* link = new ui::TLinkLabel(QStringLiteral("Условия оплаты"), page);
        link->setObjectName(QStringLiteral("PayCondManagerMenu"));
        PayCondMenu = new QMenu(page);
        PayCondMenu->setObjectName(QStringLiteral("PayCondMenu"));
        QAction* client = m_desk.PageCommand(cmd::ClientPayCondManagerBtn, QStringLiteral("Для клиента"));
        QAction* worker = m_desk.PageCommand(cmd::WorkerPayCondManagerBtn, QStringLiteral("Для исполнителя"));
        // The menu gets items of its own rather than the page's actions; each one runs its command
        // and copies the visibility of the matching action.
        for (const auto& [action, command] : {std::pair{client, cmd::ClientPayCondManagerBtn},
                                              std::pair{worker, cmd::WorkerPayCondManagerBtn}}) {
            QAction* item = PayCondMenu->addAction(action->text());
            // The init capture copies the command, because a structured binding cannot be captured
            // by its plain name before C++20.
            connect(item, &QAction::triggered, this, ui::Guard([this, command = command] { m_desk.RunCommand(command); }));
            auto follow = [item, action = action] { item->setVisible(action->isVisible()); };
            connect(action, &QAction::changed, item, follow);
            follow();
        }
        // The link goes away once both commands are hidden, since its menu would then open with
        // nothing in it. It listens to both actions, as either can change alone.
        auto follow = [link, client, worker] { link->setVisible(client->isVisible() || worker->isVisible()); };
        connect(client, &QAction::changed, link, follow);
        connect(worker, &QAction::changed, link, follow);
        follow();
        // popup() returns at once, unlike exec(), and the chosen item reports through its own
        // triggered signal.
        connect(link, &ui::TLinkLabel::clicked, this, ui::Guard([this] { PayCondMenu->popup(QCursor::pos()); }));
        c1.add(link);
        new HeadingFollower(payments, {paymentTypes, link});
    }

    Column c2 = column();
    c2.heading(QStringLiteral("Система"));
    boxes(c2, {{QStringLiteral("UseOrderState"), QStringLiteral("Статусы заказов")},
               {QStringLiteral("ShowClientManager"), QStringLiteral("Менеджер в карточке клиента")},
               {QStringLiteral("OtherOrderManager"), QStringLiteral("Дополнительный менеджер заказа")}});
    c2.heading(QStringLiteral("Нумерация"));
    boxes(c2, {{QStringLiteral("ManualOrderNumber"), QStringLiteral("Произвольные номера")},
               {QStringLiteral("SeparateNumber"), QStringLiteral("Отдельная нумерация по каждой фирме")},
               {QStringLiteral("ClientOrderNumber"), QStringLiteral("Номер заказа клиента (Клт №)")},
               {QStringLiteral("SilentClientOrderNumber"), QStringLiteral("Не использовать Клт № в документах")},
               {QStringLiteral("EnableOrderNumberControl"), QStringLiteral("Контроль нумерации печатных заявок")}});
    c2.heading(QStringLiteral("Контрагенты"));
    boxes(c2, {{QStringLiteral("EGRYL"), QStringLiteral("Реквизиты по ИНН в формате ЕГРЮЛ")},
               {QStringLiteral("EnableDuplicates"), QStringLiteral("Разрешить одинаковые ИНН и КПП")}});
    c2.heading(QStringLiteral("Заказы"));
    boxes(c2, {{QStringLiteral("EnableOrderHideZeros"), QStringLiteral("Не показывать копейки")},
               {QStringLiteral("EnableOrderHideCurrency"), QStringLiteral("Не указывать валюту")},
               {QStringLiteral("RoundUpHour"), QStringLiteral("Округлять до целого часа")},
               {QStringLiteral("ClientSumToPay"), QStringLiteral("Отдельная сумма к оплате")},
               {QStringLiteral("DefaultFixTarif"), QStringLiteral("Ставка по умолчанию")},
               {QStringLiteral("CopyWithoutSum"), QStringLiteral("Дублировать без сумм")}});

    Column c3 = column();
    c3.heading(QStringLiteral("Безопасность"));
    boxes(c3, {{QStringLiteral("EnableCheckDebt"), QStringLiteral("Проверять задолженность")},
               {QStringLiteral("EnableCheckWorkers"), QStringLiteral("Предпроверка перевозчиков")}});
    CheckWorkersHint = new QLabel(QStringLiteral("Запрет печатных заявок (без проверки):"), page);
    CheckWorkersHint->setObjectName(QStringLiteral("CheckWorkersHint"));
    c3.add(CheckWorkersHint);
    // showDependentControls finds this group by its first name, CheckWorkerMode0, to hide its
    // boxes together with the hint above.
    makeGroup(c3, QStringLiteral("CheckWorkerMode"),
              {QStringLiteral("CheckWorkerMode0"), QStringLiteral("CheckWorkerMode1"),
               QStringLiteral("CheckWorkerMode2")},
              {QStringLiteral("Клт и Исп"), QStringLiteral("Клт"), QStringLiteral("Исп")}, {0, 1, 2});
    c3.heading(QStringLiteral("Обязательные поля"));
    boxes(c3, {{QStringLiteral("RequiredPhone"), QStringLiteral("Телефон")},
               {QStringLiteral("RequiredMail"), QStringLiteral("E-Mail")},
               {QStringLiteral("RequiredPayCond"), QStringLiteral("Условия оплаты")},
               {QStringLiteral("RequiredOrderTime"), QStringLiteral("Время в заказе")}});
    c3.heading(QStringLiteral("Автозаполнение в окне заказа"))->setObjectName(QStringLiteral("SameModeLabel"));
    makeGroup(c3, QStringLiteral("SameMode"),
              {QStringLiteral("SameOff"), QStringLiteral("SameAll"), QStringLiteral("SameActiveOnly")},
              {QStringLiteral("не показывать"), QStringLiteral("показывать все совпадения"),
               QStringLiteral("только из активных заказов")},
              {0, 1, 2});
    c3.heading(QStringLiteral("Формат номера телефона"))->setObjectName(QStringLiteral("PhoneFormatLabel"));
    makeGroup(c3, QStringLiteral("PhoneFormat"),
              {QStringLiteral("PhoneFormat0"), QStringLiteral("PhoneFormat1"), QStringLiteral("PhoneFormat2")},
              {QStringLiteral("не использовать"), QStringLiteral("предлагать форматирование"),
               QStringLiteral("автоматически форматировать")},
              {0, 1, 2});
}

void TSettingsPages::buildDocumentsPage()
{
    ReportSettingsSheet = newPage(QStringLiteral("ReportSettingsSheet"));
    QWidget* page = ReportSettingsSheet;
    auto column = [page] { return Column::in(page); };

    Column c1 = column();
    c1.heading(QStringLiteral("Размер шрифта"));
    {
        QHBoxLayout* line = c1.line();
        ReportFontSizeValue = makeEdit(page, QStringLiteral("ReportFontSizeValue"), int(Field::ReportFontSizeValue));
        ReportFontSizeValue->setFixedWidth(44);
        ReportFontSizeValue->setAlignment(Qt::AlignCenter);
        line->addWidget(ReportFontSizeValue);
        for (const QString& size : {QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12")}) {
            auto* preset = new ui::TLinkLabel(size, page);
            preset->setObjectName(QStringLiteral("ReportFontSize") + size);
            connect(preset, &ui::TLinkLabel::clicked, this, ui::Guard([this, size] {
                // Setting the text stores the size through the textChanged handler.
                // editingFinished comes with Enter or the loss of focus and not with setText(), so
                // FinishText is called by hand.
                ReportFontSizeValue->setText(size);
                m_ctx.options().system.FinishText(Field::ReportFontSizeValue);
            }));
            line->addWidget(preset);
        }
        line->addStretch(1);
    }
    c1.heading(QStringLiteral("Размер полей"));
    // The stored number counts half centimetres: 3 stands for "1,5 см".
    makeGroup(c1, QStringLiteral("ReportMargin"),
              {QStringLiteral("ReportMargin1"), QStringLiteral("ReportMargin2"), QStringLiteral("ReportMargin3"),
               QStringLiteral("ReportMargin4"), QStringLiteral("ReportMargin5")},
              {QStringLiteral("0,5 см"), QStringLiteral("1,0 см"), QStringLiteral("1,5 см"),
               QStringLiteral("2,0 см"), QStringLiteral("2,5 см")},
              {1, 2, 3, 4, 5});
    c1.heading(QStringLiteral("Настройки заявки"));
    for (const auto& [name, caption] : QList<QPair<QString, QString>>{
             {QStringLiteral("HeaderData"), QStringLiteral("Номер и дата в колонтитулах")},
             {QStringLiteral("ShowPaymentLimit"), QStringLiteral("Показывать срок оплаты")},
             {QStringLiteral("ShowPaymentLimitWhenPaid"),
              QStringLiteral("Показывать срок оплаты при оплаченном заказе")},
             {QStringLiteral("AutoSaveOrderDoc"), QStringLiteral("Сохранять заявки в файлы")}})
        c1.add(makeBox(page, name, caption));
    for (const auto& [heading, command, caption] :
         {std::tuple{QStringLiteral("Печатная заявка"), cmd::OrderTypeEditBtn, QStringLiteral("Настроить типы")},
          std::tuple{QStringLiteral("Договор на услуги"), cmd::ContractTypeEditBtn, QStringLiteral("Настроить типы")},
          std::tuple{QStringLiteral("Бланки"), cmd::BlanksDownloadBtn, QStringLiteral("Скачать бланки")}}) {
        QLabel* title = c1.heading(heading);
        ui::TLinkLabel* link = makeLink(page, command, caption);
        if (command == cmd::BlanksDownloadBtn)
            link->setToolTip(QStringLiteral("Архив с актуальными бланками в стандартном виде"));
        c1.add(link);
        // A follower for each heading, so that a hidden command takes just its own heading away.
        new HeadingFollower(title, {link});
    }

    // One column for each of the two documents, with the same captions in both; the prefix decides
    // which of the two arrays boxClicked writes to.
    for (const auto& [prefix, heading] : {std::pair{QStringLiteral("OrderData"), QStringLiteral("Реквизиты в заявке")},
                                          std::pair{QStringLiteral("ContractData"),
                                                    QStringLiteral("Реквизиты в договоре")}}) {
        Column c = column();
        c.heading(heading);
        for (qsizetype n = 0; n < kRequisites.size(); ++n)
            c.add(makeBox(page, prefix + QString::number(n + 1), kRequisites[n]));
    }
}

void TSettingsPages::buildAdditionalPage()
{
    AdditionalSheet = newPage(QStringLiteral("AdditionalSheet"));
    QWidget* page = AdditionalSheet;
    auto column = [page] { return Column::in(page); };
    auto boxes = [&](Column& c, const QList<QPair<QString, QString>>& list) {
        for (const auto& [name, caption] : list)
            c.add(makeBox(page, name, caption));
    };

    Column c1 = column();
    c1.heading(QStringLiteral("Мульти Фирма"));
    boxes(c1, {{QStringLiteral("EnableSecondFirm"), QStringLiteral("Отдельный выбор фирмы для работы с исполнителем")},
               {QStringLiteral("MultySelection"), QStringLiteral("Выбор нескольких фирм в журнале заказов")}});
    c1.heading(QStringLiteral("Мульти Валюта"));
    boxes(c1, {{QStringLiteral("AutoConvertCurrency"),
                QStringLiteral("Автоматическая конвертация в рубли по курсу ЦБР")}});
    {
        QHBoxLayout* line = c1.line();
        line->addWidget(new QLabel(QStringLiteral("Сайт ЦБР:"), page));
        CurrencyRateSource = makeEdit(page, QStringLiteral("CurrencyRateSource"), int(Field::CurrencyRateSource));
        CurrencyRateSource->setToolTip(QStringLiteral("Адрес, по которому запрашиваются курсы валют ЦБР"));
        line->addWidget(CurrencyRateSource, 1);
    }
    c1.heading(QStringLiteral("Расходы"));
    boxes(c1, {{QStringLiteral("InsuranceService"), QStringLiteral("Услуга страхования груза")}});
    {
        QHBoxLayout* line = c1.line();
        line->addWidget(new QLabel(QStringLiteral("по умолчанию"), page));
        Insure = makeEdit(page, QStringLiteral("Insure"), int(Field::Insure));
        Insure->setFixedWidth(70);
        Insure->setAlignment(Qt::AlignRight);
        line->addWidget(Insure);
        line->addWidget(new QLabel(QStringLiteral("%"), page));
        line->addStretch(1);
    }
    boxes(c1, {{QStringLiteral("CopyExpenses"), QStringLiteral("Копирование расходов при дублировании заказа")}});
    c1.heading(QStringLiteral("SMS-уведомления"));
    boxes(c1, {{QStringLiteral("SmsRequest"), QStringLiteral("Предлагать отправить SMS при сохранении заказа")}});
    c1.heading(QStringLiteral("Поручения"));
    boxes(c1, {{QStringLiteral("MissionNotifications"), QStringLiteral("Показывать уведомления о новых действиях")}});

    Column c2 = column();
    c2.heading(QStringLiteral("Документооборот"));
    boxes(c2, {{QStringLiteral("DocTracking"), QStringLiteral("Автоматически отслеживать почтовые отправления")},
               {QStringLiteral("OrderComments"), QStringLiteral("Лента комментариев в окне заказа")}});
    c2.add(new QLabel(QStringLiteral("Отображение дат в журнале заказов:"), page));
    // c is the index used in the options, while the object names count from 1: ShowDoc1 and
    // ShowDocTitle1 belong to index 0.
    for (int c = 0; c < 2; ++c) {
        QHBoxLayout* line = c2.line();
        ShowDoc[size_t(c)] = new QComboBox(page);
        ShowDoc[size_t(c)]->setObjectName(QStringLiteral("ShowDoc%1").arg(c + 1));
        ShowDoc[size_t(c)]->setMinimumWidth(150);
        line->addWidget(ShowDoc[size_t(c)]);
        ShowDocTitle[size_t(c)] = makeEdit(page, QStringLiteral("ShowDocTitle%1").arg(c + 1),
                                           int(Field::DateColumnTitle), c);
        ShowDocTitle[size_t(c)]->setPlaceholderText(QStringLiteral("Заголовок столбца"));
        ShowDocTitle[size_t(c)]->setMinimumWidth(150);
        line->addWidget(ShowDocTitle[size_t(c)], 1);
        // activated is sent for a choice of the user and not for setCurrentIndex(), so filling the
        // list does not count as a choice.
        connect(ShowDoc[size_t(c)], &QComboBox::activated, this, ui::Guard([this, c](int index) {
            SystemOptions& o = m_ctx.options().system;
            // Entry 0 is the "no kind" line that fillDocumentKinds puts first; the entries after
            // it are passed on by their text.
            o.ChooseDocumentKind(c, index <= 0 ? kNoDocumentKind : ShowDoc[size_t(c)]->itemText(index),
                                 m_ctx.options().documentKinds);
            // The title is shown again from the options after the choice. m_loading keeps the
            // field's own handler from storing it as if the user had typed it.
            m_loading = true;
            ShowDocTitle[size_t(c)]->setText(o.ShowDoc[size_t(c)].title);
            m_loading = false;
            // After a choice the focus leaves the list, so that the wheel does
            // not change it by chance.
            QTimer::singleShot(1, this, ui::Guard([this] {
                if (QCheckBox* tracking = box(QStringLiteral("DocTracking")))
                    tracking->setFocus();
            }));
        }));
    }
    c2.heading(QStringLiteral("Специальные тарифы"));
    boxes(c2, {{QStringLiteral("UseTKM"), QStringLiteral("Использовать тонно-километры")}});
    // The units share one panel so that showDependentControls can hide the caption and both fields
    // in one call.
    SpecialTarifsPanel = new QWidget(page);
    SpecialTarifsPanel->setObjectName(QStringLiteral("SpecialTarifsPanel"));
    {
        auto* line = new QHBoxLayout(SpecialTarifsPanel);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(new QLabel(QStringLiteral("Доп. единицы измерения:"), SpecialTarifsPanel));
        FirstTarif = makeEdit(SpecialTarifsPanel, QStringLiteral("FirstTarif"), int(Field::FirstTarif));
        SecondTarif = makeEdit(SpecialTarifsPanel, QStringLiteral("SecondTarif"), int(Field::SecondTarif));
        for (QLineEdit* e : {FirstTarif, SecondTarif}) {
            e->setFixedWidth(56);
            e->setAlignment(Qt::AlignCenter);
            line->addWidget(e);
        }
        line->addStretch(1);
    }
    // Added without the left alignment of Column::add, so the panel can take the column's width.
    c2.layout->addWidget(SpecialTarifsPanel);
    boxes(c2, {{QStringLiteral("TarificationService"), QStringLiteral("Дополнительные услуги")}});
    c2.heading(QStringLiteral("Конструктор договоров"));
    boxes(c2, {{QStringLiteral("ContractYearNum"), QStringLiteral("Новая нумерация договоров с начала года")},
               {QStringLiteral("PayDocByOrder"),
                QStringLiteral("При отсутствии договора основанием в ПД по заказу является договор-заявка")}});

    Column c3 = column();
    c3.heading(QStringLiteral("Экспресс Информирование"));
    boxes(c3, {{QStringLiteral("SendToContactFace"), QStringLiteral("Отправка документов контактному лицу")},
               {QStringLiteral("MobileSending"), QStringLiteral("Отправка заявок в мобильном приложении")}});
    m_desk.MobileSending = box(QStringLiteral("MobileSending"));
    c3.heading(QStringLiteral("Занятость водителей"));
    boxes(c3, {{QStringLiteral("CheckDriverBusy"), QStringLiteral("Проверять занятость при оформлении заказа")},
               {QStringLiteral("ShowAllBusyList"),
                QStringLiteral("Показывать весь список исполнителей при открытии окна")}});
    c3.heading(QStringLiteral("Связь с 1С"));
    boxes(c3, {{QStringLiteral("UnloadBlockOrder"),
                QStringLiteral("Блокировать заказы после выгрузки платежных документов")},
               {QStringLiteral("UPDDoubleDocument"), QStringLiteral("Выгружать УПД как счет-фактуру и реализацию")}});
}

// Stores a ticked or unticked box. The name is looked for among the personal options, then the
// requisites, then the system flags, and a name found in none of them is ignored. The first two
// end the method at once, which is enough, because what follows depends on system flags. The flag
// is stored before the side effects, since they read the options.
void TSettingsPages::boxClicked(const QString& name, bool on)
{
    UserSettings& o = m_ctx.options();
    if (bool* flag = personalFlag(o.personal, name)) {
        *flag = on;
        return;
    }
    // Gives the number behind the prefix, or 0 when the name is no such box: "ContractData12"
    // gives 12 and so index 11, while a name without digits or with a number outside 1 to 14 gives
    // 0.
    const auto requisite = [&name](const QString& prefix) {
        bool ok = false;
        const int n = name.startsWith(prefix) ? name.mid(prefix.size()).toInt(&ok) : 0;
        return ok && n >= 1 && n <= 14 ? n : 0;
    };
    if (const int n = requisite(QStringLiteral("OrderData"))) {
        o.system.OrderData[size_t(n - 1)] = on;
        return;
    }
    if (const int n = requisite(QStringLiteral("ContractData"))) {
        o.system.ContractData[size_t(n - 1)] = on;
        return;
    }
    bool* flag = o.system.flag(name);
    if (!flag)
        return;
    *flag = on;
    // Separate numbering for each firm brings manual numbers with it. Ticking the other box runs
    // this method again for ManualOrderNumber, which stores that flag too.
    if (name == u"SeparateNumber" && on && !o.system.ManualOrderNumber)
        box(QStringLiteral("ManualOrderNumber"))->setChecked(true);
    // The message boxes carry their own tick, so those already made are brought into line. Either
    // one may not exist yet, hence the tests.
    if (name == u"AutoCloseMessage") {
        if (TMessageInformation* info = MessageInformation.existing())
            info->AutoClose->setChecked(on);
        if (TLongMessageInformation* info = LongMessageInformation.existing())
            info->AutoClose->setChecked(on);
    }
    if (name == u"UseTKM")
        m_ctx.caches().UseTKM = on;
    // A list that has not been loaded needs no reload, as its first load will find the new
    // setting. The toggled connection has no ui::Guard, so this call gets its own.
    if (name == u"MultySelection" && m_ctx.caches().Firms.loaded)
        ui::RunGuarded([this] { m_desk.LoadFirmList(); });
    showDependentControls();
}

void TSettingsPages::groupClicked(const QString& key, int value)
{
    UserSettings& o = m_ctx.options();
    if (int* held = groupValue(o, key))
        *held = value;
    if (key == u"SameMode") {
        // The order window fills the lists again by the new mode when it
        // next needs them.
        for (int t = 1; t <= AutoCompleteLists::kLists; ++t)
            m_ctx.caches().ItemsBase.clear(t);
    }
}

// Reads the options and not the boxes, so it must run after the options have changed. It hides or
// disables controls without touching their values: a box that is hidden keeps its tick, and its
// option stays set until the user changes it.
void TSettingsPages::showDependentControls()
{
    const SystemOptions& s = m_ctx.options().system;
    box(QStringLiteral("SilentClientOrderNumber"))->setVisible(s.ClientOrderNumber);
    CheckWorkersHint->setVisible(s.EnableCheckWorkers);
    for (QAbstractButton* b : group(QStringLiteral("CheckWorkerMode0"))->buttons())
        b->setVisible(s.EnableCheckWorkers);
    SpecialTarifsPanel->setVisible(!s.UseTKM);
    box(QStringLiteral("ShowPaymentLimitWhenPaid"))->setEnabled(s.ShowPaymentLimit);
    // Depends on the kind of connection and not on another box, so no click changes it.
    box(QStringLiteral("PageView"))->setVisible(m_ctx.env().InternetServer);
}

// Rebuilds both lists of date kinds and shows the stored choices. It writes the title fields, so
// it has to run with m_loading set, as LoadFromOptions does; otherwise each title would be stored
// again as typed text.
void TSettingsPages::fillDocumentKinds()
{
    const UserSettings& o = m_ctx.options();
    for (int c = 0; c < 2; ++c) {
        QComboBox* combo = ShowDoc[size_t(c)];
        combo->clear();
        combo->addItem(kNoDocumentKind);
        for (const DateColumnKind& k : o.documentKinds)
            combo->addItem(k.name);
        const DocumentDateColumn& col = o.system.ShowDoc[size_t(c)];
        // findText gives -1 for a stored kind that is no longer in the list, and qMax turns that
        // into entry 0. The list then shows "no kind", while the option keeps the stored name
        // until the user chooses.
        combo->setCurrentIndex(col.chosen() ? qMax(0, combo->findText(col.kind)) : 0);
        ShowDocTitle[size_t(c)]->setText(col.title);
    }
}

void TSettingsPages::LoadFromOptions()
{
    // Set before the first control is touched and cleared after the last, because setChecked() and
    // setText() fire the same signals as the user's input. Without it the loading would write
    // values back one by one and set off side effects such as ticking ManualOrderNumber or
    // reloading the firms.
    m_loading = true;
    UserSettings& o = m_ctx.options();
    for (const PersonalFlag& f : kPersonalFlags)
        box(QString::fromLatin1(f.name))->setChecked(o.personal.*(f.member));
    // The options may know flags that have no box on these pages, so a missing box is skipped
    // here.
    for (const QString& key : SystemOptions::FlagKeys())
        if (QCheckBox* b = box(key))
            b->setChecked(*o.system.flag(key));
    for (int n = 1; n <= 14; ++n) {
        box(QStringLiteral("OrderData%1").arg(n))->setChecked(o.system.OrderData[size_t(n - 1)]);
        box(QStringLiteral("ContractData%1").arg(n))->setChecked(o.system.ContractData[size_t(n - 1)]);
    }
    // Walks the groups rather than the keys, so a group made later by makeGroup is loaded without
    // a change here, provided groupValue knows its key.
    for (auto it = m_groupKeys.cbegin(); it != m_groupKeys.cend(); ++it)
        if (const int* held = groupValue(o, it.value()))
            setGroupValue(it.key(), *held);
    CurrencyValue->setText(o.system.CurrencyValue);
    // The handler that normally refreshes the example returns early while m_loading is set, so the
    // label is written here.
    CurrencyExample->setText(QStringLiteral("1000") + o.system.CurrencyValue);
    DayForPayValue->setText(o.system.DayForPayValue);
    DocumentPassword->setText(o.system.DocumentPassword);
    ReportFontSizeValue->setText(o.system.ReportFontSizeValue);
    Insure->setText(o.system.Insure);
    CurrencyRateSource->setText(o.system.CurrencyRateSource);
    FirstTarif->setText(o.system.FirstTarif);
    SecondTarif->setText(o.system.SecondTarif);
    fillDocumentKinds();
    // Open or hidden message boxes take the loaded setting too, as they do after a click on
    // AutoCloseMessage.
    if (TMessageInformation* info = MessageInformation.existing())
        info->AutoClose->setChecked(o.system.AutoCloseMessage);
    if (TLongMessageInformation* info = LongMessageInformation.existing())
        info->AutoClose->setChecked(o.system.AutoCloseMessage);
    // Comes after the values, because boxClicked, which calls it otherwise, does not run during
    // loading.
    showDependentControls();
    m_loading = false;
}

}  // namespace kv
