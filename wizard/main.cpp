#include "CPicture.h"
#include "CTavroApp.h"

#include <QApplication>

namespace {
CTavroApp theApp;
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavro"));
    QApplication::setOrganizationName(QStringLiteral("Veltra"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QApplication::setWindowIcon(CPicture::AppIcon());
    theApp.InitInstance();
    return 0;
}
