// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <exception>
#include <string>
#include <thread>

namespace plain {

// The text of the exception the call throws, or "" when it throws none.
template <class Call> std::string ErrorOf(Call&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// Whether the condition holds within the time, looked at every few
// milliseconds: for what another process does, which no signal announces.
template <class Condition>
bool Eventually(Condition&& condition,
                std::chrono::milliseconds within = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace plain
