#include "CEventHook.h"

CEventHook::CEventHook(std::function<bool(QEvent*)> handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
}

bool CEventHook::event(QEvent* event)
{
    return m_handler(event) || QObject::event(event);
}

bool CEventHook::eventFilter(QObject*, QEvent* event)
{
    return m_handler(event);
}
