#include "job/CActionTable.h"

#include "actions/CExtractAction.h"
#include "actions/CIncludeAction.h"
#include "actions/CMergeAction.h"
#include "actions/CSplitAction.h"
#include "clean/CCleanAction.h"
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

const char* MatchName(FilterMatch match)
{
    switch (match) {
    case FilterMatch::Substring: return "substring";
    case FilterMatch::Address: return "address";
    case FilterMatch::Domain: return "domain";
    case FilterMatch::User: return "user";
    }
    return "substring";
}

std::string FilterDescription(const CActionResult& r)
{
    if (r.keepMatching)
        return Text::Format("%" PRIu64 " email(s) kept from the list of %" PRIu64 " emails while filtering\n", r.kept,
                            r.processed);
    return Text::Format("%" PRIu64 " email(s) denied from the list of %" PRIu64 " emails while filtering\n", r.denied,
                        r.processed);
}

void FilterAlways(const CActionResult& r, IResultFields& out)
{
    out.Text("match", MatchName(r.filterMatch));
    out.Flag("keep", r.keepMatching);
}

std::string FilterSummary(const CJobOptions& o)
{
    std::string text = (o.keepMatching ? "list will keep only emails matching lines from: "
                                       : "list will be filtered using lines from: ") +
                       *o.filterFile;
    switch (o.filterMatch) {
    case FilterMatch::Substring: break;
    case FilterMatch::Address: text += " (whole emails)"; break;
    case FilterMatch::Domain: text += " (domains and their subdomains)"; break;
    case FilterMatch::User: text += " (user names)"; break;
    }
    return text;
}

// One row an action, each in the order of its fields: kind, label, heading, JSON name, chosen,
// run, describe, always, fields, summary.

CActionDescriptor CleanRow()
{
    return {ActionKind::Clean, "Cleaning up list", "Clean up list:\n", "clean",
            [](const CJobOptions& o) { return !o.merge && o.clean; },
            [](CRunContext& c, CActionResult& r) { CCleanAction(c).Run(r); },
            [](const CActionResult& r) {
                return Text::Format("%" PRIu64 " email(s) checked, %" PRIu64 " invalid removed, %" PRIu64
                                    " repaired\n",
                                    r.processed, r.invalid, r.repaired);
            },
            nullptr,
            [](const CActionResult& r, IResultFields& out) {
                out.Number("checked", r.processed);
                out.Number("invalid", r.invalid);
                out.Number("repaired", r.repaired);
                out.Counts("reasons", r.reasons);
            },
            [](const CJobOptions& o) {
                return std::string(o.lowerCaseUsers ? "addresses will be cleaned up and checked, user names lower-cased"
                                                    : "addresses will be cleaned up and checked");
            }};
}

CActionDescriptor FilterRow()
{
    return {ActionKind::Filter, "Filtering list", "Filter list:\n", "filter",
            [](const CJobOptions& o) { return !o.merge && o.filterFile.has_value(); },
            [](CRunContext& c, CActionResult& r) { CFilterAction(c).Run(r); }, FilterDescription, FilterAlways,
            [](const CActionResult& r, IResultFields& out) {
                out.Number("processed", r.processed);
                out.Number("denied", r.denied);
                out.Number("kept", r.kept);
            },
            FilterSummary};
}

CActionDescriptor SortRow(ListOrder order)
{
    if (order == ListOrder::ByEmail)
        return {ActionKind::SortByEmail, "Sorting list by email", "Sort list by entire email:\n", "sort",
                [](const CJobOptions& o) { return !o.merge && o.order == ListOrder::ByEmail; },
                [](CRunContext& c, CActionResult& r) { CSortAction(c, ListOrder::ByEmail).Run(r); },
                [](const CActionResult& r) { return SortDescription(r, "entire email"); },
                [](const CActionResult&, IResultFields& out) { out.Text("order", "email"); }, SortFields,
                [](const CJobOptions& o) { return SortSummary(o, "email"); }};
    return {ActionKind::SortByDomain, "Sorting list by domain", "Sort list by domain:\n", "sort",
            [](const CJobOptions& o) { return !o.merge && o.order == ListOrder::ByDomain; },
            [](CRunContext& c, CActionResult& r) { CSortAction(c, ListOrder::ByDomain).Run(r); },
            [](const CActionResult& r) { return SortDescription(r, "domain then by username"); },
            [](const CActionResult&, IResultFields& out) { out.Text("order", "domain"); }, SortFields,
            [](const CJobOptions& o) { return SortSummary(o, "domain"); }};
}

CActionDescriptor DedupeRow()
{
    return {ActionKind::RemoveDuplicates, "Removing duplicates", "Remove duplicates:\n", "dedupe",
            [](const CJobOptions& o) {
                return !o.merge && o.removeDuplicates &&
                       (o.order == ListOrder::Unchanged || o.order == ListOrder::Random);
            },
            [](CRunContext& c, CActionResult& r) { CDedupeAction(c).Run(r); },
            [](const CActionResult& r) {
                return Text::Format("%" PRIu64 " email(s) processed, %" PRIu64 " duplicate(s) removed\n",
                                    r.processed, r.duplicates);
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
            }};
}

