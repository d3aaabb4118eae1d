// The toolkit's floor for the benchmarks: one Qt Widgets window with a few
// labels, one of them updated by a 100 ms timer as the dashboard is by live
// data. Prints "shown" once the window is shown, for start-up timing.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    for (const char* caption : {"Input voltage", "Pump RPM", "Driver temp."})
        layout->addWidget(new QLabel(QString::fromLatin1(caption), &window));
    auto* value = new QLabel(QStringLiteral("0"), &window);
    layout->addWidget(value);

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, value, [&] { value->setText(QString::number(++ticks)); });
    timer.start(100);

    window.show();
    std::printf("shown\n");
    std::fflush(stdout);
    return app.exec();
}
