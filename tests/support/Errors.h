// SPDX-License-Identifier: MIT
#pragma once

#include "core/Error.h"

#include <QString>

#include <utility>

// The text of the error the call threw, as the program would show it; empty
// when it threw none.
template <typename Call> QString ErrorOf(Call&& call) {
    try {
        std::forward<Call>(call)();
    } catch (const zembrot::Error& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}
