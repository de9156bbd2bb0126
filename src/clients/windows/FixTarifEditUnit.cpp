/*
 * Edits a fixed rate: its route, normative time and two prices. The name is stored as one text,
 * which LoadCard splits into two places and collect joins again; the time is likewise kept in
 * minutes and shown as days plus hours. LoadCard ends by taking a snapshot of the card with
 * collect, and Store passes both the snapshot and the present state to the store, which can so
 * compare them. SetOrderMode, which fixes the name, belongs after LoadCard, because LoadCard would
 * write the split places over it.
 */
#include "clients/windows/FixTarifEditUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kRequiredMark = QStringLiteral(" <font color=\"#FF0000\">*</font>");

}  // namespace

TFixTarifEditForm::TFixTarifEditForm(AppContext& ctx) : TCatalogueCardForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Новая фиксированная ставка"));
    auto* col = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FromLabel = new QLabel(QStringLiteral("Пункт отправления:") + kRequiredMark, this);
    FromPoint = new QLineEdit(this);
    FromPoint->setObjectName(QStringLiteral("FromPoint"));
    // The two places make the rate's name, a dash between them.
    ui::LimitToPartOf(FromPoint, kRoutePlaceLength, QStringLiteral("ФиксТарифы"), QStringLiteral("ФиксТариф"));
    ui::RefuseIllFormedText(FromPoint);
    ToLabel = new QLabel(QStringLiteral("Пункт назначения:") + kRequiredMark, this);
    ToPoint = new QLineEdit(this);
    ToPoint->setObjectName(QStringLiteral("ToPoint"));
    ui::LimitToPartOf(ToPoint, kRoutePlaceLength, QStringLiteral("ФиксТарифы"), QStringLiteral("ФиксТариф"));
    ui::RefuseIllFormedText(ToPoint);
    form->addRow(FromLabel, FromPoint);
    form->addRow(ToLabel, ToPoint);
    col->addLayout(form);
    PointHint = new QLabel(QStringLiteral("точка в конце — не заполнять адрес разгрузки в заказе"), this);
    PointHint->setStyleSheet(QStringLiteral("color: gray;"));
    // Shown while a place has the focus; its line is kept meanwhile, wide
    // enough for either text.
    PointHint->setWordWrap(true);
    ui::KeepRoomWhenHidden(PointHint);
    PointHint->hide();
    col->addWidget(PointHint);
    // Both places share the one hint, and eventFilter chooses its text by the field that receives
    // the focus.
    FromPoint->installEventFilter(this);
    ToPoint->installEventFilter(this);

    auto* pages = new QTabWidget(this);
    auto* page = new QWidget(pages);
    auto* pageCol = new QVBoxLayout(page);
    auto* norm = new QGroupBox(QStringLiteral("Нормативное время"), page);
    auto* normForm = new QFormLayout(norm);
    Days = new ui::TNumberEdit(0, 0, 9999, norm, QStringLiteral("Дней"));
    Days->setObjectName(QStringLiteral("Days"));
    Days->setValue(0);
    Hours = new QTimeEdit(norm);
    Hours->setDisplayFormat(QStringLiteral("HH:mm"));
    normForm->addRow(QStringLiteral("Дней"), Days);
    normForm->addRow(QStringLiteral("Часов"), Hours);
    pageCol->addWidget(norm);
    auto* prices = new QGroupBox(QStringLiteral("Стоимость маршрута"), page);
    auto* pricesForm = new QFormLayout(prices);
    ClientPrice = new ui::TMoneyEdit(prices, QStringLiteral("Стоимость маршрута: Клиент"));
    ClientPrice->setObjectName(QStringLiteral("ClientPrice"));
    WorkerPrice = new ui::TMoneyEdit(prices, QStringLiteral("Стоимость маршрута: Исполнитель"));
    WorkerPrice->setObjectName(QStringLiteral("WorkerPrice"));
    pricesForm->addRow(QStringLiteral("Клиент"), ClientPrice);
    pricesForm->addRow(QStringLiteral("Исполнитель"), WorkerPrice);
    pageCol->addWidget(prices);
    pageCol->addStretch(1);
    pages->addTab(page, QStringLiteral("Тарификация"));
    col->addWidget(pages, 1);
    col->addLayout(ButtonRow());
    HelpPage = QStringLiteral("fiksirovannye_stavki.html");
    ui::SetDesignedSize(this, {440, 360});
}

