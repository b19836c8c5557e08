#include "CBlockMemory.h"

#include <sys/mman.h>
#include <utility>

CBlockMemory::~CBlockMemory()
{
    Release();
}

bool CBlockMemory::Allocate(std::size_t size)
{
    Release();
    if (size == 0)
        return false;
    constexpr std::size_t kPage = 4096;
    std::size_t mapped = (size + kPage - 1) / kPage * kPage;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    m_data = static_cast<char*>(p);
    m_size = size;
    m_mapped = mapped;
    return true;
}

void CBlockMemory::PreferHugePages()
{
    if (m_data)
        madvise(m_data, m_mapped, MADV_HUGEPAGE);
}

void CBlockMemory::Release()
{
    if (m_data)
        munmap(m_data, m_mapped);
    m_data = nullptr;
    m_size = 0;
    m_mapped = 0;
}

void CBlockMemory::Swap(CBlockMemory& other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_mapped, other.m_mapped);
}
