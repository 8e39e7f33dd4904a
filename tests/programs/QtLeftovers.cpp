// Prints, one a line, the arguments QApplication leaves of its command line: what Qt itself
// takes, for the tests of the monitor's reading of Qt's options.
#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    const QApplication application(argc, argv);
    for (int index = 1; index < argc; ++index) {
        std::puts(argv[index]);
    }
    return 0;
}
