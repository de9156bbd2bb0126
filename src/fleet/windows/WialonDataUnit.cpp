/*
 * Asks for a period and a time zone and requests a vehicle's tracker data: its current place, its
 * route or its mileage. The fields start from the environment's current dates and the zone in the
 * properties file, and the zone is written back on closing. The route and mileage buttons first
 * put the zone shift into the shared ExtractData and then make their request with the dates.
 * TrackerShift and TrackerPeriod hold the arithmetic apart from the window.
 */
#include "fleet/windows/WialonDataUnit.h"

#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/WindowProtocol.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/WindowSize.h"

#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kSection = QStringLiteral("Wialon");
const QString kKey = QStringLiteral("GMT");

QString propertiesPath(const AppContext& ctx)
{
    return QDir(ctx.env().WorkDir).filePath(kPropertiesFile);
}

}  // namespace

// The shift is counted from GMT+3: "5" gives 2, "3" gives 0 and "-12" gives -15. Text that is not
// a whole number gives 0, the same as GMT+3.
int TrackerShift(const QString& zone)
{
    bool ok = false;
    const int v = zone.trimmed().toInt(&ok);
    return ok ? v - 3 : 0;
}

// Codes 1 to 12 are months and 31 to 34 quarters; any other code gives no period. Both ends are
// inclusive.
std::optional<QPair<QDate, QDate>> TrackerPeriod(int code, int year)
{
    if (code >= 1 && code <= 12) {
        const QDate first(year, code, 1);
        // One month on and one day back finds the last day whatever the month's length: code 2 in
        // 2024 gives 1 to 29 February.
        return qMakePair(first, first.addMonths(1).addDays(-1));
    }
    if (code >= 31 && code <= 34) {
        // Maps the quarter to its first month: code 33 gives (33 - 31) * 3 + 1 = 7, so the period
        // runs from 1 July to 30 September.
        const QDate first(year, (code - 31) * 3 + 1, 1);
        return qMakePair(first, first.addMonths(3).addDays(-1));
    }
    return std::nullopt;
}

