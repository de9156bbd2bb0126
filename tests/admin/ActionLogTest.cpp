// The action log on both databases: pages that follow each other without a
// row lost or repeated, rows of users who are gone, the filters with texts
// taken as typed, descriptions escaped before they are formatted, and the
// export checked cell by cell against the log.
#include "admin/ActionLog.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

using namespace kv;

// Each test starts with the right to read the log granted, because the reader gives no rows
// without it.
class ActionLog : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        ctx.rights().ACCESS_CONTROL_ACTION = true;
    }
    // Writes a row straight into the table, so a test chooses its time and may name a user who
    // does not exist.
    void add(int user, const QDateTime& at, const QString& action, const QString& description = {})
    {
        db::Query q(db(), QStringLiteral("insert into Протокол (Действие, User_ID, ДатаВремя, Описание) "
                                         "values (:A, :U, :T, :D)"));
        q.bind(QStringLiteral("A"), action).bind(QStringLiteral("U"), user).bind(QStringLiteral("T"), at)
            .bind(QStringLiteral("D"), description).exec();
    }
    QDateTime at(int day, int hour = 10) { return QDateTime(QDate(2026, 3, day), QTime(hour, 0)); }
};

// Reads the log the way a scrolling window does, handing each page the ID of the last row it
// already has.
TEST_P(ActionLog, PagesFollowEachOtherNewestFirst)
{
    db().exec(QStringLiteral("delete from Протокол"));
    // The hours run 8 + i % 10, so they repeat and go back: row 9 is at 17:00, row 10 at 8:00 and
    // row 25 at 13:00. Row 25 is still expected first, which shows that the order follows the ID
    // and not the time.
    for (int i = 1; i <= 25; ++i)
        add(1, at(5, 8 + i % 10), QStringLiteral("Действие %1").arg(i));
    ActionLogFilter f;
    f.allPeriod = true;
    ActionLogReader reader(ctx);
    QStringList seen;
    // 0 asks for the newest page.
    qint64 before = 0;
    for (;;) {
        const QList<ActionLogRow> page = reader.Page(f, before, 10);
        for (const ActionLogRow& r : page)
            seen << r.action;
        // A page that is not full is the last: 25 rows come as 10, 10 and 5.
        if (page.size() < 10)
            break;
        before = page.last().ID;
    }
    ASSERT_EQ(seen.size(), 25);
    EXPECT_EQ(seen.first(), "Действие 25");
    EXPECT_EQ(seen.last(), "Действие 1");
    // The count alone would miss one row lost and another repeated; with duplicates removed it
    // must still be 25.
    seen.removeDuplicates();
    EXPECT_EQ(seen.size(), 25);
    // The same reader now gives nothing, so the right is looked at on each call and not just when
    // the reader is made.
    ctx.rights().ACCESS_CONTROL_ACTION = false;
    EXPECT_TRUE(reader.Page(f, 0, 10).isEmpty());
}

TEST_P(ActionLog, FiltersAndUsersGone)
{
    db().exec(QStringLiteral("delete from Протокол"));
    // An inactive user, to tell someone deactivated from someone whose row is missing altogether.
    db::Query u(db(), QStringLiteral("insert into Пользователи (ФИО, Логин, Пароль, Status_ID, Active) "
                                     "values ('Бывший', 'old', '', 1, :A)"));
    u.bind(QStringLiteral("A"), db().dialect().GetBool(false)).exec();
    const int former = int(u.lastInsertId());
    add(1, at(4), QStringLiteral("Создание заказа № 1"));
    add(former, at(5), QStringLiteral("Создание клиента 100%_ок"));
    add(777, at(5, 11), QStringLiteral("Удаление водителя"));  // the user's row is gone
    add(1, at(6), QStringLiteral("Редактирование заказа № 1"));
    ActionLogReader reader(ctx);
    const auto actions = [&](const ActionLogFilter& f) {
        QStringList l;
        for (const ActionLogRow& r : reader.Page(f, 0, 100))
            l << r.action;
        return l;
    };
    ActionLogFilter day;
    // Equal dates mean the whole of that day. The row of user 777 must be in the answer, so a
    // missing user does not drop the action.
    day.from = day.to = QDate(2026, 3, 5);
    EXPECT_EQ(actions(day), (QStringList{"Удаление водителя", "Создание клиента 100%_ок"}));
    ActionLogFilter who = day;
    who.userName = QStringLiteral("Бывший");
    EXPECT_EQ(actions(who), QStringList{"Создание клиента 100%_ок"});
    ActionLogFilter text;
    text.allPeriod = true;
    // Both "%" and "_" are wildcards of LIKE and have to be matched as plain characters here.
    text.search = QStringLiteral("100%_");
    EXPECT_EQ(actions(text), QStringList{"Создание клиента 100%_ок"});
    // As a wildcard this would return all four rows.
    text.search = QStringLiteral("%");
    EXPECT_EQ(actions(text), QStringList{"Создание клиента 100%_ок"});
    // Were the quote to end the SQL text, the condition would hold for every row; as plain text it
    // matches none.
    text.search = QStringLiteral("' or 1=1 --");
    EXPECT_TRUE(actions(text).isEmpty());
    EXPECT_FALSE(reader.UserNames().contains(QStringLiteral("Бывший")));
}

