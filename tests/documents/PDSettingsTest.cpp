/*
 * Checks how the settings of payment documents are loaded, shown and stored: a firm's wording,
 * prefixes and requisite switches, the VAT rate, the named wording presets, the text variables and
 * the line widths. The tests mostly go through a PDSettingsStore and then read the raw columns,
 * constants and log, so they fix the stored format as well as the values returned. Two of them
 * also build the document engine, to show that it reads the same firm row and the width file. A
 * refused save is expected to leave the stored data and the log as they were.
 */
#include "DocumentsFixture.h"

#include "documents/PDSettings.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

class PDSettingsTest : public test::DocumentsTest {
protected:
    // Reads the column of firm 1 directly, past the store, so that defaults filled in on loading
    // cannot hide what is really stored.
    QString firmColumn(const char* column) { return cell(QStringLiteral("Фирмы"), QString::fromUtf8(column), 1).toString(); }
};
// GoogleTest allows the instantiation to stand before the tests: it is expanded when the tests are
// registered for the run, so those defined further down are included.
KV_INSTANTIATE_DB_TEST(PDSettingsTest);

TEST_P(PDSettingsTest, LoadedWithTheDefaultsAndSavedAsShown)
{
    fillFirm();
    PDSettingsStore store(ctx);
    EXPECT_EQ(store.FirmNames(), QStringList{"ООО «Вектор»"});
    EXPECT_EQ(store.InitialFirm(), "ООО «Вектор»");
    // An unknown firm gives no value, which is why the loads below may dereference the result only
    // for the firm that fillFirm() made.
    EXPECT_FALSE(store.LoadData(QStringLiteral("Нет такой")).has_value());

    // The switches are always shown as nine characters. An empty column means all on; eight
    // characters get a ninth that is on; nine are taken as they are; and "01" is filled up with
    // zeros, so a short text is not treated like an empty one.
    const struct {
        const char* stored;
        const char* shown;
    } requisites[] = {{"", "111111111"}, {"10101010", "101010101"}, {"011111110", "011111110"}, {"01", "010000000"}};
    for (const auto& r : requisites) {
        update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Requisites"), QString::fromUtf8(r.stored)}});
        const PDFirmSettings s = *store.LoadData(QStringLiteral("ООО «Вектор»"));
        EXPECT_EQ(PDSettingsStore::RequisitesText(s.Requisites), QString::fromUtf8(r.shown)) << r.stored;
    }
    // The texts are emptied so that loading has to supply its defaults, and the prefix column gets
    // two lines where the settings hold four.
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("ServiceTitle"), QString()},
                                        {QStringLiteral("WorkerServiceTitle"), QString()},
                                        {QStringLiteral("MeasureName"), QString()},
                                        {QStringLiteral("MeasureCode"), QString()},
                                        {QStringLiteral("Requisites"), QString()},
                                        {QStringLiteral("Prefix"), QStringLiteral("А-\r\nСФ-")}});
    PDFirmSettings s = *store.LoadData(QStringLiteral("ООО «Вектор»"));
    EXPECT_EQ(s.ID, 1);
    EXPECT_EQ(s.Wording.ServiceTitle, "Транспортные услуги");
    EXPECT_EQ(s.Wording.WorkerServiceTitle, "Аренда транспорта");
    EXPECT_EQ(s.Wording.MeasureName, "услуга");
    EXPECT_EQ(s.Wording.MeasureCode, "—");
    // The lines fill the prefixes by position, and the two that are missing become empty strings.
    EXPECT_EQ(s.Prefix, (std::array<QString, 4>{"А-", "СФ-", "", ""}));
    EXPECT_FALSE(s.Numeration);

    // Saved unchanged: the switches as nine characters, the defaults shown.
    VatSettings vat = store.LoadVat();
    EXPECT_EQ(vat.NDS, "20");
    EXPECT_EQ(vat.NDSRule, 0);
    // Save() returns a refusal that tests as false when the data was accepted.
    ASSERT_FALSE(store.Save(QStringLiteral("ООО «Вектор»"), s, vat));
    EXPECT_EQ(firmColumn("Requisites"), "111111111");
    EXPECT_EQ(firmColumn("ServiceTitle"), "Транспортные услуги");
    // Each of the four prefixes is written with a line break after it, the empty ones too, so two
    // filled prefixes still give four breaks.
    EXPECT_EQ(firmColumn("Prefix"), "А-\r\nСФ-\r\n\r\n\r\n");

    // Only the act's prefix; the numbering list unticked is not kept.
    s.Prefix = {QString(), QString(), QStringLiteral("АКТ"), QString()};
    s.Numeration = false;
    // The list is set while Numeration is off, to show that the switch decides whether it reaches
    // the column.
    s.FirmList = QStringLiteral("1,2");
    s.Requisites[0] = false;
    s.Wording.CLT_PD[0] = QStringLiteral("Перевозка $ДАТА$ по маршруту $ОТКУДА$ — $КУДА$");
    s.Wording.CommonPayment = QStringLiteral("Оплата по счету $СЧЕТ$");
    vat.NDS = QStringLiteral("18");
    vat.NDSRule = 2;
    vat.RecountNDS = true;
    ASSERT_FALSE(store.Save(QStringLiteral("ООО «Вектор»"), s, vat));
    // The two leading breaks hold the places of the empty prefixes. Without them "АКТ" would load
    // as the first prefix instead of the third.
    EXPECT_EQ(firmColumn("Prefix"), "\r\n\r\nАКТ\r\n\r\n");
    EXPECT_EQ(firmColumn("Numeration"), "");
    // Only the first switch was turned off, and it is the first character.
    EXPECT_EQ(firmColumn("Requisites"), "011111111");
    EXPECT_EQ(firmColumn("CLT_PD_1"), "Перевозка $ДАТА$ по маршруту $ОТКУДА$ — $КУДА$");
    EXPECT_EQ(firmColumn("CommonPayment"), "Оплата по счету $СЧЕТ$");
    EXPECT_EQ(ctx.settings().LoadConstantValue(QStringLiteral("НДС")), "18");
    EXPECT_EQ(ctx.settings().LoadConstantValue(QStringLiteral("НДС_Правило")), "2");
    EXPECT_EQ(ctx.settings().LoadConstantValue(QStringLiteral("НДС_Пересчет")), "1");
    // Saving also refreshes the rate held in the environment, so code that uses it sees 18 without
    // a reload.
    EXPECT_EQ(ctx.env().NDS, 18);
    const VatSettings back = store.LoadVat();
    EXPECT_EQ(back.NDS, "18");
    EXPECT_EQ(back.NDSRule, 2);
    EXPECT_TRUE(back.RecountNDS);
    s.Numeration = true;
    ASSERT_FALSE(store.Save(QStringLiteral("ООО «Вектор»"), s, vat));
    // The column has no flag of its own: the list itself is stored when numbering is on and an
    // empty text when it is off. FirmList has stayed in s since it was set above.
    EXPECT_EQ(firmColumn("Numeration"), "1,2");
    // Three accepted saves leave three entries, one for each.
    EXPECT_EQ(logActions(), (QStringList{"Изменение настроек ПД", "Изменение настроек ПД", "Изменение настроек ПД"}));

    // The engine reads what was saved.
    TPDForm pd(ctx);
    // The firm has to be chosen before LoadData(), which reads that firm's row.
    pd.Firm_ID = 1;
    pd.LoadData();
    EXPECT_EQ(pd.CurRequisites, "011111111");
}

