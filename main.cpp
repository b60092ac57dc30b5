#include "platform/Application.h"
#include "window/Unit1.h"

#include <QIcon>

#include <cstdio>
#include <cstdlib>

int main()
{
    if (!TApplication::displayAvailable()) {
        std::fputs("Trivanel: no display to open the window on (DISPLAY is not set); start it "
                   "from a desktop session, or under Xvfb: xvfb-run scripts/run\n",
            stderr);
        return EXIT_FAILURE;
    }
    TApplication application;
    QIcon icon;
    icon.addFile(QStringLiteral(":/resources/mainicon-32.xpm"));
    icon.addFile(QStringLiteral(":/resources/mainicon-16.xpm"));
    TApplication::setWindowIcon(icon);

    TForm1 Form1;
    application.run(Form1);
    return EXIT_SUCCESS;
}
