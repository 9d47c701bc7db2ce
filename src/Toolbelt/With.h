#pragma once
// with(value, change): copies the value, lets change() mutate the copy and returns it; the value
// passed in is never changed. When change() is a coroutine (returns QCoro::Task<void>), with() is one
// too; an exception of change() propagates and the copy is discarded.
#include <qcoro/qcorotask.h>

#include <type_traits>

namespace Toolbelt {

template <typename T, typename F>
requires std::is_void_v<std::invoke_result_t<F &, T &>> T with(T value, F &&change) {
    change(value);
    return value;
}

template <typename T, typename F>
requires std::is_same_v<std::invoke_result_t<F &, T &>, QCoro::Task<void>> QCoro::Task<T> with(T value,
                                                                                               F change) {
    // change lives in this frame while its coroutine runs, so its captures stay valid.
    co_await change(value);
    co_return value;
}

} // namespace Toolbelt
