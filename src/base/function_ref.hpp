#pragma once

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

namespace vantor {

template <class Signature>
class FunctionRef;

/// A callable that is borrowed for the length of one call. For parameters only: it owns nothing.
template <class R, class... Args>
class FunctionRef<R(Args...)> {
  public:
    template <class F>
        requires std::invocable<F&, Args...> && (!std::same_as<std::remove_cvref_t<F>, FunctionRef>)
    FunctionRef(F&& callable)
        : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          call_([](void* target, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(target))(std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(callable_, std::forward<Args>(args)...); }

  private:
    void* callable_;
    R (*call_)(void*, Args...);
};

}  // namespace vantor
