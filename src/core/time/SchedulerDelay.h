#pragma once

#include <QCoro/QCoroTask>
#include <chrono>

namespace tavik {

// Resumes the awaiting coroutine after `delay` through the process-wide
// scheduler (so tests drive it in virtual time). A zero delay is one turn of
// the event loop: work split into chunks lets frames and input in between.
QCoro::Task<void> delayFor(std::chrono::milliseconds delay);

} // namespace tavik
