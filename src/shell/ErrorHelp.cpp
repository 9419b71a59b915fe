/*
 * Builds an AppError from the texts a view passes in and lets the shared error-text functions word
 * it.
 */
#include "ErrorHelp.h"

#include "ErrorText.h"

namespace tavik {

namespace {
AppError errorOf(const QString &message, const QString &detail)
{
    // An empty detail selects the constructor without one, rather than storing an empty text.
    return detail.isEmpty() ? AppError(message) : AppError(message, detail);
}
} // namespace

QString ErrorHelp::describe(const QString &message, const QString &detail) const
{
    return describeAppError(errorOf(message, detail));
}

QString ErrorHelp::helpText(const QString &message, const QString &detail) const
{
    return buildErrorHelpText(errorOf(message, detail));
}

} // namespace tavik
