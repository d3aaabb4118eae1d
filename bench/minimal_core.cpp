// The toolkit's floor for qtx-cli's memory: a QCoreApplication that runs its
// event loop once and ends, as a command-line program at its smallest does.
#include <QCoreApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
