/*
 * Drives the document settings form through its widgets and checks both what it shows and what
 * reaches the database. The fixture starts a context on an SQLite test database with two firms,
 * builds a desktop on it, and opens the form by running the desktop's command. The tests then edit
 * fields, press buttons and read the firm's row back with a query of their own. Windows close
 * through deferred deletion, so a check that one is gone comes after pumping those events by hand.
 */
#include "admin/windows/UserFirmGroupUnit.h"
#include "documents/windows/DocumentsCommands.h"
#include "documents/windows/PDSettingsUnit.h"
#include "platform/db/Query.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/ModalAnswerer.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

namespace {

void pdProcessDeletes()
{
    // processEvents alone does not deliver DeferredDelete here, as no event loop is running, so
    // these events are sent by type first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace

class PDSettingsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        ctx.session().UserID = 1;
        // Granted before the desktop is built, so that ApplyRights below already finds it.
        ctx.rights().ACCESS_PD_SETTINGS = true;
        db::Database& d = m_db->db();
        // Overwrites the columns the first test reads, so its expectations do not hang on the
        // seeded row.
        Query(d, QStringLiteral("update Фирмы set Firm='ООО «Вектор»', Requisites='', ServiceTitle='', Prefix='' where ID=1")).exec();
        Query other(d, QStringLiteral("insert into Фирмы (Firm, Active) values ('ИП Сидоров', :A)"));
        other.bind(QStringLiteral("A"), d.dialect().GetBool(true)).exec();
        sidorov = int(other.lastInsertId());
        desk = std::make_unique<TDesktopForm>(ctx);
        BindDocumentsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        // Qt gives keyboard focus only inside the active window, and the token test depends on
        // setFocus taking effect.
        QApplication::setActiveWindow(desk.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override { desk.reset(); }

    // The column name is spliced into the SQL because an identifier cannot be bound, so pass only
    // literals. Reads firm 1 alone.
    QString firmColumn(const QString& column)
    {
        Query q(m_db->db(), QStringLiteral("select %1 from Фирмы where ID=1").arg(column));
        q.open();
        return q.str(column);
    }
    TPDSettingsForm* open()
    {
        // EXPECT, not ASSERT, since ASSERT needs a void function. The result is null when no such
        // window is found, so callers check it before use.
        EXPECT_TRUE(desk->RunCommand(cmd::PDSettingsBtn));
        return qobject_cast<TPDSettingsForm*>(desk->FindChildWindow("PDSettingsForm1"));
    }

    // Declared before ctx and desk, which are built on it: members are destroyed in reverse order,
    // so the database goes last.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    std::unique_ptr<TDesktopForm> desk;
    int sidorov = 0;
};

TEST_F(PDSettingsWindow, OpenedFromTheRibbonShownAndStored)
{
    TPDSettingsForm* form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->CLT_Firm->currentText(), "ООО «Вектор»");  // the main firm
    // Written behind the open form's back: the text can appear below only if switching firms reads
    // the row again.
    Query(m_db->db(), QStringLiteral("update Фирмы set CLT_PD_1='Сидоров' where ID=%1").arg(sidorov)).exec();
    form->CLT_Firm->setCurrentText(QStringLiteral("ИП Сидоров"));
    EXPECT_EQ(form->CLT_PD[0]->text(), "Сидоров");
    form->CLT_Firm->setCurrentText(QStringLiteral("ООО «Вектор»"));
    EXPECT_EQ(form->CLT_PD[0]->text(), "");
    EXPECT_EQ(form->ClientShortServiceTitle->text(), "Транспортные услуги");
    for (QCheckBox* r : form->R)
        EXPECT_TRUE(r->isChecked()) << r->objectName().toStdString();
    // Holds with or without info positions in the database: the token is empty exactly when the
    // list is.
    EXPECT_EQ(form->InfoToken[0]->text().isEmpty(), form->InfoPositions[0]->count() == 0);

    form->CLT_PD[0]->setText(QStringLiteral("Перевозка $ДАТА$"));
    form->findChild<QPushButton*>(QStringLiteral("CLT_PD_Same2"))->click();
    EXPECT_EQ(form->CLT_PD[1]->text(), "Перевозка $ДАТА$");
    form->Prefix[2]->setText(QStringLiteral("АКТ"));
    form->R[0]->setChecked(false);
    form->NDS->setText(QStringLiteral("18"));
    form->NDSRule->setCurrentIndex(2);
    form->SaveBtn->click();
    // Flushes deletions first, so a form that had closed itself on saving would be missing below.
    pdProcessDeletes();
    EXPECT_EQ(desk->FindChildWindow("PDSettingsForm1"), form);
    EXPECT_EQ(firmColumn("CLT_PD_2"), "Перевозка $ДАТА$");
    // Five prefixes joined by CRLF. Only index 2 is filled, so two separators stand before it and
    // two after.
    EXPECT_EQ(firmColumn("Prefix"), "\r\n\r\nАКТ\r\n\r\n");
    // One character per flag in the order of R: R[0] was unchecked and gives the leading 0, the
    // other eight give 1.
    EXPECT_EQ(firmColumn("Requisites"), "011111111");
    EXPECT_EQ(ctx.settings().LoadConstantValue(QStringLiteral("НДС_Правило")), "2");
    EXPECT_EQ(ctx.env().NDS, 18);

    // An empty rate is refused and nothing is written; "Сохранить" closes.
    form->NDS->clear();
    form->CLT_PD[0]->setText(QStringLiteral("не записано"));
    {
        // Must exist before the call that opens the message, which would otherwise wait for a
        // user.
        test::ModalAnswerer ok;
        EXPECT_FALSE(form->OKBtnClick(true));
        EXPECT_EQ(ok.titles, QStringList{"Ошибка заполнения"});
    }
    // The earlier value is still stored, so the refusal came before any write to the row.
    EXPECT_EQ(firmColumn("CLT_PD_1"), "Перевозка $ДАТА$");
    form->NDS->setText(QStringLiteral("20"));
    form->OKBtn->click();
    pdProcessDeletes();
    // The form is deleted by now and its pointer dangles; from here on only the desktop and the
    // database may be asked.
    EXPECT_EQ(desk->FindChildWindow("PDSettingsForm1"), nullptr);
    EXPECT_EQ(firmColumn("CLT_PD_1"), "не записано");
}

TEST_F(PDSettingsWindow, TokensGoIntoTheFieldWithTheFocus)
{
    TPDSettingsForm* form = open();
    ASSERT_NE(form, nullptr);
    struct Case {
        QLineEdit* field;
        const char* token;
        const char* dialog;  // "" when inserted
    };
    // The same token can be refused in one field and accepted in another: $ЗАКАЗ$ brings up a hint
    // in CommonPaymentOrder but goes into SinglePaymentOrder.
    const QList<Case> cases = {
        {form->CommonPaymentOrder, "$ЗАКАЗ$", "Подсказка"},
        {form->CommonPaymentOrder, "$СЧЕТ$", ""},
        {form->SinglePaymentOrder, "$ЗАКАЗ$", ""},
        {form->WRK_PD[2], "$ФРМ_КЛТ$", ""},
        {form->MeasureName, "$ДАТА$", "Подсказка"},
    };
    for (const Case& c : cases) {
        c.field->clear();
        // InsertToken is not told the field; it finds its target by the focus.
        c.field->setFocus();
        // A new answerer for each case, so titles holds only this case's dialogs.
        test::ModalAnswerer ok;
        form->InsertToken(QString::fromUtf8(c.token));
        const bool inserted = QString::fromUtf8(c.dialog).isEmpty();
        EXPECT_EQ(c.field->text(), inserted ? QString::fromUtf8(c.token) : QString()) << c.token;
        EXPECT_EQ(ok.titles, inserted ? QStringList{} : QStringList{QString::fromUtf8(c.dialog)}) << c.token;
    }
}

TEST_F(PDSettingsWindow, SharedNumberingFromTheFirmListAndPresets)
{
    TPDSettingsForm* form = open();
    ASSERT_NE(form, nullptr);
    form->CLT_Firm->setCurrentText(QStringLiteral("ООО «Вектор»"));
    EXPECT_FALSE(form->Numeration->isChecked());
    TUserFirmGroupForm* list = form->NumerationEditBtnClick();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Mode, 2);
    EXPECT_EQ(list->CurFirm, "ООО «Вектор»");
    ASSERT_EQ(list->FirmList->count(), 2);
    for (int i = 0; i < list->FirmList->count(); ++i)
        if (list->FirmList->item(i)->text() == u"ИП Сидоров")
            list->FirmList->item(i)->setCheckState(Qt::Checked);
    // Accepting the list hands the chosen IDs to the settings form's FirmList and ticks
    // Numeration.
    list->OKBtn->click();
    pdProcessDeletes();
    EXPECT_TRUE(form->Numeration->isChecked());
    QStringList ids = form->FirmList.split(u',');
    // The order of the IDs is not part of the check, so both lists are sorted, as strings. Firm 1
    // is expected although the test ticks only the other firm.
    ids.sort();
    QStringList expected = {QStringLiteral("1"), QString::number(sidorov)};
    expected.sort();
    EXPECT_EQ(ids, expected);
    // Saves with the form left open, as the test goes on using it.
    ASSERT_TRUE(form->OKBtnClick(false));
    EXPECT_EQ(firmColumn("Numeration"), form->FirmList);

