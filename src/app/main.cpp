#include "Application.h"
#include "ComPort.h"
#include "MainForm.h"
#include "SettingsPath.h"

#include <QCommandLineParser>

int main(int argc, char* argv[]) {
    InitSettingsPath(argv[0]);

    QStringList extraPorts;
    {
        // The command line is read before the window system is reached, so that
        // --help and --version also answer on a terminal without a display.
        QCoreApplication commandLine(argc, argv);
        commandLine.setApplicationVersion(QStringLiteral("1.38"));
        QCommandLineParser parser;
        parser.setApplicationDescription(QStringLiteral(
            "Shows, live, the status that an RXP4417 panel reports over a serial line.\n"
            "The ports named on the command line are offered in the port list\n"
            "beside the system's serial ports; pick one and press \"Подключиться\"."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addPositionalArgument(
            QStringLiteral("port"),
            QStringLiteral("An extra port to list: a pseudo-terminal such as /dev/pts/3, or a link "
                           "such as /dev/serial/by-id/usb-..."),
            QStringLiteral("[port...]"));
        parser.process(commandLine);
        extraPorts = parser.positionalArguments();
    }

    TApplication application(argc, argv);
    TForm1::TPortLister portLister;
    if (!extraPorts.isEmpty()) {
        portLister = [extraPorts] { return TComPort::SystemPorts() + extraPorts; };
    }
    TForm1 form(portLister);
    application.CreateForm(form);
    form.show();
    return application.exec();
}
