#include "CExtractPage.h"

#include "framework/CUserDialogs.h"
#include "engine/core/COptionRules.h"

CExtractPage::CExtractPage()
    : CInteriorPage(IDD)
{
}

int CExtractPage::GetCount() const
{
    int count = 0;
    return ReadNumber(IDC_COUNT, count) ? count : -1;
}

int CExtractPage::OnWizardNext()
{
    int count = 0;
    if (!ReadNumber(IDC_COUNT, count)) {
        MessageBox(QString::fromUtf8(COptionRules::kBadExtractCount),
                   QStringLiteral("Invalid number of emails"),
                   CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION);
        GotoDlgCtrl(IDC_COUNT);
        return -1;
    }
    return 0;
}
