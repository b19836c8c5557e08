#include "CStatic.h"

#include <QLabel>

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
