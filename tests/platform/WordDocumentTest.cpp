/*
 * Builds a small Word package in memory and checks how WordDocument searches, fills, protects and
 * saves it. Most tests follow one path: wordBlank() gives the bytes, fromData() opens them, an
 * edit is made, toData() saves, and the result is opened again, so that the saved file is judged
 * and not the state in memory. Where plain text is not enough, the raw XML of a part is read
 * through Package. The expected line numbers hang on the layout of wordBlank(), so a paragraph
 * added there shifts them. The last rendering check goes through LibreOffice and is skipped
 * without it.
 */
#include "platform/office/Converter.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Package.h"
#include "platform/office/WordDocument.h"
#include "support/OfficeTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace kv::office;
using kv::test::TempDir;

namespace {

// A blank as the word processor leaves it: a placeholder split over runs
// (with a proofing mark between), one in a table cell, one in a text box,
// one in the page header, and a table of three rows before the anchor of
// the route table.
QByteArray wordBlank()
{
    // Starting from a created document gives the package its other parts; the main text is then
    // replaced whole. Its lines as text() counts them: 0 the contract line, 1 to 3 the table
    // cells, 5 the text box, 6 the two "$X$", 7 "[$ПУСТО$]", 8 the addresses, 9 the route anchor,
    // 10 the end. The split placeholder joins to "$НОМер$" in mixed case, so finding it by
    // "$НОМЕР$" also needs case to be ignored.
    Package p = Package::fromData(WordDocument::create().toData());
    p.setData(QStringLiteral("word/document.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
              "xmlns:v=\"urn:schemas-microsoft-com:vml\"><w:body>"
              "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Договор $НОМ</w:t></w:r>"
              "<w:proofErr w:type=\"spellStart\"/><w:r><w:t>ер$</w:t></w:r><w:proofErr w:type=\"spellEnd\"/>"
              "<w:r><w:t xml:space=\"preserve\"> от $ДАТА$ ,</w:t></w:r></w:p>"
              "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid>"
              "<w:tr><w:tc><w:p><w:r><w:t>Заказчик: $КЛИЕНТ$</w:t></w:r></w:p></w:tc></w:tr>"
              "<w:tr><w:tc><w:p><w:r><w:t>2</w:t></w:r></w:p></w:tc></w:tr>"
              "<w:tr><w:tc><w:p><w:r><w:t>3</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
              "<w:p><w:r><w:pict><v:shape style=\"width:200pt;height:40pt\"><v:textbox><w:txbxContent><w:p><w:r>"
              "<w:t>В рамке: $ТЕКСТ$</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>"
              "<w:p><w:r><w:t>$X$ и $x$</w:t></w:r></w:p>"
              "<w:p><w:r><w:t>[$ПУСТО$]</w:t></w:r></w:p>"
              "<w:p><w:r><w:t>Адреса: $МНОГО$.</w:t></w:r></w:p>"
              "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"18\"/></w:rPr><w:t>$МАРШРУТ$</w:t></w:r></w:p>"
              "<w:p><w:r><w:t>Конец</w:t></w:r></w:p>"
              "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId9\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
              "<w:pgMar w:top=\"1134\" w:right=\"850\" w:bottom=\"1134\" w:left=\"1701\" w:header=\"708\" "
              "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>");
    // A header takes three entries besides its own part: the reference in the section properties,
    // a relationship with the same id, rId9, and a content type. The two lists are extended just
    // before their closing tags, which keeps the entries that create() wrote.
    p.setData(QStringLiteral("word/header1.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:p><w:r>"
              "<w:t>Заявка $НОМЕР$</w:t></w:r></w:p></w:hdr>");
    QByteArray rels = p.data(QStringLiteral("word/_rels/document.xml.rels"));
    rels.replace("</Relationships>",
                 "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
                 "Target=\"header1.xml\"/></Relationships>");
    p.setData(QStringLiteral("word/_rels/document.xml.rels"), rels);
    QByteArray types = p.data(QStringLiteral("[Content_Types].xml"));
    types.replace("</Types>", "<Override PartName=\"/word/header1.xml\" "
                              "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/></Types>");
    p.setData(QStringLiteral("[Content_Types].xml"), types);
    return p.toData();
}

// Line n of the chosen stories, counted from 0. value() gives an empty string for a line that does
// not exist, so a text that came out too short fails the comparison instead of stopping the run.
QString line(const WordDocument& d, int n, int stories = WordDocument::Body)
{
    return d.text(stories).split(u'\n').value(n);
}

}  // namespace

TEST(WordDocument, PlaceholdersAreReplacedWhereverTheyStand)
{
    // The act returns how many replacements it made. The stories field says where the result is
    // read, which may differ from where the act replaced: one case replaces in the body and then
    // looks at the header to see it unchanged.
    struct Case {
        const char* name;
        std::function<int(WordDocument&)> act;
        int replaced;
        int line;
        int stories;
        QString text;
    };
    const Case cases[] = {
        {"split over runs, case ignored, and in the header",
         [](WordDocument& d) { return d.replaceAll(QStringLiteral("$номер$"), QStringLiteral("№ 15"), WordDocument::AllStories); },
         2, 0, WordDocument::Body, QStringLiteral("Договор № 15 от $ДАТА$ ,")},
        {"the header alone",
         [](WordDocument& d) { return d.replaceAll(QStringLiteral("$НОМЕР$"), QStringLiteral("№ 7"), WordDocument::HeadersFooters); },
         1, 0, WordDocument::Headers, QStringLiteral("Заявка № 7")},
        {"the body leaves the header",
         [](WordDocument& d) { return d.replaceAll(QStringLiteral("$НОМЕР$"), QStringLiteral("№ 7")); },
         1, 0, WordDocument::Headers, QStringLiteral("Заявка $НОМЕР$")},
        {"in a table cell",
         [](WordDocument& d) { return d.replaceAll(QStringLiteral("$КЛИЕНТ$"), QStringLiteral("ООО «Ромашка»")); },
         1, 1, WordDocument::Body, QStringLiteral("Заказчик: ООО «Ромашка»")},
        {"in a text box",
         [](WordDocument& d) { return d.replaceAll(QStringLiteral("$ТЕКСТ$"), QStringLiteral("груз")); },
         1, 5, WordDocument::Body, QStringLiteral("В рамке: груз")},
        {"all",
         [](WordDocument& d) { return d.replaceAll(QStringLiteral("$X$"), QStringLiteral("да")); },
         2, 6, WordDocument::Body, QStringLiteral("да и да")},
        {"the first",
         [](WordDocument& d) { return int(d.replaceFirst(QStringLiteral("$X$"), QStringLiteral("да"))); },
         1, 6, WordDocument::Body, QStringLiteral("да и $x$")},
        {"a value holding its own placeholder",
         [](WordDocument& d) { return d.replaceAll(QStringLiteral("$X$"), QStringLiteral("<$X$>")); },
         2, 6, WordDocument::Body, QStringLiteral("<$X$> и <$X$>")},
        {"an empty value",
         [](WordDocument& d) { return d.replaceAll(QStringLiteral("$ПУСТО$"), QString()); },
         1, 7, WordDocument::Body, QStringLiteral("[]")},
        {"a multi-line value",
         [](WordDocument& d) { return d.replaceAll(QStringLiteral("$МНОГО$"), QStringLiteral("Москва\r\nТверь")); },
         1, 8, WordDocument::Body, QStringLiteral("Адреса: Москва")},
        {"plain text over runs",
         [](WordDocument& d) { return d.replaceAll(QStringLiteral(" ,"), QStringLiteral(",")); },
         1, 0, WordDocument::Body, QStringLiteral("Договор $НОМер$ от $ДАТА$,")},
        {"absent",
         [](WordDocument& d) { return d.replaceAll(QStringLiteral("$НЕТ$"), QStringLiteral("x")); },
         0, 0, WordDocument::Body, QStringLiteral("Договор $НОМер$ от $ДАТА$ ,")},
    };
    for (const Case& c : cases) {
        // Each case opens a fresh blank, so no replacement carries over into the next one.
        WordDocument d = WordDocument::fromData(wordBlank());
        EXPECT_EQ(c.act(d), c.replaced) << c.name;
        // and the same after saving and opening again
        const WordDocument back = WordDocument::fromData(d.toData());
        EXPECT_EQ(line(back, c.line, c.stories), c.text) << c.name << "\n" << back.text().toStdString();
    }
}

TEST(WordDocument, ABlankSavedUnchangedKeepsEveryPartByteForByte)
{
    const Package original = Package::fromData(wordBlank());
    // Reading the text and searching must not count as changes: a part that was parsed but not
    // edited has to be saved with its old bytes, not written out anew from the parsed form. Hence
    // both calls come before toData(), and their results are dropped.
    WordDocument d = WordDocument::fromData(wordBlank());
    (void)d.text(WordDocument::AllStories);
    (void)d.find(QStringLiteral("$НОМЕР$"));
    const Package copy = Package::fromData(d.toData());
    ASSERT_EQ(copy.names(), original.names());
    for (const QString& part : original.names())
        EXPECT_EQ(copy.data(part), original.data(part)) << part.toStdString();
    // a replacement in the header leaves the main text's part as it was
    d.replaceAll(QStringLiteral("$НОМЕР$"), QStringLiteral("1"), WordDocument::Headers);
    // Just the edited header part may differ now; a save that rewrote all parsed parts would fail
    // on document.xml.
    const Package changed = Package::fromData(d.toData());
    EXPECT_EQ(changed.data(QStringLiteral("word/document.xml")), original.data(QStringLiteral("word/document.xml")));
    EXPECT_NE(changed.data(QStringLiteral("word/header1.xml")), original.data(QStringLiteral("word/header1.xml")));
}

TEST(WordDocument, AValueTakesTheFormattingOfThePlaceholdersFirstCharacter)
{
    WordDocument d = WordDocument::fromData(wordBlank());
    // The placeholder begins in the bold run and ends in the next, plain one. The whole value goes
    // into the bold run, after "Договор ", and the rest of the placeholder is taken out of the
    // plain run.
    d.replaceAll(QStringLiteral("$НОМЕР$"), QStringLiteral("№ 15"));
    // A line feed in the value becomes a w:br inside the same run, with a w:t for each piece. The
    // full stop that followed the placeholder joins the last piece, giving "Тверь.".
    d.replaceAll(QStringLiteral("$МНОГО$"), QStringLiteral("Москва\nТверь"));
    const QByteArray xml = Package::fromData(d.toData()).data(QStringLiteral("word/document.xml"));
    EXPECT_TRUE(xml.contains("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Договор № 15</w:t></w:r>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<w:t xml:space=\"preserve\">Адреса: Москва</w:t><w:br/><w:t xml:space=\"preserve\">Тверь.</w:t>"))
        << xml.constData();
}

TEST(WordDocument, TheRouteTableIsTheInsertedOneNotTheFirstOfItsRowCount)
{
    // The blank's own table also has three rows, so looking for a table by its row count would hit
    // the wrong one. The table returned by insertTable is used instead; tables, rows and columns
    // count from 1, and the new one is number 2 because its anchor stands after the first table.
    WordDocument d = WordDocument::fromData(wordBlank());
    ASSERT_EQ(d.tableCount(), 1);
    ASSERT_EQ(d.table(1).rowCount(), 3);
    const auto anchor = d.find(QStringLiteral("$маршрут$"));
    ASSERT_TRUE(anchor);
    // The anchor is dereferenced here, which is why its presence is asserted first. The search
    // finds "$МАРШРУТ$" though it is given in lower case.
    WordTable t = d.insertTable(*anchor, 3, 2);
    EXPECT_EQ(t.index(), 2);
    t.setRowHeights(14.175);
    t.setColumnWidth(1, 120);
    t.setColumnWidth(2, 360);
    t.setCellText(1, 1, QStringLiteral("Погрузка"));
    t.setCellBold(1, 1);
    t.setCellText(1, 2, QStringLiteral("Москва, ул. Ленина, 1\nтел. 123"));
    const WordDocument back = WordDocument::fromData(d.toData());
    ASSERT_EQ(back.tableCount(), 2);
    WordDocument& b = const_cast<WordDocument&>(back);
    WordTable route = b.table(2);
    EXPECT_EQ(route.rowCount(), 3);
    EXPECT_EQ(route.columnCount(), 2);
    EXPECT_EQ(route.cellText(1, 1), QStringLiteral("Погрузка"));
    EXPECT_EQ(route.cellText(1, 2), QStringLiteral("Москва, ул. Ленина, 1\nтел. 123"));
    EXPECT_TRUE(route.cellBold(1, 1));
    EXPECT_FALSE(route.cellBold(1, 2));
    // No call above names a shade, so the grey of the first cell comes with the table calls
    // themselves. The cell beside it has text but no bold, and must have no shade at all, which
    // reads back as nullopt.
    EXPECT_EQ(route.cellShade(1, 1), kLightGrey);
    EXPECT_EQ(route.cellShade(1, 2), std::nullopt);
    EXPECT_NEAR(route.columnWidth(1), 120, 0.05);
    // Word keeps row heights in whole twentieths of a point. 14.175 pt would be 283.5 of them, so
    // it cannot come back exactly: 283 gives 14.15, hence the tolerance.
    EXPECT_NEAR(route.rowHeight(3), 14.15, 0.05);
    EXPECT_EQ(b.table(1).cellText(2, 1), QStringLiteral("2"));  // the first table untouched
    // the anchor's paragraph went; the text around stays in order
    EXPECT_FALSE(b.text().contains(QStringLiteral("$МАРШРУТ$")));
    const QByteArray xml = Package::fromData(b.toData()).data(QStringLiteral("word/document.xml"));
    for (const char* edge : {"<w:top ", "<w:left ", "<w:bottom ", "<w:right ", "<w:insideH ", "<w:insideV "})
        EXPECT_TRUE(xml.contains(QByteArray(QByteArray(edge) + "w:val=\"single\""))) << edge;
    // Page width less the left and right margins from the blank's section, in twentieths of a
    // point: 11906 - 1701 - 850 = 9355, which is 467.75 pt.
    EXPECT_NEAR(*b.textWidthPt(), (11906 - 1701 - 850) / 20.0, 0.01);
}

TEST(WordDocument, ReadOnlyProtectionWithTheWordVerifier)
{
    // The verifier of a known password and salt, made independently.
    const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    // With password, salt and spin count all fixed the result is fixed too, so it can be compared
    // with a constant. One password is Cyrillic and one Latin, so a wrong character encoding would
    // show.
    EXPECT_EQ(WordDocument::protectionHash(QStringLiteral("Пароль"), salt, 100000),
              QByteArray("U+yATEahuBKvjFcXfnQQ+pt0GAT6rruFHPfpwMkaOe6tYqs3WV1dOQnBWu3oi/GEqSbqlt/vSa9loXjjIOCW4w=="));
    EXPECT_EQ(WordDocument::protectionHash(QStringLiteral("secret"), salt, 100000),
              QByteArray("rSNbyB6bt1s14eCDelfKSTV7oguik9hy0tmWKh3vjeTffYh2rqyHU1+mzuESeG4tTEDxXx4Nw11Fkc6j0Edc/A=="));
    WordDocument d = WordDocument::fromData(wordBlank());
    EXPECT_FALSE(d.isProtected());
    d.protectReadOnly(QStringLiteral("Пароль"));
    const WordDocument back = WordDocument::fromData(d.toData());
    EXPECT_TRUE(back.isProtected());
    // protectReadOnly takes no salt from the caller, so the verifier it writes is not compared
    // here, just the attributes around it. The spin count must be the one the hash is worked out
    // with, or a word processor would not accept the right password.
    const QByteArray settings = Package::fromData(back.toData()).data(QStringLiteral("word/settings.xml"));
    EXPECT_TRUE(settings.contains("w:edit=\"readOnly\" w:enforcement=\"1\"")) << settings.constData();
    EXPECT_TRUE(settings.contains("w:cryptSpinCount=\"100000\""));
}

TEST(WordDocument, ANewDocumentTypedFromScratch)
{
    // The exact text shows that create() leaves no empty paragraph in front of the first one
    // appended, that runs join without a separator, and that paragraphs are parted by one line
    // feed. Fonts and alignment are passed in but not checked.
    WordDocument d = WordDocument::create();
    d.appendParagraph({{QStringLiteral("Служебное задание"), Font{.name = QStringLiteral("Arial"), .size = 18, .bold = true}}},
                      {.align = HAlign::Center, .spaceAfterPt = 0});
    d.appendParagraph({{QStringLiteral("Водитель: "), Font{.size = 10, .bold = true}}, {QStringLiteral("Иванов И. И."), Font{.size = 10}}});
    const WordDocument back = WordDocument::fromData(d.toData());
    EXPECT_EQ(back.text(), QStringLiteral("Служебное задание\nВодитель: Иванов И. И."));
}

TEST(WordDocument, DamagedAndOldFilesGiveAClearMessage)
{
    TempDir dir;
    // Two ways to be unreadable: the first file begins with the signature of the old binary Office
    // format, the second is a real package cut to 100 bytes, which loses the zip directory at its
    // end. Both must throw OfficeError with the file name in the message; a normal return is
    // recorded as a failure, and another exception type would fail the test as well.
    dir.write(QStringLiteral("Договор.doc"), "\xD0\xCF\x11\xE0 old");
    dir.write(QStringLiteral("Книга.docx"), Package::fromData(wordBlank()).toData().left(100));
    for (const QString& name : {QStringLiteral("Договор.doc"), QStringLiteral("Книга.docx")}) {
        try {
            WordDocument::open(dir.file(name));
            ADD_FAILURE() << name.toStdString();
        } catch (const OfficeError& e) {
            EXPECT_TRUE(e.message().contains(name)) << e.message().toStdString();
        }
    }
}

TEST(WordDocument, LibreOfficeRendersTheFilledDocument)
{
    if (!kv::test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    TempDir dir;
    WordDocument d = WordDocument::fromData(wordBlank());
    // AllStories is needed for the "Заявка № 15" looked for below: those words stand in the page
    // header and nowhere in the body.
    d.replaceAll(QStringLiteral("$НОМЕР$"), QStringLiteral("№ 15"), WordDocument::AllStories);
    d.replaceAll(QStringLiteral("$КЛИЕНТ$"), QStringLiteral("ООО Ромашка"));
    d.replaceAll(QStringLiteral("$ТЕКСТ$"), QStringLiteral("хрупкий груз"));
    d.replaceAll(QStringLiteral("$МНОГО$"), QStringLiteral("Москва\nТверь"));
    WordTable t = d.insertTable(*d.find(QStringLiteral("$МАРШРУТ$")), 3, 2);
    t.setCellText(2, 2, QStringLiteral("Склад № 4"));
    // Protection comes after the edits and before the save, so the conversion also shows that a
    // read-only document can still be opened and rendered.
    d.protectReadOnly(QStringLiteral("secret"));
    d.save(dir.file(QStringLiteral("Заявка № 15.docx")));
    Converter converter;
    converter.convert(dir.file(QStringLiteral("Заявка № 15.docx")), dir.file(QStringLiteral("Заявка № 15.pdf")));
    const QString text = kv::test::pdfText(dir.file(QStringLiteral("Заявка № 15.pdf")));
    // The header, the split placeholder, a table cell, the text box, the second line of a value, a
    // cell of the inserted table and the paragraph after it each have a word here, so a failure
    // names the place that was lost.
    for (const QString& s : {QStringLiteral("Заявка № 15"), QStringLiteral("Договор № 15"), QStringLiteral("ООО Ромашка"),
                             QStringLiteral("хрупкий груз"), QStringLiteral("Тверь."), QStringLiteral("Склад № 4"),
                             QStringLiteral("Конец")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("$МНОГО$")));
}

// A blank's placeholders as the requests fill them: split over runs, every
// occurrence, the first value of a name holding, a value of 255 and of 256
// characters or of several lines alike, a value that holds its own name
// never searched again, and the page header only for the names given.
TEST(WordDocument, BlankFillOfTheRequests)
{
    // The values are a list of pairs and not a map, because their order decides: of two entries
    // for one name the earlier holds. The headers field lists the names that may be filled in the
    // page header as well.
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> values;
        QStringList headers;
        int body;  // line of the main text looked at
        QString text;
        QString header;
    };
    const QString v255(255, u'я'), v256(256, u'я');
    const QList<Case> cases = {
        {"split over runs, first value holds", {{"$номер$", "№ 15"}, {"$НОМЕР$", "№ 99"}}, {}, 0, "Договор № 15 от $ДАТА$ ,",
         "Заявка $НОМЕР$"},
        {"header only when named", {{"$НОМЕР$", "№ 15"}}, {"$НОМЕР$", "$ДАТА$", "$КЛТ_N$"}, 0, "Договор № 15 от $ДАТА$ ,", "Заявка № 15"},
        {"255 characters", {{"$ДАТА$", v255}}, {}, 0, "Договор $НОМер$ от " + v255 + " ,", "Заявка $НОМЕР$"},
        {"256 characters", {{"$ДАТА$", v256}}, {}, 0, "Договор $НОМер$ от " + v256 + " ,", "Заявка $НОМЕР$"},
        {"second character a line feed", {{"$ДАТА$", "1\nпо договору"}}, {}, 1, "по договору ,", "Заявка $НОМЕР$"},
        {"first character a line feed", {{"$ДАТА$", "\n01.06"}}, {}, 1, "01.06 ,", "Заявка $НОМЕР$"},
        {"own name in the value", {{"$X$", "$X$ и $X$"}}, {}, 6, "$X$ и $X$ и $X$ и $X$", "Заявка $НОМЕР$"},
        {"empty value removes", {{"$ПУСТО$", ""}}, {}, 7, "[]", "Заявка $НОМЕР$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WordDocument d = WordDocument::fromData(wordBlank());
        QList<QPair<QString, QString>> values;
        for (const auto& [k, v] : c.values)
            values << QPair<QString, QString>{k, v};
        FillBlank(d, values, c.headers);
        // Read back from the saved file.
        const WordDocument back = WordDocument::fromData(d.toData());
        // Body and header are both checked in each case, so a value that leaks into a header that
        // was not named fails even when the main text is right.
        EXPECT_EQ(line(back, c.body), c.text);
        EXPECT_EQ(line(back, 0, WordDocument::Headers), c.header);
    }
}
