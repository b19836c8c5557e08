#include "CExtractPage.h"

#include "engine/core/COptionRules.h"

CExtractPage::CExtractPage()
    : CInteriorPage(IDD)
{
    KeepField(IDC_COUNT, QStringLiteral("extract/count"), Keep::Lasting);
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
        Refuse(IDC_COUNT, QString::fromUtf8(COptionRules::kBadExtractCount), QStringLiteral("Invalid number of emails"));
        return -1;
    }
    return 0;
}
