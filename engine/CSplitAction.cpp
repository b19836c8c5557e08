#include "CSplitAction.h"

#include "CEngineError.h"
#include "CProcessingJob.h"

void CSplitAction::Run()
{
    throw CEngineError("this action is not available yet");
}
