// The failure of a document operation: a Russian message ready for the
// user's dialog (HTML with <b>bold</b>), titled by the caller.
#pragma once

#include <QString>

#include <stdexcept>

namespace kv::office {

class OfficeError : public std::runtime_error {
public:
    explicit OfficeError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A file refused for what it holds rather than for what it is: XML nested
// deeper, or more of it, than the program reads. Opening a file passes its
// message on as it is, where other failures say what the file is not.
class OfficeLimitError : public OfficeError {
public:
    using OfficeError::OfficeError;
};

}  // namespace kv::office
