#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <vector>

class CPropertyPage;
class CSheetWindow;
class QFrame;
class QPushButton;
class QWidget;

// A modal wizard: a sequence of pages (not owned) that can be appended to and cut from the
// end, one current page, and the buttons Back, Next or Finish, and Cancel.
class CPropertySheet
{
public:
    enum : unsigned { PSWIZB_BACK = 1, PSWIZB_NEXT = 2, PSWIZB_FINISH = 4 };
    enum Button { PSBTN_BACK, PSBTN_NEXT, PSBTN_FINISH, PSBTN_CANCEL };
    enum : int { IDCANCEL = 2, ID_WIZFINISH = 0x3025 };

    explicit CPropertySheet(const QString& caption, int initialPage = 0);
    virtual ~CPropertySheet();
    CPropertySheet(const CPropertySheet&) = delete;
    CPropertySheet& operator=(const CPropertySheet&) = delete;

    void AddPage(CPropertyPage* page);
    void RemovePage(int index); // destroys the page's window, keeps the object
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const; // -1 when not in the sequence
    int GetActiveIndex() const { return m_active; }
    CPropertyPage* GetActivePage() const { return GetPage(m_active); }
    bool SetActivePage(int index);
    bool SetActivePage(CPropertyPage* page);

    // Takes effect after the event being handled, as a posted message would.
    void SetWizardButtons(unsigned flags);
    unsigned GetWizardButtons() const { return m_buttons; }
    bool IsButtonEnabled(Button button) const;
    bool IsButtonVisible(Button button) const;
    // Acts as a click on the button: a disabled or hidden button does nothing.
    void PressButton(Button button);

    // Builds the window and shows the initial page without entering a modal loop.
    void Create();
    // Runs the wizard until Finish or Cancel; returns ID_WIZFINISH or IDCANCEL.
    int DoModal();
    bool IsClosed() const { return m_closed; }
    int GetResult() const { return m_result; }
    QWidget* GetWindow() const;
    QFont GetDialogFont() const { return m_dialogFont; }

protected:
    void SetDialogFont(const QFont& font) { m_dialogFont = font; }
    // For owners that delete their pages before this base is destroyed.
    void RemoveAllPages();

private:
    void ApplyWizardButtons(unsigned flags);
    void FocusFirstField(CPropertyPage* page);
    void OnBack();
    void OnNext();
    void OnFinish();
    void OnCancelPressed();
    void MoveTo(int answer, int fallbackIndex);
    void Close(int result);
    void DestroyPageWindows();

    QString m_caption;
    int m_initialPage;
    std::vector<CPropertyPage*> m_pages;
    int m_active = -1;
    unsigned m_buttons = PSWIZB_BACK | PSWIZB_NEXT;
    bool m_closed = false;
    int m_result = IDCANCEL;
    QFont m_dialogFont;
    QPointer<CSheetWindow> m_window;
    QWidget* m_pageArea = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
    QPushButton* m_cancel = nullptr;
};
