#include "CIncludeAction.h"

#include "CEngineError.h"
#include "CProcessingJob.h"

void CIncludeAction::Run()
{
    throw CEngineError("this action is not available yet");
}
