#include "filter/CDecidedLines.h"

#include "core/CEngineError.h"

#include "platform/CSystemError.h"

#include <cstring>

namespace {

constexpr std::size_t kBufferBytes = std::size_t(1) << 20;
// A record: its number, its detail, the length of its bytes, the bytes.
constexpr std::size_t kHeader = 8 + 8 + 4;

struct Record {
    std::uint64_t number;
    std::uint64_t detail;
    std::string_view bytes;
};

} // namespace

// Buffered records to a new temporary file.
class CDecidedLines::Writer {
public:
    explicit Writer(const std::string& directory) : m_file(std::make_unique<CTempFile>(directory)), m_name(directory)
    {
        m_buffer.reserve(kBufferBytes);
    }
    void Add(std::uint64_t number, std::uint64_t detail, std::string_view bytes)
    {
        char header[kHeader];
        const auto length = std::uint32_t(bytes.size());
        std::memcpy(header, &number, 8);
        std::memcpy(header + 8, &detail, 8);
        std::memcpy(header + 16, &length, 4);
        m_buffer.append(header, kHeader).append(bytes);
        if (m_buffer.size() >= kBufferBytes)
            Flush();
    }
    std::unique_ptr<CTempFile> Finish()
    {
        Flush();
        return std::move(m_file);
    }

private:
    void Flush()
    {
        if (!m_buffer.empty() && !m_file->File().Write(m_buffer.data(), m_buffer.size()))
            throw CEngineError("failed to write data", m_name, CSystemError::Last());
        m_buffer.clear();
    }

    std::unique_ptr<CTempFile> m_file;
    std::string m_name;
    std::string m_buffer;
};

// The records of a file, from its start.
class CDecidedLines::Reader {
public:
    Reader(CTempFile* file, const std::string& name) : m_file(file), m_name(name) {}
    // The next record, or false at the end; its bytes stay valid until the next call that
    // refills the buffer (`refill` is called before).
    bool Next(Record& record, const std::function<void()>& refill = {})
    {
        if (!m_file || !Have(kHeader, refill))
            return false;
        std::uint32_t length;
        std::memcpy(&record.number, m_buffer.data() + m_at, 8);
        std::memcpy(&record.detail, m_buffer.data() + m_at + 8, 8);
        std::memcpy(&length, m_buffer.data() + m_at + 16, 4);
        if (!Have(kHeader + length, refill))
            throw CEngineError("failed to read file", m_name);
        record.bytes = {m_buffer.data() + m_at + kHeader, length};
        m_at += kHeader + length;
        return true;
    }

private:
    // Makes `n` bytes from m_at available; false at the end of the file.
    bool Have(std::size_t n, const std::function<void()>& refill)
    {
        if (m_filled - m_at >= n)
            return true;
        if (refill)
            refill();
        if (m_filled > m_at) // an empty buffer has no storage to move within
            std::memmove(m_buffer.data(), m_buffer.data() + m_at, m_filled - m_at);
        m_filled -= m_at;
        m_at = 0;
        if (m_buffer.size() < std::max(n, kBufferBytes))
            m_buffer.resize(std::max(n, kBufferBytes));
        while (m_filled < n) {
            const std::int64_t got = m_file->File().ReadAt(m_buffer.data() + m_filled, m_buffer.size() - m_filled, m_offset);
            if (got < 0)
                throw CEngineError("failed to read file", m_name, CSystemError::Last());
            if (got == 0)
                return false;
            m_filled += std::size_t(got);
            m_offset += std::uint64_t(got);
        }
        return true;
    }

    CTempFile* m_file;
    const std::string& m_name;
    std::vector<char> m_buffer;
    std::size_t m_at = 0;
    std::size_t m_filled = 0;
    std::uint64_t m_offset = 0;
};

CDecidedLines::CDecidedLines(std::string directory) : m_directory(std::move(directory)) {}

CDecidedLines::~CDecidedLines() = default;

void CDecidedLines::BeginPass()
{
    m_pass = std::make_unique<Writer>(m_directory);
}

void CDecidedLines::Add(std::uint64_t index, std::uint64_t detail, std::string_view bytes)
{
    m_pass->Add(index, detail, bytes);
    ++m_count;
}

void CDecidedLines::EndPass()
{
    std::unique_ptr<CTempFile> pass = m_pass->Finish();
    m_pass.reset();
    Reader before(m_merged.get(), m_directory), now(pass.get(), m_directory);
    Writer merged(m_directory);
    // `taken`: lines of the passes before written so far. The line numbered j in this pass is
    // preceded in the list by j undecided lines and by every line decided before that lies
    // ahead of it.
    std::uint64_t taken = 0;
    Record a{}, b{};
    bool haveA = before.Next(a);
    while (now.Next(b)) {
        while (haveA && a.number <= b.number + taken) {
            merged.Add(a.number, a.detail, a.bytes);
            ++taken;
            haveA = before.Next(a);
        }
        merged.Add(b.number + taken, b.detail, b.bytes);
    }
    for (; haveA; haveA = before.Next(a))
        merged.Add(a.number, a.detail, a.bytes);
    m_merged = merged.Finish();
}

void CDecidedLines::Visit(const std::function<void(std::uint64_t, std::string_view)>& visit,
                          const std::function<void()>& beforeRefill)
{
    Reader reader(m_merged.get(), m_directory);
    for (Record r{}; reader.Next(r, beforeRefill);)
        visit(r.detail, r.bytes);
}
