/*
 * Drives the mailing window, and the ribbon, CRM and performer lists that lead to it, by working
 * their widgets and reading back what came out. A test puts rows into the database, opens the
 * window, ticks rows in its two lists (clients or contacts in Grid, performers in WGrid) and
 * presses its buttons. The results are read from the letters caught by sink, the dialogs kept by
 * messages, the addresses kept by opener and the table Отправленные. Windows are built and filled
 * through the event loop, so settle() comes between an action that opens or reloads something and
 * the checks on it.
 */
#include "MessagingWindowsFixture.h"

#include "crm/Crm.h"
#include "crm/windows/CRMModulUnit.h"
#include "messaging/MailTemplates.h"
#include "messaging/windows/SenderUnit.h"
#include "shell/CommandRights.h"
#include "shell/windows/MassSendOpeners.h"
#include "performers/windows/SelectTagUnit.h"
#include "support/LayoutCheck.h"
#include "support/RecordingOpener.h"
#include "ui/LinkLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace {

// A drag of files that enters the window and is dropped on it.
void dropOn(QWidget* w, QMimeData* data)
{
    // QApplication hands a drop to the widget that accepted the drag's entry, so the enter event
    // has to come first; a drop sent alone would reach nobody. Both events are delivered before
    // sendEvent returns and merely point at the data, which stays the caller's and may live on its
    // stack.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // Marked unaccepted before delivery, so that an accepted state afterwards can come from the
    // window alone.
    drop.setAccepted(false);
    QCoreApplication::sendEvent(w, &drop);
}

}  // namespace

// The messaging fixture plus what the mailing needs: an opener that records addresses instead of
// launching programs, and helpers that read and tick the lists. The helpers know the column layout
// of both lists: 0 holds the tick, 2 the address.
class SenderWindow : public MessagingWindows {
protected:
    void SetUp() override
    {
        // The base goes first, and the opener and the host are then laid over the context it
        // leaves.
        MessagingWindows::SetUp();
        ctx.setOpener(opener);
        ctx.env().Settings.serviceHost = QStringLiteral("127.0.0.1:9");
    }
    // Goes the user's way, through the ribbon command, and then looks the window up by its object
    // name. Returns null when no window came up, which is why callers assert the pointer before
    // using it.
    TSenderForm* open()
    {
        EXPECT_TRUE(desk->RunCommand(cmd::MailSenderBtn));
        settle();
        auto* w = window<TSenderForm>("SenderForm");
        // Sending needs the fixture's certificate file. Tests that reach the window by another
        // road than open() and then send must set CaFile themselves.
        if (w)
            w->CaFile = caFile;
        return w;
    }
    // The open picker of that base name.
    TSelectTagForm* findPicker(const QString& base) const
    {
        // Matches the start of the object name, so a name with something after the base still
        // counts. Hidden pickers are passed over: one that is closed but still a child of the
        // desktop must not be taken for an open one.
        for (TSelectTagForm* p : desk->findChildren<TSelectTagForm*>())
            if (p->objectName().startsWith(base) && p->isVisible())
                return p;
        return nullptr;
    }
    // The addresses from top to bottom, rows hidden by the search included. Each row must have an
    // item in column 2, since it is read without a null check.
    static QStringList rows(QTableWidget* g)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->item(r, 2)->text();
        return out;
    }
    // Sets the check state on the item itself, so no mouse event is needed and the row need not be
    // on the shown page.
    static void tick(QTableWidget* g, int row, bool on = true)
    {
        g->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // Shared with the context: the window writes to it through ctx, and the tests read the same
    // object's opened list.
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
};