CActionDescriptor RandomizeRow()
{
    return {ActionKind::Randomize, "Randomizing list", "Randomize list:\n", "randomize",
            [](const CJobOptions& o) { return !o.merge && o.order == ListOrder::Random; },
            [](CRunContext& c, CActionResult& r) { CSortAction(c, ListOrder::Random).Run(r); },
            [](const CActionResult& r) { return Text::Format("%" PRIu64 " email(s) randomized\n", r.processed); },
            nullptr, [](const CActionResult& r, IResultFields& out) { out.Number("processed", r.processed); },
            // With duplicate removal before it, that step's line says it all.
            [](const CJobOptions& o) { return std::string(o.removeDuplicates ? "" : "list will be randomized"); }};
}

CActionDescriptor IncludeRow()
{
    return {ActionKind::Include, "Including email", "Include email into the list:\n", "include",
            [](const CJobOptions& o) { return !o.merge && o.include.has_value(); },
            [](CRunContext& c, CActionResult& r) { CIncludeAction(c).Run(r); },
            [](const CActionResult& r) {
                return Text::Format("Email '%s' is included %" PRIu64 " time(s) into the list of %" PRIu64
                                    " emails\n",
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
            }};
}

std::string ExtractDescription(const CActionResult& r)
{
    if (r.requested > r.processed)
        return Text::Format("%" PRIu64 " email(s) requested, only %" PRIu64 " in the list: all %" PRIu64 " kept\n",
                            r.requested, r.processed, r.processed);
    return Text::Format("%" PRIu64 " random email(s) extracted from the list of %" PRIu64 " emails\n", r.extracted,
                        r.processed);
}

CActionDescriptor ExtractRow()
{
    return {ActionKind::Extract, "Extracting random sublist", "Extract random sublist:\n", "extract",
            [](const CJobOptions& o) { return !o.merge && o.extractCount.has_value(); },
            [](CRunContext& c, CActionResult& r) { CExtractAction(c).Run(r); }, ExtractDescription, nullptr,
            [](const CActionResult& r, IResultFields& out) {
                out.Number("processed", r.processed);
                out.Number("extracted", r.extracted);
            },
            [](const CJobOptions& o) {
                return Text::Format("%" PRIu64 " random email(s) will be extracted from the list", *o.extractCount);
            }};
}

CActionDescriptor SplitRow()
{
    return {ActionKind::Split, "Splitting list", "Split list:\n", "split",
            [](const CJobOptions& o) { return !o.merge && o.split.has_value(); },
            [](CRunContext& c, CActionResult& r) { CSplitAction(c).Run(r); },
            [](const CActionResult& r) { return Text::Format("Email list was split into %" PRIu64 " parts\n", r.parts); },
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
                           ? Text::Format("Email list will be split, %" PRIu64 " email(s) in a part", o.split->size)
                           : Text::Format("Email list will be split, %" PRIu64 " kilobyte(s) in a part",
                                          o.split->size / 1024);
            }};
}

CActionDescriptor MergeRow()
{
    return {ActionKind::Merge, "Merging lists into single list", "", "merge",
            [](const CJobOptions& o) { return o.merge; },
            [](CRunContext& c, CActionResult& r) { CMergeAction(c).Run(r); },
            [](const CActionResult& r) { return Text::Format("%" PRIu64 " files merged\n", r.merged); }, nullptr,
            [](const CActionResult& r, IResultFields& out) { out.Number("files", r.merged); },
            [](const CJobOptions&) { return std::string(); }};
}

// A report without an action: the list is read for it and nothing is written. The report's
// paragraph follows the steps' (CResultsLog), so this step has none.
CActionDescriptor ReportRow()
{
    return {ActionKind::Report, "Counting emails and domains", "", nullptr,
            [](const CJobOptions& o) { return !o.merge && o.report && !CJobOptionsCheck::ChoosesListAction(o); },
            [](CRunContext& c, CActionResult& r) { CCountAction(c).Run(r); },
            [](const CActionResult&) { return std::string(); }, nullptr,
            [](const CActionResult& r, IResultFields& out) { out.Number("processed", r.processed); },
            [](const CJobOptions&) { return std::string(); }};
}

std::vector<CActionDescriptor> MakeTable()
{
    return {CleanRow(),
            FilterRow(),
            SortRow(ListOrder::ByEmail),
            SortRow(ListOrder::ByDomain),
            DedupeRow(),
            RandomizeRow(),
            IncludeRow(),
            ExtractRow(),
            SplitRow(),
            MergeRow(),
            ReportRow()};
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
