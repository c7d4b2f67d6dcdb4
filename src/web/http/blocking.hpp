#pragma once

#include <boost/asio/async_result.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <exception>
#include <optional>
#include <type_traits>

namespace vantor::web {

/// Runs `work` on the pool and resumes the calling coroutine on its own executor with the result,
/// or with none when the work threw: the caller answers "background task failed". No exception
/// crosses back. Pass a named `work`: g++ 12 may destroy a temporary of a co_await expression twice.
template <class Work, class R = std::invoke_result_t<Work&>>
boost::asio::awaitable<std::optional<R>> on_pool(boost::asio::thread_pool& pool, Work work) {
    namespace asio = boost::asio;
    // A coroutine itself, so that `work` lives in its frame until the initiation has taken it.
    co_return co_await asio::async_initiate<const asio::use_awaitable_t<>, void(std::optional<R>)>(
        [&pool](auto handler, Work work) {
            asio::post(pool, [handler = std::move(handler), work = std::move(work)]() mutable {
                std::optional<R> result;
                try {
                    result.emplace(work());
                } catch (...) {
                    result.reset();
                }
                auto executor = asio::get_associated_executor(handler);
                asio::dispatch(executor,
                               [handler = std::move(handler), result = std::move(result)]() mutable {
                                   std::move(handler)(std::move(result));
                               });
            });
        },
        asio::use_awaitable, std::move(work));
}

}  // namespace vantor::web
