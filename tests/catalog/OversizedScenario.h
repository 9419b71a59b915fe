#pragma once

#include <QString>

namespace tavik::test {

// A scenario "commands" object for the stand-in whose title lists are far
// longer than asked for: `count` hot titles with ids from 1, the first
// named by a text of `titleBytes` bytes and summarised by one of
// `summaryChars` characters.
QString oversizedListScenario(int count, int titleBytes = 0, int summaryChars = 0);

} // namespace tavik::test
