#include "platform/Application.h"
#include "platform/NoDisplayMessage.h"
#include "platform/QtEnvironment.h"
#include "window/Unit1.h"

#include <QIcon>

#include <cstdio>
#include <cstdlib>

int main()
{
    if (!QtEnvironment::displayAvailable()) {
        std::fprintf(stderr, "%s\n", noDisplayMessage().toLocal8Bit().constData());
        return EXIT_FAILURE;
    }
    // Exits the same way, with one line, when the display named does not answer.
    TApplication application;
    QIcon icon;
    icon.addFile(QStringLiteral(":/resources/mainicon-32.xpm"));
    icon.addFile(QStringLiteral(":/resources/mainicon-16.xpm"));
    TApplication::setWindowIcon(icon);

    TForm1 Form1;
    return application.run(Form1);
}