TEST_P(PDSettingsTest, AnUnusableRateWritesNothing)
{
    fillFirm();
    PDSettingsStore store(ctx);
    PDFirmSettings s = *store.LoadData(QStringLiteral("ООО «Вектор»"));
    // A changed wording goes along with the bad rate, so that a partial save would show in the
    // firm's row.
    s.Wording.CLT_PD[0] = QStringLiteral("изменено");
    // "2o" ends in a letter, not a zero, and must not be read as 2. "120" is a number but too
    // large for a rate, and a lone space counts as no rate.
    for (const char* rate : {"", "2o", "120", " "}) {
        VatSettings vat;
        vat.NDS = QString::fromUtf8(rate);
        const Refusal r = store.Save(QStringLiteral("ООО «Вектор»"), s, vat);
        EXPECT_EQ(r.title, "Ошибка заполнения") << rate;
        EXPECT_EQ(r.html, "Укажите <b>ставку НДС</b> числом, в процентах.") << rate;
    }
    // The wording column is still empty, the rate is still 20 and nothing is logged, so a refusal
    // over the rate holds back the firm's part of the save as well.
    EXPECT_EQ(firmColumn("CLT_PD_1"), "");
    EXPECT_EQ(ctx.settings().LoadConstantValue(QStringLiteral("НДС")), "20");
    EXPECT_TRUE(logActions().isEmpty());
}

