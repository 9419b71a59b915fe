#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace tavik {

// The one error value of the program: a message for the viewer and an
// optional technical detail. Raised as an exception through coroutines.
class AppError : public std::exception {
public:
    AppError() = default;
    explicit AppError(QString message, std::optional<QString> detail = std::nullopt)
        : m_message(std::move(message)), m_detail(std::move(detail)) {}

    const QString &message() const { return m_message; }
    const std::optional<QString> &detail() const { return m_detail; }

    // "message" alone, or "message: detail".
    QString toString() const
    {
        return m_detail ? m_message + QStringLiteral(": ") + *m_detail : m_message;
    }

    const char *what() const noexcept override
    {
        if (m_what.empty())
            m_what = toString().toStdString();
        return m_what.c_str();
    }

    bool operator==(const AppError &other) const
    {
        return m_message == other.m_message && m_detail == other.m_detail;
    }

private:
    QString m_message;
    std::optional<QString> m_detail;
    mutable std::string m_what;
};

} // namespace tavik
