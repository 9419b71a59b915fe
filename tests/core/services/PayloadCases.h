#pragma once

#include "Facades.h"

#include <QMetaType>

#include <functional>

using Operation = std::function<QCoro::Task<>(tavik::test::Facades &)>;
Q_DECLARE_METATYPE(Operation)

// Columns: operation, reply (compact JSON the service answers), command
// (empty: nothing may be sent), payload, error (the argument check's message).
void addPayloadRows();
