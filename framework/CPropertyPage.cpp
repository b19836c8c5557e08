#include "CPropertyPage.h"

#include "CDialogUnits.h"
#include "CEllipsisLabel.h"
#include "CEventHook.h"
#include "CListBox.h"
#include "CProgressCtrl.h"
#include "CStatic.h"
#include "CTextFit.h"
#include "CUserDialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimerEvent>

namespace {

// Multi-line edits hand out and take CR LF line breaks; the widget itself shows LF only.
QString ToDisplay(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return shown;
}

QString FromDisplay(const QString& text)
{
    QString stored = text;
    stored.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return stored;
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A text box lower than two lines of the dialog font holds one line: it is never wrapped.
bool IsOneLine(const CDialogTemplate::Item& item)
{
    return item.rect.height() < 16 && !item.text.contains(QLatin1Char('\n'));
}

QWidget* CreateEdit(const CDialogTemplate::Item& item, QWidget* parent, Qt::FocusPolicy focus)
{
    if (!item.HasStyle("multiline")) {
        auto* edit = new QLineEdit(item.text, parent);
        edit->setReadOnly(item.HasStyle("readonly"));
        edit->setFocusPolicy(focus);
        return edit;
    }
    auto* edit = new QPlainTextEdit(parent);
    edit->setReadOnly(item.HasStyle("readonly"));
    // Lines wrap at the box's edge (a long name anywhere) unless the box scrolls sideways.
    edit->setLineWrapMode(item.HasStyle("autohscroll") ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit->setVerticalScrollBarPolicy(item.HasStyle("vscroll") ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    if (item.HasStyle("hscroll"))
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (item.HasStyle("noborder"))
        edit->setFrameShape(QFrame::NoFrame);
    edit->setFocusPolicy(focus);
    edit->setPlainText(ToDisplay(item.text));
    return edit;
}

} // namespace

CPropertyPage::CPropertyPage(int templateId)
    : m_templateId(templateId)
    , m_eventTarget(std::make_unique<CEventHook>([this](QEvent* event) { return DispatchEvent(event); }))
{
}

CPropertyPage::~CPropertyPage()
{
    DestroyWindow();
}

QObject* CPropertyPage::GetEventTarget() const
{
    return m_eventTarget.get();
}

bool CPropertyPage::DispatchEvent(QEvent* event)
{
    if (event->type() == QEvent::Timer) {
        const int qtId = static_cast<QTimerEvent*>(event)->timerId();
        for (const auto& [id, running] : m_timers) {
            if (running == qtId) {
                OnTimer(id);
                return true;
            }
        }
        return false;
    }
    return PreTranslateMessage(event);
}

bool CPropertyPage::PreTranslateMessage(QEvent*)
{
    return false;
}

void CPropertyPage::OnTimer(int) {}

int CPropertyPage::SetTimer(int timerId, int elapseMs)
{
    if (!m_window)
        return 0;
    KillTimer(timerId);
    const int qtId = m_eventTarget->startTimer(elapseMs);
    if (qtId == 0)
        return 0;
    m_timers[timerId] = qtId;
    return timerId;
}

bool CPropertyPage::KillTimer(int timerId)
{
    const auto found = m_timers.find(timerId);
    if (found == m_timers.end())
        return false;
    m_eventTarget->killTimer(found->second);
    m_timers.erase(found);
    return true;
}

bool CPropertyPage::LoadTemplate() const
{
    if (!m_templateLoaded) {
        m_template.Load(m_templateId);
        m_templateLoaded = true;
    }
    return m_template.GetId() == m_templateId;
}

QString CPropertyPage::GetCaption() const
{
    LoadTemplate();
    return m_template.GetCaption();
}

QSize CPropertyPage::GetTemplateSize() const
{
    LoadTemplate();
    return m_template.GetSize();
}

bool CPropertyPage::OnInitDialog()
{
    DoDataExchange();
    return true;
}

void CPropertyPage::DoDataExchange() {}

bool CPropertyPage::OnSetActive()
{
    return true;
}

void CPropertyPage::OnKillActive() {}

int CPropertyPage::OnWizardNext()
{
    return 0;
}

int CPropertyPage::OnWizardBack()
{
    return 0;
}

bool CPropertyPage::OnWizardFinish()
{
    return true;
}

bool CPropertyPage::OnQueryCancel()
{
    return true;
}

void CPropertyPage::OnCancel() {}

QBrush CPropertyPage::OnCtlColor(int, const QBrush& defaultBrush)
{
    return defaultBrush;
}

QWidget* CPropertyPage::CreateCustomControl(const CDialogTemplate::Item&, QWidget* parent)
{
    return new QWidget(parent);
}

void CPropertyPage::CreateWindow(QWidget* parent, const QFont& dialogFont)
{
    if (m_window)
        return;
    LoadTemplate();
    const CDialogUnits units(dialogFont);
    auto* window = new QWidget(parent);
    window->setFont(dialogFont);
    window->setAutoFillBackground(true);
    window->setFixedSize(units.MapSize(m_template.GetSize()));
    m_window = window;
    m_controls.clear();

    QButtonGroup* radioGroup = nullptr;
    QWidget* previousInTabOrder = nullptr;
    const QPalette& dialogPalette = window->palette();
    const QBrush dialogBrush = dialogPalette.brush(QPalette::Window);
    std::vector<CTextFit::Box> textBoxes;
    std::vector<QWidget*> allControls;
    m_tabOrder.clear();
    for (const CDialogTemplate::Item& item : m_template.GetItems()) {
        QWidget* control = CreateControl(item, window, radioGroup);
        control->setGeometry(units.MapRect(item.rect));
        if (item.HasStyle("disabled"))
            control->setEnabled(false);
        if (auto* button = qobject_cast<QAbstractButton*>(control); button && item.HasStyle("checked"))
            button->setChecked(true);
        if (!item.tip.isEmpty())
            control->setToolTip(item.tip);
        if (item.HasStyle("filedrop"))
            AcceptFileDrops(control);
        if (item.id >= 0) {
            m_controls[item.id] = control;
            const QBrush brush = OnCtlColor(item.id, dialogBrush);
            if (brush != dialogBrush) {
                QPalette palette = control->palette();
                palette.setBrush(QPalette::Window, brush);
                // Text on the base colour (the window colour of documents) takes the colour
                // the theme pairs with it; a dark theme would otherwise pair it with its own.
                if (brush == dialogPalette.brush(QPalette::Base))
                    palette.setColor(QPalette::WindowText, dialogPalette.color(QPalette::Text));
                control->setPalette(palette);
                control->setAutoFillBackground(true);
            }
        }
        if (!item.HasStyle("image") && !item.HasStyle("blank"))
            textBoxes.push_back({control, IsOneLine(item)});
        allControls.push_back(control);
        // The template's order is the keyboard order.
        if (control->focusPolicy() & Qt::TabFocus) {
            if (previousInTabOrder)
                QWidget::setTabOrder(previousInTabOrder, control);
            previousInTabOrder = control;
            m_tabOrder.push_back(control);
        }
    }

    for (const auto& [id, handler] : m_clickMap) {
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
            QObject::connect(button, &QAbstractButton::clicked, window, handler);
    }
    if (!m_focusMap.empty()) {
        QObject::connect(qApp, &QApplication::focusChanged, window, [this](QWidget*, QWidget* now) {
            for (const auto& [id, handler] : m_focusMap) {
                if (now && now == GetDlgItem(id))
                    handler();
            }
        });
    }

    TieLabels(allControls);
    OnInitDialog();
    // After the page's own set-up, which gives some texts their fonts.
    CTextFit::Fit(textBoxes, allControls, window->width());
}

void CPropertyPage::TieLabels(const std::vector<QWidget*>& controls)
{
    const std::vector<CDialogTemplate::Item>& items = m_template.GetItems();
    for (std::size_t i = 0; i < items.size() && i < controls.size(); ++i) {
        const CDialogTemplate::Item& item = items[i];
        if (!item.accessibleName.isEmpty())
            controls[i]->setAccessibleName(item.accessibleName);
        auto* label = qobject_cast<QLabel*>(controls[i]);
        QWidget* field = GetDlgItem(item.buddy);
        if (!label || !field)
            continue;
        label->setBuddy(field);
        // Qt names line edits after their buddy label by itself, lists and text boxes not.
        QString name = label->text();
        name.replace(QLatin1String("&&"), QString(QChar(0xE000)));
        name.remove(QLatin1Char('&'));
        name.replace(QChar(0xE000), QLatin1Char('&'));
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        field->setAccessibleName(name);
    }
}

void CPropertyPage::AcceptFileDrops(QWidget* control)
{
    auto* list = qobject_cast<QListWidget*>(control);
    auto* line = qobject_cast<QLineEdit*>(control);
    // A list view takes its drags on its viewport.
    QWidget* target = list ? list->viewport() : control;
    control->setAcceptDrops(true);
    target->setAcceptDrops(true);
    const auto files = [](const QMimeData* data) {
        QStringList names;
        for (const QUrl& url : data ? data->urls() : QList<QUrl>())
            if (url.isLocalFile())
                names.append(url.toLocalFile());
        return names;
    };
    auto* hook = new CEventHook(
        [line, list, files](QEvent* event) {
            switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (files(drag->mimeData()).isEmpty())
                    return false;
                drag->acceptProposedAction();
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const QStringList names = files(drop->mimeData());
                if (names.isEmpty())
                    return false;
                // A field names one file: the first; a list takes them all, in order.
                if (line)
                    line->setText(names.constFirst());
                if (list)
                    list->addItems(names);
                drop->acceptProposedAction();
                return true;
            }
            default:
                return false;
            }
        },
        target);
    target->installEventFilter(hook);
}

QWidget* CPropertyPage::GetFirstField() const
{
    if (!m_window)
        return nullptr;
    for (QWidget* control : m_tabOrder) {
        // Tab passes over the buttons of a radio group that are not checked.
        const auto* radio = qobject_cast<const QRadioButton*>(control);
        if (radio && !radio->isChecked() && radio->group() && radio->group()->exclusive())
            continue;
        if (control->isEnabled() && control->isVisibleTo(m_window))
            return control;
    }
    return nullptr;
}

bool CPropertyPage::HoldsInput() const
{
    if (!m_window)
        return false;
    for (const auto& [id, control] : m_controls) {
        const auto* line = qobject_cast<const QLineEdit*>(control);
        const auto* list = qobject_cast<const QListWidget*>(control);
        if ((line && !line->isReadOnly() && !line->text().isEmpty()) || (list && list->count() > 0))
            return true;
    }
    return false;
}

QWidget* CPropertyPage::CreateControl(const CDialogTemplate::Item& item, QWidget* parent,
                                      QButtonGroup*& radioGroup)
{
    const Qt::FocusPolicy focus = item.HasStyle("tabstop") ? Qt::StrongFocus : Qt::ClickFocus;
    // As in a dialog, a group runs from a control marked "group" to the next one so marked.
    if (item.HasStyle("group"))
        radioGroup = nullptr;

    switch (item.kind) {
    case CDialogTemplate::Kind::Static: {
        QLabel* label = nullptr;
        if (item.HasStyle("endellipsis"))
            label = new CEllipsisLabel(CEllipsisLabel::Mode::End, parent);
        else if (item.HasStyle("wordellipsis"))
            label = new CEllipsisLabel(CEllipsisLabel::Mode::Word, parent);
        else
            label = new QLabel(parent);
        if (item.HasStyle("image")) {
            label->setAlignment(item.HasStyle("center") ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        } else {
            label->setText(item.text);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(!IsOneLine(item) && !item.HasStyle("endellipsis") && !item.HasStyle("wordellipsis"));
        }
        return label;
    }
    case CDialogTemplate::Kind::Button: {
        auto* button = new QPushButton(item.text, parent);
        button->setAutoDefault(false);
        button->setFocusPolicy(focus);
        return button;
    }
    case CDialogTemplate::Kind::CheckBox: {
        auto* box = new QCheckBox(item.text, parent);
        box->setFocusPolicy(focus);
        return box;
    }
    case CDialogTemplate::Kind::RadioButton: {
        auto* radio = new QRadioButton(item.text, parent);
        // Every button of a group takes the focus: Tab stops at the checked one, the arrows
        // move among them.
        radio->setFocusPolicy(Qt::StrongFocus);
        if (!radioGroup)
            radioGroup = new QButtonGroup(parent);
        radioGroup->addButton(radio);
        return radio;
    }
    case CDialogTemplate::Kind::Edit:
        return CreateEdit(item, parent, focus);
    case CDialogTemplate::Kind::ListBox: {
        auto* list = new QListWidget(parent);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setVerticalScrollBarPolicy(item.HasStyle("vscroll") ? Qt::ScrollBarAlwaysOn
                                                                  : Qt::ScrollBarAsNeeded);
        list->setFocusPolicy(focus);
        return list;
    }
    case CDialogTemplate::Kind::Progress: {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        return bar;
    }
    case CDialogTemplate::Kind::Custom:
        return CreateCustomControl(item, parent);
    }
    return new QWidget(parent);
}

void CPropertyPage::DestroyWindow()
{
    for (const auto& [id, qtId] : m_timers)
        m_eventTarget->killTimer(qtId);
    m_timers.clear();
    m_controls.clear();
    m_tabOrder.clear();
    delete m_window.data();
    m_window = nullptr;
}

QWidget* CPropertyPage::GetDlgItem(int id) const
{
    const auto found = m_controls.find(id);
    return found == m_controls.end() || !m_window ? nullptr : found->second;
}

unsigned CPropertyPage::IsDlgButtonChecked(int id) const
{
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return button && button->isChecked() ? 1u : 0u;
}

void CPropertyPage::CheckDlgButton(int id, unsigned state)
{
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    if (!button)
        return;
    // An exclusive group refuses to clear its checked button; a dialog does not.
    QButtonGroup* group = button->group();
    const bool exclusive = group && group->exclusive();
    if (exclusive)
        group->setExclusive(false);
    button->setChecked(state != 0);
    if (exclusive)
        group->setExclusive(true);
}

void CPropertyPage::CheckRadioButton(int firstId, int lastId, int checkId)
{
    for (int id = firstId; id <= lastId; ++id) {
        if (id != checkId)
            CheckDlgButton(id, 0);
    }
    CheckDlgButton(checkId, 1);
}

void CPropertyPage::EnableDlgItem(int id, bool enable)
{
    if (QWidget* control = GetDlgItem(id))
        control->setEnabled(enable);
}

bool CPropertyPage::IsDlgItemEnabled(int id) const
{
    const QWidget* control = GetDlgItem(id);
    return control && control->isEnabled();
}

QString CPropertyPage::GetDlgItemText(int id, int maxChars) const
{
    QWidget* control = GetDlgItem(id);
    QString text;
    if (auto* line = qobject_cast<QLineEdit*>(control))
        text = line->text();
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        text = FromDisplay(edit->toPlainText());
    else if (auto* label = qobject_cast<QLabel*>(control))
        text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        text = button->text();
    if (maxChars >= 0 && text.size() > maxChars)
        text.truncate(maxChars);
    return text;
}

void CPropertyPage::SetDlgItemText(int id, const QString& text)
{
    QWidget* control = GetDlgItem(id);
    if (auto* line = qobject_cast<QLineEdit*>(control))
        line->setText(text);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        edit->setPlainText(ToDisplay(text));
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
}

unsigned CPropertyPage::GetDlgItemInt(int id, bool* translated, bool isSigned) const
{
    return ConvertDialogInt(GetDlgItemText(id), translated, isSigned);
}

unsigned CPropertyPage::ConvertDialogInt(const QString& text, bool* translated, bool isSigned)
{
    bool ok = false;
    quint64 value = 0;
    bool negative = false;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size && IsBlank(text.at(pos)))
        ++pos;
    if (isSigned && pos < size && text.at(pos) == QLatin1Char('-')) {
        negative = true;
        ++pos;
    }
    const qsizetype firstDigit = pos;
    const quint64 limit = isSigned ? (negative ? 2147483648ull : 2147483647ull) : 4294967295ull;
    bool overflow = false;
    while (pos < size && text.at(pos) >= QLatin1Char('0') && text.at(pos) <= QLatin1Char('9')) {
        value = value * 10 + static_cast<quint64>(text.at(pos).unicode() - '0');
        if (value > limit)
            overflow = true;
        ++pos;
    }
    const bool hasDigits = pos > firstDigit;
    while (pos < size && IsBlank(text.at(pos)))
        ++pos;
    ok = hasDigits && !overflow && pos == size;
    if (translated)
        *translated = ok;
    if (!ok)
        return 0;
    if (negative)
        return static_cast<unsigned>(-static_cast<qint64>(value));
    return static_cast<unsigned>(value);
}

QRect CPropertyPage::GetDlgItemRect(int id) const
{
    const QWidget* control = GetDlgItem(id);
    return control ? control->geometry() : QRect();
}

qreal CPropertyPage::GetPixelRatio() const
{
    return m_window ? m_window->devicePixelRatioF() : qApp->devicePixelRatio();
}

void CPropertyPage::SetDlgItemImage(int id, const QPixmap& image)
{
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(id)))
        label->setPixmap(image);
}

