#include "clean/CCleanAction.h"

#include "list/CListReader.h"
#include "list/CListSource.h"
#include "list/CListWriter.h"
#include "core/AsciiCase.h"
#include "core/CActionResult.h"
#include "core/CResultsText.h"
#include "core/CRunContext.h"
#include "core/IRemovedLines.h"

#include <cinttypes>
#include <cstring>

CCleanAction::CCleanAction(CRunContext& context) : m_context(context), m_removed(context.RemovedLines()) {}

void CCleanAction::CleanBlock(const CListReader& list, CListWriter& output)
{
    const bool crlf = list.CrLf();
    const char* lineEnd = crlf ? "\r\n" : "\n";
    const std::size_t lineEndSize = crlf ? 2 : 1;
    const bool lowerCaseUsers = m_context.Options().lowerCaseUsers;
    const char* readableEnd = list.BufferEnd();
    const CLineArray& lines = list.Lines();
    for (const LineEntry* entry = lines.Entries(); entry != lines.Entries() + lines.Count(); ++entry) {
        const LineEntry& e = *entry;
        // Entries are never empty: an empty line has none.
        std::size_t length = std::size_t(e.length);
        const bool cr = e.text[length - 1] == '\r';
        length -= cr;
        if (length == 0)
            continue; // a line of a CR alone is an empty line
        ++m_checked;
        const std::string_view address = CAddressRule::Unwrap({e.text, length});
        CAddressRule::Shape shape;
        const CAddressRule::Fault fault = CAddressRule::Check(address, shape, readableEnd);
        if (fault != CAddressRule::Fault::None) {
            ++m_invalid;
            ++m_faults[std::size_t(fault)];
            if (m_removed)
                m_removed->Removed("invalid", CAddressRule::Code(fault), {e.text, length});
            continue;
        }
        // What is lower-cased: the domain, or the whole address with the user names.
        const std::size_t from = lowerCaseUsers ? 0 : shape.at + 1;
        const bool changed =
            address.size() != length || shape.upperDomain || (lowerCaseUsers && shape.upperUser);
        m_repaired += changed;
        if (!changed && cr == crlf) {
            output.Add(e.text, std::size_t(e.length) + 1);
            continue;
        }
        char* room = output.Stage(address.size() + lineEndSize);
        std::memcpy(room, address.data(), address.size());
        ascii::ToLower(room + from, address.size() - from);
        std::memcpy(room + address.size(), lineEnd, lineEndSize);
    }
}

void CCleanAction::Run(CActionResult& result)
{
    CRunContext& context = m_context;
    CListWriter output(context);
    CListReader list;
    if (!CListSource(context, context.InputFile()).Open(list, context.Tuning().listBlockSize))
        return;

    auto progress = [&] {
        context.Info2(CResultsText::Format("%" PRIu64 " email(s) checked, %" PRIu64 " invalid", m_checked,
                                           m_invalid));
    };
    context.Info("Reading emails...");
    progress();
    while (list.NextBlock() && context.KeepRunning()) {
        context.Progress(list.BytesRead(), list.FileSize());
        CleanBlock(list, output);
        // The ranges point into the block, which the next read overwrites.
        output.Flush();
        progress();
    }
    if (!context.KeepRunning())
        return;
    output.Commit();
    result.processed = m_checked;
    result.invalid = m_invalid;
    result.repaired = m_repaired;
    for (std::size_t f = 1; f < m_faults.size(); ++f)
        if (m_faults[f] > 0)
            result.reasons.emplace_back(CAddressRule::Code(CAddressRule::Fault(f)), m_faults[f]);
    result.completed = true;
}
