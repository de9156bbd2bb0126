// The occupancy board's tag filters, its mass mailing to the performers
// listed and the tints of its filter fields.
#include "desk/windows/WorkerListUnit.h"

#include "performers/windows/SelectTagUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/MassSendOpeners.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

namespace kv {

// Lays out two tag filters of the same shape. The choice has no member of its own: the line edit
// holds the names as its text and the ids as its tooltip, and Filter() reads both back.
QWidget* TWorkerListForm::buildTags()
{
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // The widgets are passed as references to pointers, so the lambda fills the form's members.
    // The object names come from one word: "WorkerTag" also gives "SelectWorkerTag" and
    // "EveryWorkerTag".
    const auto tagField = [&](const QString& caption, const char* name, QLineEdit*& field, QPushButton*& pick,
                              QCheckBox*& every, const QString& hint) {
        field = new QLineEdit(w);
        field->setObjectName(QString::fromLatin1(name));
        // Typed text would have no ids behind it, so the field changes through SetTags and
        // ResetFilters alone.
        field->setReadOnly(true);
        // Lets eventFilter see a double click on the field.
        field->installEventFilter(this);
        pick = new QPushButton(QStringLiteral("Выбрать"), w);
        pick->setObjectName(QStringLiteral("Select") + QString::fromLatin1(name));
        every = new QCheckBox(QStringLiteral("Все метки"), w);
        every->setObjectName(QStringLiteral("Every") + QString::fromLatin1(name));
        every->setToolTip(hint);
        h->addWidget(new QLabel(caption, w));
        h->addWidget(field, 1);
        h->addWidget(pick);
        h->addWidget(every);
    };
    tagField(QStringLiteral("Метки исполнителя:"), "WorkerTag", WorkerTag, SelectWorkerTag, EveryWorkerTag,
             QStringLiteral("Учитывать присутствие всех указанных меток у исполнителя"));
    h->addSpacing(12);
    tagField(QStringLiteral("Метки транспорта:"), "AutoTag", AutoTag, SelectAutoTag, EveryAutoTag,
             QStringLiteral("Учитывать присутствие всех указанных меток у транспорта"));
    connect(SelectWorkerTag, &QPushButton::clicked, this, ui::Guard([this] { OpenTagPicker(false); }));
    connect(SelectAutoTag, &QPushButton::clicked, this, ui::Guard([this] { OpenTagPicker(true); }));
    // "Все метки" changes the rows only while tags are chosen.
    connect(EveryWorkerTag, &QCheckBox::toggled, this, [this] {
        if (!m_loading && !WorkerTag->text().isEmpty())
            ui::RunGuarded([this] { GetList(); });
    });
    connect(EveryAutoTag, &QCheckBox::toggled, this, [this] {
        if (!m_loading && !AutoTag->text().isEmpty())
            ui::RunGuarded([this] { GetList(); });
    });
    return w;
}

// Names and ids must be stored together and before GetList, which reads them through Filter().
// Empty names switch the filter off, whatever the tooltip holds.
void TWorkerListForm::SetTags(QLineEdit* field, const QString& names, const QString& ids)
{
    field->setText(names);
    field->setToolTip(ids);
    GetList();
}

// Opens the tag picker for one of the two fields, passing the names already chosen. The answer
// comes back through a callback that ends in SetTags.
void TWorkerListForm::OpenTagPicker(bool vehicles)
{
    TChildWindowHost* h = host();
    if (!h)
        return;
    QPushButton* pick = vehicles ? SelectAutoTag : SelectWorkerTag;
    QLineEdit* field = vehicles ? AutoTag : WorkerTag;
    pick->setEnabled(false);
    // Gives the button back on any way out of the method, an exception included.
    const auto enable = qScopeGuard([pick] { pick->setEnabled(true); });
    // The callback may come after the board is gone, so it holds a guarded pointer. The field is a
    // child of the board, so it needs no check of its own once self is known to be alive.
    QPointer<TWorkerListForm> self(this);
    TSelectTagForm::Open(*h,
                         vehicles ? QStringLiteral("WorkerListSelectAutoTagForm") : QStringLiteral("WorkerListSelectWorkerTagForm"),
                         vehicles ? QStringLiteral("Выбор меток транспорта") : QStringLiteral("Выбор меток исполнителя"),
                         vehicles ? 2 : 1, field->text(), [self, field](const QString& names, const QString& ids) {
                             if (self)
                                 ui::RunGuarded([&] { self->SetTags(field, names, ids); });
                         });
}

// Gives one id per row in the order shown, so what is mailed follows the filters of the last
// GetList. Rows are not merged: a performer listed with two drivers appears twice.
QList<int> TWorkerListForm::Recipients() const
{
    QList<int> ids;
    for (const BoardRow& r : m_rows)
        ids << r.performerId;
    return ids;
}

// A button shows when the host offers an opener of that kind and the user has the right to it.
// LoadData calls this, so the check is repeated on a reset of the filters.
void TWorkerListForm::showMassButtons()
{
    SMSSenderBtn->setVisible(bool(FindMassSendOpener(host(), MassSendKind::Sms)) && ctx().rights().ACCESS_CONTROL_SMS_LIST);
    MailSenderBtn->setVisible(bool(FindMassSendOpener(host(), MassSendKind::Mail)) && ctx().rights().ACCESS_CONTROL_MAIL);
}

void TWorkerListForm::SMSSenderBtnClick()
{
    const QList<int> ids = Recipients();
    if (ids.isEmpty())
        return;
    // The opener is looked up again at the click, and an empty one does nothing.
    if (const MassSendOpener open = FindMassSendOpener(host(), MassSendKind::Sms))
        open(ids);
}

void TWorkerListForm::MailSenderBtnClick()
{
    const QList<int> ids = Recipients();
    if (ids.isEmpty())
        return;
    if (const MassSendOpener open = FindMassSendOpener(host(), MassSendKind::Mail))
        open(ids);
}

// Runs at the end of the constructor, since it touches the filter fields of the whole form. With
// the option off the fields keep the look the window gives them.
void TWorkerListForm::colorFields()
{
    if (!ctx().options().personal.ColorFields)
        return;
    const QColor vehicle(0xFF, 0xFF, 0xE6);
    const QColor people(0xF0, 0xFF, 0xF0);
    const QColor date(0xE6, 0xF0, 0xFF);
    // The editor's own sheet: the window's sheet paints the editors white.
    const auto tint = [](QWidget* w, const QColor& c) {
        // The colour goes in as its hex name, so vehicle gives "#ffffe6". One rule serves line
        // edits, lists and the date field, because tint is called with all three kinds.
        w->setStyleSheet(QStringLiteral("QLineEdit, QComboBox, QAbstractSpinBox { background: %1; }").arg(c.name()));
    };
    for (QWidget* w : std::initializer_list<QWidget*>{AutoType, District, AutoCombo, AutoSearch, GPFrom, GPTo, KEFrom, KETo,
                                                       S1From, S1To, S2From, S2To, S3From, S3To, VOLFrom, VOLTo, AutoTag})
        tint(w, vehicle);
    for (QWidget* w : std::initializer_list<QWidget*>{WorkerType, WorkerGroup, Worker, WorkerSearch, Driver, DriverSearch,
                                                       DriverList, Registration, Residence, WorkerPlace, WorkerTag})
        tint(w, people);
    tint(BusyDate, date);
}

// A double click on a tag field does the same as its button. Returning true keeps the event from
// the line edit, which would otherwise select a word; other events go on to the base form.
bool TWorkerListForm::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == WorkerTag || watched == AutoTag) && e->type() == QEvent::MouseButtonDblClick) {
        ui::RunGuarded([&] { OpenTagPicker(watched == AutoTag); });
        return true;
    }
    return TChildForm::eventFilter(watched, e);
}

}  // namespace kv
