#include "CPropertySheet.h"

#include "CDialogUnits.h"
#include "CPropertyPage.h"
#include "CSheetWindow.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>

namespace {
// Dialog units of the button row under the page area.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
} // namespace

CPropertySheet::CPropertySheet(const QString& caption, int initialPage)
    : m_caption(caption)
    , m_initialPage(initialPage)
{
    // The desktop's own UI font and size: the layout keeps its proportions and grows with it.
    m_dialogFont = QGuiApplication::font();
}

CPropertySheet::~CPropertySheet()
{
    DestroyPageWindows();
    delete m_window.data();
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    page->m_sheet = this;
    m_pages.push_back(page);
}

void CPropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    CPropertyPage* page = m_pages[static_cast<size_t>(index)];
    m_pages.erase(m_pages.begin() + index);
    const bool wasActive = index == m_active;
    if (index < m_active)
        --m_active;
    page->DestroyWindow();
    if (wasActive) {
        m_active = -1;
        if (!m_pages.empty())
            SetActivePage(qMin(index, GetPageCount() - 1));
    }
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    for (int i = 0; i < GetPageCount(); ++i) {
        if (m_pages[static_cast<size_t>(i)] == page)
            return i;
    }
    return -1;
}

bool CPropertySheet::SetActivePage(CPropertyPage* page)
{
    return SetActivePage(GetPageIndex(page));
}

bool CPropertySheet::SetActivePage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page)
        return false;
    if (!m_window) {
        m_initialPage = index;
        return true;
    }
    if (CPropertyPage* old = GetActivePage(); old && old->GetWindow()) {
        if (old != page)
            old->OnKillActive();
        old->GetWindow()->hide();
    }
    m_active = index;
    page->CreateWindow(m_pageArea, m_dialogFont);
    page->GetWindow()->show();
    const QString caption = page->GetCaption();
    m_window->setWindowTitle(caption.isEmpty() ? m_caption : caption);
    page->OnSetActive();
    FocusFirstField(page);
    return true;
}

