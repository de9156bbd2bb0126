// The machine's time zone set for a test's length (TZ), and put back after.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace kv::test {

class ZoneForTest {
public:
    explicit ZoneForTest(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneForTest()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneForTest(const ZoneForTest&) = delete;
    ZoneForTest& operator=(const ZoneForTest&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

}  // namespace kv::test
