#pragma once

struct CActionResult;
class CRunContext;

// Inserts the chosen email after every N-th email of the list, N counted across
// blocks. The list is copied as ranges of consecutive lines straight from the reader's block.
class CIncludeAction {
public:
    explicit CIncludeAction(CRunContext& context) : m_context(context) {}
    void Run(CActionResult& result);

private:
    CRunContext& m_context;
};
