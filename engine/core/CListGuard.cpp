#include "core/CListGuard.h"

#include "core/CEngineError.h"

#include "platform/CSystemError.h"

#include <cerrno>

namespace {

constexpr const char* kInUse = "the list is in use by another run";
constexpr const char* kChanged = "the list changed while it was being processed";

// Names under which a front end hands over standard input (read from its descriptor, or kept
// in an unnamed file first): a pipe or a terminal as far as the user is concerned.
bool IsStandardInput(const std::string& name)
{
    return name == "/dev/stdin" || name.rfind("/proc/self/fd/", 0) == 0;
}

} // namespace

void CListGuard::Add(const std::string& name, bool read, bool replaced)
{
    CFileSystem::FileState state;
    if (IsStandardInput(name))
        return; // counts as 0666, never replaced
    if (name.empty() || !CFileSystem::State(name, state))
        return; // a new target, or a list that the step reading it will report missing
    if (read)
        m_sourceMode &= state.regular ? state.mode & 0777 : 0666;
    if (!state.regular)
        return;
    for (Guarded& file : m_files) {
        if (file.state.id == state.id) {
            file.read = file.read || read;
            file.replaced = file.replaced || replaced;
            return;
        }
    }
    m_files.push_back({name, state, read, replaced, CFile()});
}

void CListGuard::Take(const CJobOptions& options, const std::string& target)
{
    m_files.clear();
    m_sourceMode = 0666;
    if (options.merge) {
        for (const std::string& name : options.mergeFiles)
            Add(name, true, false);
    } else {
        Add(options.inputFile, true, false);
    }
    if (options.filterFile)
        Add(*options.filterFile, true, false);
    if (!target.empty())
        Add(target, false, true);
    for (Guarded& file : m_files) {
        if (!file.lock.OpenToLock(file.name))
            continue; // the step that reads it reports why
        if (!file.lock.TryLock(file.replaced)) {
            const int error = CSystemError::Last();
            if (error == EWOULDBLOCK)
                throw CEngineError(kInUse, file.name);
            continue; // a filesystem without locks: nothing to hold
        }
        // The lock is on the file the name led to when it was opened: another run may have put
        // a new file in its place meanwhile.
        CFileSystem::FileState now;
        if (!CFileSystem::State(file.name, now) || !(now == file.state))
            throw CEngineError(kChanged, file.name);
    }
}

void CListGuard::CheckUnchanged() const
{
    for (const Guarded& file : m_files) {
        CFileSystem::FileState now;
        if (!CFileSystem::State(file.name, now) || !(now == file.state))
            throw CEngineError(kChanged, file.name);
    }
}

bool CListGuard::IsRead(const std::string& target) const
{
    CFileSystem::FileId id;
    if (!CFileSystem::Identify(target, id))
        return false;
    for (const Guarded& file : m_files)
        if (file.read && file.state.id == id)
            return true;
    return false;
}
