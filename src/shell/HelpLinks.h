// The addresses the help and support commands open: pages of the product's
// web service named by the installation ([Service] Host in config.ini), and
// the support mail. Every value goes into an address percent-encoded as
// UTF-8, so that blanks, "&", "#", "+" or Cyrillic letters in a firm's name
// or a question stay inside their parameter. Without a service host every
// address is "" and nothing is opened.
#pragma once

#include "shell/ProgramSettings.h"

#include <QString>

namespace kv {

enum class HelpPage {
    Home,           // the product's site
    HelpSearch,     // the search of the instructions
    Video,          // the video channel (the presentation of the features)
    VK,
    Facebook,
    Instagram,
    BlanksArchive,  // the archive of the standard blanks
};

// The address of a page; "" without a service host.
QString HelpPageUrl(const ProgramSettings& settings, HelpPage page);

// What a support request carries about the installation.
struct SupportRequest {
    QString firm;          // the company that runs the program
    QString contactMail;   // the user's mail address, may be empty
    QString version;       // the program's version
    QString systemName;    // the system and office programs
};

// The support page with the request: ?firm=…[&contactmail=…]&about=version
// (system). "" without a service host.
QString SupportPageUrl(const ProgramSettings& settings, const SupportRequest& request);

// The support page for a start that failed: ?about=… (the failure's
// description). "" without a service host.
QString FailureSupportUrl(const ProgramSettings& settings, const QString& about);

// The support mail address: "support@" and the service's host; "" without a
// service host.
QString SupportMailAddress(const ProgramSettings& settings);

// A question to the support by mail, for the user's mail program: the
// subject "Kalvaro — Онлайн помощь", a greeting, the question, the version
// and the system, signed with the user's name and the company's (its double
// quotes removed). "" for an empty question or without a service host.
QString OnlineQuestionMailto(const ProgramSettings& settings, const QString& question,
                             const SupportRequest& request, const QString& userFullName);

}  // namespace kv
