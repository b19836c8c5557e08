#include "CUserDialogs.h"

#include "CQtUserDialogs.h"

namespace {
CUserDialogs* g_installed = nullptr;
}

CUserDialogs& CUserDialogs::Current()
{
    static CQtUserDialogs qtDialogs;
    return g_installed ? *g_installed : qtDialogs;
}

void CUserDialogs::Install(CUserDialogs* dialogs)
{
    g_installed = dialogs;
}
