// "Метки транспорта" from the vehicle card: tags made at once, moved between
// the lists, searched without regard to case, and stored with "Сохранить".
#include "FleetWindowsFixture.h"

#include "fleet/windows/AutoCondUnit.h"
#include "fleet/windows/AutoEditUnit.h"
#include "performers/Tags.h"
#include "shell/windows/InputBoxUnit.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"

#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

using namespace kv;
using namespace kv::test;

namespace {

// Gives the rows in list order. With shownOnly set it leaves out hidden items, so a test can
// compare it with count() and tell a row that is filtered away from one that has left the list.
QStringList texts(const QListWidget* l, bool shownOnly = false)
{
    QStringList t;
    for (int i = 0; i < l->count(); ++i)
        if (!shownOnly || !l->item(i)->isHidden())
            t << l->item(i)->text();
    return t;
}

class VehicleTagWindows : public FleetWindows {};

}  // namespace

TEST_F(VehicleTagWindows, TheCardOpensTheTagsOfItsVehicle)
{
    const int vehicle = addVehicle(QStringLiteral("Вольво"), QStringLiteral("В100ОР"));
    TagStore store(ctx, TagKind::Vehicle);
    int fridge = 0;
    // The later checks need the id, so it is taken through the second argument. The result is
    // false when the tag was stored.
    ASSERT_FALSE(store.Create(QStringLiteral("рефрижератор"), &fridge));
    ASSERT_FALSE(store.Create(QStringLiteral("Город")));
    TAutoEditForm::OpenRequest r;
    r.id = vehicle;
    TAutoEditForm* card = TAutoEditForm::Open(desk->Host(), r);
    ASSERT_NE(card, nullptr);
    card->TagBtn->click();
    flushEvents();
    auto* tags = window<TAutoCondForm>(QStringLiteral("AutoCondForm1"));
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->T_ID, vehicle);
    EXPECT_EQ(texts(tags->TagGrid), QStringList());
    // "Город" was created second but stands first, so the order comes from the names and not from
    // the ids.
    EXPECT_EQ(texts(tags->BaseGrid), (QStringList{"Город", "рефрижератор"}));

    // A new tag at once, through the input dialog.
    {
        // The answerer has to exist before the click, because the dialog is opened and answered
        // inside click().
        ModalAnswerer make([](QDialog* d) {
            auto* box = qobject_cast<TInputBoxForm*>(d);
            // A failed ASSERT here leaves only the lambda, not the test.
            ASSERT_NE(box, nullptr);
            box->InputText->setText(QStringLiteral("Гидроборт"));
            box->OKBtn->click();
        });
        tags->NewBtn->click();
        EXPECT_EQ(make.titles, QStringList{"Новая метка"});
    }
    EXPECT_EQ(store.All().size(), 3);

    // The search is case-blind and hides, not removes.
    tags->TagSearch->setText(QStringLiteral("РЕФ"));
    EXPECT_EQ(texts(tags->BaseGrid, true), QStringList{"рефрижератор"});
    EXPECT_EQ(tags->BaseGrid->count(), 3);
    EXPECT_TRUE(tags->NoSearchBtn->isVisibleTo(tags));
    // No row is selected by the test: the search has left a single shown row, and that is the one
    // moved.
    tags->AddBtn->click();
    EXPECT_EQ(texts(tags->TagGrid), QStringList{"рефрижератор"});
    tags->NoSearchBtn->click();
    EXPECT_EQ(texts(tags->BaseGrid, true), (QStringList{"Гидроборт", "Город"}));
    // Nothing reaches the vehicle before "Сохранить".
    EXPECT_TRUE(store.Of(vehicle).isEmpty());
    tags->OKBtn->click();
    flushEvents();
    EXPECT_EQ(window<TAutoCondForm>(QStringLiteral("AutoCondForm1")), nullptr);
    // Exactly one id: the two tags left in the base list must not be stored with it.
    EXPECT_EQ(store.Of(vehicle), QList<int>{fridge});
}

TEST_F(VehicleTagWindows, TheTagsWindowFitsItsTextsAtNineAndTwelvePoints)
{
    const int vehicle = addVehicle(QStringLiteral("Вольво"), QStringLiteral("В100ОР"));
    for (int points : {9, 12}) {
        // Built before the window opens and named, so that it lives until the pass ends, after
        // closeWindow().
        const AppFontSize size(points);
        TAutoCondForm* w = TAutoCondForm::Open(desk->Host(), vehicle, QStringLiteral("Вольво В100ОР"));
        ASSERT_NE(w, nullptr);
        // The texts are measured against the final geometry, so pending layout work has to finish
        // first.
        SettleLayouts();
        EXPECT_EQ(TextFaults(w), QStringList()) << points << " pt";
        closeWindow(w);
    }
}
