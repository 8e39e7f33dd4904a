#include "Application.h"
#include "MainForm.h"
#include "SettingsPath.h"

int main(int argc, char* argv[]) {
    InitSettingsPath(argv[0]);
    TApplication application(argc, argv);
    TForm1 form;
    application.CreateForm(form);
    form.show();
    return application.exec();
}