    // A preset made from the fields through the menu, applied later.
    form->CLT_PD[0]->setText(QStringLiteral("Шаблонная строка"));
    {
        // Any dialog other than the name box is accepted too, so an unexpected one cannot hang the
        // test; the check of titles then reports it.
        test::ModalAnswerer name([](QDialog* d) {
            if (auto* box = qobject_cast<TInputBoxForm*>(d)) {
                box->InputText->setText(QStringLiteral("Рейсы"));
                box->OKBtn->click();
            } else {
                d->accept();
            }
        });
        form->NewPDPresetBtn->trigger();
        EXPECT_EQ(name.titles, QStringList{"Новый шаблон"});
    }
    const int index = form->PresetList->findText(QStringLiteral("Рейсы"));
    ASSERT_GE(index, 0);
    EXPECT_EQ(form->PresetList->currentIndex(), -1);
    // Changed on purpose, so the text seen after ApplyPreset can only have come from the preset.
    form->CLT_PD[0]->setText(QStringLiteral("другое"));
    form->PresetList->setCurrentIndex(index);
    form->ApplyPreset();
    EXPECT_EQ(form->CLT_PD[0]->text(), "Шаблонная строка");
    {
        test::ModalAnswerer yes([](QDialog* d) {
            if (auto* q = qobject_cast<TMessageQuestion*>(d))
                q->YesBtn->click();
            else
                d->accept();
        });
        form->RemovePDPresetBtn->trigger();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение удаления"});
    }
    EXPECT_EQ(form->PresetList->findText(QStringLiteral("Рейсы")), -1);
    // The combo box alone would not prove the deletion, so the table is searched by the preset's
    // name as well.
    Query gone(m_db->db(), QStringLiteral("select count(*) as N from SMS where ServiceLogin='Рейсы'"));
    gone.open();
    EXPECT_EQ(gone.integer("N"), 0);

    // Closing the settings closes the firm list opened from them.
    ASSERT_NE(form->NumerationEditBtnClick(), nullptr);
    EXPECT_NE(desk->FindChildWindow("PDFirmGroupForm1"), nullptr);
    form->CancelBtn->click();
    pdProcessDeletes();
    // A second pass for deletions posted while the first was running, as closing the settings
    // closes the firm list in turn.
    pdProcessDeletes();
    EXPECT_EQ(desk->FindChildWindow("PDSettingsForm1"), nullptr);
    EXPECT_EQ(desk->FindChildWindow("PDFirmGroupForm1"), nullptr);
}
