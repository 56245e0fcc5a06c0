#pragma once

#include "platform/SilentAbort.h"

#include <QApplication>

// The hourglass cursor for the length of a scope.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Runs an operation the event loop started (a key, a click, a timer); a silent abort ends it
// quietly there, so it never unwinds through the views' own code.
template <typename F> void Guarded(F&& operation)
{
    try {
        operation();
    } catch (const EAbort&) {
    }
}

// Raises a counter for the length of a scope, also when the scope is left by an exception.
class CounterRaise
{
public:
    explicit CounterRaise(int& counter) : m_counter(counter) { ++m_counter; }
    ~CounterRaise() { --m_counter; }
    CounterRaise(const CounterRaise&) = delete;
    CounterRaise& operator=(const CounterRaise&) = delete;

private:
    int& m_counter;
};
