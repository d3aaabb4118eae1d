// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Logging categories of the controller session, for a support engineer's
// log: connection steps, port errors, time-outs and retries, transfers and
// their result at info level, request and answer bytes at debug level. A
// password never appears, neither typed nor as its bytes on the wire.
#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcLink)
Q_DECLARE_LOGGING_CATEGORY(lcTransfer)
Q_DECLARE_LOGGING_CATEGORY(lcAccess)

// Bytes as spaced hex for the log; a password request ('p' or 'P' and ten
// password bytes) shows "<password>" in place of the password bytes.
QString LoggedBytes(const QByteArray& bytes);
// A request tag as a character, or in hex for the dongle's set-up frames.
QString TagName(quint8 tag);
