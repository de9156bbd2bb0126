#include "shell/ReferenceCaches.h"
#include "shell/windows/FirmBox.h"
#include "support/ContextDbTest.h"

#include <QComboBox>

#include <gtest/gtest.h>

using namespace kv;

class FirmBox : public test::ContextDbTest {
protected:
    int firm(const QString& name, bool main)
    {
        db::Query q(db(), "insert into Фирмы (Firm, MainFirm, Active) values (:F, :M, 1)");
        q.bind("F", name).bind("M", db().dialect().GetBool(main)).exec();
        return int(q.lastInsertId());
    }
    static QStringList items(const QComboBox& box)
    {
        QStringList all;
        for (int i = 0; i < box.count(); ++i)
            all << box.itemText(i) + u'=' + box.itemData(i).toString();
        return all;
    }
};
KV_INSTANTIATE_DB_TEST(FirmBox);

// The dialogs' own-firm boxes: the list read when the caches do not hold it
// yet, whatever the box held before replaced, and filled again without
// doubling.
TEST_P(FirmBox, FilledFromTheFirmListReadWhenNotLoaded)
{
    db().exec("delete from Фирмы");
    const int a = firm("Альфа", false);
    const int b = firm("Бета", true);
    QComboBox box;
    box.addItem("Прежняя", 99);
    ASSERT_FALSE(ctx.caches().Firms.loaded);

    FillOwnFirms(ctx, &box);
    EXPECT_TRUE(ctx.caches().Firms.loaded);
    const QStringList expected = {"Альфа=" + QString::number(a), "Бета=" + QString::number(b)};
    EXPECT_EQ(items(box), expected);
    EXPECT_EQ(box.currentText(), "Бета");  // the main firm

    // The working firm of the main window is chosen over the main one.
    ctx.caches().Firms.CurrentFirmID = a;
    FillOwnFirms(ctx, &box);
    EXPECT_EQ(items(box), expected);
    EXPECT_EQ(box.currentText(), "Альфа");
}
