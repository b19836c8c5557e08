#include "CJsonReport.h"

#include "engine/core/IResultFields.h"
#include "engine/job/CActionTable.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence at s[i], 0 when the byte there starts none.
std::size_t Utf8Length(const std::string& s, std::size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    std::uint32_t min;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    std::uint32_t code = c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (d & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

// Appends the values it receives as JSON members.
class CJsonFields : public IResultFields {
public:
    explicit CJsonFields(std::string& json) : m_json(json) {}
    void Number(const char* name, std::uint64_t value) override { Member(name, std::to_string(value)); }
    void Text(const char* name, const std::string& value) override { Member(name, CJsonReport::Quote(value)); }
    void Flag(const char* name, bool value) override { Member(name, value ? "true" : "false"); }
    void Counts(const char* name, const std::vector<std::pair<std::string, std::uint64_t>>& counts) override
    {
        std::string object = "{";
        for (const auto& [key, count] : counts)
            object += (object.size() > 1 ? "," : "") + CJsonReport::Quote(key) + ":" + std::to_string(count);
        Member(name, object + "}");
    }

private:
    void Member(const char* name, const std::string& value) { m_json += ",\"" + std::string(name) + "\":" + value; }

    std::string& m_json;
};

std::string Action(const CActionResult& r)
{
    const CActionDescriptor& row = CActionTable::Of(r.action);
    std::string json = "{\"action\":\"" + std::string(row.jsonName) + "\"";
    CJsonFields fields(json);
    if (row.always)
        row.always(r, fields);
    fields.Flag("completed", r.completed);
    if (r.completed)
        row.fields(r, fields);
    if (!r.target.empty())
        fields.Text("target", r.target);
    return json + "}";
}

// The list's report: its figures, then the largest domains, each with whether its count is exact.
std::string ListReport(const CListReport& list)
{
    std::string json = "{\"emails\":" + std::to_string(list.emails) + ",\"domains\":" + std::to_string(list.domains) +
                       ",\"domains_exact\":" + (list.domainsExact ? "true" : "false") +
                       ",\"no_domain\":" + std::to_string(list.noDomain) + ",\"top\":[";
    for (std::size_t i = 0; i < list.top.size(); ++i) {
        const CListReport::Domain& d = list.top[i];
        json += std::string(i ? "," : "") + "{\"domain\":" + CJsonReport::Quote(d.name) +
                ",\"emails\":" + std::to_string(d.emails) + ",\"exact\":" + (d.exact ? "true" : "false") + "}";
    }
    return json + "]}";
}

} // namespace

std::string CJsonReport::Quote(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
            ++i;
        } else if (std::size_t n = Utf8Length(text, i)) {
            out.append(text, i, n);
            i += n;
        } else {
            out += "\xEF\xBF\xBD"; // U+FFFD for a byte that starts no character
            ++i;
        }
    }
    return out + "\"";
}

std::string CJsonReport::Make(const CJobReport& report, Status status, double seconds)
{
    const char* name = status == Status::Done ? "done" : status == Status::Error ? "error" : "interrupted";
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", seconds);
    std::string json = "{\"status\":\"" + std::string(name) + "\",\"seconds\":" + time + ",\"actions\":[";
    bool first = true;
    for (const CActionResult& action : report.actions) {
        // A step that is no action of its own (the report alone) is not listed.
        if (!CActionTable::Of(action.action).jsonName)
            continue;
        json += (first ? "" : ",") + Action(action);
        first = false;
    }
    json += "]";
    if (!report.target.empty())
        json += ",\"target\":" + Quote(report.target);
    if (report.list)
        json += ",\"report\":" + ListReport(*report.list);
    if (report.error) {
        json += ",\"error\":{\"text\":" + Quote(report.error->text);
        if (!report.error->file.empty())
            json += ",\"file\":" + Quote(report.error->file);
        if (!report.error->reason.empty())
            json += ",\"reason\":" + Quote(report.error->reason);
        json += "}";
    }
    return json + "}";
}
