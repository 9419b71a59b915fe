/*
 * Turns a stored exception into text for display; with no error stored, both forms are empty.
 */
#include "LoadFailure.h"

#include "models/ErrorText.h"
#include "startup/ErrorHooks.h"

namespace tavik {

QString LoadFailure::text() const
{
    return error ? errorText(error) : QString();
}

QString LoadFailure::helpText() const
{
    return error ? buildErrorHelpText(error) : QString();
}

} // namespace tavik
