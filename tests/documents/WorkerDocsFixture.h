// A performer's documents test: firm 1 buys from a performer with a
// contract; orders of March for firm 1 and some that stay out.
#pragma once

#include "DocumentsFixture.h"

#include <gtest/gtest.h>

namespace kv::test {

// Fills the test database with one performer, that performer's contract with firm 1 and six
// orders, then points a document form at them. A test runs scene() first, since the ids it stores
// in the members feed workerOrder() and prepareWorker(). The two March orders of firm 1 differ
// from the other four by one trait each, so a document that takes a wrong order shows which
// condition failed. After a document is stored, link() reads back which one an order belongs to.
class WorkerDocsTest : public DocumentsTest {
protected:
    // Firm 1 buys from a performer with a contract: two orders of March for
    // firm 1 (4 000,00 and 2 345,67), one of April, one of another firm, one
    // in the trash and one without a performer sum stay out.
    void scene()
    {
        // The firm, the client and the performer come before the orders, because workerOrder()
        // copies the client and worker members into each row and would write 0 if they were not
        // set yet.
        fillFirm();
        client = addClient();
        worker = insert(QStringLiteral("Исполнители"),
                        {{QStringLiteral("Исполнитель"), QStringLiteral("ООО «Перевозчик»")},
                         {QStringLiteral("ИспПолнНаим"), QStringLiteral("Общество с ограниченной ответственностью «Перевозчик»")},
                         {QStringLiteral("ИспИННКПП"), QStringLiteral("5012345678/501201001")},
                         {QStringLiteral("Код"), 0},
                         {QStringLiteral("ИспАдрес"), QStringLiteral("г. Королев, ул. Гаражная, 3")},
                         {QStringLiteral("ИспТел"), QStringLiteral("+7 495 222-33-44")},
                         {QStringLiteral("ИспРС"), QStringLiteral("40702810100000005555")},
                         {QStringLiteral("ИспБанк"), QStringLiteral("АО «Подмосковье»")},
                         {QStringLiteral("ИспКС"), QStringLiteral("30101810000000000111")},
                         {QStringLiteral("ИспБИК"), QStringLiteral("044500111")},
                         {QStringLiteral("ИспПодпись"), QStringLiteral("Кузнецов Олег Игоревич")},
                         {QStringLiteral("ИспНаОсновании"), QStringLiteral("Устава")},
                         {QStringLiteral("ИспВЛице"), QStringLiteral("генерального директора Кузнецова О.И.")},
                         {QStringLiteral("Активно"), yes()}});
        // The contract's firm 1 and type 1 are the values prepareWorker() puts into the form, and
        // its date, 1 February 2023, is earlier than all the orders.
        insert(QStringLiteral("ИспДоговоры"), {{QStringLiteral("Исп_ID"), worker},
                                               {QStringLiteral("Фирма_ID"), 1},
                                               {QStringLiteral("Тип"), 1},
                                               {QStringLiteral("Договор"), 12},
                                               {QStringLiteral("Literal"), QStringLiteral("П-12")},
                                               {QStringLiteral("ДатаДоговора"), at(2023, 2, 1)}});
        // The two orders that belong in the document add up to 400000 + 234567 = 634567 kopecks,
        // that is 6 345,67.
        first = workerOrder(QDate(2023, 3, 14), 400000);
        second = workerOrder(QDate(2023, 3, 16), 234567);
        april = workerOrder(QDate(2023, 4, 2), 100000);
        otherFirm = workerOrder(QDate(2023, 3, 15), 100000, 2);
        trashed = workerOrder(QDate(2023, 3, 15), 100000);
        // An order is put in the trash by negating its client id; the row, its performer and its
        // sum stay as they were.
        update(QStringLiteral("Заказы"), trashed, {{QStringLiteral("Клиент_ID"), -client}});
        noSum = workerOrder(QDate(2023, 3, 15), 0);
    }
    // Adds an order through addOrder() and then turns it into a performer's order with updates, so
    // the payment row must already exist for the second update to have an effect. The four
    // document links are set to 0, meaning that no performer's document has taken the order yet.
    int workerOrder(const QDate& day, std::int64_t kopecks, int firm = 1)
    {
        OrderPlan s;
        s.client = client;
        s.begin = QDateTime(day, QTime(9, 0));
        const int id = addOrder(s);
        update(QStringLiteral("Заказы"), id,
               {{QStringLiteral("Исполнитель_ID"), worker},
                {QStringLiteral("ФирмаИсп_ID"), firm},
                {QStringLiteral("ИспСчет_ID"), 0},
                {QStringLiteral("ИспСФ_ID"), 0},
                {QStringLiteral("ИспАкт_ID"), 0},
                {QStringLiteral("ИспУПД_ID"), 0}});
        db::Query q(db(), "update Оплата set СуммаИсполнителю=:S, WrkNal=1, ОплатаИсполнителю=:N where Заказ_ID=:ID");
        q.bind("S", money(kopecks)).bind("N", no()).bind("ID", id).exec();
        return id;
    }
    // Sets firm, performer, contract type and the whole of March before LoadData(), which is
    // called last so that it finds them in place. scene() has to run earlier, otherwise Worker_ID
    // is 0.
    void prepareWorker(TPDForm& pd)
    {
        pd.NDS = 20;
        pd.NDSRule = NdsInside;
        pd.Firm_ID = 1;
        pd.Worker_ID = worker;
        pd.ContractType = 1;
        pd.BeginDate = QDate(2023, 3, 1);
        pd.EndDate = QDate(2023, 3, 31);
        pd.NewDoc = true;
        pd.LoadData();
    }
    // Id of the document in the given link column of the order; an empty cell also reads as 0, the
    // same as "not linked".
    int link(const char* column, int order) { return cell("Заказы", column, order).toInt(); }

    int client = 0, worker = 0, first = 0, second = 0, april = 0, otherFirm = 0, trashed = 0, noSum = 0;
};

}  // namespace kv::test
