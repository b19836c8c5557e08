#include "job/CActionTable.h"

#include "actions/CExtractAction.h"
#include "actions/CIncludeAction.h"
#include "actions/CMergeAction.h"
#include "actions/CSplitAction.h"
#include "core/CJobOptionsCheck.h"
#include "core/CResultsText.h"
#include "core/IResultFields.h"
#include "dedupe/CDedupeAction.h"
#include "filter/CFilterAction.h"
#include "report/CCountAction.h"
#include "sort/CSortAction.h"

#include <cinttypes>
#include <stdexcept>

namespace {

using Text = CResultsText;

std::string SortSummary(const CJobOptions& o, const char* order)
{
    std::string text = std::string("list will be sorted alphabetically by ") + order;
    if (o.removeDuplicates)
        text += "\n\nemail duplicates will be removed from the list";
    return text;
}

std::string SortDescription(const CActionResult& r, const char* order)
{
    std::string text = Text::Format("%" PRIu64 " email(s) sorted by %s\n", r.processed, order);
    if (r.duplicatesCounted)
        text += Text::Format("%" PRIu64 " duplicate(s) found\n", r.duplicates);
    return text;
}

void SortFields(const CActionResult& r, IResultFields& out)
{
    out.Number("processed", r.processed);
    if (r.duplicatesCounted)
        out.Number("duplicates", r.duplicates);
}

std::vector<CActionDescriptor> MakeTable()
{
    return {
        {ActionKind::Filter, "Filtering list", "Filter list:\n", "filter",
         [](const CJobOptions& o) { return !o.merge && o.filterFile.has_value(); }, false,
         [](CRunContext& c, CActionResult& r) { CFilterAction(c).Run(r); },
         [](const CActionResult& r) {
             return Text::Format("%" PRIu64 " email(s) denied from the list of %" PRIu64 " emails while filtering\n",
                                 r.denied, r.processed);
         },
         nullptr,
         [](const CActionResult& r, IResultFields& out) {
             out.Number("processed", r.processed);
             out.Number("denied", r.denied);
         },
         [](const CJobOptions& o) { return "list will be filtered using lines from: " + *o.filterFile; }},

        {ActionKind::SortByEmail, "Sorting list by email", "Sort list by entire email:\n", "sort",
         [](const CJobOptions& o) { return !o.merge && o.order == ListOrder::ByEmail; }, false,
         [](CRunContext& c, CActionResult& r) { CSortAction(c, ListOrder::ByEmail).Run(r); },
         [](const CActionResult& r) { return SortDescription(r, "entire email"); },
         [](const CActionResult&, IResultFields& out) { out.Text("order", "email"); }, SortFields,
         [](const CJobOptions& o) { return SortSummary(o, "email"); }},

        {ActionKind::SortByDomain, "Sorting list by domain", "Sort list by domain:\n", "sort",
         [](const CJobOptions& o) { return !o.merge && o.order == ListOrder::ByDomain; }, false,
         [](CRunContext& c, CActionResult& r) { CSortAction(c, ListOrder::ByDomain).Run(r); },
         [](const CActionResult& r) { return SortDescription(r, "domain then by username"); },
         [](const CActionResult&, IResultFields& out) { out.Text("order", "domain"); }, SortFields,
         [](const CJobOptions& o) { return SortSummary(o, "domain"); }},

        {ActionKind::RemoveDuplicates, "Removing duplicates", "Remove duplicates:\n", "dedupe",
         [](const CJobOptions& o) {
             return !o.merge && o.removeDuplicates && (o.order == ListOrder::Unchanged || o.order == ListOrder::Random);
         },
         true, [](CRunContext& c, CActionResult& r) { CDedupeAction(c).Run(r); },
         [](const CActionResult& r) {
             return Text::Format("%" PRIu64 " email(s) processed, %" PRIu64 " duplicate(s) removed\n", r.processed,
                                 r.duplicates);
         },
         nullptr,
         [](const CActionResult& r, IResultFields& out) {
             out.Number("processed", r.processed);
             out.Number("duplicates", r.duplicates);
         },
         [](const CJobOptions& o) {
             return std::string(o.order == ListOrder::Random
                                    ? "email duplicates will be removed, then the list will be randomized"
                                    : "email duplicates will be removed, the list's order kept");
         }},

        {ActionKind::Randomize, "Randomizing list", "Randomize list:\n", "randomize",
         [](const CJobOptions& o) { return !o.merge && o.order == ListOrder::Random; }, false,
         [](CRunContext& c, CActionResult& r) { CSortAction(c, ListOrder::Random).Run(r); },
         [](const CActionResult& r) { return Text::Format("%" PRIu64 " email(s) randomized\n", r.processed); },
         nullptr, [](const CActionResult& r, IResultFields& out) { out.Number("processed", r.processed); },
         // With duplicate removal before it, that step's line says it all.
         [](const CJobOptions& o) { return std::string(o.removeDuplicates ? "" : "list will be randomized"); }},

        {ActionKind::Include, "Including email", "Include email into the list:\n", "include",
         [](const CJobOptions& o) { return !o.merge && o.include.has_value(); }, false,
         [](CRunContext& c, CActionResult& r) { CIncludeAction(c).Run(r); },
         [](const CActionResult& r) {
             return Text::Format("Email '%s' is included %" PRIu64 " time(s) into the list of %" PRIu64 " emails\n",
                                 r.email.c_str(), r.included, r.processed);
         },
         nullptr,
         [](const CActionResult& r, IResultFields& out) {
             out.Text("email", r.email);
             out.Number("processed", r.processed);
             out.Number("included", r.included);
         },
         [](const CJobOptions& o) {
             return Text::Format("email will be included into the list after each %" PRIu64 " email(s): ",
                                 o.include->period) +
                    o.include->email;
         }},

        {ActionKind::Extract, "Extracting random sublist", "Extract random sublist:\n", "extract",
         [](const CJobOptions& o) { return !o.merge && o.extractCount.has_value(); }, true,
         [](CRunContext& c, CActionResult& r) { CExtractAction(c).Run(r); },
         [](const CActionResult& r) {
             return Text::Format("%" PRIu64 " random email(s) extracted from the list of %" PRIu64 " emails\n",
                                 r.extracted, r.processed);
         },
         nullptr,
         [](const CActionResult& r, IResultFields& out) {
             out.Number("processed", r.processed);
             out.Number("extracted", r.extracted);
         },
         [](const CJobOptions& o) {
             return Text::Format("%" PRIu64 " random email(s) will be extracted from the list", *o.extractCount);
         }},

        {ActionKind::Split, "Splitting list", "Split list:\n", "split",
         [](const CJobOptions& o) { return !o.merge && o.split.has_value(); }, false,
         [](CRunContext& c, CActionResult& r) { CSplitAction(c).Run(r); },
         [](const CActionResult& r) { return Text::Format("Email list was splitted into %" PRIu64 " parts\n", r.parts); },
         [](const CActionResult& r, IResultFields& out) {
             // A split that stopped leaves the parts it completed.
             if (!r.completed && r.parts > 0) {
                 out.Number("parts", r.parts);
                 out.Text("first_part", r.firstPart);
                 out.Text("last_part", r.lastPart);
             }
         },
         [](const CActionResult& r, IResultFields& out) { out.Number("parts", r.parts); },
         [](const CJobOptions& o) {
             return o.split->mode == SplitMode::ByEmails
                        ? Text::Format("Email list will be splitted , %" PRIu64 " email(s) in a part", o.split->size)
                        : Text::Format("Email list will be splitted , %" PRIu64 " kilobyte(s) in a part",
                                       o.split->size / 1024);
         }},

        {ActionKind::Merge, "Merging lists into single list", "", "merge",
         [](const CJobOptions& o) { return o.merge; }, false,
         [](CRunContext& c, CActionResult& r) { CMergeAction(c).Run(r); },
         [](const CActionResult& r) { return Text::Format("%" PRIu64 " files merged\n", r.merged); }, nullptr,
         [](const CActionResult& r, IResultFields& out) { out.Number("files", r.merged); },
         [](const CJobOptions&) { return std::string(); }},

        // A report without an action: the list is read for it and nothing is written. The
        // report's paragraph follows the steps' (CResultsLog), so this step has none.
        {ActionKind::Report, "Counting emails and domains", "", nullptr,
         [](const CJobOptions& o) { return !o.merge && o.report && !CJobOptionsCheck::ChoosesListAction(o); },
         false, [](CRunContext& c, CActionResult& r) { CCountAction(c).Run(r); },
         [](const CActionResult&) { return std::string(); }, nullptr,
         [](const CActionResult& r, IResultFields& out) { out.Number("processed", r.processed); },
         [](const CJobOptions&) { return std::string(); }},
    };
}

} // namespace

const std::vector<CActionDescriptor>& CActionTable::All()
{
    static const std::vector<CActionDescriptor> table = MakeTable();
    return table;
}

const CActionDescriptor& CActionTable::Of(ActionKind kind)
{
    for (const CActionDescriptor& row : All())
        if (row.kind == kind)
            return row;
    throw std::logic_error("action without a row in the action table");
}
