#include "CMergeAction.h"

#include "CEngineError.h"
#include "CProcessingJob.h"

void CMergeAction::Run()
{
    throw CEngineError("this action is not available yet");
}
