/*
 * Changes the sent, original and scan marks, or our bank account, of several documents at once
 * through two dialogs. Each static Open refuses an empty list or a user without the right, then
 * hands the document IDs to the window and fills the fields from the first document alone. In the
 * marks dialog a touched flag separates what the user changed from what is merely shown. Both
 * dialogs write through PDMarks in Store() and return an empty Booking.
 */
#include "finance/windows/SetOrigUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/RibbonIcons.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

QDateEdit* origDate(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

// The icon name serves twice, for the picture and for looking up its colour.
QCheckBox* origBox(QWidget* parent, const char* name, const QString& caption, const char* icon)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    const QString n = QString::fromLatin1(icon);
    box->setIcon(QIcon(ui::IconPixmap(n, ui::IconColor(n), 16)));
    return box;
}

QString countText(qsizetype n)
{
    return QStringLiteral("Количество документов:  ") + QString::number(n);
}

}  // namespace

TSetOrigForm::TSetOrigForm(AppContext& ctx) : TFinanceCard(ctx)
{
    setWindowTitle(QStringLiteral("Оригиналы документов"));
    OKBtn->setText(QStringLiteral("Присвоить"));
    auto* col = new QVBoxLayout(this);
    TitleLabel = new QLabel(QStringLiteral("Присвоить выбранным документам:"), this);
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    col->addWidget(TitleLabel);
    auto* g = new QGridLayout;
    Sent = origBox(this, "Sent", QStringLiteral("Отправлен"), "contract-sent");
    SentDate = origDate(this, "SentDate");
    Orig = origBox(this, "Orig", QStringLiteral("Получен"), "contract-signed");
    OrigDate = origDate(this, "OrigDate");
    Scan = origBox(this, "Scan", QStringLiteral("Скан-копия"), "contract-scan");
    ScanDate = origDate(this, "ScanDate");
    // The order sent, original, scan is also that of the presets in Preset() and of the result of
    // Marks(), so all three change together.
    m_marks[0] = {Sent, SentDate};
    m_marks[1] = {Orig, OrigDate};
    m_marks[2] = {Scan, ScanDate};
    for (int i = 0; i < 3; ++i) {
        Mark& m = m_marks[i];
        g->addWidget(m.box, i, 0);
        g->addWidget(m.date, i, 1);
        m.date->hide();
        // Ticking or unticking sets the date to today and shows it while
        // ticked; either, or a date changed by hand, makes the mark the
        // user's for every document.
        connect(m.box, &QCheckBox::clicked, this, ui::Guard([this, i] {
            // setChecked() does not emit clicked, so the ticks made by Preset() do not pass
            // through here.
            Mark& k = m_marks[i];
            k.touched = true;
            k.date->setDate(this->ctx().clock().now().date());
            k.date->setVisible(k.box->isChecked());
        }));
        connect(m.date, &QDateEdit::userDateChanged, this, [this, i] { m_marks[i].touched = true; });
    }
    g->setColumnStretch(1, 1);
    col->addLayout(g);
    col->addStretch(1);
    PDCountLabel = new QLabel(countText(0), this);
    PDCountLabel->setObjectName(QStringLiteral("PDCountLabel"));
    col->addWidget(PDCountLabel);
    col->addLayout(ButtonRow());
    HelpPage = QStringLiteral("zhurnal_platezhnykh_dokumentov.html");
    ui::SetDesignedSize(this, {330, 200});
}

// Shows a document's state without counting it as a change. A mark that is off, or on without a
// valid date, gets today as its starting date. With scanToo false the scan box starts unticked
// whatever the document holds.
void TSetOrigForm::Preset(const PDMarksState& s, bool scanToo)
{
    const QDate today = ctx().clock().now().date();
    const struct {
        bool on;
        QDate day;
    } presets[] = {{s.sent, s.sentDate}, {s.orig, s.origDate}, {scanToo && s.scan, s.scanDate}};
    for (int i = 0; i < 3; ++i) {
        Mark& m = m_marks[i];
        m.box->setChecked(presets[i].on);
        m.date->setDate(presets[i].on && presets[i].day.isValid() ? presets[i].day : today);
        m.date->setVisible(presets[i].on);
        // Cleared last, because setDate() above can emit userDateChanged, and the constructor's
        // connection then sets touched. Cleared any earlier, a preset date would count as the
        // user's change.
        m.touched = false;
    }
}

// An untouched mark yields a default PDMark, so a box that only shows the first document's state
// is not passed on as a choice. A box ticked and unticked again is still touched and yields Clear.
PDMarkSet TSetOrigForm::Marks() const
{
    auto of = [](const Mark& m) {
        PDMark d;
        if (!m.touched)
            return d;
        d.change = m.box->isChecked() ? PDMark::Change::Set : PDMark::Change::Clear;
        d.date = m.date->date();
        return d;
    };
    return {of(m_marks[0]), of(m_marks[1]), of(m_marks[2])};
}

// Modes 3 and 4 are for the worker's documents, lower ones for the client's; 2 and 4 are opened
// from a picker. The owner is known only as a QWidget, so its LoadLog() is looked up by name at
// run time and skipped if it has none.
Booking TSetOrigForm::Store()
{
    PDMarks(ctx(), Mode >= 3 ? BookSide::Worker : BookSide::Client).Apply(Ids, Marks());
    // A picker's list is read again (the journals follow the change notice).
    if ((Mode == 2 || Mode == 4) && OwnerForm && OwnerForm->metaObject()->indexOfMethod("LoadLog()") >= 0)
        QMetaObject::invokeMethod(OwnerForm.data(), "LoadLog");
    return {};
}

