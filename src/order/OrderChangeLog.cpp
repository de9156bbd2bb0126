/*
 * Turns an order record into a flat list of keyed, captioned texts and compares two such lists
 * into the lines of the audit log. Values are formatted before they are compared, so two values
 * that print alike count as equal and an empty text stands for "not set". The key decides what is
 * compared with what; the caption only words the line, in the genitive so that it follows
 * "Изменение" or "Удаление". The comparison knows nothing of the record, so a new field needs only
 * an entry in the snapshot.
 */
#include "order/OrderChangeLog.h"

#include "shell/PayTypes.h"

#include <QHash>

#include <algorithm>

namespace kv {

namespace {

QString flag(bool b)
{
    return b ? QStringLiteral("Есть") : QStringLiteral("Нет");
}

// An unset date gives an empty text, which the comparison reports as filled in or removed instead
// of printing a meaningless date.
QString day(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString day(const QDateTime& dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString time(const QTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

QString dateTime(const QDateTime& dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy  HH:mm")) : QString();
}

// A number as typed: no decimals for whole numbers, a comma otherwise.
QString number(double v)
{
    // Fifteen significant digits hide the binary tail of a double: 0.1 + 0.2 gives "0,3", not
    // "0,30000000000000004", so a recomputed number does not show up as a change.
    QString t = QString::number(v, 'g', 15);
    t.replace(u'.', u',');
    return t;
}

// A flag's day is shown only while the box is ticked.
QString flagDay(const DatedFlag& f)
{
    // The date may still be in the record after the box is cleared; leaving it out makes the log
    // report it as removed.
    return f.on ? day(f.date) : QString();
}

// Names the payment type at a zero-based index, from the order's own list or, when that is empty,
// from the common one. An index outside the list gives an empty text, which the log reads as no
// type chosen.
QString payType(int index, const OrderOptions& o)
{
    const QStringList& names = o.PayTypes.isEmpty() ? PayTypeNames() : o.PayTypes;
    return index >= 0 && index < names.size() ? names[index] : QString();
}

QString contractName(int type, const OrderOptions& o)
{
    if (o.ContractType.isEmpty())
        return {};
    // Contract types count from 1, and a number outside the list takes the nearest name: with
    // three names, 0 gives the first, 2 the second and 9 the third.
    const int i = std::clamp(type - 1, 0, int(o.ContractType.size()) - 1);
    return o.ContractType[i];
}

}  // namespace

// Builds the list in a fixed order that becomes the order of the log lines. Both snapshots of a
// comparison should be made with the same options, since the names of payment and contract types
// come from there: another list of names would show as a change of the order.
QList<ChangeEntry> MakeChangeSnapshot(const OrderRecord& r, const OrderOptions& o)
{
    QList<ChangeEntry> s;
    auto add = [&s](const QString& key, const QString& caption, const QString& value) {
        s.append({key, caption, value});
    };
    // A hidden part adds no entry, not even a blank one. While it stays hidden in both snapshots,
    // the log says nothing about it.
    if (r.OrderNumberShown)
        add(QStringLiteral("OrderNumber"), QStringLiteral("номера заказа"), r.OrderNumber);
    if (r.ClientOrderShown)
        add(QStringLiteral("ClientOrder"), QStringLiteral("номера заказа клиента"), r.ClientOrder);
    if (r.OrderStateShown)
        add(QStringLiteral("OrderState"), QStringLiteral("статуса заказа"), r.OrderState);
    add(QStringLiteral("ClientName"), QStringLiteral("клиента"), r.ClientName);
    add(QStringLiteral("ClientFaceCombo"), QStringLiteral("контакта клиента"), r.ClientFaceCombo);
    add(QStringLiteral("AutoType"), QStringLiteral("типа транспорта"), r.AutoType);
    add(QStringLiteral("TarifName"), QStringLiteral("тарифа"), r.TarifName);
    // Day and time range share one entry, such as "05.03.2024  09:00—12:00", so moving both the
    // day and the hours gives one line in the log, not three.
    add(QStringLiteral("StartDateTime"), QStringLiteral("даты/времени начала заказа"),
        day(r.Start) + QStringLiteral("  ") + time(r.Start.time()) + QStringLiteral("—") + time(r.StartTimeTo));
    add(QStringLiteral("EndDateTime"), QStringLiteral("даты/времени окончания заказа"),
        day(r.End) + QStringLiteral("  ") + time(r.End.time()) + QStringLiteral("—") + time(r.EndTimeTo));
    // value(0) gives an empty text when the order has no address, where a plain index would run
    // past the end of the list.
    add(QStringLiteral("Load"), QStringLiteral("адреса загрузки"), r.Load.value(0));
    add(QStringLiteral("Unload"), QStringLiteral("адреса разгрузки"), r.Unload.value(0));
    add(QStringLiteral("Freight"), QStringLiteral("экспедирования"), flag(r.Freight));
    // Minutes shown as hours and minutes, two digits each: 125 gives 125 / 60 = 2 and 125 % 60 =
    // 5, so "02:05". Zero gives "00:00", which is not empty, so the first extra time is logged as
    // a change from "00:00".
    add(QStringLiteral("AddTime"), QStringLiteral("дополнительных часов работы"),
        QStringLiteral("%1:%2").arg(r.AddTimeValue / 60, 2, 10, QLatin1Char('0')).arg(r.AddTimeValue % 60, 2, 10, QLatin1Char('0')));
    add(QStringLiteral("WorkerName"), QStringLiteral("исполнителя"), r.WorkerName);
    add(QStringLiteral("Agent"), QStringLiteral("контакта исполнителя"), r.AgentCombo);
    add(QStringLiteral("Auto"), QStringLiteral("транспорта"), r.AutoCombo);
    // The label carries a leading "/ " as a separator for display; only the text after it belongs
    // in the log.
    QString trailer = r.TrailerLabel;
    if (trailer.startsWith(QStringLiteral("/ ")))
        trailer = trailer.mid(2);
    add(QStringLiteral("Trailer"), QStringLiteral("прицепа"), trailer);
    add(QStringLiteral("Driver"), QStringLiteral("водителя"), r.DriverCombo);
    add(QStringLiteral("Source"), QStringLiteral("источника"), r.OrderSourceCombo);
    add(QStringLiteral("SpecSource"), QStringLiteral("уточнения источника заказа"), r.SpecCombo);
    add(QStringLiteral("Gruz"), QStringLiteral("наименования груза"), r.Gruz);
    add(QStringLiteral("GruzCnt"), QStringLiteral("количества мест груза"), r.GruzCnt);
    add(QStringLiteral("GruzMass"), QStringLiteral("веса груза"), r.GruzMass);
    add(QStringLiteral("GruzVol"), QStringLiteral("объема груза"), r.GruzVol);
    add(QStringLiteral("GruzComplect"), QStringLiteral("комплектации груза"), r.GruzComplect);
    add(QStringLiteral("GruzCond"), QStringLiteral("особых условий груза"), r.GruzCond);
    add(QStringLiteral("GruzLoad"), QStringLiteral("типа загрузки груза"), r.GruzLoad);
    add(QStringLiteral("GruzUnload"), QStringLiteral("типа выгрузки груза"), r.GruzUnload);
    add(QStringLiteral("Comment"), QStringLiteral("заметок по заказу"), r.Comment);
    add(QStringLiteral("KM"), QStringLiteral("километража"), number(r.KM));
    add(QStringLiteral("Mileage"), QStringLiteral("суммы клиенту за километраж"), MoneyToStr(r.Mileage));
    add(QStringLiteral("WRK_Mileage"), QStringLiteral("суммы исполнителю за километраж"), MoneyToStr(r.WRK_Mileage));
    add(QStringLiteral("TN"), QStringLiteral("тоннажа"), number(r.TN));
    add(QStringLiteral("TonnSumm"), QStringLiteral("суммы клиенту за тоннаж"), MoneyToStr(r.TonnSumm));
    add(QStringLiteral("WRK_TonnSumm"), QStringLiteral("суммы исполнителю за тоннаж"), MoneyToStr(r.WRK_TonnSumm));
    add(QStringLiteral("KB"), QStringLiteral("кубометров"), number(r.KB));
    add(QStringLiteral("KubSumm"), QStringLiteral("суммы клиенту за кубометры"), MoneyToStr(r.KubSumm));
    add(QStringLiteral("WRK_KubSumm"), QStringLiteral("суммы исполнителю за кубометры"), MoneyToStr(r.WRK_KubSumm));
    add(QStringLiteral("WorkerMoney"), QStringLiteral("суммы исполнителю"), MoneyToStr(r.WorkerMoney));
    add(QStringLiteral("WorkerPayType"), QStringLiteral("способа расчета с исполнителем"), payType(r.WorkerPayType, o));
    // The flag and its date are entries of their own. Ticking a box with a date therefore logs two
    // lines: a change from "Нет" to "Есть" and the filling in of the date. The other dated flags
    // below work the same way.
    add(QStringLiteral("WorkerPaymentLimit"), QStringLiteral("срока оплаты исполнителю"), flag(r.WorkerPaymentLimit.on));
    add(QStringLiteral("WorkerPaymentLimitDate"), QStringLiteral("даты срока оплаты исполнителю"), flagDay(r.WorkerPaymentLimit));
    add(QStringLiteral("WorkerPayCond"), QStringLiteral("условий оплаты исполнителю"), r.WorkerPayCond);
    add(QStringLiteral("WorkerPayment"), QStringLiteral("признака оплаты исполнителю"), flag(r.WorkerPayment.on));
    add(QStringLiteral("WorkerPayDate"), QStringLiteral("даты оплаты исполнителю"), flagDay(r.WorkerPayment));
    add(QStringLiteral("DocsPass"), QStringLiteral("признака наличия документов от исполнителя"), flag(r.DocsPass.on));
    add(QStringLiteral("DocsPassDate"), QStringLiteral("даты получения документов от исполнителя"), flagDay(r.DocsPass));
    add(QStringLiteral("DocsPassInfo"), QStringLiteral("комментария к документам от исполнителя"), r.DocsPassInfo);
    add(QStringLiteral("Summ"), QStringLiteral("суммы заказа"), MoneyToStr(r.Summ));
    add(QStringLiteral("ClientPayType"), QStringLiteral("способа расчета с клиентом"), payType(r.ClientPayType, o));
    add(QStringLiteral("ClientPaymentLimit"), QStringLiteral("срока оплаты клиента"), flag(r.ClientPaymentLimit.on));
    add(QStringLiteral("ClientPaymentLimitDate"), QStringLiteral("даты срока оплаты клиента"), flagDay(r.ClientPaymentLimit));
    add(QStringLiteral("ClientPayCond"), QStringLiteral("условий оплаты клиента"), r.ClientPayCond);
    add(QStringLiteral("ClientPayment"), QStringLiteral("признака оплаты клиента"), flag(r.ClientPayment.on));
    add(QStringLiteral("ClientPayDate"), QStringLiteral("даты оплаты клиента"), flagDay(r.ClientPayment));
    add(QStringLiteral("ClientDocsPass"), QStringLiteral("признака наличия документов от клиента"), flag(r.ClientDocsPass.on));
    add(QStringLiteral("ClientDocsPassDate"), QStringLiteral("даты получения документов от клиента"), flagDay(r.ClientDocsPass));
    add(QStringLiteral("ClientDocsPassInfo"), QStringLiteral("комментария к документам от клиента"), r.ClientDocsPassInfo);
    // This sum is asked of the record's clientSum() and not read from a field, so it is taken as
    // it stands when the snapshot is made.
    add(QStringLiteral("ClientSumm"), QStringLiteral("суммы к оплате клиенту"), MoneyToStr(r.clientSum()));
    add(QStringLiteral("DispMoney"), QStringLiteral("суммы диспетчеру"), MoneyToStr(r.DispMoney));
    add(QStringLiteral("DispPayment"), QStringLiteral("признака оплаты диспетчеру"), flag(r.DispPayment.on));
    add(QStringLiteral("DispPayDate"), QStringLiteral("даты оплаты диспетчеру"), flagDay(r.DispPayment));
    add(QStringLiteral("BonusSum"), QStringLiteral("суммы бонуса"), MoneyToStr(r.BonusSum));
    add(QStringLiteral("BonusPayment"), QStringLiteral("признака оплаты бонуса"), flag(r.BonusPayment.on));
    add(QStringLiteral("BonusPayDate"), QStringLiteral("даты оплаты бонуса"), flagDay(r.BonusPayment));
    add(QStringLiteral("Firm"), QStringLiteral("фирмы"), r.Firm);
    if (r.WRK_FirmShown)
        add(QStringLiteral("WRK_Firm"), QStringLiteral("фирмы для исполнителя"), r.WRK_Firm);
    if (r.InfoShown) {
        // The key holds the position and not the stored row, so a value that gets its first row in
        // a save still matches its entry in an earlier snapshot.
        for (const OrderInfoRow& i : r.Info)
            add(QStringLiteral("InfoPos_%1").arg(i.positionId), QStringLiteral("Инфо — ") + i.positionName, i.value);
    }
    add(QStringLiteral("CurrencyType"), QStringLiteral("валюты"), r.CurrencyType);
    add(QStringLiteral("ClientCurrency"), QStringLiteral("валютной суммы клиенту"), number(r.ClientCurrency));
    add(QStringLiteral("WorkerCurrency"), QStringLiteral("валютной суммы исполнителю"), number(r.WorkerCurrency));
    // The rows as the grid lists them: every kind shown, the order's own row
    // where it has one; then its rows of kinds the grid no longer lists.
    QList<OrderExpenseRow> expenses;
    QList<int> listed;
    // Example: with kinds 1, 2 and 3 shown and order rows of kinds 2 and 5, the list becomes 1
    // (blank), 2 (the order's), 3 (blank), 5. Since the blank kinds are listed too, a first amount
    // typed for kind 1 is compared with its blank entry and does not appear as four added values.
    for (const OrderExpenseRow& shown : r.ExpenseKindsShown) {
        OrderExpenseRow e = shown;
        for (const OrderExpenseRow& own : r.Expenses)
            if (own.kindId == shown.kindId)
                e = own;
        expenses << e;
        listed << shown.kindId;
    }
    // Without this pass an expense of a kind since withdrawn from the grid would drop out of the
    // snapshot and be logged as removed, though the order still has it.
    for (const OrderExpenseRow& own : r.Expenses)
        if (!listed.contains(own.kindId))
            expenses << own;
    for (const OrderExpenseRow& e : expenses) {
        const QString k = QString::number(e.kindId);
        add(QStringLiteral("ExpenseComment_") + k, QStringLiteral("комментария по расходу — ") + e.kindName, e.comment);
        add(QStringLiteral("ExpenseClient_") + k, QStringLiteral("суммы расхода клиента — ") + e.kindName, MoneyToStr(e.client));
        add(QStringLiteral("ExpenseWorker_") + k, QStringLiteral("суммы расхода исполнителя — ") + e.kindName, MoneyToStr(e.worker));
        add(QStringLiteral("ExpenseInvoice_") + k, QStringLiteral("опции включения расхода в счет — ") + e.kindName,
            flag(e.inInvoice));
    }
    if (r.InsuranceShown) {
        add(QStringLiteral("CargoCost"), QStringLiteral("стоимости груза"), MoneyToStr(r.CargoCost));
        add(QStringLiteral("Insurance"), QStringLiteral("суммы страхования груза"), MoneyToStr(r.Insurance));
        add(QStringLiteral("Insurer"), QStringLiteral("плательщика страхования груза"),
            r.Insurer1 ? QStringLiteral("Наша организация") : QStringLiteral("Клиент"));
    }
    if (r.ServicesShown) {
        for (const OrderServiceRow& v : r.Services) {
            const QString k = QString::number(v.serviceId);
            add(QStringLiteral("ServiceFixPrice_") + k, QStringLiteral("опции применения ставки по услуге — ") + v.serviceName,
                flag(v.fixPrice));
            // A zero count is written as blank, so that going from 0 to 3 reads as filled in and
            // going back to 0 as removed.
            add(QStringLiteral("ServiceCount_") + k, QStringLiteral("количества по услуге — ") + v.serviceName,
                v.count == 0 ? QString() : number(v.count));
            add(QStringLiteral("ServiceClient_") + k, QStringLiteral("суммы клиента по услуге — ") + v.serviceName,
                MoneyToStr(v.client));
            add(QStringLiteral("ServiceWorker_") + k, QStringLiteral("суммы исполнителю по услуге — ") + v.serviceName,
                MoneyToStr(v.worker));
        }
        // Staff rows are told apart by their stored row; a row added since
        // gets a key of its own.
        int added = 0;
        for (const OrderStaffRow& p : r.Staff) {
            // Unsaved rows are numbered in list order: "new1", "new2". StoreStaff gives such a row
            // its ID, so the same member is "new1" in a snapshot taken before the save and has the
            // stored number in one taken after it. The reference for the next comparison has to be
            // made after the save, or the member would be logged as removed and added again.
            const QString k = p.rowId > 0 ? QString::number(p.rowId) : QStringLiteral("new%1").arg(++added);
            add(QStringLiteral("StaffName_") + k, QStringLiteral("имя персонала"), p.staffName);
            // The member's name is part of the caption but not of the key. If the name changes,
            // the entries still match, and the lines use the caption of the reference, that is,
            // the earlier name.
            add(QStringLiteral("StaffService_") + k, QStringLiteral("услуга персонала ") + p.staffName, p.serviceName);
            add(QStringLiteral("StaffBegin_") + k, QStringLiteral("даты/времени начала работы персонала ") + p.staffName,
                dateTime(p.begin));
            add(QStringLiteral("StaffEnd_") + k, QStringLiteral("даты/времени окончания работы персонала ") + p.staffName,
                dateTime(p.end));
            add(QStringLiteral("StaffFixPrice_") + k, QStringLiteral("опции применения ставки персонала ") + p.staffName,
                flag(p.fixPrice));
            add(QStringLiteral("StaffCount_") + k, QStringLiteral("количества персонала ") + p.staffName, number(p.workTime));
            // As with the service count, a zero cost is left blank so that it counts as not set.
            add(QStringLiteral("StaffSumm_") + k, QStringLiteral("стоимости персонала ") + p.staffName,
                p.cost == Money() ? QString() : MoneyToStr(p.cost));
        }
    }
    add(QStringLiteral("ContractClient"), QStringLiteral("типа договора с клиентом"), contractName(r.CltContractType, o));
    add(QStringLiteral("ContractWorker"), QStringLiteral("типа договора с исполнителем"), contractName(r.WrkContractType, o));
    // Files are keyed by name, so a renamed file shows as the old name removed and the new one
    // added. A row without a name is skipped: it would have no key of its own and nothing to show.
    for (const OrderFileRow& f : r.Files) {
        if (!f.name.isEmpty())
            add(QStringLiteral("Attachment_") + f.name, QStringLiteral("файла"), f.name);
    }
    for (const OrderDocumentRow& d : r.Documents) {
        const QString k = QString::number(d.kindId);
        add(QStringLiteral("DocGridNumber_") + k, QStringLiteral("номера документа — ") + d.kindName, d.number);
        add(QStringLiteral("DocGridComment_") + k, QStringLiteral("комментария к документу — ") + d.kindName, d.comment);
        add(QStringLiteral("DocGridDone_") + k, QStringLiteral("опции выполнения события — ") + d.kindName, flag(d.delivered));
        // The date follows the delivered mark just as flagDay does for the dated flags: clearing
        // the mark also logs the date as removed.
        add(QStringLiteral("DocGridDate_") + k, QStringLiteral("даты получения — ") + d.kindName,
            d.delivered ? day(d.deliveredAt) : QString());
    }
    return s;
}

// Walks the reference first, for changed and vanished entries, then the current list for added
// ones. The log therefore has changes and removals in the order of the reference, followed by the
// additions in the order of the current list. Entries with an empty key are ignored on both sides,
// and two equal snapshots give an empty text.
ChangeText BuildChangeText(const QList<ChangeEntry>& reference, const QList<ChangeEntry>& current, int orderId)
{
    ChangeText out;
    auto line = [&out](const QString& l) {
        if (!out.text.isEmpty())
            out.text += u'\n';
        out.text += l;
    };
    // A key may occur more than once in the current list, so all its places are kept, and each one
    // is compared with the reference entry. The index also spares a search through the whole list
    // for each reference entry.
    QHash<QString, QList<int>> byKey;
    for (int j = 0; j < current.size(); ++j) {
        if (!current[j].key.isEmpty())
            byKey[current[j].key] << j;
    }
    QHash<QString, bool> inReference;
    for (const ChangeEntry& ref : reference) {
        if (ref.key.isEmpty())
            continue;
        inReference.insert(ref.key, true);
        const auto it = byKey.constFind(ref.key);
        // The entry itself is gone, such as a file taken off the order: "Исключение файла: a.pdf".
        // One that was blank before vanishes without a line, since the user lost nothing.
        if (it == byKey.constEnd()) {
            if (!ref.value.isEmpty())
                line(QStringLiteral("Исключение ") + ref.caption + QStringLiteral(": ") + ref.value);
            continue;
        }
        for (const int j : *it) {
            const QString& now = current[j].value;
            if (now == ref.value)
                continue;
            // The wording follows from which side is empty: "" to "5" is "Заполнение" with the new
            // value, "5" to "7" is "Изменение" with both, and "5" to "" is "Удаление" with the
            // caption alone. Both sides empty cannot reach this point, as equal values were passed
            // over above.
            if (ref.value.isEmpty())
                line(QStringLiteral("Заполнение ") + ref.caption + QStringLiteral(": ") + now);
            else if (!now.isEmpty())
                line(QStringLiteral("Изменение ") + ref.caption + QStringLiteral(": ") + ref.value + QStringLiteral("  >>  ") + now);
            else
                line(QStringLiteral("Удаление ") + ref.caption);
            // Only a status present in both snapshots gets here, so hiding the status field does
            // not log a deleted status.
            if (ref.key == u"OrderState") {
                out.statusActions << (now.isEmpty() ? QStringLiteral("Удаление статуса заказа № %1").arg(orderId)
                                                    : QStringLiteral("Статус заказа № %1 - %2").arg(QString::number(orderId), now));
            }
        }
    }
    // An added entry with a blank value gives no line. A new staff row thus logs only those of its
    // values that are filled in.
    for (const ChangeEntry& cur : current) {
        if (!cur.key.isEmpty() && !inReference.contains(cur.key) && !cur.value.isEmpty())
            line(QStringLiteral("Добавление ") + cur.caption + QStringLiteral(": ") + cur.value);
    }
    return out;
}

}  // namespace kv
