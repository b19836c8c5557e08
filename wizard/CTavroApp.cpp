#include "CTavroApp.h"

#include "CTavroSheet.h"

CTavroApp::CTavroApp() = default;

CTavroApp::~CTavroApp() = default;

bool CTavroApp::InitInstance()
{
    CTavroSheet sheet;
    sheet.DoModal();
    return false;
}
