#include "CListBox.h"

#include <QListWidget>

int CListBox::GetCount() const
{
    return m_list ? m_list->count() : 0;
}

int CListBox::AddString(const QString& text)
{
    if (!m_list)
        return LB_ERR;
    m_list->addItem(text);
    return m_list->count() - 1;
}

int CListBox::DeleteString(int index)
{
    if (!m_list || index < 0 || index >= m_list->count())
        return LB_ERR;
    delete m_list->takeItem(index);
    // A list box has no selection after a deletion; Qt would move it to a neighbour.
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
    return m_list->count();
}

QString CListBox::GetText(int index) const
{
    if (!m_list || index < 0 || index >= m_list->count())
        return QString();
    return m_list->item(index)->text();
}

int CListBox::GetCurSel() const
{
    if (!m_list)
        return LB_ERR;
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? LB_ERR : m_list->row(selected.constFirst());
}

void CListBox::SetCurSel(int index)
{
    if (!m_list)
        return;
    if (index < 0 || index >= m_list->count()) {
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
    } else {
        m_list->setCurrentRow(index);
    }
}