TEST_P(PDSettingsTest, WordingPresets)
{
    fillFirm();
    // These texts in the firm's row differ from those of the preset, so it can be told later which
    // of the two was used.
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("SinglePayment"), QStringLiteral("Фирма: по заказу")},
                                        {QStringLiteral("CommonPayment"), QStringLiteral("Фирма: по заказам")}});
    PDSettingsStore store(ctx);
    PDWording w;
    w.CLT_PD = {QStringLiteral("Счет $ДАТА$"), QStringLiteral("СФ $ДАТА$"), QStringLiteral("Акт $ДАТА$")};
    w.WRK_PD = {QStringLiteral("И1"), QStringLiteral("И2"), QStringLiteral("И3")};
    w.SinglePayment = QStringLiteral("Оплата $ЗАКАЗ$");
    w.CommonPayment = QStringLiteral("Оплата $СЧЕТ$");
    w.ServiceTitle = QStringLiteral("Перевозки");
    w.WorkerServiceTitle = QStringLiteral("Аренда");
    w.MeasureName = QStringLiteral("машино-смена");  // 12 characters, kept whole
    w.MeasureCode = QStringLiteral("—");
    // The database may already hold presets, so later checks compare with this list instead of
    // expecting fixed names.
    const QStringList seeded = store.PresetNames();
    ASSERT_FALSE(store.NewPreset(QStringLiteral("Рейсы"), w));
    QStringList withOurs = seeded;
    withOurs << QStringLiteral("Рейсы");
    // Both lists are sorted before the comparison, which leaves open where a new preset appears.
    withOurs.sort();
    QStringList names = store.PresetNames();
    names.sort();
    EXPECT_EQ(names, withOurs);
    Query q(db(), "select * from SMS where ServiceLogin='Рейсы'");
    q.open();
    // Presets share the SMS table with other text blocks, and this mark in ServicePass tells them
    // apart.
    EXPECT_EQ(q.str("ServicePass"), "PD_PRESET");
    EXPECT_EQ(q.str("ServiceAddress"), "Перевозки\r\nАренда");
    EXPECT_EQ(q.str("FromName"), "машино-смена\r\n—");
    EXPECT_EQ(q.str("CLT_MSG"), "Счет $ДАТА$\r\nСФ $ДАТА$\r\nАкт $ДАТА$");
    // Five lines in one column: the three performer texts, then the payment purpose for one order
    // and the one for several. Reading a preset depends on this order.
    EXPECT_EQ(q.str("WRK_MSG"), "И1\r\nИ2\r\nИ3\r\nОплата $ЗАКАЗ$\r\nОплата $СЧЕТ$");

    // A name that any text block holds is refused; an empty one too.
    const Refusal twice = store.NewPreset(QStringLiteral("рейсы"), w);
    // The name differs from the stored one in case alone and still counts as taken.
    EXPECT_EQ(twice.title, "Ошибка сохранения");
    EXPECT_EQ(twice.html, "Данное название <b>уже существует</b> в системе.");
    insert(QStringLiteral("SMS"), {{QStringLiteral("ServiceLogin"), QStringLiteral("Шаблон SMS")},
                                   {QStringLiteral("ServiceAddress"), QStringLiteral("SMS-TEMPLATE")}});
    // This row is no preset, yet its name is taken as well, because the name is looked up in the
    // whole table.
    EXPECT_TRUE(store.NewPreset(QStringLiteral("Шаблон SMS"), w));
    EXPECT_EQ(store.NewPreset(QStringLiteral("  "), w).title, "Ошибка заполнения");
    // Of all the attempts so far only the first added a preset; the SMS template is not listed
    // among them.
    EXPECT_EQ(store.PresetNames().size(), seeded.size() + 1);

    // Applied: every field from the preset.
    PDWording current;
    // Only the unit name is set in the current wording, so its use as a fallback can be recognised
    // below.
    current.MeasureName = QStringLiteral("услуга");
    std::optional<PDWording> applied = store.ApplyPreset(QStringLiteral("Рейсы"), current, QStringLiteral("ООО «Вектор»"));
    ASSERT_TRUE(applied);
    // The full round trip through the joined columns gives back an equal wording.
    EXPECT_EQ(*applied, w);
    // A preset of three performer lines keeps the firm's payment purposes;
    // one title line serves both titles; an empty unit keeps the current.
    db::Query(db(), "update SMS set WRK_MSG='A\r\nB\r\nC', ServiceAddress='Одно', FromName='' where ServiceLogin='Рейсы'").exec();
    applied = store.ApplyPreset(QStringLiteral("Рейсы"), current, QStringLiteral("ООО «Вектор»"));
    ASSERT_TRUE(applied);
    // The current wording has no payment purposes, so these two can only come from the row of the
    // firm named in the call.
    EXPECT_EQ(applied->SinglePayment, "Фирма: по заказу");
    EXPECT_EQ(applied->CommonPayment, "Фирма: по заказам");
    EXPECT_EQ(applied->WRK_PD, (std::array<QString, 3>{"A", "B", "C"}));
    EXPECT_EQ(applied->ServiceTitle, "Одно");
    EXPECT_EQ(applied->WorkerServiceTitle, "Одно");
    EXPECT_EQ(applied->MeasureName, "услуга");

    // Saved over and removed.
    w.CLT_PD[0] = QStringLiteral("Новый $ДАТА$");
    ASSERT_FALSE(store.SavePreset(QStringLiteral("Рейсы"), w));
    // The preset was cut down directly in the table above, and saving over it makes it usable
    // again with the new first text.
    EXPECT_EQ(store.ApplyPreset(QStringLiteral("Рейсы"), current, QString())->CLT_PD[0], "Новый $ДАТА$");
    // Saving over a name that does not exist is refused and creates nothing, as the comparison
    // with the seeded names shows after the removal.
    EXPECT_TRUE(store.SavePreset(QStringLiteral("Нет такого"), w));
    store.RemovePreset(QStringLiteral("Рейсы"));
    EXPECT_EQ(store.PresetNames(), seeded);
    EXPECT_FALSE(store.ApplyPreset(QStringLiteral("Рейсы"), current, QString()));
    // Removing a preset leaves the other text block in the shared table alone.
    EXPECT_EQ(count("select count(*) as N from SMS where ServiceLogin='Шаблон SMS'"), 1);
    const QStringList log = logActions();
    // The two entries are the creation and the one accepted edit. The refused attempts and the
    // removal add none.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], "Создание шаблона настроек ПД Рейсы");
    EXPECT_TRUE(log[1].startsWith("Редактирование шаблона настроек ПД "));
}

