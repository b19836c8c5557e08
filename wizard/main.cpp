#include "CTavroApp.h"

#include <QApplication>
#include <QIcon>

namespace {
CTavroApp theApp;
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavro"));
    QApplication::setOrganizationName(QStringLiteral("Veltra"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/128.png")));
    theApp.InitInstance();
    return 0;
}
