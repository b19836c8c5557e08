#pragma once

#include <string>

// What the worker tells the front end. The values are those of the window messages the
// processing page has always received (WM_USER + 1 ... WM_USER + 6).
enum class JobMessage {
    Info = 1025,
    Info2 = 1026,
    Done = 1027,
    Error = 1028,
    ActionStart = 1029,
    ActionEnd = 1030,
};

struct CStatusMessage {
    JobMessage kind;
    int index;        // indicator row for ActionStart / ActionEnd
    std::string text; // Info, Info2, Error; owned by whoever holds the message
};

// The engine's only way to reach a front end. Post is called on the worker thread and must not
// block for long; the front end receives the messages in posting order on its own thread, and
// the message (with its text) belongs to the receiver once posted. SetIndicatorLabel is called
// on the front end's thread while a job is being filled.
class IStatusSink {
public:
    virtual ~IStatusSink() = default;
    virtual void Post(CStatusMessage message) = 0;
    virtual void SetIndicatorLabel(int row, const std::string& text) = 0;
};
