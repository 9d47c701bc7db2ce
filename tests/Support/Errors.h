#pragma once
// Looking at a failure a test caught as an exception_ptr: the error as its type, or nothing.
#include <exception>

namespace TestSupport {

// What fn threw, or nothing when it returned.
template <typename Fn>
std::exception_ptr failureOf(Fn fn) {
    try {
        fn();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

template <typename E>
const E *as(const std::exception_ptr &error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E &e) {
        return &e;
    } catch (...) {
    }
    return nullptr;
}

} // namespace TestSupport
