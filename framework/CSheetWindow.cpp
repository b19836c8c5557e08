#include "CSheetWindow.h"

CSheetWindow::CSheetWindow(std::function<void()> onCancel)
    : m_onCancel(std::move(onCancel))
{
}

void CSheetWindow::reject()
{
    m_onCancel();
}
