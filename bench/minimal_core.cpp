// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's floor for qtx-cli's memory: a QCoreApplication that runs its
// event loop for a moment and ends, as a command-line program at its
// smallest does. (The moment lets the benchmark read its peak memory.)
#include <QCoreApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTimer::singleShot(200, &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
