#include "ZuBrowserOption.h"

#include <QApplication>

// The maintenance program of the options model: the options editor on the working folder's
// "browser.xml.option" (else "browser.xml"), writing "browser.xml.option", until it is closed.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ZuBrowserOption editor;
    editor.resize(1000, 600);
    editor.show();
    return app.exec();
}
