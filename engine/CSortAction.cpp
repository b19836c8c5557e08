#include "CSortAction.h"

#include "CEngineError.h"
#include "CProcessingJob.h"

void CSortAction::Run()
{
    throw CEngineError("this action is not available yet");
}