TEST_P(PDSettingsTest, TokensCodesAndTheirFields)
{
    EXPECT_FALSE(PDSettingsStore::TokenRefusal(PDField::CommonPayment, QStringLiteral("$СЧЕТ$")));
    EXPECT_FALSE(PDSettingsStore::TokenRefusal(PDField::CommonPayment, QStringLiteral("$ДОГОВОР$")));
    EXPECT_FALSE(PDSettingsStore::TokenRefusal(PDField::CommonPayment, QStringLiteral("$АБЗАЦ$")));
    EXPECT_FALSE(PDSettingsStore::TokenRefusal(PDField::SinglePayment, QStringLiteral("$ЗАКАЗ$")));
    // The same variable was accepted for a single order just above, so the refusal depends on the
    // field and not on the variable alone.
    const Refusal r = PDSettingsStore::TokenRefusal(PDField::CommonPayment, QStringLiteral("$ЗАКАЗ$"));
    EXPECT_EQ(r.title, "Подсказка");
    EXPECT_EQ(r.html, "Данная переменная <b>не может использоваться</b> в назначении платежа<br>"
                      "по нескольким заказам, так как относится к одному определенному заказу.");

    PDSettingsStore store(ctx);
    EXPECT_TRUE(store.InfoPositionNames().contains("Грузоотправитель"));
    EXPECT_EQ(store.InfoCode(QStringLiteral("Грузоотправитель")), "$ГО$");
    insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("ТТН")},
                                             {QStringLiteral("ДокКод"), QStringLiteral("$ТТН$")},
                                             {QStringLiteral("Активно"), yes()}});
    insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("Старый")},
                                             {QStringLiteral("ДокКод"), QStringLiteral("$СТ$")},
                                             {QStringLiteral("Активно"), no()}});
    // The inactive kind is left out of the names, and asking for its code directly gives an empty
    // text as well.
    EXPECT_EQ(store.DocumentKindNames(), QStringList{"ТТН"});
    EXPECT_EQ(store.DocumentCode(QStringLiteral("ТТН")), "$ТТН$");
    EXPECT_EQ(store.DocumentCode(QStringLiteral("Старый")), "");
}

