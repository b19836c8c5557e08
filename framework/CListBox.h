#pragma once

#include <QPointer>
#include <QString>

#include <QListWidget>

// A member bound to a list box of a page's window; unbound (and inert) once the window is gone.
class CListBox
{
public:
    enum : int { LB_ERR = -1 };

    void Attach(QListWidget* list) { m_list = list; }
    bool IsBound() const { return !m_list.isNull(); }

    int GetCount() const;
    int AddString(const QString& text); // appends: the list is never sorted
    int DeleteString(int index);        // returns the remaining count or LB_ERR
    QString GetText(int index) const;
    int GetCurSel() const; // LB_ERR when nothing is selected
    void SetCurSel(int index);

private:
    QPointer<QListWidget> m_list;
};
