// The preorder panel's contacts ("Найти", "Заполнить все"), the date part
// selected under a click on a date field, and the menu links that open
// their menus when the mouse rests on them ("Быстрое главное меню").
#include "order/OrderFieldLinks.h"
#include "order/windows/OrderMenuItems.h"
#include "order/windows/OrderUnit.h"

#include "clients/windows/InfoBaseUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace kv {

namespace {

// The order matters: contact then phone of the loading side, then the same of the unloading side.
// setDraftContacts takes its values in this order, and OpenDraftInfoBase picks entries 0 and 2 as
// the contact codes, so a code moved here has to move there too.
const QStringList kDraftCodes = {QStringLiteral("$ПОГРУЗКА_ЛИЦО$"), QStringLiteral("$ПОГРУЗКА_ТЕЛ$"),
                                 QStringLiteral("$РАЗГРУЗКА_ЛИЦО$"), QStringLiteral("$РАЗГРУЗКА_ТЕЛ$")};

// Double clicks on the empty contacts, clicks on the dates, the mouse on
// the menu links.
class DraftKeys : public QObject {
public:
    // The form is the QObject parent, so Qt deletes the filter together with it.
    explicit DraftKeys(TOrderForm* form) : QObject(form), m_form(form) {}

    // One filter serves the contact fields and the dates, telling them apart by the watched
    // object. It returns false, so the field still handles the event itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            // On an empty contact (or its phone while the contact is empty).
            if ((watched == m_form->LoadFace || watched == m_form->LoadFacePhone) && m_form->LoadFace->text().isEmpty())
                ui::RunGuarded([this] { m_form->OpenDraftInfoBase(1); });
            else if ((watched == m_form->UnloadFace || watched == m_form->UnloadFacePhone) &&
                     m_form->UnloadFace->text().isEmpty())
                ui::RunGuarded([this] { m_form->OpenDraftInfoBase(2); });
            break;
        case QEvent::MouseButtonRelease: {
            auto* w = qobject_cast<QWidget*>(watched);
            // The release may come from the date field or from the line edit inside it. In the
            // second case the parent is the date field, so both end up with the same widget.
            QWidget* date = w == m_form->StartDate || w == m_form->EndDate ? w : nullptr;
            if (!date && w && w->parentWidget() &&
                (w->parentWidget() == m_form->StartDate || w->parentWidget() == m_form->EndDate))
                date = w->parentWidget();
            if (date && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // The event's own position is relative to the widget that got it, perhaps the
                // inner line edit. Going through global coordinates gives a point in the date
                // field, which SelectDatePartAt expects.
                const QPoint at = date->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                // The call runs on a later pass of the event loop, when the field or the form may
                // already be deleted; the guarded pointers are then null and nothing is selected.
                QPointer<QWidget> d(date);
                QPointer<TOrderForm> form(m_form);
                // After the field has placed its caret.
                QTimer::singleShot(0, m_form, ui::Guard([form, d, at] {
                    if (form && d)
                        form->SelectDatePartAt(d, at);
                }));
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    TOrderForm* m_form;
};

// Opens a menu link after the mouse has rested on it. Entering a link stores it in the form's
// kvHoverLink property and starts OpenTimer; leaving or pressing clears both, so a press does not
// get a second opening from the timer. OpenTimerTimer reads the property when the time is up, so
// one link at most is waiting.
class HoverLinks : public QObject {
public:
    explicit HoverLinks(TOrderForm* form) : QObject(form), m_form(form) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Enter) {
            if (m_form->ctx().options().personal.FastMainMenu) {
                m_form->setProperty("kvHoverLink", QVariant::fromValue(watched));
                // Starting a running timer counts from zero again: a mouse that moves on to
                // another link has to rest there for the full interval.
                m_form->OpenTimer->start();
            }
        } else if (event->type() == QEvent::Leave || event->type() == QEvent::MouseButtonPress) {
            m_form->setProperty("kvHoverLink", QVariant());
            m_form->OpenTimer->stop();
        }
        return false;
    }

private:
    TOrderForm* m_form;
};

}  // namespace

