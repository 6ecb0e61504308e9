#include "ui/qt/FileNames.h"

#include <QFile>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace lorvik::qt {

namespace {

// The stand-in of a byte that belongs to no valid character.
constexpr char16_t kEscapeBase = 0xDC00;

// A low surrogate that follows a high one is half of a character beyond
// U+FFFF, not a byte.
bool IsEscapedByte(const QString& text, qsizetype i) {
    const char16_t ch = text[i].unicode();
    return ch >= 0xDC80 && ch <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

// Length of the valid UTF-8 sequence at bytes[i], or 0 when there is none.
// Overlong forms, surrogates and values beyond U+10FFFF are not valid.
int Utf8SequenceLength(const QByteArray& bytes, qsizetype i) {
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    int lengthInBytes = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        lengthInBytes = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        lengthInBytes = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        lengthInBytes = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + lengthInBytes > bytes.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (int k = 2; k < lengthInBytes; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return lengthInBytes;
}

}  // namespace

QString DecodeFileName(const QByteArray& name) {
    // Names in the locale's encoding, and every name under a single-byte
    // locale, come back unchanged from Qt's own conversion.
    QString decoded = QFile::decodeName(name);
    if (QFile::encodeName(decoded) == name && !decoded.contains(QChar(QChar::ReplacementCharacter))) return decoded;

    decoded.clear();
    qsizetype i = 0;
    while (i < name.size()) {
        const int lengthInBytes = Utf8SequenceLength(name, i);
        if (lengthInBytes == 0) {
            decoded += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(name[i])));
            ++i;
        } else {
            decoded += QString::fromUtf8(name.constData() + i, lengthInBytes);
            i += lengthInBytes;
        }
    }
    return decoded;
}

QByteArray EncodeFileName(const QString& name) {
    QByteArray encoded;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsEscapedByte(name, i)) continue;
        encoded += QFile::encodeName(name.mid(runStart, i - runStart));
        if (i < name.size()) encoded += static_cast<char>(name[i].unicode() - kEscapeBase);
        runStart = i + 1;
    }
    return encoded;
}

QString FindPickedFile(const QString& shown) {
    const QChar replaced(QChar::ReplacementCharacter);
    if (!shown.contains(replaced) || !shown.startsWith(QLatin1Char('/'))) return shown;
    QByteArray found;
    for (const QString& part : shown.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QByteArray direct = found + '/' + EncodeFileName(part);
        struct stat info {};
        if (!part.contains(replaced) && ::lstat(direct.constData(), &info) == 0) {
            found = direct;
            continue;
        }
        if (!part.contains(replaced)) return {};
        const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(found.isEmpty() ? "/" : found.constData()),
                                                         &::closedir);
        if (!folder) return {};
        QByteArray match;
        int matches = 0;
        while (const dirent* entry = ::readdir(folder.get())) {
            const QByteArray name(entry->d_name);
            if (QFile::decodeName(name) == part) {
                match = name;
                ++matches;
            }
        }
        if (matches != 1) return {};
        found += '/' + match;
    }
    return DecodeFileName(found);
}

}  // namespace lorvik::qt