// ПД.ini in the data folder sets the widths of the line measurers; what is
// missing, zero, not a number or unreadable keeps the built-in width.
TEST_P(PDSettingsTest, WidthsOfTheLineMeasurersFromTheIniFile)
{
    struct Case {
        const char* name;
        QByteArray file;  // empty: no file
        std::array<int, 4> widths;  // invoice, VAT invoice, act, transfer document
    };
    const std::array<int, 4> builtIn = {320, 217, 360, 194};
    // The damaged file is given with its length because it contains a zero byte, at which a
    // QByteArray made from the bare literal would end. The last case sets one width, 333, and the
    // other three stay built in, so each key falls back by itself.
    const QList<Case> cases = {
        {"no file", {}, builtIn},
        {"all four", "[Ширина]\nСчет=400\nСчет-фактура=250\nАкт=500\nУПД=210\n", {400, 250, 500, 210}},
        {"zero, text, negative", "[Ширина]\nСчет=0\nСчет-фактура=abc\nАкт=-5\nУПД=\n", builtIn},
        {"another section", "[Ширины]\nСчет=400\n", builtIn},
        {"damaged", QByteArray("\xff\xfe\x00[\x01\nСчет\x00=\xff", 14), builtIn},
        {"Windows-1251", QByteArray("[\xd8\xe8\xf0\xe8\xed\xe0]\r\n\xd1\xf7\xe5\xf2=333\r\n"), {333, 217, 360, 194}},
    };
    for (const Case& c : cases) {
        // The file of the previous case is removed first; otherwise "no file" and the cases after
        // it could read old widths.
        QFile::remove(data.file(QStringLiteral("ПД.ini")));
        if (!c.file.isEmpty())
            data.write(QStringLiteral("ПД.ini"), c.file);
        // The widths are read while the form is being constructed, so the file has to be in place
        // before this line, and each case needs a new form.
        TPDForm pd(ctx);
        EXPECT_EQ((std::array<int, 4>{pd.TempWidth, pd.Temp_FWidth, pd.Temp_AWidth, pd.Temp_UWidth}), c.widths) << c.name;
    }
}
