#pragma once

#include <QDialog>
#include <functional>

// The sheet's top-level window. Escape, the close box and Cancel all arrive at reject(), which
// hands the decision to the sheet instead of closing at once.
class CSheetWindow : public QDialog
{
    Q_OBJECT

public:
    explicit CSheetWindow(std::function<void()> onCancel);

    void reject() override;

private:
    std::function<void()> m_onCancel;
};
