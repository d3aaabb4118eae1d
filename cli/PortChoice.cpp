// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PortChoice.h"

#include "link/ComIni.h"

PortChoice ChoosePort(const QString& portOption, const std::function<std::optional<QByteArray>()>& readComIni,
                      const std::function<QList<SerialPortEntry>()>& listPorts)
{
    if (!portOption.isEmpty())
        return {portOption, QString()};
    if (const std::optional<QByteArray> comIni = readComIni()) {
        const ComIniRead read = ParseComIni(*comIni);
        if (read.nameRead && !read.name.isEmpty())
            return {read.name, QString()};
    }
    for (const SerialPortEntry& p : listPorts()) {
        if (!p.usbId.isEmpty())
            return {p.name, QStringLiteral("no port saved in com.ini: taking the USB adapter %1 (%2)")
                                .arg(p.name, p.description.isEmpty() ? p.usbId : p.description)};
    }
    return {};
}

QStringList ParsePortsFile(const QByteArray& bytes)
{
    QStringList ports;
    for (const QByteArray& line : bytes.split('\n')) {
        const QString name = QString::fromUtf8(line.left(line.indexOf('#') < 0 ? line.size() : line.indexOf('#')))
                                 .trimmed();
        if (!name.isEmpty())
            ports << name;
    }
    return ports;
}

QString PortsProblem(const QStringList& ports, const QString& readFile)
{
    for (int i = 0; i < ports.size(); ++i) {
        if (ports.indexOf(ports[i], i + 1) > 0)
            return QStringLiteral("the port %1 is given twice").arg(ports[i]);
        if (readFile.isEmpty() || ports.size() < 2)
            continue;
        for (int j = i + 1; j < ports.size(); ++j) {
            if (PortFileName(readFile, ports[i]) == PortFileName(readFile, ports[j]))
                return QStringLiteral("the ports %1 and %2 would both be read into %3")
                    .arg(ports[i], ports[j], PortFileName(readFile, ports[i]));
        }
    }
    return QString();
}

QString PortFileName(const QString& file, const QString& port)
{
    QString tag = port.mid(int(qMax(port.lastIndexOf(QLatin1Char('/')), port.lastIndexOf(QLatin1Char('\\')))) + 1);
    if (tag.isEmpty())
        tag = port;
    for (QChar& c : tag) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
            c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    const int folderEnd = int(qMax(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')))) + 1;
    int dot = int(file.lastIndexOf(QLatin1Char('.')));
    // No suffix, or a name that only begins with a dot: the port goes last.
    if (dot <= folderEnd)
        dot = int(file.size());
    return file.left(dot) + QLatin1Char('_') + tag + file.mid(dot);
}
