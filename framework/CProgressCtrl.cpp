#include "CProgressCtrl.h"

void CProgressCtrl::SetRange(int lower, int upper)
{
    if (m_bar)
        m_bar->setRange(lower, upper);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_bar ? m_bar->minimum() : 0;
    upper = m_bar ? m_bar->maximum() : 0;
}

void CProgressCtrl::SetPos(int pos)
{
    if (m_bar)
        m_bar->setValue(pos);
}

int CProgressCtrl::GetPos() const
{
    return m_bar ? m_bar->value() : 0;
}