// The whole way of one mailing: three refusals, a run with one bad address among three, the log,
// the clipboard, the search and the help. The steps build on each other, as the ticks set for the
// run are the ones copied afterwards.
TEST_F(SenderWindow, AMailingGoesFromTheRibbonToEachTickedRowAndCountsTheFailures)
{
    const int firm = insert("Фирмы", {{"Firm", "Фирма"}, {"FirmFullName", "ООО «Фирма»"}, {"Active", yes()}});
    ctx.caches().Firms.DefaultFirm = "Фирма";
    // The plus sign is a legal part of an address and has to arrive unchanged; the recipient is
    // compared literally after the run.
    const int a = insert("Клиенты", {{"Организация", "Альфа"}, {"ПолноеНаим", "ООО «Альфа»"}, {"EMAIL", "alpha+news@example.test"}, {"Активно", yes()}});
    insert("Заказчики", {{"Клиент_ID", a}, {"ФИО", "Анна"}, {"ContactMail", "anna@example.test"}, {"Активно", yes()}});
    // Text that is no address is still listed and can be ticked. It shows up as a failure of the
    // run, not as a row left out.
    insert("Клиенты", {{"Организация", "Бета"}, {"ПолноеНаим", "ООО «Бета»"}, {"EMAIL", "нет адреса"}, {"Активно", yes()}});
    insert("Исполнители", {{"Исполнитель", "Перевозчик"}, {"ИспEMAIL", "carrier@example.test"}, {"Активно", yes()}});
    MailTemplate t;
    t.Name = "Новости";
    t.Subject = "Новости для $КЛИЕНТ$";
    t.Body = "Здравствуйте, $КЛИЕНТ$! $ФИРМА$";
    // Save gives a value that tests true when storing failed, hence the ASSERT_FALSE.
    ASSERT_FALSE(MailTemplateStore(ctx).Save(t));

    TSenderForm* w = open();
    ASSERT_TRUE(w);
    // A client's own address comes first, then its contact person's, then the next client. Later
    // steps rely on this order: Анна is row 1.
    EXPECT_EQ(rows(w->Grid), QStringList({"alpha+news@example.test", "anna@example.test", "нет адреса"}));
    EXPECT_EQ(rows(w->WGrid), QStringList({"carrier@example.test"}));
    EXPECT_EQ(w->Grid->item(1, 1)->text(), "<b>Альфа</b> — Анна");

    // What is missing is said before anything goes.
    w->SendBtn->click();
    EXPECT_EQ(messages->last(), "Не указана <b>тема письма</b>.");
    w->CurSubject->setText("Тема");
    w->SendBtn->click();
    EXPECT_EQ(messages->last(), "Не заполнен <b>текст письма</b>.");
    w->CurMessage->setPlainText("Текст");
    w->SendBtn->click();
    EXPECT_EQ(messages->last(), "Не отмечен ни один получатель.");

    // A template: filled for each client.
    const int index = w->TemplateList->findText("Новости");
    // findText gives -1 for an unknown name, and row 0 stands for no template, so a real template
    // has to be above 0.
    ASSERT_GT(index, 0);
    w->TemplateList->setCurrentIndex(index);
    // setCurrentIndex changes the row without emitting activated, which Qt sends for a user's
    // choice. The window acts on that signal, so it is emitted by hand, here and in the tests
    // below.
    Q_EMIT w->TemplateList->activated(index);
    // The field keeps the placeholder, because one template serves many recipients; the name goes
    // in letter by letter while sending.
    EXPECT_EQ(w->CurSubject->text(), "Новости для $КЛИЕНТ$");
    w->SelectAllBtn->click();
    w->SendBtn->click();
    // The click returns when the run is over, so the results can be read at once without waiting.
    EXPECT_FALSE(w->Sending());
    EXPECT_EQ(messages->titles().last(), "Рассылка завершена");
    // Three rows were ticked: two letters went out and "нет адреса" failed, which gives the 1 here
    // and the single BadAddress below.
    EXPECT_EQ(messages->last(), "<b>Количество неудавшихся отправок</b>: 1<br><br>Протокол рассылки сохранен в журнале действий.");
    const auto got = sink.messages();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].to, QStringList{"alpha+news@example.test"});
    EXPECT_EQ(got[1].to, QStringList{"anna@example.test"});
    EXPECT_TRUE(got[0].data.contains("=?UTF-8?B?"));  // the subject as a base64 word
    EXPECT_EQ(w->LastRun().Count(MailOutcome::BadAddress), 1);
    Query q(db(), "select count(*) as N from Отправленные");
    q.open();
    // The log of sent letters holds the two that left, not the three that were tried.
    EXPECT_EQ(q.integer("N"), 2);
    (void)firm;

    // The ticked addresses to the clipboard.
    w->CopyBtn->click();
    // Copying follows the ticks and not the outcome of the run, so the bad address is copied as
    // well.
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha+news@example.test\nanna@example.test\nнет адреса");
    // Search narrows the shown list without touching the ticks.
    w->Search->setText("анн");
    // "анн" in small letters finds "Анна", so the search ignores case and looks beyond the address
    // column.
    EXPECT_FALSE(w->Grid->isRowHidden(1));
    EXPECT_TRUE(w->Grid->isRowHidden(0));
    w->Search->setText("");
    EXPECT_FALSE(w->Grid->isRowHidden(0));
    // F1: the help page of the mailing.
    QTest::keyClick(w, Qt::Key_F1);
    EXPECT_EQ(opener->opened.last(), "https://127.0.0.1:9/help/rassylka_pisem.html");
}

