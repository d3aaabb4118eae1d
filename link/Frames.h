// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Request frames of the serial protocol: the two-byte number encoding, the
// checksum and the byte layout of every request. Pure functions.
#include <QByteArray>
#include <QtGlobal>

// Request tags: usually the request's first byte, but several tags share one
// wire letter. The tag decides how the answer is judged.
namespace Tag {
constexpr quint8 Probe = '6';
constexpr quint8 Connect = '7';
constexpr quint8 Setup1 = 0x82;
constexpr quint8 Setup2 = 0x83;
constexpr quint8 Setup3 = 0x84;
constexpr quint8 Version = 'V';
constexpr quint8 VersionForDownload = 'v';
constexpr quint8 SerialNumber = 'S';
constexpr quint8 AccessLevel = 'a';
constexpr quint8 AccessLevelForDownload = '8';
constexpr quint8 ReadBlock = 'Z';
constexpr quint8 WriteWord = 'C';
constexpr quint8 WriteTestOutput = 'c';
constexpr quint8 LiveData = 'D';
constexpr quint8 Restart = 'R';
constexpr quint8 Lock = 'L';
constexpr quint8 SendAccessLevel = 'A';
constexpr quint8 CheckPassword = 'p';
constexpr quint8 ChangePassword = 'P';
} // namespace Tag

// Sign and magnitude, high byte first: -1 -> 80 01, 300 -> 01 2C.
QByteArray EncodeWord(int value);
// Low 8 bits of the sum of all bytes.
quint8 Checksum(const QByteArray& bytes);
// The frame followed by its checksum.
QByteArray WithChecksum(QByteArray frame);
// Last byte equals the checksum of all bytes before it (false when empty).
bool ChecksumOk(const QByteArray& frame);
// Response words are unsigned high byte first; signed ones are two's complement.
int WordAt(const QByteArray& bytes, int offset);
int SignedWordAt(const QByteArray& bytes, int offset);

// What a request is answered with: the answer's first byte and its least
// length (acknowledgements are the one byte; answers with content end with
// a checksum, and some may be longer than this).
struct AnswerShape {
    quint8 first = 0;
    int length = 0;
};
AnswerShape ExpectedAnswer(quint8 tag, const QByteArray& frame);

namespace Frame {
QByteArray Version();                       // "V" (tags '6', '7', 'V', 'v')
QByteArray SetupDongle1();
QByteArray SetupDongle2();
QByteArray SetupDongle3();
QByteArray SerialNumber();                  // "S"
QByteArray AccessLevel();                   // a A B C D + checksum (tags 'a', '8')
QByteArray ReadBlock(int start, int count); // 'Z' start count + checksum
QByteArray WriteWord(const QByteArray& payload); // 'C' + 4 payload bytes + checksum
QByteArray WritePayload(int address, int value);  // EncodeWord(address) + EncodeWord(value)
QByteArray LiveData();                      // "D"
QByteArray Restart();                       // "R"
QByteArray Lock();                          // "L"
QByteArray SendAccessLevel(int level);      // 'A' + EncodeWord(level) + checksum
QByteArray Password(char letter, const QByteArray& tenBytes); // 'p' or 'P' + 10 bytes + checksum
} // namespace Frame