TSetOrigForm* TSetOrigForm::Open(TChildWindowHost& host, int mode, const QList<int>& ids, QWidget* owner)
{
    AppContext& ctx = HostContext(host);
    const bool worker = mode >= 3;
    if (ids.isEmpty() || !(worker ? ctx.rights().ACCESS_PD_WRK_DOC : ctx.rights().ACCESS_PD_CLT_DOC))
        return nullptr;
    // One window name per mode: mode 3 takes index 2, "SetWorkerOrigForm". The clamp keeps the
    // index inside the array, so 0 would give the first name and 7 the last.
    static const char* const names[] = {"SetOrigForm", "SelectPDSetOrigForm", "SetWorkerOrigForm", "SelectWorkerPDSetOrigForm"};
    const QString name = QString::fromLatin1(names[std::clamp(mode, 1, 4) - 1]);
    QPointer<QWidget> o(owner);
    return OpenChildWindow<TSetOrigForm>(host, {.name = name},
                                         {.prepare =
                                              [mode, ids, o, worker](TSetOrigForm& w) {
                                                  w.Mode = mode;
                                                  w.HelpPage = worker ? QStringLiteral("platezhnye_dokumenty_ot_ispolnitelya.html")
                                                                      : QStringLiteral("zhurnal_platezhnykh_dokumentov.html");
                                                  w.Ids = ids;
                                                  w.OwnerForm = o;
                                                  w.PDCountLabel->setText(countText(ids.size()));
                                                  const bool chooser = mode == 2 || mode == 4;
                                                  // first() needs a non-empty list, which the check at
                                                  // the top of Open ensures. From a picker the scan
                                                  // mark is not preset.
                                                  w.Preset(PDMarks(w.ctx(), worker ? BookSide::Worker : BookSide::Client).Read(ids.first()),
                                                           !chooser);
                                              },
                                          .load = [](TSetOrigForm& w) { w.CancelBtn->setFocus(); }});
}

// ---- Our bank of performer documents ----------------------------------------------------------

TPDBankChangeForm::TPDBankChangeForm(AppContext& ctx) : TFinanceCard(ctx)
{
    setWindowTitle(QStringLiteral("Смена банка"));
    auto* col = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    auto* pcol = new QVBoxLayout(page);
    pcol->addWidget(new QLabel(QStringLiteral("Оплата с расчетного счета:"), page));
    // Each item carries its account's ID as data, which Store() reads back.
    Bank = new QComboBox(page);
    Bank->setObjectName(QStringLiteral("Bank"));
    pcol->addWidget(Bank);
    pcol->addStretch(1);
    tabs->addTab(page, QStringLiteral("Наш банк"));
    col->addWidget(tabs, 1);
    PDCountLabel = new QLabel(countText(0), this);
    PDCountLabel->setObjectName(QStringLiteral("PDCountLabel"));
    col->addWidget(PDCountLabel);
    col->addLayout(ButtonRow());
    // A choice moves on to "Сохранить".
    connect(Bank, &QComboBox::activated, this, ui::Guard([this] { QTimer::singleShot(1, OKBtn, ui::Guard([this] { OKBtn->setFocus(); })); }));
    HelpPage = QStringLiteral("zhurnal_platezhnykh_dokumentov.html");
    ui::SetDesignedSize(this, {360, 180});
}

// Ids must be set before this runs, as the accounts and the current one are read for the first
// document; value(0) gives 0 on an empty list instead of failing.
void TPDBankChangeForm::LoadData()
{
    const DocumentBankChoice c = PDMarks(ctx(), BookSide::Worker).Banks(Ids.value(0));
    Bank->clear();
    for (int i = 0; i < c.titles.size(); ++i)
        Bank->addItem(c.titles[i], c.ids.value(i));
    // A current of -1 leaves the box without a choice, which Store() refuses. setCurrentIndex()
    // does not emit activated, so filling the box does not move the focus to OKBtn.
    Bank->setCurrentIndex(c.current);
}

// Throws before anything is saved when no account is chosen. Otherwise the one account is passed
// on for the whole of Ids, not just for the document whose account was shown.
Booking TPDBankChangeForm::Store()
{
    if (Bank->currentIndex() < 0)
        throw BookingError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не выбран <b>расчетный счет</b>."));
    PDMarks(ctx(), BookSide::Worker).SaveBank(Ids, Bank->currentData().toInt());
    return {};
}

// Asks for the edit right, where the marks dialog asks for the one ending in DOC. LoadData() comes
// after Ids is assigned because it reads the first of them.
TPDBankChangeForm* TPDBankChangeForm::Open(TChildWindowHost& host, const QList<int>& ids, QWidget* owner)
{
    AppContext& ctx = HostContext(host);
    if (ids.isEmpty() || !ctx.rights().ACCESS_PD_WRK_EDIT)
        return nullptr;
    QPointer<QWidget> o(owner);
    return OpenChildWindow<TPDBankChangeForm>(host, {.name = QStringLiteral("PDBankChangeForm")},
                                              {.prepare =
                                                   [ids, o](TPDBankChangeForm& w) {
                                                       w.Ids = ids;
                                                       w.OwnerForm = o;
                                                       w.PDCountLabel->setText(countText(ids.size()));
                                                       w.LoadData();
                                                   },
                                               .load = [](TPDBankChangeForm& w) { w.CancelBtn->setFocus(); }});
}

}  // namespace kv
