// "Выгрузка XML для ЭДО" driven through its controls from the client
// document journal: "Выгрузить в ЭДО" on one document opens the dialog
// with its pages filled; an emptied required field is told on its page;
// "Сохранить как" twice writes two files and stays open, "Выгрузить"
// writes, marks the document sent and closes; a batch goes into a folder
// with the refused counted; the sent mark needs the marks' right; the
// transfer documents written meet the published schema; F1; the texts at 9
// and 12 pt.
#include "documents/windows/DocumentsCommands.h"
#include "documents/windows/PDLogUnit.h"
#include "edo/windows/ExportXMLUnit.h"
#include "journal/windows/JournalCommands.h"
#include "platform/db/Query.h"
#include "platform/ini/Windows1251.h"
#include "shell/Clock.h"
#include "shell/ReferenceCaches.h"
#include "shell/SettingsStore.h"
#include "shell/windows/DesktopUnit.h"
#include "SchemaCheck.h"
#include "support/LayoutCheck.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

namespace {

// Runs the event queue three times, since handling one event can post others. Deferred deletes are
// sent by hand because processEvents() called outside a running event loop does not carry them
// out, and an object given to deleteLater() would outlive the call.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace

class ExportXMLWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        ctx.session().UserID = 1;
        Rights& r = ctx.rights();
        r.ACCESS_PD_CLT_LOG = r.ACCESS_PD_CLT_EDIT = r.ACCESS_PD_CLT_DOC = true;
        // An unset variable is an empty string here and becomes "/", so ProgramDir ends with a
        // slash in either case.
        QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
        if (!program.endsWith(u'/'))
            program += u'/';
        ctx.env().ProgramDir = program;
        ctx.env().WorkDir = data.path();
        ctx.env().AppDataDir = data.path();
        // The clock stands still, so the date part of each file name is 20230320, and two names
        // that differ cannot owe it to the time.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2023, 3, 20), QTime(10, 30))));
        ctx.setOpener(opener);
        ctx.setMessages(messages);
        db::Database& d = m_db->db();
        Query(d, QStringLiteral("update Фирмы set Firm='ООО «Вектор»', FirmFullName='Общество «Вектор»', INNKPP='7701234567/770101001', "
                                "Address='г. Москва, ул. Складская, д. 1', BankName='ПАО «Банк»', BIK='044525000', "
                                "CorAccount='30101810400000000225', BankAccount='40702810900000001234', DirMark='Иванов И.И.', "
                                "ClientBasis='Устава', Active=:A where ID=1"))
            .bind(QStringLiteral("A"), d.dialect().GetBool(true))
            .exec();
        // The firm list goes into the caches after the update above; loaded earlier it would keep
        // the row's former values.
        LoadFirmList(d, ctx.session(), false, ctx.caches());
        // The key ends in the firm's ID, 1. The value comes back in the dialog as the sender's ID
        // and in the names of the files.
        ctx.settings().SaveConstantValue(QStringLiteral("DocExchange_1"), QStringLiteral("2BM-7701234567-770101001"));
        // The two clients differ in name and bank account only: the second has an empty account.
        client = insertClient(QStringLiteral("АО «Клиент»"), QStringLiteral("40702810000000000001"));
        other = insertClient(QStringLiteral("ООО «Другой»"), QString());
        o1 = insertOrder(client, 500000);
        o2 = insertOrder(client, 250000);
        o3 = insertOrder(other, 300000);
        // 750000 kopecks is the sum of the first two orders, 500000 + 250000. The transfer
        // document and the invoice can share these orders because each kind is linked through a
        // column of its own.
        upd = insertDoc(4, client, 7, 750000, {o1, o2});
        invoice = insertDoc(1, client, 8, 750000, {o1, o2});
        otherUpd = insertDoc(4, other, 9, 300000, {o3});
        desk = std::make_unique<TDesktopForm>(ctx);
        ui::SetApplicationErrorReporter([this](const QString& message) { errors << message; });
        BindJournalCommands(*desk);
        BindDocumentsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1366, 768);
        // isVisible() is true only when the parents are shown too, so the desk has to be on screen
        // before a test asks about a button of the journal.
        desk->show();
        QApplication::setActiveWindow(desk.get());
        settle();
    }
    // The desk goes while the error list still exists. Left to the members' own destruction it
    // would go after the list, which is declared below it, and an error reported during closing
    // would be added to a dead object.
    void TearDown() override { desk.reset(); }

    // The name fills both the short and the full name. Tax number, address and exchange ID are the
    // same for every client made here, so the tests tell clients apart by name or row ID.
    int insertClient(const QString& name, const QString& account)
    {
        Query q(m_db->db(), QStringLiteral("insert into Клиенты (Организация, ПолноеНаим, ИННКПП, Адрес, РС, Банк, БИК, КС, DocExchange, Активно) "
                                           "values (:N, :N, '7712345678/771201001', 'г. Тверь, пр. Ленина, 5', :R, 'Банк', "
                                           "'044525111', '30101810400000000111', '2BM-7712345678', :A)"));
        q.bind(QStringLiteral("N"), name).bind(QStringLiteral("R"), account).bind(QStringLiteral("A"), m_db->db().dialect().GetBool(true)).exec();
        return int(q.lastInsertId());
    }
    // Takes the sum in kopecks: 500000 is 5000 roubles. An order is two rows, the order itself and
    // its payment row that holds the price. The document links start at 0, meaning no document
    // yet; insertDoc() sets them.
    int insertOrder(int who, qint64 kopecks)
    {
        db::Database& d = m_db->db();
        Query q(d, QStringLiteral("insert into Заказы (Клиент_ID, Фирма_ID, НачалоЗаказа, ОкончаниеЗаказа, Загрузка, Разгрузка, "
                                  "Водитель_ID, Автомобиль_ID, ТипТС_ID, Счет_ID, СФ_ID, Акт_ID, УПД_ID, Версия) "
                                  "values (:C, 1, :B, :B, 'Москва', 'Химки', 0, 0, 0, 0, 0, 0, 0, 0)"));
        q.bind(QStringLiteral("C"), who).bind(QStringLiteral("B"), QDateTime(QDate(2023, 3, 14), QTime(9, 0))).exec();
        const int id = int(q.lastInsertId());
        Query p(d, QStringLiteral("insert into Оплата (Заказ_ID, СуммаКлиенту, ВалютаКлт, Валюта_ID, Нал, ОплатаКлиента) "
                                  "values (:ID, :S, 0, 1, 1, :N)"));
        p.bind(QStringLiteral("ID"), id)
            .bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(kopecks)))
            .bind(QStringLiteral("N"), d.dialect().GetBool(false))
            .exec();
        return id;
    }
    // Stores a document unsent, at 20 % VAT, dated three days before the test clock, and then ties
    // the orders to it. The sum is given by the caller and not added up from the orders, so the
    // two have to be kept equal by hand.
    int insertDoc(int kind, int who, int number, qint64 kopecks, const QList<int>& orders)
    {
        Query q(m_db->db(), QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, Фир_ID, НомерДок, Постфикс, ДатаДок, СуммаДок, "
                                           "СуммаОплач, Налог, NDSRule, ByOrderID, ПдрДок, TarifMode, ContractType, Sent) "
                                           "values (:K, :C, 1, :N, '', :D, :S, 0, 20, 0, 0, :T, :F, 1, :F)"));
        q.bind(QStringLiteral("K"), kind)
            .bind(QStringLiteral("C"), who)
            .bind(QStringLiteral("N"), number)
            .bind(QStringLiteral("D"), QDateTime(QDate(2023, 3, 17), QTime(0, 0)))
            .bind(QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(kopecks)))
            .bind(QStringLiteral("T"), m_db->db().dialect().GetBool(true))
            .bind(QStringLiteral("F"), m_db->db().dialect().GetBool(false))
            .exec();
        const int id = int(q.lastInsertId());
        // The link depends on the kind: 1 goes to the invoice column, 3 to the act column and any
        // other number to the transfer document column. The tests here pass 1 and 4.
        const char* link = kind == 1 ? "Счет_ID" : kind == 3 ? "Акт_ID" : "УПД_ID";
        // A column name cannot be a bound parameter, so it is put into the text; it comes from the
        // three literals above.
        for (int o : orders)
            Query(m_db->db(), QStringLiteral("update Заказы set %1=%2 where ID=%3").arg(QString::fromUtf8(link)).arg(id).arg(o)).exec();
        return id;
    }
    // Asks the database on each call, so the answer is what was stored and not what the journal or
    // the dialog shows.
    bool sent(int id)
    {
        Query q(m_db->db(), QStringLiteral("select Sent from Платежи where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        return q.boolean(QStringLiteral("Sent"));
    }
    // Opens the journal as its menu command does. The result is null when the command does not run
    // or another window is active, so callers assert on it first. The period is set, and the
    // events run, before returning, because select() can find only documents already among the
    // journal's rows.
    TPDLogForm* journal()
    {
        if (!desk->RunCommand(cmd::PDManagerBtn))
            return nullptr;
        settle();
        auto* j = qobject_cast<TPDLogForm*>(desk->ActiveChild());
        if (j)
            j->SetPeriod(7);
        settle();
        return j;
    }
    // Null means no export window is open, which is how the tests check that it closed. Call
    // settle() first, or a window that is still closing may be found.
    TExportXMLForm* dialog()
    {
        for (TChildForm* c : desk->ChildWindows())
            if (auto* w = qobject_cast<TExportXMLForm*>(c))
                return w;
        return nullptr;
    }
    // Select without Clear adds each row to those already chosen, which is why the old selection
    // is dropped first. An index in Rows() is taken as the table row. An ID absent from the
    // journal is skipped silently, so a wrong period shows up only as a smaller selection.
    void select(TPDLogForm* j, const QList<int>& ids)
    {
        j->Actions->clearSelection();
        for (int r = 0; r < j->Rows().size(); ++r)
            if (ids.contains(j->Rows()[r].id))
                j->Actions->setCurrentCell(r, 1, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Looks into the one folder without its subfolders, sorted by name.
    QStringList files(const QString& dir)
    {
        return QDir(dir).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    }

    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    test::TempDir data;
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::unique_ptr<TDesktopForm> desk;
    QStringList errors;
    int client = 0, other = 0, o1 = 0, o2 = 0, o3 = 0, upd = 0, invoice = 0, otherUpd = 0;
};

// One window lives through the whole test, so the order of steps matters: the file count grows
// from 0 to 2 with the two saves and to 3 with the export, after which the window must be gone.
TEST_F(ExportXMLWindow, OneDocumentCheckedSavedTwiceThenExported)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(j->ExportXMLBtn->isVisible());
    select(j, {upd});
    QTest::mouseClick(j->ExportXMLBtn, Qt::LeftButton);
    settle();
    TExportXMLForm* w = dialog();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), u"Выгрузка XML для ЭДО");
    EXPECT_EQ(w->Edit("edDocNumber")->text(), "7");
    EXPECT_EQ(w->Edit("edSenderID")->text(), "2BM-7701234567-770101001");
    EXPECT_EQ(w->Edit("edRecipientID")->text(), "2BM-7712345678");
    EXPECT_EQ(w->Edit("edRecipientINN")->text(), "7712345678");
    // Both orders together: 5000 + 2500 = 7500. VAT is inside the price, so the sum without it is
    // 7500 / 1.2 = 6250.
    EXPECT_EQ(w->Edit("edGoodCost")->text(), "7500");
    EXPECT_EQ(w->Edit("edGoodWoNDS")->text(), "6250");
    EXPECT_EQ(w->edGoodNDS->currentText(), "20%");
    EXPECT_EQ(w->edSignType->currentText(), "Представитель юридического лица");
    EXPECT_EQ(w->Edit("edSignFoundation")->text(), "на основании Устава");
    EXPECT_TRUE(w->Edit("edSignOrg")->isEnabled());
    EXPECT_TRUE(w->SetSentDoc->isChecked());
    EXPECT_EQ(w->Edit("edGoodName")->text(), "(несколько услуг)");

    // The signer's kind changes what is asked; the code of an entrepreneur.
    w->edSignType->setCurrentIndex(0);
    EXPECT_FALSE(w->Edit("edSignOrg")->isEnabled());
    w->edSignType->setCurrentIndex(2);
    // The limit follows the kind at once: 100 characters for the first kind, nine for the second.
    // The company kind is chosen last because the file written below is searched for the client as
    // an organisation.
    w->edRecipientType->setCurrentIndex(0);
    EXPECT_EQ(w->Edit("edRecipientCode")->maxLength(), 100);
    w->edRecipientType->setCurrentIndex(1);
    EXPECT_EQ(w->Edit("edRecipientCode")->maxLength(), 9);

    // Detail off: one line of the service title.
    w->UseDetails->click();
    EXPECT_EQ(w->Edit("edGoodName")->text(), "Транспортные услуги");
    EXPECT_EQ(w->Edit("edGoodCost")->text(), "7500");
    // A second click puts the detail back for the files written below.
    w->UseDetails->click();

    // A required field emptied: told on its page, nothing written.
    QStringList asked;
    // Replaces the modal save dialog. It records the proposed name and answers with the same name
    // inside the temporary folder, so an empty list also proves that the check of required fields
    // comes before the question.
    w->AskSaveFile = [&](const QString& proposed) {
        asked << proposed;
        return QDir(data.path()).filePath(QFileInfo(proposed).fileName());
    };
    w->Edit("edSenderID")->clear();
    QTest::mouseClick(w->OKBtn, Qt::LeftButton);
    EXPECT_EQ(messages->last(), "Не заполнено обязательное поле!");
    EXPECT_EQ(w->Pager->currentIndex(), 1);
    EXPECT_TRUE(asked.isEmpty());
    // The field was emptied above, so the typed text is its whole value again; without it the
    // saves below would be refused too.
    QTest::keyClicks(w->Edit("edSenderID"), "2BM-7701234567-770101001");

    // "Сохранить как" twice: two files, the window stays.
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    settle();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(QFileInfo(asked[0]).fileName().startsWith("ON_NSCHFDOPPR_2BM-7712345678_2BM-7701234567-770101001_20230320_"));
    // With equal names the second save would overwrite the first and only one file would be left.
    EXPECT_NE(asked[0], asked[1]);
    EXPECT_EQ(files(data.path()).size(), 2);
    ASSERT_NE(dialog(), nullptr);
    // Saving under a name already marks the document as sent, since the mark's box is ticked and
    // the user has the right; it does not wait for the final export.
    EXPECT_TRUE(sent(upd));

    // "Выгрузить": written and closed.
    QTest::mouseClick(w->OKBtn, Qt::LeftButton);
    settle();
    EXPECT_EQ(files(data.path()).size(), 3);
    EXPECT_EQ(dialog(), nullptr);
    QFile f(QDir(data.path()).filePath(files(data.path()).first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = fromWindows1251(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("СтТовУчНалВсего=\"7500\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("НаимОрг=\"АО «Клиент»\"")));
    // Each file written meets the published schema of its format.
    for (const QString& name : files(data.path()))
        EXPECT_EQ(test::SchemaErrorsOfFile(QDir(data.path()).filePath(name)), QString()) << name.toStdString();
    EXPECT_EQ(errors, QStringList());
}

TEST_F(ExportXMLWindow, ABatchIntoAFolderCountsTheRefused)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    select(j, {upd, invoice, otherUpd});
    // The name is joined without a separator, so it counts on path() ending with a slash.
    const QString folder = data.path() + QStringLiteral("batch");
    QDir().mkpath(folder);
    QStringList titles;
    j->AskExportFolder = [&](const QString& title) {
        titles << title;
        return folder;
    };
    // Taken away after the desk has applied the rights, so the export has to look at the right
    // when it runs.
    ctx.rights().ACCESS_PD_CLT_DOC = false;  // no sent marks without the right
    QTest::mouseClick(j->ExportXMLBtn, Qt::LeftButton);
    settle();
    EXPECT_EQ(titles, QStringList{"Выгрузка XML для ЭДО (3 документа)"});
    // The three chosen documents are all accounted for: 2 written and 1 refused. A refusal does
    // not stop the others.
    EXPECT_EQ(messages->last(), "Выгружено документов:  <b>2</b><br><br>Отказано документов:  <b>1</b>");
    const QStringList written = files(folder);
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written.filter("ON_SCHET_").size(), 1);
    for (const QString& name : written.filter("ON_NSCHFDOPPR_"))
        EXPECT_EQ(test::SchemaErrorsOfFile(QDir(folder).filePath(name)), QString()) << name.toStdString();
    EXPECT_FALSE(sent(upd));
    EXPECT_EQ(dialog(), nullptr);

    // Cancelled folder: nothing.
    j->AskExportFolder = [](const QString&) { return QString(); };
    // An empty folder name stands for a cancelled choice. The list is cleared first because the
    // summary of the first batch is still in it; after cancelling not even a summary of zero
    // documents may appear.
    messages->shown.clear();
    QTest::mouseClick(j->ExportXMLBtn, Qt::LeftButton);
    EXPECT_TRUE(messages->shown.isEmpty());
    EXPECT_EQ(errors, QStringList());
}