void CPropertyPage::GotoDlgCtrl(int id)
{
    if (QWidget* control = GetDlgItem(id))
        control->setFocus(Qt::OtherFocusReason);
}

int CPropertyPage::GetFocusId() const
{
    if (!m_window)
        return -1;
    const QWidget* focus = m_window->window()->focusWidget();
    for (const auto& [id, control] : m_controls) {
        if (control == focus)
            return id;
    }
    return -1;
}

void CPropertyPage::ClearEditSelection(int id)
{
    QWidget* control = GetDlgItem(id);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        QTextCursor cursor = edit->textCursor();
        cursor.clearSelection();
        edit->setTextCursor(cursor);
        edit->ensureCursorVisible();
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        const int caret = line->cursorPosition();
        line->deselect();
        line->setCursorPosition(caret);
    }
}

void CPropertyPage::SetEditSelection(int id, int start, int end)
{
    QWidget* control = GetDlgItem(id);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        edit->ensureCursorVisible();
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setSelection(start, end - start);
    }
}

void CPropertyPage::MapClick(int id, std::function<void()> handler)
{
    m_clickMap.emplace_back(id, std::move(handler));
}

void CPropertyPage::MapSetFocus(int id, std::function<void()> handler)
{
    m_focusMap.emplace_back(id, std::move(handler));
}

void CPropertyPage::DDX_Control(int id, CStatic& control)
{
    control.Attach(qobject_cast<QLabel*>(GetDlgItem(id)));
}

void CPropertyPage::DDX_Control(int id, CListBox& control)
{
    control.Attach(qobject_cast<QListWidget*>(GetDlgItem(id)));
}

void CPropertyPage::DDX_Control(int id, CProgressCtrl& control)
{
    control.Attach(qobject_cast<QProgressBar*>(GetDlgItem(id)));
}

int CPropertyPage::MessageBox(const QString& text, const QString& caption, unsigned type)
{
    return CUserDialogs::Current().MessageBox(m_window, text, caption, type);
}

std::optional<QString> CPropertyPage::BrowseForFile(const QString& initialName)
{
    return CUserDialogs::Current().GetOpenFileName(m_window, initialName);
}

QStringList CPropertyPage::BrowseForFiles(const QString& initialName)
{
    return CUserDialogs::Current().GetOpenFileNames(m_window, initialName);
}

std::optional<QString> CPropertyPage::BrowseForNewFile(const QString& initialName)
{
    return CUserDialogs::Current().GetSaveFileName(m_window, initialName);
}
