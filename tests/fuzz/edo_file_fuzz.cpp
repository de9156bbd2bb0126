// The files of electronic document flow from texts of any bytes: whatever a
// card, a firm or an order holds, the file is well-formed XML in its code
// page, and a line's name reads back as written (less the characters XML
// forbids, and cut to the 1 000 characters a transfer document holds).
//
// Input: the texts separated by byte 0x01 (UTF-8), the first byte choosing
// the kind and the rate.
#include "edo/EdoDocument.h"
#include "edo/EdoXml.h"
#include "platform/db/TextColumns.h"
#include "platform/ini/Windows1251.h"

#include <QXmlStreamReader>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "edo_file_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 100000)
        return 0;
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)).split('\x01');
    const auto text = [&](int i) { return QString::fromUtf8(parts.value(i)); };
    using namespace kv::edo;
    EdoDocument d;
    d.PD_type = 1 + data[0] % 4;
    d.GoodNDS = (data[0] & 0x10) ? kWithoutVat : QStringLiteral("20%");
    d.Sender.Type = PartyTypes().value((data[0] >> 5) % 4);
    d.Recipient.Type = PartyTypes().value((data[0] >> 2) % 4);
    d.DocDate = QDate(2023, 3, 20);
    d.DocNumber = text(0);
    d.Sender.Name = text(1);
    d.Recipient.Name = text(2);
    d.Recipient.ID = text(3);
    d.Sender.ID = text(4);
    d.SignFamily = text(5);
    d.GoodCost = text(6);
    d.GoodWoNDS = text(7);
    d.Recipient.Address = text(8);
    for (int i = 9; i < parts.size() && i < 40; ++i) {
        EdoLine l;
        l.name = text(i);
        l.quantity = QString::number(i);
        l.gross = kv::Money::fromKopecks(std::int64_t(parts[i].size()) * 12345);
        l.vat = kv::Money::fromKopecks(std::int64_t(parts[i].size()) * 2057);
        d.lines << l;
    }
    const QString fileId = EdoFileId(d, d.DocDate, text(5));
    for (const QChar c : fileId)
        require(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u'@', "a file name of safe characters");
    const QByteArray bytes = BuildEdoXml(d, fileId, QDateTime(QDate(2023, 3, 20), QTime(10, 0)));
    QXmlStreamReader r(kv::fromWindows1251(bytes));
    QStringList names;
    const QString lineElement = d.PD_type == 1 ? QStringLiteral("СтрТабл") : QStringLiteral("СведТов");
    const QString nameAttr = d.PD_type == 1 ? QStringLiteral("Название") : QStringLiteral("НаимТов");
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == lineElement)
            names << r.attributes().value(nameAttr).toString();
    }
    require(!r.hasError(), "well-formed");
    require(names.size() == d.lines.size(), "every line");
    // A transfer document holds a line name of up to 1 000 characters.
    for (int i = 0; i < names.size(); ++i) {
        const QString written = kv::db::WithoutControlCharacters(d.lines[i].name, false);
        require(names[i] == (d.PD_type == 1 ? written : kv::db::LeftText(written, 1000)), "a line's name as written");
    }
    return 0;
}