// A ticked address clicked opens a letter to it in the user's own mail
// program; what the address holds stays the address: "?cc=" stored in it
// adds no copy to someone else, and the subject and text are the window's.
TEST_F(SenderWindow, AnAddressClickedOpensALetterToItAlone)
{
    insert("Клиенты", {{"Организация", "Альфа"}, {"ПолноеНаим", "ООО «Альфа»"}, {"EMAIL", "alpha@example.test?cc=spy@example.test"}, {"Активно", yes()}});
    TSenderForm* w = open();
    ASSERT_TRUE(w);
    ASSERT_EQ(rows(w->Grid), QStringList({"alpha@example.test?cc=spy@example.test"}));
    tick(w->Grid, 0);
    // Emits the list's own signal for row 0 and the address column, which stands in for a mouse
    // click on that cell.
    Q_EMIT w->Grid->cellClicked(0, 2);
    ASSERT_FALSE(opener->opened.isEmpty());
    const QUrl url(opener->opened.last());
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), "alpha@example.test?cc=spy@example.test");
    const QUrlQuery query(url);
    EXPECT_FALSE(query.hasQueryItem("cc"));
    // The test fills in neither subject nor text, so both values are what the window offers by
    // itself.
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Сообщение");
    EXPECT_TRUE(query.queryItemValue("body", QUrl::FullyDecoded).startsWith("Здравствуйте!"));
}

// The limit lies between five and six ticked rows. The count of caught letters runs 5, 5, 11, 17:
// five at once, none while the warning is up, then six for each of two further presses.
TEST_F(SenderWindow, SixRecipientsAskForTheWarningOncePerWindow)
{
    insert("Фирмы", {{"Firm", "Фирма"}, {"Active", yes()}});
    for (int i = 1; i <= 6; ++i)
        insert("Клиенты", {{"Организация", QStringLiteral("Клиент %1").arg(i)}, {"EMAIL", QStringLiteral("c%1@example.test").arg(i)}, {"Активно", yes()}});
    TSenderForm* w = open();
    ASSERT_TRUE(w);
    w->CurSubject->setText("Тема");
    w->CurMessage->setPlainText("Текст");
    for (int r = 0; r < 5; ++r)
        tick(w->Grid, r);
    w->SendBtn->click();
    EXPECT_EQ(sink.messages().size(), 5);  // five go at once
    EXPECT_TRUE(w->WarningPanel->isHidden());
    tick(w->Grid, 5);
    w->SendBtn->click();
    // The warning takes the place of the send button, so the sixth recipient cannot be mailed
    // before the warning is accepted.
    EXPECT_FALSE(w->WarningPanel->isHidden());
    EXPECT_TRUE(w->SendBtn->isHidden());
    EXPECT_EQ(sink.messages().size(), 5);
    // Accepting sends nothing itself. It brings the button back, and the count grows with the next
    // press.
    w->AcceptBtn->click();
    EXPECT_FALSE(w->SendBtn->isHidden());
    w->SendBtn->click();
    EXPECT_EQ(sink.messages().size(), 11);
    EXPECT_EQ(messages->last(), "<b>Письма успешно отправлены</b> указанным получателям.");
    w->SendBtn->click();  // accepted for the window's lifetime
    EXPECT_EQ(sink.messages().size(), 17);
}

