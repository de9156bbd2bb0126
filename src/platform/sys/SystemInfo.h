// What the program knows about the computer it runs on.
#pragma once

#include <QString>

namespace kv {

// A number that identifies this machine's system installation, as unsigned
// decimal; "" when it cannot be read. (From the machine id.)
QString GetVolumeSerial();
// The firmware's date as the system reports it ("NT" is the only kind);
// "" when unavailable.
QString GetBiosDate(const QString& kind);
// MD5 of the first Length(text) bytes of the text's UTF-16LE form, each digest
// byte in upper-case hexadecimal without a leading zero.
QString MD5String(const QString& text);
// The first 20 characters of MD5String(GetVolumeSerial() + GetBiosDate("NT")).
QString GetWorkstationID();
QString GetComputerNetName();
// The process ID of another running process with this program's file name,
// run by this user on this desktop (the same X or Wayland display), or 0.
qint64 FindOtherInstance();
// The program's version text.
QString GetExeFileVersion();
// The system's name, followed by ", Office " and the office suite's version
// when one answers.
QString GetWindowsVersionName();

namespace detail {
// Parts of GetWindowsVersionName, for tests.
QString officeVersionFromText(const QString& versionOutput);
}

}  // namespace kv
