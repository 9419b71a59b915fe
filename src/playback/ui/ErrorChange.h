#pragma once

#include <QString>
#include <optional>

namespace tavik {

// A requested change of an error field. Leaving the whole change absent keeps
// the error; a change with no value clears it.
struct ErrorChange {
    std::optional<QString> value;

    static ErrorChange clear() { return {}; }
    static ErrorChange to(QString text) { return {std::move(text)}; }
};

} // namespace tavik