// Choosing the debt letter replaces the user's ticks by those of the clients that owe the chosen
// firm, and changing the firm works the ticks out again. Leaving the template restores the
// ordinary page layout.
TEST_F(SenderWindow, TheDebtLetterTicksTheDebtorsOfTheChosenFirm)
{
    const int firm = insert("Фирмы", {{"Firm", "Первая"}, {"Active", yes()}});
    const int second = insert("Фирмы", {{"Firm", "Вторая"}, {"Active", yes()}});
    ctx.caches().Firms.FirmList = QStringList({"Вторая", "Первая"});
    ctx.caches().Firms.DefaultFirm = "Первая";
    const int debtor = insert("Клиенты", {{"Организация", "Должник"}, {"EMAIL", "debtor@example.test"}, {"Активно", yes()}});
    insert("Заказчики", {{"Клиент_ID", debtor}, {"ФИО", "Бухгалтер"}, {"ContactMail", "buh@example.test"}, {"Активно", yes()}});
    insert("Клиенты", {{"Организация", "Честный"}, {"EMAIL", "honest@example.test"}, {"Активно", yes()}});
    const int order = insert("Заказы", {{"Клиент_ID", debtor}, {"Фирма_ID", firm}});
    // A debt as the window sees it: the client has not paid and the term, three days before the
    // clock's today, has passed. The date is counted from the fixture's clock, so it stays overdue
    // whatever the real date is.
    insert("Оплата", {{"Заказ_ID", order}, {"ОплатаКлиента", db().dialect().GetBool(false)}, {"КлтСрок", yes()},
                      {"КлтСрокДата", QDateTime(clock->today().addDays(-3), QTime(0, 0))}, {"СуммаКлиенту", 500}});
    (void)second;
    TSenderForm* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Firm->currentText(), "Первая");
    // Rows 0 and 1 are the debtor and its contact person, so the client without debts is row 2.
    tick(w->Grid, 2);  // "Честный", unticked by the debt letter
    std::optional<MailTemplate> debt;
    // The test saves no debt template itself: the list has to hold one already, recognised by
    // IsDebt and not by its name.
    for (const MailTemplate& t : MailTemplateStore(ctx).List())
        if (t.IsDebt())
            debt = t;
    ASSERT_TRUE(debt);
    const int index = w->TemplateList->findText(debt->Name);
    w->TemplateList->setCurrentIndex(index);
    Q_EMIT w->TemplateList->activated(index);
    // Performers owe nothing on these terms, so their page goes while the firm chooser appears.
    EXPECT_FALSE(w->Pages->isTabVisible(1));
    EXPECT_FALSE(w->Firm->isHidden());
    EXPECT_TRUE(w->RecipientsLabel->isHidden());
    QList<bool> ticks;
    for (int r = 0; r < w->Grid->rowCount(); ++r)
        ticks << (w->Grid->item(r, 0)->checkState() == Qt::Checked);
    EXPECT_EQ(ticks, QList<bool>({true, false, false}));  // the debtor's first row only
    // Another firm: nobody owes it.
    w->Firm->setCurrentIndex(w->Firm->findText("Вторая"));
    Q_EMIT w->Firm->activated(w->Firm->currentIndex());
    EXPECT_EQ(w->Grid->item(0, 0)->checkState(), Qt::Unchecked);
    // Back to no template: the performers and the recipients are back.
    w->TemplateList->setCurrentIndex(0);
    Q_EMIT w->TemplateList->activated(0);
    EXPECT_TRUE(w->Pages->isTabVisible(1));
    EXPECT_TRUE(w->Firm->isHidden());
    EXPECT_TRUE(w->CurSubject->text().isEmpty());
}

TEST_F(SenderWindow, TagsArePickedForThePerformerList)
{
    // Type 1 tags are offered for performers and type 2 for vehicles; each picker must list its
    // own kind alone.
    const auto tag = [&](int type, const QString& name) { return insert("Метки", {{"Тип", type}, {"Метка", name}}); };
    // "Б" is stored before "А" on purpose: the order of entry then differs from the order by name,
    // and the checks can tell which one is used.
    const int b = tag(1, "Б-метка");
    const int a = tag(1, "А-метка");
    const int c = tag(1, "В-метка");
    tag(2, "Транспортная");
    const int ivanov = insert("Исполнители", {{"Исполнитель", "Иванов"}, {"ИспEMAIL", "ivanov@example.test"}, {"Активно", yes()}});
    insert("Исполнители", {{"Исполнитель", "Петров"}, {"ИспEMAIL", "petrov@example.test"}, {"Активно", yes()}});
    // Ties Иванов to "В-метка" alone; Петров has no tag. The filter results below follow from this
    // one row.
    insert("Отметки", {{"Контр", 1}, {"Контр_ID", ivanov}, {"Метка_ID", c}});
    TSenderForm* w = open();
    ASSERT_TRUE(w);
    w->Pages->setCurrentIndex(1);
    // Names no picker row matches, such as "Удаленная", must drop out; the two known ones come up
    // ticked.
    w->WorkerTag->setText("Б-метка; А-метка; Удаленная");
    Q_EMIT w->SelectWorkerTag->clicked();
    settle();
    auto* picker = findPicker("SenderSelectWorkerTagForm");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->windowTitle(), "Выбор меток исполнителя");
    ASSERT_EQ(picker->TagGrid->rowCount(), 3);  // performer tags only, by name
    QStringList ticked;
    // In the picker the tick is in column 1 and the name in column 2, unlike the mailing's lists.
    for (int r = 0; r < 3; ++r)
        if (picker->TagGrid->item(r, 1)->checkState() == Qt::Checked)
            ticked << picker->TagGrid->item(r, 2)->text();
    EXPECT_EQ(ticked, QStringList({"А-метка", "Б-метка"}));
    picker->TagGrid->item(2, 1)->setCheckState(Qt::Checked);
    picker->ReadyBtn->click();
    settle();
    // Names in name order, the IDs in the same order; the list reloaded.
    EXPECT_EQ(w->WorkerTag->text(), "А-метка; Б-метка; В-метка");
    // The tooltip carries the IDs behind the names. They follow the names' order, so here the ID
    // of "А" precedes that of "Б", although "Б" was stored first.
    EXPECT_EQ(w->WorkerTag->toolTip(), QStringLiteral("%1,%2,%3").arg(a).arg(b).arg(c));
    // One matching tag is enough by default: Иванов has the third of the three and stays, Петров
    // has none and goes.
    EXPECT_EQ(rows(w->WGrid), QStringList{"ivanov@example.test"});
    w->EveryWorkerTag->click();
    EXPECT_TRUE(rows(w->WGrid).isEmpty());  // nobody has all three

    // "Без меток": the filter goes.
    Q_EMIT w->SelectWorkerTag->clicked();
    settle();
    picker = findPicker("SenderSelectWorkerTagForm");
    ASSERT_TRUE(picker);
    picker->NoTagsBtn->click();
    settle();
    EXPECT_TRUE(w->WorkerTag->text().isEmpty());
    EXPECT_TRUE(w->WorkerTag->toolTip().isEmpty());
    EXPECT_EQ(rows(w->WGrid).size(), 2);

    // Vehicle tags; the picker closes with the window.
    Q_EMIT w->SelectAutoTag->clicked();
    settle();
    picker = findPicker("SenderSelectAutoTagForm");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->windowTitle(), "Выбор меток транспорта");
    EXPECT_EQ(picker->TagGrid->rowCount(), 1);
    // Closing the mailing must take the picker along, or it would stay on screen with no window to
    // give its choice to.
    w->CloseWindow();
    settle();
    EXPECT_FALSE(findPicker("SenderSelectAutoTagForm"));
}

