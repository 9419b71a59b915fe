#pragma once

#include <QString>
#include <exception>

namespace tavik {

// The failure of a load, kept in a published state. Compared by identity.
struct LoadFailure {
    std::exception_ptr error;

    LoadFailure() = default;
    LoadFailure(std::exception_ptr failure) : error(std::move(failure)) {}

    explicit operator bool() const { return static_cast<bool>(error); }
    // The error's text form: its message, and ": " and the detail when there is one.
    QString text() const;
    // The help paragraph under a failed load.
    QString helpText() const;

    bool operator==(const LoadFailure &) const = default;
};

} // namespace tavik
