#pragma once

#include "AwaitTask.h"
#include "error/AppError.h"

#include <QString>

namespace tavik::test {

// The failure of a save, or empty when it succeeded.
inline QString failureOf(QCoro::Task<> task)
{
    try {
        awaitTask(std::move(task));
        return {};
    } catch (const AppError &e) {
        return e.toString();
    }
}

} // namespace tavik::test
