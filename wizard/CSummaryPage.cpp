#include "CSummaryPage.h"

#include "CTavroSheet.h"
#include "engine/job/CActionTable.h"
#include "engine/job/CJobPlan.h"

#include <QFile>

namespace {
QString Name(const std::string& fileName)
{
    return QFile::decodeName(QByteArray::fromStdString(fileName));
}

QString FilesParagraph(const CJobOptions& options)
{
    const QString crlf = QStringLiteral("\r\n");
    if (options.merge) {
        QString text = QStringLiteral("We will merge lists\r\n\r\nFiles to merge:\r\n");
        for (const std::string& file : options.mergeFiles)
            text += Name(file) + crlf;
        return text + QStringLiteral("\r\noutput file: ") + Name(options.outputFile) + QStringLiteral("\r\n\r\n");
    }
    QString text = QStringLiteral("We will process single list\r\n\r\ninput file: ") + Name(options.inputFile) + crlf;
    if (options.replaceInput)
        text += QStringLiteral("input will be replaced by output\r\n");
    else
        text += QStringLiteral("output file: ") + Name(options.outputFile) + crlf;
    if (options.removedFile)
        text += QStringLiteral("removed emails file: ") + Name(*options.removedFile) + crlf;
    return text + crlf;
}
} // namespace

CSummaryPage::CSummaryPage()
    : CInteriorPage(IDD)
{
    MapSetFocus(IDC_SUMMARY, [this] { OnSummaryFocus(); });
}

bool CSummaryPage::OnSetActive()
{
    SetDlgItemText(IDC_SUMMARY, BuildSummaryText(GetTavroSheet()->MakeOptions()));
    return CPropertyPage::OnSetActive();
}

void CSummaryPage::OnSummaryFocus()
{
    ClearEditSelection(IDC_SUMMARY);
}

QString CSummaryPage::BuildSummaryText(const CJobOptions& options)
{
    QString text = FilesParagraph(options);
    for (const CJobPlan::Step& step : CJobPlan::Steps(options)) {
        const std::string lines = CActionTable::Of(step.action).summary(options);
        if (!lines.empty())
            text += CTavroSheet::WizardText(lines + "\n\n");
    }
    return text;
}