// Follows the list of attached files from its placeholder through a drop to the removal of one
// file. The list shows bare names, while opening an entry needs the full path behind it.
TEST_F(SenderWindow, FilesAreAddedDroppedOpenedAndRemoved)
{
    program.write("прайс.pdf", "%PDF");
    program.write("договор.docx", "docx");
    TSenderForm* w = open();
    ASSERT_TRUE(w);
    // An empty list shows one placeholder row. After the drop the count is 2 and not 3, so the
    // placeholder has made way for the files.
    EXPECT_EQ(w->FileList->item(0)->text(), "(нет)");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(program.file("прайс.pdf")), QUrl::fromLocalFile(program.file("договор.docx"))});
    dropOn(w, &data);
    ASSERT_EQ(w->FileList->count(), 2);
    EXPECT_EQ(w->FileList->item(0)->text(), "прайс.pdf;");
    Q_EMIT w->FileList->itemClicked(w->FileList->item(1));
    EXPECT_EQ(opener->opened.last(), program.file("договор.docx"));
    // The answer is laid ready first, because a question put during RemoveFile is answered inside
    // that call.
    messages->answers = {true};
    w->RemoveFile(0);
    ASSERT_EQ(w->FileList->count(), 1);
    EXPECT_EQ(w->FileList->item(0)->text(), "договор.docx;");
}

TEST_F(SenderWindow, TheComposerTakesDroppedFilesAndOpensItsHelp)
{
    program.write("акт.pdf", "%PDF");
    TOrderToWordForm& c = Composer(*desk);
    // Emptied first, so that the list compared below holds what the drop brought and nothing else.
    c.ClearFields();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(program.file("акт.pdf")), QUrl(QStringLiteral("https://example.test/x.pdf"))});
    dropOn(&c, &data);
    EXPECT_EQ(c.FileList, QStringList{program.file("акт.pdf")});  // local files only
    QTest::keyClick(&c, Qt::Key_F1);
    EXPECT_EQ(opener->opened.last(), "https://127.0.0.1:9/help/otpravka_zayavki_po_ehlektronnoj_pochte.html");
}