void CPropertySheet::FocusFirstField(CPropertyPage* page)
{
    // A page that moved on by itself during its activation (processing) is no longer current.
    if (page != GetActivePage() || !page->GetWindow())
        return;
    if (QWidget* field = page->GetFirstField()) {
        field->setFocus(Qt::TabFocusReason);
        return;
    }
    // A page without fields leaves the keyboard on the button that moves on, once the button
    // state the page has just posted is in force.
    QMetaObject::invokeMethod(
        m_window,
        [this, page] {
            if (page != GetActivePage() || !page->GetWindow())
                return;
            QPushButton* button = (m_buttons & PSWIZB_FINISH) ? m_finish : m_next;
            if (button->isEnabled())
                button->setFocus(Qt::TabFocusReason);
            else
                page->GetWindow()->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void CPropertySheet::SetWizardButtons(unsigned flags)
{
    if (!m_window) {
        ApplyWizardButtons(flags);
        return;
    }
    QMetaObject::invokeMethod(
        m_window, [this, flags] { ApplyWizardButtons(flags); }, Qt::QueuedConnection);
}

void CPropertySheet::ApplyWizardButtons(unsigned flags)
{
    m_buttons = flags;
    if (!m_window)
        return;
    // Finish takes the place of Next, as in a classic wizard.
    const bool finish = (flags & PSWIZB_FINISH) != 0;
    m_back->setEnabled((flags & PSWIZB_BACK) != 0);
    m_next->setVisible(!finish);
    m_next->setEnabled((flags & PSWIZB_NEXT) != 0);
    m_finish->setVisible(finish);
    m_finish->setEnabled(finish);
    (finish ? m_finish : m_next)->setDefault(true);
}

bool CPropertySheet::IsButtonEnabled(Button button) const
{
    switch (button) {
    case PSBTN_BACK: return (m_buttons & PSWIZB_BACK) != 0;
    case PSBTN_NEXT: return (m_buttons & PSWIZB_FINISH) == 0 && (m_buttons & PSWIZB_NEXT) != 0;
    case PSBTN_FINISH: return (m_buttons & PSWIZB_FINISH) != 0;
    case PSBTN_CANCEL: return true;
    }
    return false;
}

bool CPropertySheet::IsButtonVisible(Button button) const
{
    switch (button) {
    case PSBTN_NEXT: return (m_buttons & PSWIZB_FINISH) == 0;
    case PSBTN_FINISH: return (m_buttons & PSWIZB_FINISH) != 0;
    default: return true;
    }
}

void CPropertySheet::PressButton(Button button)
{
    if (!m_window || m_closed || !IsButtonEnabled(button))
        return;
    switch (button) {
    case PSBTN_BACK: OnBack(); break;
    case PSBTN_NEXT: OnNext(); break;
    case PSBTN_FINISH: OnFinish(); break;
    case PSBTN_CANCEL: OnCancelPressed(); break;
    }
}

void CPropertySheet::MoveTo(int answer, int fallbackIndex)
{
    if (answer == -1)
        return;
    if (answer == 0) {
        SetActivePage(fallbackIndex);
        return;
    }
    for (int i = 0; i < GetPageCount(); ++i) {
        if (GetPage(i)->GetTemplateId() == answer) {
            SetActivePage(i);
            return;
        }
    }
}

void CPropertySheet::OnNext()
{
    CPropertyPage* page = GetActivePage();
    if (!page)
        return;
    const int answer = page->OnWizardNext();
    // The page may have rebuilt the sequence behind itself; "next" is counted afresh.
    MoveTo(answer, GetPageIndex(page) + 1);
}

void CPropertySheet::OnBack()
{
    CPropertyPage* page = GetActivePage();
    if (!page)
        return;
    const int answer = page->OnWizardBack();
    MoveTo(answer, GetPageIndex(page) - 1);
}

void CPropertySheet::OnFinish()
{
    CPropertyPage* page = GetActivePage();
    if (page && !page->OnWizardFinish())
        return;
    Close(ID_WIZFINISH);
}

void CPropertySheet::OnCancelPressed()
{
    if (m_closed)
        return;
    // The page may ask the user; the answer may come after the run or the wizard moved on.
    if (CPropertyPage* active = GetActivePage(); active && (!active->OnQueryCancel() || m_closed))
        return;
    for (CPropertyPage* page : m_pages) {
        if (page->HasWindow())
            page->OnCancel();
    }
    Close(IDCANCEL);
}

void CPropertySheet::Close(int result)
{
    m_closed = true;
    m_result = result;
    if (m_window)
        m_window->done(result == ID_WIZFINISH ? QDialog::Accepted : QDialog::Rejected);
}

void CPropertySheet::RemoveAllPages()
{
    DestroyPageWindows();
    m_pages.clear();
    m_active = -1;
}

void CPropertySheet::DestroyPageWindows()
{
    for (CPropertyPage* page : m_pages)
        page->DestroyWindow();
}

QWidget* CPropertySheet::GetWindow() const
{
    return m_window;
}

void CPropertySheet::Create()
{
    if (m_window)
        return;
    m_closed = false;
    m_result = IDCANCEL;
    m_window = new CSheetWindow([this] { PressButton(PSBTN_CANCEL); });
    m_window->setFont(m_dialogFont);
    m_window->setWindowTitle(m_caption);
    const CDialogUnits units(m_dialogFont);

    QSize pageUnits(310, 178);
    if (CPropertyPage* first = GetPage(m_initialPage); first && first->GetTemplateSize().isValid())
        pageUnits = first->GetTemplateSize();
    const QSize pagePixels = units.MapSize(pageUnits);
    m_pageArea = new QWidget(m_window);
    m_pageArea->setGeometry(QRect(QPoint(0, 0), pagePixels));

    auto* separator = new QFrame(m_window);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(0, pagePixels.height(), pagePixels.width(), 2);

    const int buttonTop = pageUnits.height() + kMargin;
    auto place = [&](QPushButton* button, int left) {
        button->setGeometry(units.MapRect(QRect(left, buttonTop, kButtonWidth, kButtonHeight)));
        button->setAutoDefault(false);
    };
    const int cancelLeft = pageUnits.width() - kMargin - kButtonWidth;
    const int nextLeft = cancelLeft - kMargin - kButtonWidth;
    m_back = new QPushButton(QStringLiteral("< &Back"), m_window);
    m_next = new QPushButton(QStringLiteral("&Next >"), m_window);
    m_finish = new QPushButton(QStringLiteral("Finish"), m_window);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_window);
    place(m_back, nextLeft - kButtonWidth);
    place(m_next, nextLeft);
    place(m_finish, nextLeft);
    place(m_cancel, cancelLeft);
    QObject::connect(m_back, &QPushButton::clicked, m_window, [this] { PressButton(PSBTN_BACK); });
    QObject::connect(m_next, &QPushButton::clicked, m_window, [this] { PressButton(PSBTN_NEXT); });
    QObject::connect(m_finish, &QPushButton::clicked, m_window, [this] { PressButton(PSBTN_FINISH); });
    QObject::connect(m_cancel, &QPushButton::clicked, m_window, [this] { PressButton(PSBTN_CANCEL); });

    m_window->setFixedSize(pagePixels.width(), units.Y(buttonTop + kButtonHeight + kMargin));
    ApplyWizardButtons(m_buttons);
    SetActivePage(m_initialPage);
}

int CPropertySheet::DoModal()
{
    Create();
    m_window->exec();
    const int result = m_result;
    DestroyPageWindows();
    delete m_window.data();
    m_window = nullptr;
    m_active = -1;
    return result;
}
