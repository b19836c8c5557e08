#pragma once

#include "CInteriorPage.h"
#include "framework/CListBox.h"

#include <QStringList>

// The ordered lists to merge live in the list box, the output name in its edit; nothing is
// kept elsewhere.
class CMergePage : public CInteriorPage
{
public:
    enum : int {
        IDD = 117,
        IDC_FILES = 1041,
        IDC_ADD = 1019,
        IDC_REMOVE = 1042,
        IDC_OUTPUT_FILE = 1045,
        IDC_BROWSE = 1040,
    };

    CMergePage();

    void DoDataExchange() override;
    int OnWizardNext() override;
    void OnAdd();
    void OnRemove();
    void OnBrowse();

    // Empties files first, then appends every entry from top to bottom.
    void GetFilesToMerge(QStringList& files) const;
    QString GetOutputFileName() const;

    CListBox m_list;
};
