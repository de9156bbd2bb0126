/*
 * Shows one dispatcher for entry and saves it. The percents live in the table m_p, with a row per
 * kind and a column per payment type, and three edits show one column of it at a time. ShowValues
 * copies the chosen column into the edits and percentEdited writes typing back, so switching the
 * payment type loses nothing. Open reads the dispatcher before a window exists, LoadCard fills the
 * fields and keeps a snapshot in m_loaded, and Store passes the new values together with that
 * snapshot to the store.
 */
#include "order/windows/DispEditUnit.h"

#include "order/CalcFormulas.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

TDispEditForm::TDispEditForm(AppContext& ctx) : TCatalogueCardForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Новый диспетчер"));
    auto* col = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    DispName = new QLineEdit(this);
    DispName->setObjectName(QStringLiteral("DispName"));
    ui::LimitToColumn(DispName, QStringLiteral("Диспетчеры"), QStringLiteral("ФИО"));
    form->addRow(new QLabel(QStringLiteral("ФИО диспетчера: <font color=\"#FF0000\">*</font>"), this), DispName);
    col->addLayout(form);
    Nal = new QCheckBox(QStringLiteral("Наличный расчет"), this);
    col->addWidget(Nal);
    col->addWidget(new QLabel(QStringLiteral("Контактная информация:"), this));
    ContactMemo = new QPlainTextEdit(this);
    ui::RefuseIllFormedText(ContactMemo);
    col->addWidget(ContactMemo, 1);

    auto* pages = new QTabWidget(this);
    auto* page = new QWidget(pages);
    auto* pageForm = new QFormLayout(page);
    ClientPayType = new QComboBox(page);
    // At most kMaxPayTypes types are offered. The count of this list then sets the width of m_p,
    // so it must be filled before the rows are sized below.
    ClientPayType->addItems(ctx.caches().PAY_TYPE.mid(0, kMaxPayTypes));
    pageForm->addRow(QStringLiteral("Способ оплаты:"), ClientPayType);
    auto* modes = new QHBoxLayout;
    Mode1 = new QRadioButton(QStringLiteral("Расчет с Клиентом"), page);
    Mode2 = new QRadioButton(QStringLiteral("Расчет с Исполнителем"), page);
    Mode1->setChecked(true);
    modes->addWidget(Mode1);
    modes->addWidget(Mode2);
    pageForm->addRow(QStringLiteral("Зависимость:"), modes);
    auto percent = [page](const char* name, const QString& caption) {
        auto* e = new ui::TNumberEdit(2, 0, 99999, page, caption);
        e->setObjectName(QString::fromLatin1(name));
        e->setValue(0);
        return e;
    };
    SumPercent = percent("SumPercent", QStringLiteral("Процент от суммы заказа"));
    WorkerPercent = percent("WorkerPercent", QStringLiteral("Процент от суммы исп"));
    ProfitPercent = percent("ProfitPercent", QStringLiteral("Процент от прибыли"));
    pageForm->addRow(QStringLiteral("Процент от суммы заказа, %:"), SumPercent);
    pageForm->addRow(QStringLiteral("Процент от суммы исп, %:"), WorkerPercent);
    pageForm->addRow(QStringLiteral("Процент от прибыли, %:"), ProfitPercent);
    pages->addTab(page, QStringLiteral("Проценты"));
    col->addWidget(pages);
    col->addLayout(ButtonRow());

    // A new card starts with one empty entry per payment type. Without these entries percentEdited
    // would find no cell for the index and drop the typing.
    const int n = int(ClientPayType->count());
    for (QStringList& row : m_p)
        row = QStringList(n, QString());
    QLineEdit* const fields[3] = {SumPercent, WorkerPercent, ProfitPercent};
    for (int r = 0; r < 3; ++r) {
        // textEdited reports typing but not setText, so the "0" put into an empty field for
        // display does not reach m_p. The captured r ties the edit to its row: 0 order sum, 1
        // performer's sum, 2 profit.
        connect(fields[r], &QLineEdit::textEdited, this, ui::Guard([this, r](const QString& t) { percentEdited(r, t); }));
        fields[r]->installEventFilter(this);
    }
    connect(ClientPayType, &QComboBox::currentIndexChanged, this, &TDispEditForm::ShowValues);
    HelpPage = QStringLiteral("istochniki_zakazov.html");
    ui::SetDesignedSize(this, {420, 420});
}

