// platform/time/Routine.cpp — the awaitables hand the suspended coroutine to whichever scheduler
// started the routine.
#include "platform/time/Routine.h"

bool WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& p = h.promise();
    return p.scheduler->suspendTimed(p.entry, h, seconds, realtime);
}

bool NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& p = h.promise();
    return p.scheduler->suspendNextFrame(p.entry, h);
}

bool EndOfFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& p = h.promise();
    return p.scheduler->suspendEndOfFrame(p.entry, h);
}
