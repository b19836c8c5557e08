#pragma once

struct CActionResult;
class CRunContext;

// The step of a run that only reports on its list: reads the list once, hands every block's
// lines to the run's report and writes nothing.
class CCountAction {
public:
    explicit CCountAction(CRunContext& context) : m_context(context) {}
    void Run(CActionResult& result);

private:
    CRunContext& m_context;
};