TDispEditForm* TDispEditForm::Open(TChildWindowHost& host, int id, WindowRef wnd, int prm, const QString& baseName)
{
    // Id 0 means a new dispatcher and leaves d at its defaults. For another id the record is read
    // first, and when none is found Open returns null without creating a window.
    Dispatcher d;
    if (id != 0) {
        d = DispatcherStore(host.app()).Load(id, int(host.app().caches().PAY_TYPE.size()));
        if (d.ID == 0)
            return nullptr;
    }
    const QString caption = id != 0 ? QStringLiteral("Редактирование диспетчера") : QStringLiteral("Новый диспетчер");
    return OpenChildWindow<TDispEditForm>(
        host, {.name = baseName, .buttonCaption = id != 0 ? caption + QStringLiteral(": ") + d.Name : caption},
        {.prepare =
             [&](TDispEditForm& w) {
                 w.Wnd = wnd;
                 w.Prm = prm;
                 w.setWindowTitle(caption);
                 w.LoadCard(d);
             },
         .load =
             [id](TDispEditForm& w) {
                 if (id != 0)
                     w.OKBtn->setFocus();
                 else
                     w.DispName->setFocus();
             }});
}

void TDispEditForm::LoadCard(const Dispatcher& d)
{
    ID = d.ID;
    SetMode(d.ID != 0 ? 1 : 0);
    DispName->setText(d.Name);
    Nal->setChecked(d.Cash);
    (d.CashMode == 2 ? Mode2 : Mode1)->setChecked(true);
    ContactMemo->setPlainText(d.Contacts);
    // Stored lists are cut or padded to exactly n entries, so a combo index fits each row. With n
    // = 4, a stored list of 2 gains two empty entries and a list of 6 loses its last two. A new
    // card keeps the empty rows from the constructor.
    const int n = int(ClientPayType->count());
    if (d.ID != 0) {
        m_p[0] = d.SumPercents.mid(0, n);
        m_p[1] = d.WorkerPercents.mid(0, n);
        m_p[2] = d.ProfitPercents.mid(0, n);
        for (QStringList& row : m_p)
            while (row.size() < n)
                row << QString();
    }
    // The snapshot takes the texts back from the widgets because they may change what they are
    // given: QPlainTextEdit returns a line break stored as CR LF as a single LF. Comparing with
    // the raw record would make an untouched field look edited.
    m_loaded = d;
    m_loaded.Name = DispName->text();
    m_loaded.Contacts = ContactMemo->toPlainText();
    m_loaded.SumPercents = m_p[0];
    m_loaded.WorkerPercents = m_p[1];
    m_loaded.ProfitPercents = m_p[2];
    // Called directly because the combo index has not changed here, so no signal would refresh the
    // edits.
    ShowValues();
}

void TDispEditForm::ShowValues()
{
    const int i = ClientPayType->currentIndex();
    QLineEdit* fields[3] = {SumPercent, WorkerPercent, ProfitPercent};
    // While the flag is up percentEdited ignores its calls, which keeps display values out of m_p.
    m_showing = true;
    for (int r = 0; r < 3; ++r) {
        // With nothing chosen the index is -1 and the value is empty, which is shown as "0".
        const QString v = i >= 0 && i < m_p[r].size() ? m_p[r][i] : QString();
        fields[r]->setText(v.isEmpty() ? QStringLiteral("0") : v);
    }
    m_showing = false;
}

// With payment type 2 chosen, typing 15 in WorkerPercent sets m_p[1][2] to "15". The text is
// stored as typed, so an emptied field is stored empty.
void TDispEditForm::percentEdited(int row, const QString& text)
{
    const int i = ClientPayType->currentIndex();
    if (!m_showing && i >= 0 && i < m_p[row].size())
        m_p[row][i] = text;
}

bool TDispEditForm::eventFilter(QObject* watched, QEvent* event)
{
    // A field that shows "0" is entered empty, and left empty shows "0".
    auto* field = qobject_cast<QLineEdit*>(watched);
    // Neither clear() here nor the setText below emits textEdited, so passing through a field
    // without typing leaves its entry in m_p as it was.
    if (field && event->type() == QEvent::FocusIn && field->text() == u"0")
        field->clear();
    else if (field && event->type() == QEvent::FocusOut && field->text().isEmpty())
        field->setText(QStringLiteral("0"));
    // The event goes on to the base class, so the edit's own focus handling still takes place.
    return TCatalogueCardForm::eventFilter(watched, event);
}

// Percents come from m_p rather than the edits, which hold one payment type. A refusal returns
// before ID changes or anything is handed over, so the card can be corrected and saved again.
Refusal TDispEditForm::Store()
{
    Dispatcher d;
    d.ID = ID;
    d.Name = DispName->text();
    d.Cash = Nal->isChecked();
    d.CashMode = Mode1->isChecked() ? 1 : 2;
    d.Contacts = ContactMemo->toPlainText();
    d.SumPercents = m_p[0];
    d.WorkerPercents = m_p[1];
    d.ProfitPercents = m_p[2];
    if (const Refusal r = m_store.Save(d, m_loaded))
        return r;
    // Taken from the struct that went through Save, since a new card entered with ID 0.
    ID = d.ID;
    HandOver(28, d.Name);
    return {};
}

}  // namespace kv
