#include "platform/ini/Windows1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace kv {

namespace {

// Bytes 0x80..0xBF; 0xC0..0xFF are А..я in order. 0x98 has no character of
// its own and stands for U+0098, as Windows reads it.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

char16_t fromByte(quint8 b)
{
    if (b < 0x80)
        return b;
    if (b >= 0xC0)
        return char16_t(0x0410 + (b - 0xC0));
    return kHigh[b - 0x80];
}

// The byte of a character, or -1 when the code page lacks it.
int toByte(char16_t c)
{
    if (c < 0x80)
        return c;
    if (c >= 0x0410 && c <= 0x044F)
        return 0xC0 + (c - 0x0410);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return int(0x80 + i);
    return -1;
}

constexpr const char* kName = "windows-1251";

bool qtHasIt()
{
    static const bool has = QStringDecoder(kName).isValid() && QStringEncoder(kName).isValid();
    return has;
}

}  // namespace

namespace detail {

QString fromWindows1251Table(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(fromByte(quint8(bytes[i])));
    return out;
}

QByteArray toWindows1251Table(QStringView text, bool* ok)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    bool all = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = toByte(text[i].unicode());
        if (b < 0)
            all = false;
        out[i] = char(b < 0 ? '?' : b);
    }
    if (ok)
        *ok = all;
    return out;
}

}  // namespace detail

QString fromWindows1251(QByteArrayView bytes)
{
    if (!qtHasIt())
        return detail::fromWindows1251Table(bytes);
    QStringDecoder d(kName, QStringConverter::Flag::Stateless);
    return d.decode(bytes);
}

QByteArray toWindows1251(QStringView text, bool* ok)
{
    if (!qtHasIt())
        return detail::toWindows1251Table(text, ok);
    QStringEncoder e(kName, QStringConverter::Flag::Stateless);
    QByteArray out = e.encode(text);
    // Qt puts the control character SUB (0x1A) for a character the code page
    // lacks, which programs reading text take for the end of the file; the
    // table puts a question mark.
    if (e.hasError())
        return detail::toWindows1251Table(text, ok);
    if (ok)
        *ok = true;
    return out;
}

QString DecodeLegacyText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.sliced(2));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1251(bytes);
}

}  // namespace kv