TFixTarifEditForm* TFixTarifEditForm::Open(TChildWindowHost& host, int id, WindowRef wnd, int prm,
                                           const QString& baseName)
{
    FixedRate r;
    if (id != 0) {
        r = FixedRateStore(host.app()).Load(id);
        // Load leaves the ID at 0 when it has no rate to give, and then no window is created.
        if (r.ID == 0)
            return nullptr;
    }
    const QString caption =
        id != 0 ? QStringLiteral("Редактирование фиксированной ставки") : QStringLiteral("Новая фиксированная ставка");
    return OpenChildWindow<TFixTarifEditForm>(
        host,
        {.name = baseName,
         .buttonCaption = id != 0 ? caption + QStringLiteral(": ") + FixedRateListText(r.Name) : caption},
        {.prepare =
             [&](TFixTarifEditForm& w) {
                 w.Wnd = wnd;
                 w.Prm = prm;
                 w.setWindowTitle(caption);
                 w.LoadCard(r);
             },
         .load =
             [id](TFixTarifEditForm& w) {
                 if (id != 0)
                     w.OKBtn->setFocus();
                 else
                     w.FromPoint->setFocus();
             }});
}

void TFixTarifEditForm::LoadCard(const FixedRate& r)
{
    ID = r.ID;
    SetMode(r.ID != 0 ? 1 : 0);
    const auto [from, to] = SplitFixedRateName(r.Name);
    FromPoint->setText(from);
    ToPoint->setText(to);
    const DaysAndMinutes norm = SplitNormTime(r.NormMinutes);
    Days->setValue(norm.days);
    // For collect to return the same figure, 1590 minutes split into 1 day and 150 minutes, and
    // 150 * 60 = 9000 seconds after midnight is 02:30. The remainder has to stay below 1440, since
    // QTime wraps round at midnight.
    Hours->setTime(QTime(0, 0).addSecs(norm.minutes * 60));
    ClientPrice->setValue(r.ClientPrice);
    WorkerPrice->setValue(r.WorkerPrice);
    // This must stay the last step, with all fields filled. The snapshot is read back from the
    // widgets and not copied from r, so that a value the widgets show in another form does not
    // look like a change by the user.
    m_loaded = collect();
}

void TFixTarifEditForm::SetOrderMode(const QString& name)
{
    // Set first, because collect at the end of this method looks at the flag to take the name
    // whole instead of joining two places.
    m_orderMode = true;
    FromLabel->setText(QStringLiteral("Наименование:"));
    // The field was limited to one place of the route and now has to hold the full name. The limit
    // is changed before the text is set, as QLineEdit cuts a text longer than its maximum length.
    ui::LimitToColumn(FromPoint, QStringLiteral("ФиксТарифы"), QStringLiteral("ФиксТариф"));
    FromPoint->setText(name);
    FromPoint->setEnabled(false);
    ToLabel->hide();
    ToPoint->hide();
    OKBtn->setText(QStringLiteral("Применить"));
    // Only the name is renewed in the snapshot, so the name given by the order does not count as
    // an edit, while the time and prices are still compared with what was loaded.
    m_loaded.Name = collect().Name;
}

FixedRate TFixTarifEditForm::collect() const
{
    FixedRate r;
    r.ID = ID;
    // In order mode the hidden second place is ignored and the first field holds the full name.
    r.Name = m_orderMode ? FromPoint->text() : FixedRateName(FromPoint->text(), ToPoint->text());
    r.ClientPrice = ClientPrice->value();
    r.WorkerPrice = WorkerPrice->value();
    const QTime t = Hours->time();
    // One day and 02:30 give 1 * 1440 + 2 * 60 + 30 = 1590 minutes, the reverse of the split in
    // LoadCard.
    r.NormMinutes = Days->intValue() * 1440 + t.hour() * 60 + t.minute();
    return r;
}

Refusal TFixTarifEditForm::Store()
{
    FixedRate r = collect();
    // On a refusal neither the ID nor the opener is touched, and the card keeps what was typed.
    if (const Refusal refusal = m_store.Save(r, m_loaded, m_orderMode))
        return refusal;
    ID = r.ID;
    // The name is handed over under 14 after each successful save, whatever Prm the card was
    // opened with.
    HandOver(14, r.Name);
    return {};
}

bool TFixTarifEditForm::eventFilter(QObject* watched, QEvent* event)
{
    // The hint of the point that the order window reads from a place.
    if (event->type() == QEvent::FocusIn) {
        PointHint->setText(watched == FromPoint ? QStringLiteral("точка в конце — не заполнять адрес загрузки в заказе")
                                                : QStringLiteral("точка в конце — не заполнять адрес разгрузки в заказе"));
        PointHint->show();
    } else if (event->type() == QEvent::FocusOut) {
        PointHint->hide();
    }
    // The filter only watches; the event goes on so that the field still gets its cursor and
    // selection handling.
    return TCatalogueCardForm::eventFilter(watched, event);
}

}  // namespace kv
