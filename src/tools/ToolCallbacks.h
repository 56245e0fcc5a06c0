#pragma once

#include <QString>
#include <functional>

// How a tool engine talks to whoever drives it, a dialog or tarnwick-cli. Any member may
// stay empty. A dialog lets pending events run inside progress() so that its cancel button
// can set the flag cancelled() reads.
struct ToolCallbacks
{
    // A progress text for the status bar (" Getting folder list: 12", "Files renamed: 3").
    std::function<void(const QString& text)> progress;
    // Asked between items; true stops the run as soon as possible.
    std::function<bool()> cancelled;
    // One file failed: the message for an "Error" box. The run goes on with the next file.
    std::function<void(const QString& message)> error;

    void report(const QString& text) const
    {
        if (progress)
            progress(text);
    }
    bool stopRequested() const { return cancelled && cancelled(); }
    void fail(const QString& message) const
    {
        if (error)
            error(message);
    }
};
