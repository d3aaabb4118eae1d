#include "access/Password.h"

QByteArray PasswordToBytes(const QString& text)
{
    QByteArray out = text.toUpper().toLatin1().left(10);
    while (out.size() < 10)
        out.append('0');
    return out;
}
