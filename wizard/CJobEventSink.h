#pragma once

#include "core/IStatusSink.h"

#include <QString>
#include <functional>

class QObject;

// The wizard's status sink. Post runs on the worker thread and only posts a CJobEvent to the
// receiver, which the user-interface thread owns and which outlives every worker; the labels
// are set synchronously, on the user-interface thread, while the job is being filled.
class CJobEventSink : public IStatusSink
{
public:
    CJobEventSink(QObject* receiver, std::function<void(int, const QString&)> setLabel);

    void Post(CStatusMessage message) override;
    void SetIndicatorLabel(int row, const std::string& text) override;

private:
    QObject* m_receiver;
    std::function<void(int, const QString&)> m_setLabel;
};
