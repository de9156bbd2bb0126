/*
 * Checks the favourites menu and the links to the support service, both as plain functions with no
 * window opened. The favourites tests go over the candidate list and then feed saved lines through
 * the menu builder. The link tests start from a ProgramSettings whose serviceHost decides
 * everything: while it is empty the builders return empty strings, and once it is set they derive
 * page, request and mail addresses from it. Built addresses are parsed back with QUrl and
 * QUrlQuery, so the escaping is judged by the values that come out.
 */
#include "shell/Favorites.h"
#include "shell/HelpLinks.h"
#include "shell/MainCommands.h"
#include "support/CommandPrinter.h"
#include "support/QtPrinters.h"

#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace kv;

TEST(Favorites, TheCandidatesAreMainWindowCommandsOnce)
{
    QSet<CommandId> seen;
    for (CommandId c : FavoriteCandidates()) {
        EXPECT_TRUE(IsRegistered(c)) << testing::PrintToString(c);
        EXPECT_EQ(CommandWindow(c), kMainWindowClass) << testing::PrintToString(c);
        // A candidate listed twice would fail here, because each command joins the set only after
        // this check.
        EXPECT_FALSE(seen.contains(c)) << testing::PrintToString(c);
        seen.insert(c);
    }
    EXPECT_EQ(FavoriteCandidates().first(), cmd::CLT_OrderPrintFormBtn);
    EXPECT_EQ(FavoriteCandidates().last(), cmd::WRK_EnvelopeBtn);
    // An empty override means that no special title is set for the command, as for FindBtn below.
    EXPECT_EQ(FavoriteTitleOverride(cmd::CLT_CashReportBtn), "Расчет за период — По клиенту");
    EXPECT_EQ(FavoriteTitleOverride(cmd::FindBtn), "");
}