TWialonDataForm::TWialonDataForm(AppContext& ctx) : TChildForm(ctx)
{
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("<b>Период движения транспорта:</b>"), this));
    auto* g = new QGridLayout;
    // Builds one date block, two grid columns wide, and stores the created widgets in the members
    // passed by reference. The second call therefore starts at column 2.
    auto calendar = [&](int column, const QString& caption, QDateEdit*& date, ui::TLinkLabel*& yesterday,
                        ui::TLinkLabel*& today, const char* name) {
        g->addWidget(new QLabel(caption, this), 0, column, 1, 2);
        date = new QDateEdit(this);
        date->setObjectName(QString::fromLatin1(name));
        date->setCalendarPopup(true);
        g->addWidget(date, 1, column, 1, 2);
        yesterday = new ui::TLinkLabel(QStringLiteral("Вчера"), this);
        today = new ui::TLinkLabel(QStringLiteral("Сегодня"), this);
        g->addWidget(yesterday, 2, column);
        g->addWidget(today, 2, column + 1);
        // The click handlers run long after this lambda has returned, so they capture the pointer
        // itself by value.
        QDateEdit* d = date;
        connect(yesterday, &ui::TLinkLabel::clicked, this, ui::Guard([this, d] { d->setDate(this->ctx().clock().today().addDays(-1)); }));
        connect(today, &ui::TLinkLabel::clicked, this, ui::Guard([this, d] { d->setDate(this->ctx().clock().today()); }));
    };
    calendar(0, QStringLiteral("начиная с"), BeginDate, BeginYesterday, BeginToday, "BeginDate");
    calendar(2, QStringLiteral("включительно по"), EndDate, EndYesterday, EndToday, "EndDate");
    v->addLayout(g);
    PeriodBtn = new ui::TLinkLabel(QStringLiteral("Выбрать период"), this);
    PeriodBtn->setObjectName(QStringLiteral("PeriodBtn"));
    v->addWidget(PeriodBtn);
    PeriodMenu = new QMenu(this);
    QMenu* months = PeriodMenu->addMenu(QStringLiteral("Месяц"));
    const QStringList names = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                               "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    for (int m = 1; m <= 12; ++m)
        connect(months->addAction(names[m - 1]), &QAction::triggered, this, ui::Guard([this, m] { SetPeriod(m); }));
    QMenu* quarters = PeriodMenu->addMenu(QStringLiteral("Квартал"));
    // Quarters are sent as 31 to 34, clear of the month codes 1 to 12 that SetPeriod also takes.
    for (int q = 1; q <= 4; ++q)
        connect(quarters->addAction(QStringLiteral("%1 квартал").arg(q)), &QAction::triggered, this, ui::Guard([this, q] { SetPeriod(30 + q); }));
    connect(PeriodBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { PeriodMenu->popup(QCursor::pos()); }));

    auto* zone = new QHBoxLayout;
    zone->addWidget(new QLabel(QStringLiteral("<b>Часовой пояс</b>"), this));
    zone->addWidget(new QLabel(QStringLiteral("GMT+X:"), this));
    GMT = new QSpinBox(this);
    GMT->setObjectName(QStringLiteral("GMT"));
    GMT->setRange(-12, 14);
    zone->addWidget(GMT);
    zone->addStretch(1);
    v->addLayout(zone);
    v->addStretch(1);

    auto* buttons = new QHBoxLayout;
    PlaceBtn = new QPushButton(QStringLiteral("Текущее положение"), this);
    PlaceBtn->setObjectName(QStringLiteral("PlaceBtn"));
    RouteBtn = new QPushButton(QStringLiteral("Показать маршрут"), this);
    RouteBtn->setObjectName(QStringLiteral("RouteBtn"));
    MileageBtn = new QPushButton(QStringLiteral("Километраж"), this);
    MileageBtn->setObjectName(QStringLiteral("MileageBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton* b : {PlaceBtn, RouteBtn, MileageBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);
    connect(PlaceBtn, &QPushButton::clicked, this, ui::Guard([this] { PlaceBtnClick(); }));
    connect(RouteBtn, &QPushButton::clicked, this, ui::Guard([this] { RouteBtnClick(); }));
    connect(MileageBtn, &QPushButton::clicked, this, ui::Guard([this] { MileageBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));

    const QDate today = ctx.clock().today();
    const DesktopEnvironment& env = ctx.env();
    // Each date falls back to today on its own, so one valid end is kept even if the other is
    // missing.
    BeginDate->setDate(env.CurBeginDate.isValid() ? env.CurBeginDate.date() : today);
    EndDate->setDate(env.CurEndDate.isValid() ? env.CurEndDate.date() : today);
    // 3 is used when the key or the file can't be read; it corresponds to a shift of 0.
    int zoneHours = 3;
    try {
        zoneHours = IniFile(propertiesPath(ctx)).readInteger(kSection, kKey, 3);
    } catch (...) {
        // An unreadable file keeps the service's own zone.
    }
    // A number edited into the file by hand may lie outside the spin box's range: 20 becomes 14.
    GMT->setValue(std::clamp(zoneHours, -12, 14));
    ui::SetDesignedSize(this, {520, 260});
}

TWialonDataForm* TWialonDataForm::Open(TChildWindowHost& host, int autoId, const QString& vehicle)
{
    return OpenChildWindow<TWialonDataForm>(host, {.name = QStringLiteral("AutoWialonDataForm")},
                                            {.prepare =
                                                 [&](TWialonDataForm& w) {
                                                     w.Auto_ID = autoId;
                                                     w.setWindowTitle(QStringLiteral("Трекер — ") + vehicle);
                                                 },
                                             .load = [](TWialonDataForm& w) { w.CancelBtn->setFocus(); }});
}

void TWialonDataForm::SetPeriod(int code)
{
    // The year comes from the start date, not from today: with a start in 2023, choosing March
    // gives 1 to 31 March 2023. An unknown code leaves both dates alone.
    if (const auto p = TrackerPeriod(code, BeginDate->date().year())) {
        BeginDate->setDate(p->first);
        EndDate->setDate(p->second);
    }
}

void TWialonDataForm::PlaceBtnClick()
{
    ctx().extractData().GetCurrentTrackerPlace(Auto_ID);
}

void TWialonDataForm::RouteBtnClick()
{
    ExtractData& x = ctx().extractData();
    // The shift lives in an object shared through the context, so it is set anew before each
    // request; otherwise a value from an earlier window or zone would be used.
    x.WialonGMT = TrackerShift(GMT->text());
    x.GetShowTrackerRoute(Auto_ID, BeginDate->date(), EndDate->date());
}

void TWialonDataForm::MileageBtnClick()
{
    ExtractData& x = ctx().extractData();
    // Same order as for the route: shift first, then the request that relies on it.
    x.WialonGMT = TrackerShift(GMT->text());
    x.GetShowTrackerMileage(Auto_ID, BeginDate->date(), EndDate->date());
}

void TWialonDataForm::FormClose()
{
    try {
        // The zone is saved as shown, not as a shift, because the constructor reads it straight
        // back into the spin box: 5 is stored as 5, not 2.
        IniFile(propertiesPath(ctx())).writeInteger(kSection, kKey, GMT->value());
    } catch (...) {
        // The zone is a convenience: a file that cannot be written keeps the last one.
    }
}

void TWialonDataForm::keyPressEvent(QKeyEvent* e)
{
    // Escape closes through CloseWindow, the same path as the cancel button, and does not reach
    // the base class.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
