#pragma once

#include <QPointer>

class CEventHook;
class QEvent;
class QFont;
#include <QLabel>
class QPixmap;
class QString;

// A member bound to a static control of a page's window. It does not own the control: once the
// page's window is destroyed the member is unbound and its operations do nothing. A derived
// control sees the control's events through WindowProc (painting, mouse, keys, focus), as a
// subclassed window would.
class CStatic
{
public:
    CStatic() = default;
    virtual ~CStatic();
    CStatic(const CStatic&) = delete;
    CStatic& operator=(const CStatic&) = delete;

    void Attach(QLabel* label);
    bool IsBound() const { return !m_label.isNull(); }

    void SetFont(const QFont& font);
    void SetWindowText(const QString& text);
    QString GetWindowText() const;
    void SetBitmap(const QPixmap& bitmap);
    QLabel* GetWidget() const { return m_label; }

protected:
    // Runs once the control is attached; derived controls set themselves up here.
    virtual void PreSubclassWindow() {}
    // Every event of the bound control before the control itself sees it; true consumes it.
    virtual bool WindowProc(QEvent* event);

private:
    void Detach();

    QPointer<QLabel> m_label;
    QPointer<CEventHook> m_hook; // child of the label, removed when the member goes first
};