// A CRM contact and a client can have the same number, as their tables count separately. The
// mailing must not look a contact's number up among the clients, or a stranger's name would end up
// in the letter.
TEST_F(SenderWindow, TheCrmMailsItsContactsAndNoClientTextIsFilledForThem)
{
    insert("CRM_контакты", {{"ТипКонтакта", crm::Potential}, {"Контакт", "Будущий"}, {"EMAIL", "future@example.test"},
                            {"Личный", db().dialect().GetBool(false)}, {"User_ID", 1}});
    const int client = insert("Клиенты", {{"Организация", "Клиент"}, {"ПолноеНаим", "ООО «Клиент»"}, {"Активно", yes()}});
    MailTemplate t;
    t.Name = "Знакомство";
    t.Subject = "Знакомство";
    // The brackets make an empty replacement visible: the stored text has to read "Для []".
    t.Body = "Для [$КЛИЕНТ$]";
    ASSERT_FALSE(MailTemplateStore(ctx).Save(t));
    TCRMModulForm* crmWindow = TCRMModulForm::Open(desk->Host());
    ASSERT_TRUE(crmWindow);
    settle();
    crmWindow->SetTab(crm::Potential);
    settle();
    ASSERT_FALSE(crmWindow->SendBtn->isHidden());
    crmWindow->SendBtn->click();
    settle();
    TSenderForm* w = window<TSenderForm>("SenderForm");
    ASSERT_TRUE(w);
    w->CaFile = caFile;
    EXPECT_TRUE(w->CRMMode);
    EXPECT_FALSE(w->Pages->isTabVisible(1));
    EXPECT_EQ(w->Pages->tabText(0), "CRM контакты");
    EXPECT_EQ(rows(w->Grid), QStringList{"future@example.test"});
    // The contact's ID is no client's: the client's name is not put in.
    ASSERT_EQ(w->Grid->item(0, 3)->text().toInt(), client);  // the same number by chance of the fixture
    const int index = w->TemplateList->findText("Знакомство");
    w->TemplateList->setCurrentIndex(index);
    Q_EMIT w->TemplateList->activated(index);
    tick(w->Grid, 0);
    w->SendBtn->click();
    const auto got = sink.messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_FALSE(got[0].data.contains(QByteArray("ООО «Клиент»").toBase64()));
    Query q(db(), "select MesText from Отправленные");
    q.open();
    EXPECT_EQ(q.str("MesText"), "Для []");
}

// The CRM's mailing of one kind of contacts takes over the window that is
// open: a mailing of potential clients, or the ribbon's mailing, then a
// mailing of other contacts lists the other contacts.
TEST_F(SenderWindow, TheCrmMailingOfAKindListsThatKindAlsoInAnOpenWindow)
{
    // User_ID 1 and the flag "Личный" set to false are the same for both contacts, so the kind is
    // what tells them apart.
    const auto contact = [this](int type, const QString& name, const QString& mail) {
        insert("CRM_контакты", {{"ТипКонтакта", type}, {"Контакт", name}, {"EMAIL", mail},
                                {"Личный", db().dialect().GetBool(false)}, {"User_ID", 1}});
    };
    contact(crm::Potential, "Будущий", "future@example.test");
    contact(crm::Other, "Поставщик", "supplier@example.test");
    insert("Клиенты", {{"Организация", "Клиент"}, {"EMAIL", "client@example.test"}, {"Активно", yes()}});

    TSenderForm* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(rows(w->Grid), QStringList{"client@example.test"});
    // The returned pointer is compared with the open window: it must be reused and reloaded, not
    // joined by a second one.
    EXPECT_EQ(TSenderForm::OpenCrm(desk->Host(), crm::Potential), w);
    settle();
    EXPECT_TRUE(w->CRMMode);
    EXPECT_EQ(w->ClientGroup->currentText(), "Потенциальные клиенты");
    EXPECT_EQ(rows(w->Grid), QStringList{"future@example.test"});
    EXPECT_EQ(TSenderForm::OpenCrm(desk->Host(), crm::Other), w);
    settle();
    EXPECT_EQ(w->ClientGroup->currentText(), "Прочие контакты");
    EXPECT_EQ(rows(w->Grid), QStringList{"supplier@example.test"});

    // A window opened for a list of performers (its client page hidden).
    w->CloseWindow();
    settle();
    const int carrier = insert("Исполнители", {{"Исполнитель", "Перевозчик"}, {"ИспEMAIL", "carrier@example.test"},
                                               {"Активно", yes()}});
    FindMassSendOpener(&desk->Host(), MassSendKind::Mail)({carrier});
    settle();
    // The earlier window was closed, so w is looked up afresh before it is used again.
    w = window<TSenderForm>("SenderForm");
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Pages->isTabVisible(0));
    EXPECT_EQ(TSenderForm::OpenCrm(desk->Host(), crm::Potential), w);
    settle();
    // The performers' mailing had hidden the client page. Taking the window over must show it
    // again, or the contacts would be listed where nobody sees them.
    EXPECT_TRUE(w->Pages->isTabVisible(0));
    EXPECT_FALSE(w->Pages->isTabVisible(1));
    EXPECT_EQ(w->Pages->currentIndex(), 0);
    EXPECT_EQ(rows(w->Grid), QStringList{"future@example.test"});
}