// The contact fields, the dates and the menu links must exist before this runs: the contacts and
// dates are used without a check, and a link still null here gets no hover opening.
void TOrderForm::buildDraftMenus()
{
    // Both sides share this menu. The link that opens it writes its side, 1 or 2, to the Tag
    // property, and "Найти" reads it back.
    DraftPopupMenu = new QMenu(this);
    DraftPopupMenu->setObjectName(QStringLiteral("DraftPopupMenu"));
    QAction* find = DraftPopupMenu->addAction(QStringLiteral("Найти"));
    QAction* fill = DraftPopupMenu->addAction(QStringLiteral("Заполнить все"));
    // Anything but 2, a property not yet set included, counts as side 1.
    connect(find, &QAction::triggered, this, ui::Guard([this] { OpenDraftInfoBase(DraftPopupMenu->property("Tag").toInt() == 2 ? 2 : 1); }));
    connect(fill, &QAction::triggered, this, ui::Guard([this] {
        if (m_model)
            FillInfoBtnClick();
    }));
    const auto opener = [this, find, fill](QWidget* beside, const char* name, int side) {
        auto* link = new ui::TLinkLabel(QStringLiteral("Еще"), beside->parentWidget());
        link->setObjectName(QString::fromLatin1(name));
        ordermenu::placeBeside(beside, link);
        connect(link, &ui::TLinkLabel::clicked, this, ui::Guard([this, link, side, find, fill] {
            if (!m_model)
                return;
            // The LoadFace rule decides for both sides, here as in OpenDraftInfoBase.
            const bool free = !m_model->viewOnly() && m_model->rules.editable(QStringLiteral("LoadFace"));
            find->setEnabled(free);
            fill->setEnabled(free && !m_model->record.ClientName.isEmpty());
            // The side and the enabled states are set before popup, which shows the menu and
            // returns without waiting for a choice.
            DraftPopupMenu->setProperty("Tag", side);
            DraftPopupMenu->popup(link->mapToGlobal(QPoint(0, link->height())));
        }));
        return link;
    };
    OpenLoadFaceMenu = opener(LoadFacePhone, "OpenLoadFaceMenu", 1);
    OpenUnloadFaceMenu = opener(UnloadFacePhone, "OpenUnloadFaceMenu", 2);

    auto* keys = new DraftKeys(this);
    for (QWidget* w : {static_cast<QWidget*>(LoadFace), static_cast<QWidget*>(LoadFacePhone),
                       static_cast<QWidget*>(UnloadFace), static_cast<QWidget*>(UnloadFacePhone)})
        w->installEventFilter(keys);
    for (QDateEdit* d : {StartDate, EndDate}) {
        d->installEventFilter(keys);
        // Clicks on the date's text go to the inner line edit, not to the date field, so the
        // filter is needed on both.
        if (auto* edit = d->findChild<QLineEdit*>())
            edit->installEventFilter(keys);
    }

    // Created before the hover filter is installed, since HoverLinks uses the timer without a null
    // check.
    OpenTimer = new QTimer(this);
    OpenTimer->setSingleShot(true);
    OpenTimer->setInterval(500);
    connect(OpenTimer, &QTimer::timeout, this, ui::Guard([this] { OpenTimerTimer(); }));
    auto* hover = new HoverLinks(this);
    for (ui::TLinkLabel* l : {OpenClientMenu, OpenClientFaceMenu, OpenAutoTypeMenu, OpenWorkerMenu, OpenAgentMenu,
                              OpenAutoMenu, OpenTrailerMenu, OpenDriverMenu, OpenLoadMenu, OpenUploadMenu,
                              OpenSourceMenu, OpenSpecMenu, OpenTarifMenu, OpenGruzMenu})
        if (l)
            l->installEventFilter(hover);
}

void TOrderForm::OpenTimerTimer()
{
    OpenTimer->stop();
    auto* link = qobject_cast<ui::TLinkLabel*>(property("kvHoverLink").value<QObject*>());
    // Cleared before the click is emitted, so one rest of the mouse opens the menu once.
    setProperty("kvHoverLink", QVariant());
    // The link may have been hidden or disabled during the half second. Emitting clicked runs the
    // same handler as a real click.
    if (link && link->isVisible() && link->isEnabled())
        Q_EMIT link->clicked();
}

