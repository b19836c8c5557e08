#pragma once

#include <QPointer>
#include <QProgressBar>

// A member bound to a progress bar of a page's window; inert once the window is gone.
class CProgressCtrl
{
public:
    void Attach(QProgressBar* bar) { m_bar = bar; }
    bool IsBound() const { return !m_bar.isNull(); }

    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    void SetPos(int pos);
    int GetPos() const;

private:
    QPointer<QProgressBar> m_bar;
};