// A list of performers (the occupancy board, the order history) takes over
// a window that mails CRM contacts: the performers are listed on a shown
// page and a template is filled for them as performers.
TEST_F(SenderWindow, AListOfPerformersTakesOverACrmMailing)
{
    insert("CRM_контакты", {{"ТипКонтакта", crm::Potential}, {"Контакт", "Будущий"}, {"EMAIL", "future@example.test"},
                            {"Личный", db().dialect().GetBool(false)}, {"User_ID", 1}});
    // The short and the full name differ, so the stored text shows that the template takes the
    // full one.
    const int carrier = insert("Исполнители", {{"Исполнитель", "Перевозчик"}, {"ИспПолнНаим", "ИП Перевозчиков"},
                                               {"ИспEMAIL", "carrier@example.test"}, {"Активно", yes()}});
    MailTemplate t;
    t.Name = "Предложение";
    t.Subject = "Предложение";
    t.Body = "Для [$ИСПОЛНИТЕЛЬ$]";
    ASSERT_FALSE(MailTemplateStore(ctx).Save(t));
    TSenderForm* w = TSenderForm::OpenCrm(desk->Host(), crm::Potential);
    settle();
    ASSERT_TRUE(w);
    w->CaFile = caFile;
    ASSERT_TRUE(w->CRMMode);
    FindMassSendOpener(&desk->Host(), MassSendKind::Mail)({carrier});
    settle();
    ASSERT_EQ(window<TSenderForm>("SenderForm"), w);
    EXPECT_FALSE(w->CRMMode);
    EXPECT_TRUE(w->Pages->isTabVisible(1));
    EXPECT_EQ(w->Pages->currentIndex(), 1);
    EXPECT_EQ(rows(w->WGrid), QStringList{"carrier@example.test"});
    const int index = w->TemplateList->findText("Предложение");
    w->TemplateList->setCurrentIndex(index);
    Q_EMIT w->TemplateList->activated(index);
    // The tick goes to the performers' list. The one letter and its text then show that the
    // placeholder was filled from that row's performer.
    tick(w->WGrid, 0);
    w->SendBtn->click();
    ASSERT_EQ(sink.messages().size(), 1);
    Query q(db(), "select MesText from Отправленные");
    q.open();
    EXPECT_EQ(q.str("MesText"), "Для [ИП Перевозчиков]");
}

// The CRM's mailing of its own clients, or of the performers, in a window
// that mails CRM contacts: the clients and the performers are listed.
TEST_F(SenderWindow, TheCrmMailingOfClientsTakesOverACrmContactsMailing)
{
    insert("CRM_контакты", {{"ТипКонтакта", crm::Potential}, {"Контакт", "Будущий"}, {"EMAIL", "future@example.test"},
                            {"Личный", db().dialect().GetBool(false)}, {"User_ID", 1}});
    insert("Клиенты", {{"Организация", "Клиент"}, {"EMAIL", "client@example.test"}, {"Активно", yes()}});
    insert("Исполнители", {{"Исполнитель", "Перевозчик"}, {"ИспEMAIL", "carrier@example.test"}, {"Активно", yes()}});
    const CrmMailer mail = FindCrmMailer(&desk->Host());
    ASSERT_TRUE(mail);
    mail(crm::Potential);
    settle();
    TSenderForm* w = window<TSenderForm>("SenderForm");
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->CRMMode);
    // Going back to clients has to undo all of the CRM mode: the page title, the group chooser and
    // the hidden performer page.
    mail(crm::Client);
    settle();
    ASSERT_EQ(window<TSenderForm>("SenderForm"), w);
    EXPECT_FALSE(w->CRMMode);
    EXPECT_EQ(w->Pages->tabText(0), "Клиенты");
    EXPECT_TRUE(w->ClientGroup->isEnabled());
    EXPECT_EQ(w->ClientGroup->currentText(), "(Все)");
    EXPECT_EQ(rows(w->Grid), QStringList{"client@example.test"});
    EXPECT_TRUE(w->Pages->isTabVisible(1));
    // Returns to the contacts first, so that the switch to performers also starts from the CRM
    // mode and not from the clients' mailing.
    mail(crm::Potential);
    settle();
    mail(crm::Performer);
    settle();
    EXPECT_FALSE(w->CRMMode);
    EXPECT_EQ(w->Pages->currentIndex(), 1);
    EXPECT_EQ(rows(w->WGrid), QStringList{"carrier@example.test"});
}

