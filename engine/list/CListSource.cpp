#include "list/CListSource.h"

#include "core/CEngineError.h"
#include "core/CRunContext.h"
#include "list/CListReader.h"
#include "list/CTempFile.h"

#include "platform/CSystemError.h"

#include <cerrno>

CListSource::CListSource(CRunContext& context, std::string name, Passes passes)
    : m_context(context), m_name(std::move(name)), m_passes(passes)
{
}

CListSource::~CListSource() = default;

bool CListSource::OpenFile(const std::string& name, CFile& file, const std::function<bool()>& keepWaiting)
{
    if (name == kStandardInput) {
        file = CFile::StandardInput();
        return file.IsOpen();
    }
    return file.OpenRead(name, keepWaiting);
}

bool CListSource::Open(CListReader& reader, std::size_t blockSize, const char* openFailure)
{
    reader.Close();
    CFile file;
    if (m_kept) {
        // Opened anew by its descriptor's name: a file position of its own, at the start.
        if (!file.OpenRead(m_kept->File().ReopenPath()))
            throw CEngineError(openFailure, m_name, CSystemError::Last());
        reader.Open(std::move(file), m_name, blockSize);
        return true;
    }
    if (!OpenFile(m_name, file, [this] { return m_context.KeepRunning(); })) {
        const int error = errno;
        if (error == ECANCELED)
            return false;
        throw CEngineError(openFailure, m_name, error);
    }
    // Standard input counts as read once whatever it is: reading it again would need its
    // starting position, and a terminal or a device on it has none.
    const bool readsOnce = m_name == kStandardInput || file.IsStream();
    if (m_passes == Passes::Two && readsOnce) {
        if (!Keep(std::move(file), reader, blockSize))
            return false;
        return Open(reader, blockSize, openFailure);
    }
    reader.Open(std::move(file), m_name, blockSize);
    return true;
}

std::string CListSource::ReopenName() const
{
    return m_kept ? m_kept->File().ReopenPath() : m_name;
}

bool CListSource::Keep(CFile file, CListReader& reader, std::size_t blockSize)
{
    m_kept = std::make_unique<CTempFile>(m_context.RunDirectory());
    reader.Open(std::move(file), m_name, blockSize);
    while (reader.NextBlock()) {
        if (!m_context.KeepRunning()) {
            reader.Close();
            return false;
        }
        if (!m_kept->File().Write(reader.Data(), reader.LinesEnd()))
            throw CEngineError("failed to write data", m_context.RunDirectory(), CSystemError::Last());
    }
    reader.Close();
    return true;
}