TEST(Favorites, TheMenuTakesTheMarkedLinesThatMayBeOffered)
{
    // Stands in for the caller's rule on which commands may be offered; here it refuses a single
    // command.
    const auto withoutAti = [](CommandId c) { return c != cmd::ATIOrderGruzBtn; };
    struct Case {
        QStringList lines;
        QList<CommandId> menu;
    };
    // A line counts only if it starts with a plus directly followed by a known name. In the first
    // case FindBtn has no plus and ATIOrderGruzBtn is refused by the predicate, which leaves
    // SMSSendBtn. The last case shows that line order is kept and that a repeated line gives a
    // repeated entry.
    const QList<Case> cases = {
        {{"+SMSSendBtn", "FindBtn", "+ATIOrderGruzBtn"}, {cmd::SMSSendBtn}},
        {{}, {}},
        {{"", "+", "+NoSuchBtn", "+AddClientBtn", " +FindBtn"}, {}},
        {{"+FindBtn", "+CRMBtn", "SMSSendBtn", "+FindBtn"}, {cmd::FindBtn, cmd::CRMBtn, cmd::FindBtn}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FavoriteMenuCommands(c.lines, withoutAti), c.menu) << c.lines.join('|').toStdString();
    // An empty predicate refuses nothing, so the command dropped above is now kept.
    EXPECT_EQ(FavoriteMenuCommands({"+ATIOrderGruzBtn"}, {}), QList<CommandId>({cmd::ATIOrderGruzBtn}));
}

TEST(HelpLinks, NothingWithoutAServiceHost)
{
    const ProgramSettings none;
    for (HelpPage p : {HelpPage::Home, HelpPage::HelpSearch, HelpPage::Video, HelpPage::VK, HelpPage::Facebook,
                       HelpPage::Instagram, HelpPage::BlanksArchive})
        EXPECT_EQ(HelpPageUrl(none, p), "");
    EXPECT_EQ(SupportPageUrl(none, {"Фирма", "a@b.example", "3.0.0", "Debian"}), "");
    EXPECT_EQ(SupportMailAddress(none), "");
    EXPECT_EQ(OnlineQuestionMailto(none, "Вопрос", {}, "Иванов"), "");
}

TEST(HelpLinks, PagesOfTheService)
{
    ProgramSettings s;
    s.serviceHost = "https://kv.example";
    EXPECT_EQ(HelpPageUrl(s, HelpPage::Home), "https://kv.example/");
    EXPECT_EQ(HelpPageUrl(s, HelpPage::HelpSearch), "https://kv.example/help/");
    EXPECT_EQ(HelpPageUrl(s, HelpPage::BlanksArchive), "https://kv.example/cloud/kv-blanks.zip");
    EXPECT_EQ(SupportMailAddress(s), "support@kv.example");
}

TEST(HelpLinks, TheSupportRequestKeepsEachValueInItsParameter)
{
    ProgramSettings s;
    s.serviceHost = "kv.example:8080";
    struct Case {
        SupportRequest request;
        bool withMail;
    };
    // The values hold characters that have a meaning in an address. A raw & would split the
    // parameter, a raw # would cut off the rest as a fragment, and a literal %20 left unescaped
    // would come back as a space.
    const QList<Case> cases = {
        {{"ООО \"Ромашка & Co\" #1", "boss+kv@firm.example", "3.0.0.12", "Debian 12, Office 7.4"}, true},
        {{"Ромашка Плюс", "", "3.0.0", "Ubuntu 22.04 (x86_64)"}, false},
        {{"a=b;c?d", "", "1", "%20"}, false},
    };
    for (const Case& c : cases) {
        const QString url = SupportPageUrl(s, c.request);
        SCOPED_TRACE(url.toStdString());
        // Strict mode makes QUrl reject a malformed address instead of quietly repairing it.
        const QUrl parsed(url, QUrl::StrictMode);
        ASSERT_TRUE(parsed.isValid());
        EXPECT_EQ(parsed.host(), "kv.example");
        EXPECT_EQ(parsed.port(), 8080);
        EXPECT_EQ(parsed.path(), "/support/");
        // Nothing but unreserved characters and escapes in the address.
        EXPECT_FALSE(url.contains(' '));
        EXPECT_TRUE(url.startsWith("https://kv.example:8080/support/?firm="));
        const QUrlQuery q(parsed);
        EXPECT_EQ(q.queryItemValue("firm", QUrl::FullyDecoded), c.request.firm);
        EXPECT_EQ(q.hasQueryItem("contactmail"), c.withMail);
        EXPECT_EQ(q.queryItemValue("contactmail", QUrl::FullyDecoded), c.request.contactMail);
        EXPECT_EQ(q.queryItemValue("about", QUrl::FullyDecoded),
                  c.request.version + " (" + c.request.systemName + ")");
        // An empty contact mail drops its parameter altogether, which leaves firm and about.
        EXPECT_EQ(q.queryItems().size(), c.withMail ? 3 : 2);
    }
}

TEST(HelpLinks, AFailedStartTellsTheSupportWhatFailed)
{
    ProgramSettings s;
    EXPECT_EQ(FailureSupportUrl(s, "x"), "");
    s.serviceHost = "https://kv.example";
    const QString about = "3.0.0 (Debian 12): нет файла C:\\Данные #2 & копия+1";
    const QString url = FailureSupportUrl(s, about);
    EXPECT_FALSE(url.contains(' '));
    const QUrlQuery q{QUrl(url, QUrl::StrictMode)};
    EXPECT_EQ(q.queryItemValue("about", QUrl::FullyDecoded), about);
    // Any further item would mean that the & inside the text had split it.
    EXPECT_EQ(q.queryItems().size(), 1);
}

TEST(HelpLinks, TheOnlineQuestionBecomesAMailForTheSupport)
{
    ProgramSettings s;
    s.serviceHost = "https://kv.example";
    const SupportRequest r{"ООО \"Ромашка\"", "", "3.0.0", "Debian 12"};
    // A question of spaces alone counts as empty and gives no link, even with a host set.
    EXPECT_EQ(OnlineQuestionMailto(s, "  ", r, "Иванов И. И."), "");
    const QString link = OnlineQuestionMailto(s, "Как & где? 50% #1", r, "Иванов И. И.");
    ASSERT_TRUE(link.startsWith("mailto:support@kv.example?subject="));
    const QUrl parsed(link, QUrl::StrictMode);
    ASSERT_TRUE(parsed.isValid());
    const QUrlQuery q(parsed);
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), "Kalvaro — Онлайн помощь");
    // The body uses CRLF line ends, and the firm's name is expected without its quotation marks.
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded),
              "Здравствуйте, служба поддержки!\r\n\r\nКак & где? 50% #1\r\n\r\n3.0.0 (Debian 12)\r\n\r\n"
              "С уважением, Иванов И. И.\r\nООО Ромашка");
}
