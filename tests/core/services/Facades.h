#pragma once

#include "AwaitTask.h"
#include "RecordingTransport.h"
#include "services/AppService.h"
#include "services/AuthService.h"
#include "services/CatalogService.h"

#include <QString>

#include <algorithm>

#include <functional>

namespace tavik::test {

// The three facades of one test, all sending through one recorder.
struct Facades {
    RecordingTransport recorder;
    AppService app{recorder.transport()};
    AuthService auth{recorder.transport()};
    CatalogService catalog{recorder.transport()};
};

template <typename T>
QCoro::Task<> discardResult(QCoro::Task<T> task)
{
    co_await task;
}

// The AppError an awaited task raised; none when it succeeded.
template <typename T>
std::optional<AppError> failureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const AppError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace tavik::test

namespace tavik::test {

// JSON written with single quotes for readability: j("{'a': [1, 'x']}").
inline Json j(const char *text)
{
    std::string s(text);
    std::replace(s.begin(), s.end(), '\'', '"');
    return Json::parse(s);
}

} // namespace tavik::test
