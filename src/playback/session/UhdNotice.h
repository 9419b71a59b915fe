#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>

namespace tavik {

// What the watch page registers: shows the countdown notice near `context`
// and calls `done` once, with true when the viewer confirmed and false when
// the notice went any other way.
using UhdNoticeOpener = std::function<void(QObject *context, std::function<void(bool)> done)>;

// Registers the notice (an empty opener removes it). Main thread only.
void setUhdNoticeOpener(UhdNoticeOpener opener);
bool hasUhdNoticeOpener();

// Shows the notice; false at once when none is registered.
QCoro::Task<bool> showUhdNoticeDialog(QObject *context);

// Set once the viewer confirmed the notice; shared by every player view of
// the run and never cleared.
bool uhdNoticeConfirmedThisRun();
void confirmUhdNoticeForThisRun();

} // namespace tavik
