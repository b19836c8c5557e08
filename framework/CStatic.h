#pragma once

#include <QPointer>

class QFont;
#include <QLabel>
class QPixmap;
class QString;

// A member bound to a static control of a page's window. It does not own the control: once the
// page's window is destroyed the member is unbound and its operations do nothing.
class CStatic
{
public:
    void Attach(QLabel* label) { m_label = label; }
    bool IsBound() const { return !m_label.isNull(); }

    void SetFont(const QFont& font);
    void SetWindowText(const QString& text);
    QString GetWindowText() const;
    void SetBitmap(const QPixmap& bitmap);

private:
    QPointer<QLabel> m_label;
};
