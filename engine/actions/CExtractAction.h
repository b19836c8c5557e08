#pragma once

#include <cstdint>

struct CActionResult;
class CRunContext;

// Replaces the list by a uniformly random sublist of min(k, E) of its E entries, kept in file
// order. The first pass counts entries exactly as the second pass cuts them; the second pass
// keeps each entry with probability (wanted - taken) / (E - seen), so every subset of that size
// is equally likely and exactly that many lines come out.
class CExtractAction {
public:
    explicit CExtractAction(CRunContext& context) : m_context(context) {}
    void Run(CActionResult& result);

private:
    CRunContext& m_context;
};
