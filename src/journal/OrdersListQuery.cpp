#include "journal/OrdersListQuery.h"

#include <QStringList>

namespace kv {

QString BuildOrdersListQuery(bool internetServer)
{
    // The file database returns the three dates as text "dd.mm.yyyy  hh:nn"
    // (two blanks); the server returns date-and-time values.
    auto date = [&](const QString& column) {
        if (internetServer)
            return column;
        return QStringLiteral("Format(%1, \"dd.mm.yyyy  hh:nn\") as %1").arg(column);
    };
    QStringList items;
    items << QStringLiteral("Заказы.ID") << QStringLiteral("OrderNum") << QStringLiteral("CltNum")
          << date(QStringLiteral("НачалоЗаказа")) << date(QStringLiteral("ОкончаниеЗаказа"));
    items << QStringLiteral("ОбщееВремя") << QStringLiteral("Экспедирование") << QStringLiteral("ДопПодача")
          << QStringLiteral("Организация") << QStringLiteral("КлтТел") << QStringLiteral("Контакты")
          << QStringLiteral("CltDayForDoc");
    items << QStringLiteral("Заказчики.ФИО as Заказчик") << QStringLiteral("Заказчики.Телефон as ЗаказчикТел");
    items << QStringLiteral("Загрузка") << QStringLiteral("Разгрузка") << QStringLiteral("Груз")
          << QStringLiteral("Мест") << QStringLiteral("Объем") << QStringLiteral("Вес")
          << QStringLiteral("Комплектация") << QStringLiteral("Условия") << QStringLiteral("ТипЗагр")
          << QStringLiteral("ТипВыгр") << QStringLiteral("Исполнитель") << QStringLiteral("ИспТел")
          << QStringLiteral("Примечание") << QStringLiteral("WrkDayForDoc");
    items << QStringLiteral("ИспКонтакты.ФИО as Агент") << QStringLiteral("ИспКонтакты.Телефон as АгентТел")
          << QStringLiteral("ТС.Наименование as ТипТС");
    items << QStringLiteral("Номер") << QStringLiteral("Марка") << QStringLiteral("Длина")
          << QStringLiteral("Ширина") << QStringLiteral("Высота") << QStringLiteral("ГП")
          << QStringLiteral("Прицеп_ID") << QStringLiteral("Водитель");
    items << QStringLiteral("Водители.Телефон as ВодительТел") << QStringLiteral("Паспорт")
          << QStringLiteral("Оплата.Пробег");
    items << QStringLiteral("Тоннаж") << QStringLiteral("Кубометры") << QStringLiteral("Километраж")
          << QStringLiteral("ТоннажСумма") << QStringLiteral("КубометрыСумма") << QStringLiteral("Оплата.Нал");
    items << QStringLiteral("WrkNal") << QStringLiteral("Сумма") << QStringLiteral("СуммаКлиенту")
          << QStringLiteral("Валюта_ID") << QStringLiteral("ВалютаКлт") << QStringLiteral("ВалютаИсп")
          << QStringLiteral("КлтСрок") << QStringLiteral("КлтСрокДата") << QStringLiteral("ОплатаКлиента")
          << QStringLiteral("ОплКлтДата") << QStringLiteral("КлтДокПол") << QStringLiteral("КлтДокДата")
          << QStringLiteral("КлтДокИнфо") << QStringLiteral("СуммаИсполнителю") << QStringLiteral("NalToWorker")
          << QStringLiteral("ИспСрок") << QStringLiteral("ИспСрокДата") << QStringLiteral("ОплатаИсполнителю")
          << QStringLiteral("ОплИспДата") << QStringLiteral("ИспДокПол") << QStringLiteral("ИспДокДата")
          << QStringLiteral("ИспДокИнфо") << QStringLiteral("СуммаДиспетчеру")
          << QStringLiteral("ОплатаДиспетчеру") << QStringLiteral("ОплДспДата") << QStringLiteral("BonusSum")
          << QStringLiteral("BonusPayment") << QStringLiteral("BonusPayDate") << QStringLiteral("SubSum")
          << QStringLiteral("Insurance") << QStringLiteral("СуммаПрибыли");
    items << QStringLiteral("Источники.Наименование as Источник");
    items << QStringLiteral("Реклама_ID") << QStringLiteral("Диспетчер_ID") << QStringLiteral("Счет_ID")
          << QStringLiteral("Акт_ID") << QStringLiteral("УПД_ID") << QStringLiteral("ИспСчет_ID")
          << QStringLiteral("ПутЛист");
    items << QStringLiteral("Пользователи.ФИО as Автор") << QStringLiteral("Отдел_ID") << QStringLiteral("Цвет")
          << date(QStringLiteral("Создано"));
    items << QStringLiteral("Заметки") << QStringLiteral("Firm") << QStringLiteral("ЦветФирмы")
          << QStringLiteral("SentState") << QStringLiteral("Состояние_ID") << QStringLiteral("CloseOrder")
          << QStringLiteral("ФирмаИсп_ID");

    const QStringList tables = {
        QStringLiteral("Заказы"),      QStringLiteral("Клиенты"),     QStringLiteral("Заказчики"),
        QStringLiteral("Исполнители"), QStringLiteral("ИспКонтакты"), QStringLiteral("ТС"),
        QStringLiteral("Авто"),        QStringLiteral("Водители"),    QStringLiteral("Оплата"),
        QStringLiteral("Источники"),   QStringLiteral("Пользователи"), QStringLiteral("Фирмы"),
    };
    const QStringList joins = {
        QStringLiteral("Клиенты.ID=Заказы.Клиент_ID"),
        QStringLiteral("Заказчики.ID=Заказы.Заказчик_ID"),
        QStringLiteral("Исполнители.ID=Заказы.Исполнитель_ID"),
        QStringLiteral("ТС.ID=Заказы.ТипТС_ID"),
        QStringLiteral("Авто.ID=Заказы.Автомобиль_ID"),
        QStringLiteral("Водители.ID=Заказы.Водитель_ID"),
        QStringLiteral("Оплата.Заказ_ID=Заказы.ID"),
        QStringLiteral("Источники.ID=Заказы.Источник_ID"),
        QStringLiteral("Пользователи.ID=Заказы.Creator_ID"),
        QStringLiteral("Фирмы.ID=Заказы.Фирма_ID"),
        QStringLiteral("ИспКонтакты.ID=ИспКонтакт_ID"),
    };
    return QStringLiteral("select ") + items.join(QStringLiteral(", ")) + QStringLiteral(" from ")
        + tables.join(QStringLiteral(", ")) + QStringLiteral(" where ") + joins.join(QStringLiteral(" and "));
}

}  // namespace kv
