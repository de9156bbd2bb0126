// The orders of the period reports made whole for the journal's statement:
// each has a contact person, a vehicle type, a car, a source and a
// performer's contact; o2's driver is the row without a name.
#pragma once

#include "reports/PeriodReportsFixture.h"

#include "shell/ReferenceCaches.h"
#include "shell/Rights.h"
#include "shell/RightsKeys.h"

namespace kv::test {

class ColumnReportFixture : public PeriodReportsFixture {
protected:
    void wholeScene()
    {
        scene();
        const int contact = insert("Заказчики", {{"Клиент_ID", beta}, {"ФИО", "Иванов И.И."}, {"Телефон", "+7 900 000-00-01"}});
        const int type = insert("ТС", {{"Наименование", "Фургон"}});
        const int car = insert("Авто", {{"Марка", "ГАЗ"}, {"Номер", "А001АА"}});
        const int source = insert("Источники", {{"Наименование", "Сайт"}});
        const int agent = insert("ИспКонтакты", {{"ФИО", "Агент"}});
        const int nobody = insert("Водители", {{"Водитель", ""}});
        for (int o : {o1, o2, o3, o4, o5, o6, o7, o8, o9})
            update("Заказы", o, {{"Заказчик_ID", contact}, {"ТипТС_ID", type}, {"Автомобиль_ID", car}, {"Источник_ID", source},
                                 {"ИспКонтакт_ID", agent}});
        update("Заказы", o2, {{"Водитель_ID", nobody}});
        LoadFirmList(db(), ctx.session(), false, ctx.caches());
        for (const RightKey& k : rightKeys())
            if (FieldRight* f = ctx.rights().fieldPair(QString::fromUtf8(k.key)))
                f->View = true;
    }
};

}  // namespace kv::test
