#include "ZuBaseFunction.h"
#include "ZuBrowserOption.h"

#include <QApplication>
#include <QLayout>
#include <QTextStream>

// The maintenance program of the options model: the options editor on the working folder's
// "browser.xml.option" (else "browser.xml"), writing "browser.xml.option", until it is closed.
// When neither file could be read it says on stderr, as in its window, where it looked.
int main(int argc, char *argv[])
{
    zubasefunction::EnsureRuntimeDirectory();
    if (!zubasefunction::RequireDisplay(argc, argv, "ZuBrowserOption"))
        return 1;
    QApplication app(argc, argv);
    ZuBrowserOption editor;
    if (!editor.sourceLoaded())
        QTextStream(stderr) << editor.sourceNotice() << Qt::endl;
    editor.resize(1000, 600);
    // The window's size limits are settled before it exists: a platform without size hints (the
    // offscreen one) would otherwise say on stderr that it cannot take them.
    editor.layout()->activate();
    editor.show();
    return app.exec();
}
