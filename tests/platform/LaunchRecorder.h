#pragma once

#include "platform/StartProgram.h"

#include <QList>

// Records what would be started instead of starting it, answering `answer` to each start.
struct LaunchRecorder
{
    explicit LaunchRecorder(bool answer = true)
    {
        SetLaunchHook([this, answer](const LaunchRequest& request) {
            requests.append(request);
            return answer;
        });
    }
    ~LaunchRecorder() { SetLaunchHook({}); }
    LaunchRecorder(const LaunchRecorder&) = delete;
    LaunchRecorder& operator=(const LaunchRecorder&) = delete;
    QList<LaunchRequest> requests;
};
