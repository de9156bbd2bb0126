// The user's messages of a test: every information and question is kept
// (title and HTML text), and questions get the answers the test lines up
// ("Нет" when it has none left).
#pragma once

#include "shell/UserMessages.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv::test {

class RecordingMessages : public UserMessages {
public:
    struct Message {
        QString kind;  // "info", "question", "long"
        QString title;
        QString html;
    };
    QList<Message> shown;
    QList<bool> answers;

    void ShowInformation(const QString& title, const QString& html) override { shown.append({"info", title, html}); }
    bool AskQuestion(const QString& title, const QString& html) override
    {
        shown.append({"question", title, html});
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void ShowLongInformation(const QString& title, const QString& html) override
    {
        shown.append({"long", title, html});
    }
    QStringList titles() const
    {
        QStringList t;
        for (const Message& m : shown)
            t << m.title;
        return t;
    }
    QString last() const { return shown.isEmpty() ? QString() : shown.last().html; }
};

}  // namespace kv::test
