#include "edo/EdoExport.h"

#include "edo/EdoDocument.h"
#include "edo/EdoXml.h"
#include "finance/PDMarks.h"
#include "firms/EdoData.h"
#include "firms/Terms.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/Rights.h"
#include "shell/WindowProtocol.h"

#include <QDir>
#include <QSaveFile>
#include <QUuid>

namespace kv::edo {

void SaveEdoChoices(AppContext& ctx, EdoDocument& d)
{
    // The operator's data left as read keeps what the firm's EDO data
    // window stored meanwhile; what is stored here is what the next export
    // of the window compares with.
    const EdoData typed{d.Sender.ID, d.EDOName, d.EDOINN, d.SenderEDO};
    SaveChangedEdoData(ctx.settings(), d.Firm_ID, d.OperatorStored, typed);
    d.OperatorStored = typed;
    // An identifier left as it was read keeps the one stored meanwhile.
    if (d.Recipient.ID != d.RecipientStoredID) {
        db::Query q(ctx.db(), QStringLiteral("update Клиенты set DocExchange=:DocExchange where ID=:ID"));
        q.bind(QStringLiteral("DocExchange"), db::LeftText(d.Recipient.ID, terms_limits::DocExchange))
            .bind(QStringLiteral("ID"), d.CLT_ID)
            .exec();
        ctx.notices().post({QStringLiteral("Клиенты"), d.CLT_ID, Change::Kind::Changed});
        // Stored now: the window stays open when no file is written, and an
        // identifier typed back to the one first read is a change again.
        d.RecipientStoredID = d.Recipient.ID;
    }
    IniFile ini(QDir(ctx.env().WorkDir).filePath(kPropertiesFile));
    const QString section = QStringLiteral("TExportXMLForm");
    ini.writeBool(section, QStringLiteral("UseGO"), d.UseGO);
    ini.writeBool(section, QStringLiteral("UseGP"), d.UseGP);
    ini.writeBool(section, QStringLiteral("UseDetails"), d.UseDetails);
}

QString NewEdoFileId(AppContext& ctx, const EdoDocument& d)
{
    return EdoFileId(d, ctx.clock().today(), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

bool WriteEdoFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool MarkEdoSent(AppContext& ctx, const EdoDocument& d)
{
    if (!ctx.rights().ACCESS_PD_CLT_DOC)
        return false;
    PDMarkSet marks;
    marks.sent.change = PDMark::Change::Set;
    marks.sent.date = ctx.clock().today();
    // A document deleted meanwhile keeps its file all the same; only the
    // mark has nothing to go on.
    try {
        return PDMarks(ctx, BookSide::Client).Apply({d.PD_ID}, marks) > 0;
    } catch (const BookingError&) {
        return false;
    }
}

}  // namespace kv::edo
