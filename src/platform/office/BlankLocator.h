// Finds a document blank in the blanks folder (Бланки beside the program).
// A caller gives the candidates in its order; the first that exists wins,
// and the last is given back unchecked (its absence is told by the open).
// Names are matched without regard to case, and a name of the old formats
// (.xls, .doc) finds its twin of the new ones (.xlsx, .docx) first, so
// stored settings that name old blanks keep working.
#pragma once

#include <QString>
#include <QStringList>

namespace kv::office {

// What a document's usual list of candidates is made from.
struct BlankRequest {
    QString blank;         // "Счет.xls", "Заявка_Клт" (no extension: .xlsx/.docx by kind)
    bool signedFirst = false;   // the "_печать" variants first
    QString performer;     // the performer's folder; "" none
    QString client;        // the client's folder; "" none
    int firmId = 0;        // the firm's folder; 0 none
};

class BlankLocator {
public:
    static constexpr const char* kSigned = "_печать";
    // The folder placed instead of an empty counterparty name, so that no
    // folder matches.
    static constexpr const char* kNoFolder = "-!-!-!-";

    explicit BlankLocator(QString blanksDir);  // with or without a trailing '/'
    QString folder() const { return m_dir; }

    // The first existing candidate (paths relative to the blanks folder),
    // or the last candidate's path.
    QString find(const QStringList& candidates) const;
    // The file of one candidate when it exists, in the new format first.
    QString existing(const QString& candidate) const;

    // The folder of a counterparty's blanks: his name when it is one plain
    // folder name, else (empty, a separator, "." or "..") kNoFolder.
    static QString counterpartFolder(const QString& name);

    // The usual list: the performer's folder, the client's, then the
    // firm's and the common signed variant, the firm's and the common
    // blank; without signedFirst only the plain names.
    static QStringList candidates(const BlankRequest& request);
    QString find(const BlankRequest& request) const { return find(candidates(request)); }

private:
    QString m_dir;
};

}  // namespace kv::office
