#include <QCoreApplication>
#include <QTimer>

// Leaks 4 KiB from a timer's slot, the way a fault in a handler would, and ends. Run under
// the leak checker with CI's suppressions, it must be reported: a suppression that names a
// library on the way from the event loop to the slot would hide every such leak.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &application, [] {
        static_cast<void>(new char[4096]);
        QCoreApplication::quit();
    });
    timer.start(0);
    return QCoreApplication::exec();
}
