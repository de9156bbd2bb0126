// "Выгрузка XML для ЭДО" on both databases: what the dialog loads into its
// fields is shown whole and reaches the file whole, whatever the limit the
// field keeps for typing (an entrepreneur's OGRN in the code field that
// holds a KPP of nine digits for a company, a firm's full name longer than
// the signer's organisation field).
#include "EdoFixture.h"

#include "edo/windows/ExportXMLUnit.h"
#include "platform/ini/Windows1251.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The attributes of the first element of the name in the file.
QHash<QString, QString> attributes(const QByteArray& bytes, const QString& element)
{
    QXmlStreamReader r(fromWindows1251(bytes));
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == element) {
            QHash<QString, QString> out;
            for (const QXmlStreamAttribute& a : r.attributes())
                out.insert(a.name().toString(), a.value().toString());
            return out;
        }
    }
    return {};
}

}  // namespace

class ExportXMLFields : public kv::test::EdoFixture {};
KV_INSTANTIATE_DB_TEST(ExportXMLFields);

TEST_P(ExportXMLFields, LoadedTextsAreShownAndWrittenWhole)
{
    const int id = issue(4, 20);
    // A client that is an entrepreneur, with the OGRN of one (15 digits).
    update(QStringLiteral("Клиенты"), lastClient,
           {{QStringLiteral("ПолноеНаим"), QStringLiteral("ИП Сидоров Семён Семёнович")},
            {QStringLiteral("ИННКПП"), QStringLiteral("771234567890")},
            {QStringLiteral("ОГРН"), QStringLiteral("304500116000157")},
            {QStringLiteral("РС"), QStringLiteral("40802810000000000001")},
            {QStringLiteral("Банк"), QStringLiteral("ПАО «Банк»")},
            {QStringLiteral("БИК"), QStringLiteral("044525111")},
            {QStringLiteral("КС"), QStringLiteral("30101810400000000111")}});
    // A firm whose full name is longer than a hundred characters.
    const QString fullName = QStringLiteral("Общество с ограниченной ответственностью «Транспортно-экспедиционная компания "
                                            "Северо-Западного федерального округа»");
    ASSERT_GT(fullName.size(), 100);
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("FirmFullName"), fullName}});

    TExportXMLForm w(ctx);
    w.PD_ID = id;
    w.LoadDoc();
    EXPECT_EQ(w.edRecipientType->currentText(), edo::kPartyIP);
    EXPECT_EQ(w.Edit(QStringLiteral("edRecipientCode"))->text(), "304500116000157");
    EXPECT_EQ(w.Edit(QStringLiteral("edSignOrg"))->text(), fullName);
    EXPECT_EQ(w.Edit(QStringLiteral("edSenderName"))->text(), fullName);

    w.ComplectMode = true;
    w.SaveFolder = data.path();
    ASSERT_TRUE(w.OKBtnClick(nullptr));
    const QStringList files = QDir(data.path()).entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile f(QDir(data.path()).filePath(files.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(attributes(bytes, QStringLiteral("СвИП")).value(QStringLiteral("СвГосРегИП")), "304500116000157");
    EXPECT_EQ(attributes(bytes, QStringLiteral("ЮЛ")).value(QStringLiteral("НаимОрг")), fullName);

    // The next document of a company in the same window: its KPP in the
    // code field, nothing of the entrepreneur's number left.
    const int next = issue(4, 20);
    w.PD_ID = next;
    w.LoadDoc();
    EXPECT_EQ(w.edRecipientType->currentText(), edo::kPartyOrg);
    EXPECT_EQ(w.Edit(QStringLiteral("edRecipientCode"))->text(), "771201001");
}
