#include "CStatic.h"

#include "CEventHook.h"

#include <QLabel>

CStatic::~CStatic()
{
    // Pages destroy their windows after their members: the label must not call into a member
    // that no longer exists.
    Detach();
}

void CStatic::Attach(QLabel* label)
{
    Detach();
    m_label = label;
    if (!label)
        return;
    m_hook = new CEventHook([this](QEvent* event) { return WindowProc(event); }, label);
    label->installEventFilter(m_hook);
    PreSubclassWindow();
}

void CStatic::Detach()
{
    if (m_label && m_hook)
        m_label->removeEventFilter(m_hook);
    delete m_hook.data();
    m_hook = nullptr;
    m_label = nullptr;
}

bool CStatic::WindowProc(QEvent*)
{
    return false;
}

void CStatic::SetFont(const QFont& font)
{
    if (m_label)
        m_label->setFont(font);
}

void CStatic::SetWindowText(const QString& text)
{
    if (m_label)
        m_label->setText(text);
}

QString CStatic::GetWindowText() const
{
    return m_label ? m_label->text() : QString();
}

void CStatic::SetBitmap(const QPixmap& bitmap)
{
    if (m_label)
        m_label->setPixmap(bitmap);
}
