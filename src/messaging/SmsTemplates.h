// The order's SMS templates: named pairs of texts (for the client's contact
// and for the driver or the performer's contact) kept as rows of table SMS
// marked "SMS-TEMPLATE". The list is never empty: the default template is
// put back when the last one is gone. A name is unique among all rows of
// SMS, whatever they hold.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

inline constexpr int kSmsTemplateTextLength = 600;

struct SmsTemplate {
    qint64 id = 0;
    QString name;
    QString clientText;
    QString driverText;
};

class SmsTemplates {
public:
    explicit SmsTemplates(AppContext& ctx) : m_ctx(ctx) {}

    static SmsTemplate Default();

    // The templates by name (id and name only); the default one is inserted
    // first when there is none.
    QList<SmsTemplate> List() const;
    std::optional<SmsTemplate> Load(qint64 id) const;
    // The texts of the template named name; nullopt when there is none.
    std::optional<SmsTemplate> LoadByName(const QString& name) const;

    enum class SaveError { None, EmptyName, NameTaken };
    // Creates (id 0) or updates the template, with its audit entry; the
    // new row's id goes into t.id.
    SaveError Save(SmsTemplate& t) const;
    void Remove(qint64 id) const;

private:
    void insert(SmsTemplate& t) const;
    AppContext& m_ctx;
};

}  // namespace kv