TEST_F(ExportXMLWindow, FitsItsTextsAndOpensItsHelp)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    select(j, {upd});
    for (const int points : {9, 12}) {
        // Holds for one pass of the loop, and the window is opened anew inside it, so its layout
        // is built at that size.
        const test::AppFontSize font(points);
        j->PDExportXMLBtn->trigger();
        settle();
        TExportXMLForm* w = dialog();
        ASSERT_NE(w, nullptr);
        for (int page = 0; page < w->Pager->count(); ++page) {
            // A tab page gets its real size when it is the current one, so each page is brought up
            // and laid out before its texts are measured.
            w->Pager->setCurrentIndex(page);
            test::SettleLayouts();
            EXPECT_EQ(test::TextFaults(w), QStringList()) << points << " page " << page;
        }
        QTest::keyClick(w, Qt::Key_F1);
        ctx.env().Settings.serviceHost = QStringLiteral("kv.example");
        QTest::mouseClick(w->TestFileBtn, Qt::LeftButton);
        EXPECT_EQ(opener->opened.last(), "https://kv.example/docs/forms/validation-xml");
        // Closed before the next pass, or dialog() could return this window with its old font
        // size.
        w->CloseWindow();
        settle();
    }
    EXPECT_EQ(errors, QStringList());
}

