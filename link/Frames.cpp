// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/Frames.h"

QByteArray EncodeWord(int value)
{
    int high;
    int low;
    if (value >= 0) {
        high = value / 256;
        low = value - 256 * high;
    } else {
        const int m = -value;
        high = m / 256 + 128;
        low = m - 256 * (m / 256);
    }
    QByteArray out;
    out.append(char(high & 0xFF));
    out.append(char(low & 0xFF));
    return out;
}

quint8 Checksum(const QByteArray& bytes)
{
    unsigned sum = 0;
    for (char c : bytes)
        sum += quint8(c);
    return quint8(sum & 0xFF);
}

QByteArray WithChecksum(QByteArray frame)
{
    frame.append(char(Checksum(frame)));
    return frame;
}

bool ChecksumOk(const QByteArray& frame)
{
    if (frame.isEmpty())
        return false;
    return Checksum(frame.left(frame.size() - 1)) == quint8(frame.back());
}

int WordAt(const QByteArray& bytes, int offset)
{
    if (offset < 0 || offset + 1 >= bytes.size())
        return 0;
    return quint8(bytes[offset]) * 256 + quint8(bytes[offset + 1]);
}

int SignedWordAt(const QByteArray& bytes, int offset)
{
    const int w = WordAt(bytes, offset);
    return w >= 32768 ? w - 65536 : w;
}

AnswerShape ExpectedAnswer(quint8 tag, const QByteArray& frame)
{
    switch (tag) {
    case Tag::Probe:
    case Tag::Connect:
    case Tag::Version:
    case Tag::VersionForDownload: return {'V', 11}; // 'V', nine characters, checksum
    case Tag::Setup1:
    case Tag::Setup2:
    case Tag::Setup3: return {tag, 1};              // the echo
    case Tag::SerialNumber: return {'S', 8};        // 'S', six characters or more, checksum
    case Tag::AccessLevel:
    case Tag::AccessLevelForDownload: return {'a', 4};
    case Tag::ReadBlock: return {'Z', frame.size() >= 5 ? 2 * WordAt(frame, 3) + 2 : 2};
    case Tag::WriteWord:
    case Tag::WriteTestOutput: return {'Y', 1};
    case Tag::LiveData: return {'D', 30};
    case Tag::Restart: return {'R', 1};
    case Tag::Lock: return {'L', 1};
    case Tag::SendAccessLevel:
    case Tag::CheckPassword:
    case Tag::ChangePassword: return {tag, 4}; // the letter, "OK" or "NO", checksum
    default: return {};
    }
}

namespace Frame {

QByteArray Version() { return QByteArray("V"); }

QByteArray SetupDongle1()
{
    return WithChecksum(QByteArray::fromHex("8210081FFFFFFF1FFFF9F100000000"));
}

QByteArray SetupDongle2()
{
    return WithChecksum(QByteArray::fromHex("8318081FFFFFFF1FFFF9F000000000"));
}

QByteArray SetupDongle3() { return WithChecksum(QByteArray::fromHex("8408")); }

QByteArray SerialNumber() { return QByteArray("S"); }

QByteArray AccessLevel() { return WithChecksum(QByteArray("aABCD")); }

QByteArray ReadBlock(int start, int count)
{
    return WithChecksum(QByteArray("Z") + EncodeWord(start) + EncodeWord(count));
}

QByteArray WritePayload(int address, int value) { return EncodeWord(address) + EncodeWord(value); }

QByteArray WriteWord(const QByteArray& payload) { return WithChecksum(QByteArray("C") + payload); }

QByteArray LiveData() { return QByteArray("D"); }

QByteArray Restart() { return QByteArray("R"); }

QByteArray Lock() { return QByteArray("L"); }

QByteArray SendAccessLevel(int level) { return WithChecksum(QByteArray("A") + EncodeWord(level)); }

QByteArray Password(char letter, const QByteArray& tenBytes)
{
    return WithChecksum(QByteArray(1, letter) + tenBytes);
}

} // namespace Frame