void TOrderForm::SelectDatePartAt(QWidget* dateEdit, const QPoint& pos)
{
    auto* date = qobject_cast<QDateEdit*>(dateEdit);
    if (!date || !date->isEnabled())
        return;
    auto* edit = date->findChild<QLineEdit*>();
    if (!edit)
        return;
    // "dd.MM.yyyy": the day before the first point, the month before the
    // second, the year after it.
    const int at = edit->cursorPositionAt(edit->mapFrom(date, pos));
    const QString text = edit->text();
    const qsizetype first = text.indexOf(QLatin1Char('.'));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char('.'), first + 1);
    // With "05.03.2024" the points are at 2 and 5: caret 0 to 2 selects the day, 3 to 5 the month,
    // 6 to 10 the year. Text without a point gives the day; with a single point, whatever follows
    // it is the month.
    QDateTimeEdit::Section section = QDateTimeEdit::YearSection;
    if (first < 0 || at <= first)
        section = QDateTimeEdit::DaySection;
    else if (second < 0 || at <= second)
        section = QDateTimeEdit::MonthSection;
    date->setSelectedSection(section);
}

// Writes the contacts to the fields and to the record in one step, so the two agree. Values come
// in the order of kDraftCodes. With onlyFilled an empty value keeps what the field has; without it
// an empty value clears the field. The caller must have checked m_model.
void TOrderForm::setDraftContacts(const QStringList& values, bool onlyFilled)
{
    const QList<QPair<QLineEdit*, QString OrderRecord::*>> fields = {{LoadFace, &OrderRecord::LoadFace},
                                                                     {LoadFacePhone, &OrderRecord::LoadFacePhone},
                                                                     {UnloadFace, &OrderRecord::UnloadFace},
                                                                     {UnloadFacePhone, &OrderRecord::UnloadFacePhone}};
    OrderFilling f(m_filling);
    // A list shorter than four leaves the remaining fields untouched.
    for (qsizetype i = 0; i < fields.size() && i < values.size(); ++i) {
        if (onlyFilled && values[i].isEmpty())
            continue;
        // Cut before both writes: with a limit of 50, a text of 60 characters is stored as 50 in
        // the record too, not only in the field.
        const QString text = values[i].left(fields[i].first->maxLength());
        fields[i].first->setText(text);
        m_model->record.*(fields[i].second) = text;
    }
}

// Reached from the menu and from a double click, so it checks the right to edit itself instead of
// relying on the disabled menu item. Side 2 is unloading, anything else loading.
void TOrderForm::OpenDraftInfoBase(int side)
{
    if (!host() || !m_model || m_model->viewOnly() || !m_model->rules.editable(QStringLiteral("LoadFace")))
        return;
    ctx().CheckConnection();
    const QString code = side == 2 ? kDraftCodes[2] : kDraftCodes[0];
    QLineEdit* face = side == 2 ? UnloadFace : LoadFace;
    // The callback holds a guarded pointer, as the form may be closed before a contact is picked;
    // it then does nothing.
    QPointer<TOrderForm> self(this);
    TInfoBaseForm::Open(*host(), QStringLiteral("InfoBaseForm") + QString::number(Tag),
                        InfoPositionByCode(ctx().db(), code), side == 2 ? -2 : -1,
                        m_model->client ? m_model->client->id : 0, face->text(), [self, side](const InfoPick& pick) {
                            if (!self || !self->m_model)
                                return;
                            if (pick.FillAll) {
                                QStringList values;
                                for (const QString& c : kDraftCodes)
                                    values << pick.ValuesByCode.value(c);
                                // Only filled values are written, so a code with an empty value
                                // does not wipe a contact already entered.
                                self->setDraftContacts(values, true);
                                return;
                            }
                            // The chosen contact comes with its order's phone,
                            // or none; the other side stays as it is.
                            QStringList values = {self->LoadFace->text(), self->LoadFacePhone->text(),
                                                  self->UnloadFace->text(), self->UnloadFacePhone->text()};
                            // For side 2 entries 2 and 3 are replaced, while 0 and 1 go back with
                            // the text just read from their fields. Empties are written this time,
                            // so a pick without a phone clears the old contact's number.
                            values[side == 2 ? 2 : 0] = pick.Value;
                            values[side == 2 ? 3 : 1] = pick.Phone;
                            self->setDraftContacts(values, false);
                        });
}

}  // namespace kv
