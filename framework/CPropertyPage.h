#pragma once

#include "CDialogTemplate.h"

#include <QBrush>
#include <QPointer>
#include <memory>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class CEventHook;
class CListBox;
class CProgressCtrl;
class CPropertySheet;
class CStatic;
class QButtonGroup;
class QEvent;
class QFont;
class QPixmap;
class QWidget;

// One page of a wizard sheet. The object lives as long as its owner wants; its window (and
// with it every control and every value the user typed) exists only from the first time the
// sheet shows the page until the page is removed from the sheet or the sheet closes. A page
// shown again after that gets a new window built from its template.
class CPropertyPage
{
public:
    explicit CPropertyPage(int templateId);
    virtual ~CPropertyPage();
    CPropertyPage(const CPropertyPage&) = delete;
    CPropertyPage& operator=(const CPropertyPage&) = delete;

    int GetTemplateId() const { return m_templateId; }
    QString GetCaption() const;
    QSize GetTemplateSize() const; // dialog units
    CPropertySheet* GetSheet() const { return m_sheet; }
    bool HasWindow() const { return !m_window.isNull(); }
    QWidget* GetWindow() const { return m_window; }
    // The control that gets the focus when the page is shown: by default the first enabled
    // control in keyboard order that the Tab key reaches (of a radio group, the checked one), or
    // nullptr.
    virtual QWidget* GetFirstField() const;
    // Whether a text field holds text or a list holds entries: what closing would lose.
    bool HoldsInput() const;

    // Notifications from the sheet. OnWizardNext and OnWizardBack answer 0 to move on,
    // -1 to stay, or the template id of the page to go to.
    virtual bool OnInitDialog();
    virtual void DoDataExchange();
    virtual bool OnSetActive();
    // The page is about to be left for another (Next, Back, or a page chosen by the sheet).
    virtual void OnKillActive();
    virtual int OnWizardNext();
    virtual int OnWizardBack();
    virtual bool OnWizardFinish();
    // Cancel, Escape or the close box on this page: true lets the wizard close, false keeps it
    // open. Asked before OnCancel reaches the pages.
    virtual bool OnQueryCancel();
    virtual void OnCancel();
    // Asked once per control with an id when the window is built: the brush that fills the
    // control's background. The default keeps the dialog's own.
    virtual QBrush OnCtlColor(int controlId, const QBrush& defaultBrush);
    // Every event posted to the page (see GetEventTarget) on the user-interface thread, in
    // posting order, whatever loop is running; true when the page has dealt with it.
    virtual bool PreTranslateMessage(QEvent* event);
    // A timer started with SetTimer has elapsed.
    virtual void OnTimer(int timerId);

    // Where other threads post the page's events (QCoreApplication::postEvent). It lives as
    // long as the page object, so a post never reaches a destroyed window.
    QObject* GetEventTarget() const;
    // Starts (or restarts) a repeating timer of the page's window; it dies with the window.
    int SetTimer(int timerId, int elapseMs);
    bool KillTimer(int timerId);

    // Control access by id; each does nothing (or answers empty) when the control is missing.
    QWidget* GetDlgItem(int id) const;
    unsigned IsDlgButtonChecked(int id) const; // 1 checked, 0 clear
    void CheckDlgButton(int id, unsigned state);
    void CheckRadioButton(int firstId, int lastId, int checkId);
    void EnableDlgItem(int id, bool enable);
    bool IsDlgItemEnabled(int id) const;
    QString GetDlgItemText(int id, int maxChars = -1) const;
    void SetDlgItemText(int id, const QString& text);
    unsigned GetDlgItemInt(int id, bool* translated, bool isSigned) const;
    QRect GetDlgItemRect(int id) const; // pixels
    // Device pixels per pixel of the screen the page is shown on (2 on a doubled screen).
    qreal GetPixelRatio() const;
    void SetDlgItemImage(int id, const QPixmap& image);
    void GotoDlgCtrl(int id);
    int GetFocusId() const; // id of the control that has (or last had) the focus, or -1
    void ClearEditSelection(int id); // keeps the caret, removes any selection, shows the caret
    void SetEditSelection(int id, int start, int end); // then scrolls the caret into view

    // The dialog-integer conversion: blanks before and after the digits are skipped; unsigned
    // accepts 0..4294967295, signed an optional minus and a 32-bit signed value. Anything else
    // (no digits, other characters, overflow) fails.
    static unsigned ConvertDialogInt(const QString& text, bool* translated, bool isSigned);

protected:
    // The page's message map: handlers run when the control is clicked or receives the focus.
    void MapClick(int id, std::function<void()> handler);
    void MapSetFocus(int id, std::function<void()> handler);

    void DDX_Control(int id, CStatic& control);
    void DDX_Control(int id, CListBox& control);
    void DDX_Control(int id, CProgressCtrl& control);

    int MessageBox(const QString& text, const QString& caption, unsigned type);
    // An open-type dialog, for files that are read; the second takes several at once.
    std::optional<QString> BrowseForFile(const QString& initialName);
    QStringList BrowseForFiles(const QString& initialName);
    // A save-type dialog, for files that are written: a new name can be typed.
    std::optional<QString> BrowseForNewFile(const QString& initialName);

    // Builds a control of kind Custom; the default is an empty widget.
    virtual QWidget* CreateCustomControl(const CDialogTemplate::Item& item, QWidget* parent);

private:
    friend class CPropertySheet;

    bool LoadTemplate() const;
    void CreateWindow(QWidget* parent, const QFont& dialogFont);
    void DestroyWindow();
    QWidget* CreateControl(const CDialogTemplate::Item& item, QWidget* parent,
                           QButtonGroup*& radioGroup);
    // Labels to the fields they name, and the names of controls no label names; `controls` are
    // the template's items in their order.
    void TieLabels(const std::vector<QWidget*>& controls);
    // A text field or list marked "filedrop" takes list files dropped on it.
    void AcceptFileDrops(QWidget* control);
    bool DispatchEvent(QEvent* event);

    int m_templateId;
    CPropertySheet* m_sheet = nullptr;
    mutable CDialogTemplate m_template;
    mutable bool m_templateLoaded = false;
    QPointer<QWidget> m_window;
    std::map<int, QWidget*> m_controls; // valid while m_window exists
    std::vector<QWidget*> m_tabOrder;   // the Tab key's stops, likewise
    std::vector<std::pair<int, std::function<void()>>> m_clickMap;
    std::vector<std::pair<int, std::function<void()>>> m_focusMap;
    std::unique_ptr<CEventHook> m_eventTarget;
    std::map<int, int> m_timers; // page timer id -> Qt timer id, while the window exists
};