// A name typed in the save dialog without its extension gets ".xml".
TEST_F(ExportXMLWindow, ANameTypedWithoutExtensionIsSavedAsXml)
{
    TPDLogForm* j = journal();
    ASSERT_NE(j, nullptr);
    select(j, {upd});
    QTest::mouseClick(j->ExportXMLBtn, Qt::LeftButton);
    settle();
    TExportXMLForm* w = dialog();
    ASSERT_NE(w, nullptr);
    w->SaveFolder = data.path();
    bool answered = false;
    QTimer poll;
    poll.setInterval(20);
    // The real save dialog is modal, so the click below does not return until it is closed. The
    // timer fires inside the dialog's own event loop and keeps trying until a file dialog is the
    // active modal widget.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // Stopped before accepting, so that a further tick cannot answer a second time.
        poll.stop();
        d->selectFile(QDir(data.path()).filePath(QStringLiteral("УПД для оператора")));
        // accept() is protected in QFileDialog and public in QDialog; through the base pointer the
        // virtual call still reaches the file dialog's own version.
        static_cast<QDialog*>(d)->accept();
        answered = true;
    });
    poll.start();
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    settle();
    // False here means that no file dialog was ever seen, which tells that failure from a wrong
    // file name.
    EXPECT_TRUE(answered);
    const QString typed = QDir(data.path()).filePath(QStringLiteral("УПД для оператора"));
    EXPECT_TRUE(QFileInfo::exists(typed + QStringLiteral(".xml")));
    EXPECT_FALSE(QFileInfo::exists(typed));
}
