#pragma once

#include "list/CLineArray.h"

// Entries keyed by the position of their first '@' (0 when there is none).
class CDomainLineArray : public CLineArray {
public:
    void Add(const char* text, std::int32_t length) override;
};