TEST_F(SenderWindow, AListOfPerformersOpensTheMailingOnThemAlone)
{
    const int ivanov = insert("Исполнители", {{"Исполнитель", "Иванов"}, {"ИспEMAIL", "ivanov@example.test"}, {"Активно", yes()}});
    insert("Исполнители", {{"Исполнитель", "Петров"}, {"ИспEMAIL", "petrov@example.test"}, {"Активно", yes()}});
    const MassSendOpener mail = FindMassSendOpener(&desk->Host(), MassSendKind::Mail);
    ASSERT_TRUE(mail);
    // The same performer twice, as a list of orders may well give it, must produce one row and so
    // one letter.
    mail({ivanov, ivanov});
    settle();
    TSenderForm* w = window<TSenderForm>("SenderForm");
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Pages->isTabVisible(0));
    EXPECT_EQ(w->Pages->currentIndex(), 1);
    EXPECT_EQ(rows(w->WGrid), QStringList{"ivanov@example.test"});
    // Without the right nothing changes.
    ctx.rights().ACCESS_CONTROL_MAIL = false;
    // An empty list without the right must be refused before anything is reloaded, so the open
    // window keeps its single row.
    mail({});
    EXPECT_EQ(messages->titles().last(), kAccessDeniedTitle);
    EXPECT_EQ(rows(w->WGrid), QStringList{"ivanov@example.test"});
}

// Measures the texts at two font sizes, with the parts that are normally hidden made visible.
TEST_F(SenderWindow, TheWindowsFitTheirTexts)
{
    insert("Метки", {{"Тип", 1}, {"Метка", "Рефрижератор"}});
    for (const int pt : {9, 12}) {
        QFont f = QApplication::font();
        f.setPointSize(pt);
        // Set before the window is opened, so that its widgets are built and laid out with this
        // font.
        QApplication::setFont(f);
        TSenderForm* w = open();
        ASSERT_TRUE(w);
        // Hidden until six recipients are ticked, so it is shown by hand to have its text measured
        // too.
        w->WarningPanel->show();
        Q_EMIT w->SelectWorkerTag->clicked();
        settle();
        auto* picker = findPicker("SenderSelectWorkerTagForm");
        ASSERT_TRUE(picker);
        for (QWidget* page : {static_cast<QWidget*>(w), static_cast<QWidget*>(picker)}) {
            test::ShowLaidOut(page);
            EXPECT_EQ(test::TextFaults(page), QStringList()) << pt;
        }
        // The performer page is not the current one at first, so it is brought forward and
        // measured in a second pass.
        w->Pages->setCurrentIndex(1);
        test::ShowLaidOut(w);
        EXPECT_EQ(test::TextFaults(w), QStringList()) << pt;
        // Everything is closed before the next size, as open() would otherwise find the window
        // built with the previous font.
        desk->Host().CloseAll();
        settle();
    }
}

// "E-mail рассылка" for a list of performers (the order history, the
// occupancy board): the client page hidden, only those performers listed;
// an open window is taken over for the next list.
TEST_F(SenderWindow, OpenedForPerformersItListsOnlyThem)
{
    const int ivanov = insert("Исполнители", {{"Исполнитель", "Иванов"}, {"ИспEMAIL", "ivanov@example.test"}, {"Активно", yes()}});
    const int petrov = insert("Исполнители", {{"Исполнитель", "Петров"}, {"ИспEMAIL", "petrov@example.test"}, {"Активно", yes()}});
    const MassSendOpener open = FindMassSendOpener(&desk->Host(), MassSendKind::Mail);
    ASSERT_TRUE(open);
    open({petrov, petrov});
    settle();
    auto* w = window<TSenderForm>("SenderForm");
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Pages->isTabVisible(0));
    EXPECT_EQ(w->Pages->currentIndex(), 1);
    EXPECT_EQ(rows(w->WGrid), QStringList{"petrov@example.test"});
    open({ivanov});
    settle();
    EXPECT_EQ(window<TSenderForm>("SenderForm"), w);
    EXPECT_EQ(rows(w->WGrid), QStringList{"ivanov@example.test"});

    w->CloseWindow();
    settle();
    ctx.rights().ACCESS_CONTROL_MAIL = false;
    open({ivanov});
    settle();
    // With the window closed and the right taken away, the opener must not create a new one; the
    // refusal is all that happens.
    EXPECT_FALSE(window<TSenderForm>("SenderForm"));
    EXPECT_EQ(messages->titles().last(), "Ограничение доступа");
}