TEST(ActionLogNotes, DescriptionsAreEscapedThenFormatted)
{
    EXPECT_EQ(FormatActionDescription(QStringLiteral("Клиент: А\nВодитель: Б")),
              "Клиент: <b>А</b><br>Водитель: <b>Б</b>");
    EXPECT_EQ(FormatActionDescription(QStringLiteral("Удаление файла")), "<b>Удаление</b> файла</b>");
    // The typed tags come out as entities while the added bold stays a tag, which works only when
    // escaping comes first.
    EXPECT_EQ(FormatActionDescription(QStringLiteral("Клиент: <script>x</script> & Ко")),
              "Клиент: <b>&lt;script&gt;x&lt;/script&gt; &amp; Ко</b>");
    EXPECT_EQ(ActionTimeText(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3))), "05.03.2026  09:07:03");
}

TEST_P(ActionLog, TheExportListsThePeriodOldestFirst)
{
    db().exec(QStringLiteral("delete from Протокол"));
    add(1, at(5, 9), QStringLiteral("Создание заказа № 7"), QStringLiteral("Клиент: А\nВодитель: Б\nСумма: 100"));
    add(1, at(5, 10), QStringLiteral("Редактирование заказа № 7"));
    add(1, at(6, 10), QStringLiteral("Редактирование заказа № 8"));
    ActionLogFilter f;
    f.from = f.to = QDate(2026, 3, 5);
    f.userName = QStringLiteral("нет такого");  // ignored by the export
    const office::Workbook made = ActionLogReader(ctx).Export(f);
    // Written to bytes and read back, so the checks see what a saved file holds.
    office::Workbook book = office::Workbook::fromData(made.toData());
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), "Журнал действий");
    EXPECT_EQ(s.text({1, 1}), "Журнал действий\nот 05.03.2026");
    EXPECT_EQ(s.text({2, 4}), "Детализация");
    // The rows, computed apart from the export.
    db::Query q(db(), QStringLiteral("select Действие, Описание from Протокол where ДатаВремя>=:A and ДатаВремя<:B "
                                     "order by ID"));
    // A half-open range from midnight to midnight takes in all of the 5th and leaves out the row
    // of the 6th.
    q.bind(QStringLiteral("A"), QDateTime(QDate(2026, 3, 5), QTime(0, 0)))
        .bind(QStringLiteral("B"), QDateTime(QDate(2026, 3, 6), QTime(0, 0)))
        .open();
    // Rows 1 and 2 hold the title and the column headings.
    int row = 3;
    for (; !q.eof(); q.next()) {
        EXPECT_EQ(s.text({row, 3}), q.str(QStringLiteral("Действие")));
        EXPECT_EQ(s.text({row, 2}), "Администратор");
        const QStringList lines = q.str(QStringLiteral("Описание")).split(u'\n', Qt::SkipEmptyParts);
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_EQ(s.text({row + i, 4}), lines[i]);
        // An action with several detail lines spans them in its first column: three lines from row
        // 3 merge rows 3 to 5.
        if (lines.size() > 1) {
            EXPECT_EQ(s.mergedArea({row, 1}), (office::Area{{row, 1}, {row + int(lines.size()) - 1, 1}}));
        }
        // An action without a description still takes one row.
        row += std::max<int>(1, int(lines.size()));
    }
    // Starting at 3, the first action takes three rows and the second one, so the next free row is
    // 7.
    EXPECT_EQ(row, 3 + 3 + 1);
    EXPECT_EQ(s.usedRange()->last.row, row - 1);
    EXPECT_EQ(logActions().last(), "Экспорт журнала действий в Excel");

    // Only the changes of orders, all time.
    f.allPeriod = true;
    // The creation of order 7 drops out, and the edit of the 6th, outside the earlier period,
    // comes in.
    f.onlyOrderEdits = true;
    office::Workbook edits = office::Workbook::fromData(ActionLogReader(ctx).Export(f).toData());
    EXPECT_EQ(edits.sheet(1).text({1, 1}), "Журнал действий\nза весь период");
    EXPECT_EQ(edits.sheet(1).text({3, 3}), "Редактирование заказа № 7");
    EXPECT_EQ(edits.sheet(1).text({4, 3}), "Редактирование заказа № 8");
}

// The TEST_P cases run only through this line; the formatting test above is a plain TEST and needs
// no database.
KV_INSTANTIATE_DB_TEST(ActionLog);
