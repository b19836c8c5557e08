#pragma once

#include "list/CLineArray.h"
#include "core/CRandomGenerator.h"

// Entries keyed by a fresh random value from 0 to 32767. The generator belongs to the job.
class CRandomLineArray : public CLineArray {
public:
    explicit CRandomLineArray(CRandomGenerator& random) : m_random(random) {}
    void Add(const char* text, std::int32_t length) override;

private:
    CRandomGenerator& m_random;
};
