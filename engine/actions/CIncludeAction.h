#pragma once

struct CActionResult;
class CRunContext;

// Inserts the chosen email, followed by the list's line end, after every N-th email of the list,
// N counted across blocks. The list's entries are copied straight from the reader's block (empty
// lines left out); entries side by side go as one range.
class CIncludeAction {
public:
    explicit CIncludeAction(CRunContext& context) : m_context(context) {}
    void Run(CActionResult& result);

private:
    CRunContext& m_context;
};
