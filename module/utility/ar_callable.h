#pragma once
// Callable adapters: the owned, cloneable function objects behind creation
// functions (no argument), property validators (one argument) and property
// listeners (two arguments). A caller wraps any function object — a plain
// function pointer, a boost::function or a boost::bind expression — and its
// clones share that object.
#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

namespace arFunctions {

// Abstract callable returning R from the arguments A...
template <typename R, typename... A>
class arCallableBase {
public:
    virtual ~arCallableBase() = default;
    // Invokes the wrapped function.
    virtual R operator()(A... args) const = 0;
    // A new, independent callable that invokes the same function; owned by the caller.
    virtual arCallableBase* Clone() const = 0;
};

template <typename R>
using arCallableBase0 = arCallableBase<R>;
template <typename R, typename A1>
using arCallableBase1 = arCallableBase<R, A1>;
template <typename R, typename A1, typename A2>
using arCallableBase2 = arCallableBase<R, A1, A2>;

// The implementation over a function object of type F.
template <typename F, typename R, typename... A>
class arCallableCaller : public arCallableBase<R, A...> {
public:
    explicit arCallableCaller(const F& function) : function(boost::make_shared<const F>(function)) {}

    R operator()(A... args) const override { return static_cast<R>((*function)(args...)); }
    arCallableBase<R, A...>* Clone() const override { return new arCallableCaller(*this); }

private:
    boost::shared_ptr<const F> function;
};

template <typename F, typename R>
using arCallableCaller0 = arCallableCaller<F, R>;
template <typename F, typename R, typename A1>
using arCallableCaller1 = arCallableCaller<F, R, A1>;
template <typename F, typename R, typename A1, typename A2>
using arCallableCaller2 = arCallableCaller<F, R, A1, A2>;

// A new callable over any function object (lambda, free function, bind
// expression), called as R(A...): NewCaller<bool, const veStr&>(function).
template <typename R, typename... A, typename F>
arCallableBase<R, A...>* NewCaller(F function) {
    using Function = boost::function<R(A...)>;
    return new arCallableCaller<Function, R, A...>(Function(function));
}

// A new callable that calls owner->method(a1).
template <typename Owner, typename R, typename A1>
arCallableBase1<R, A1>* NewMemberCaller(Owner* owner, R (Owner::*method)(A1)) {
    using boost::placeholders::_1;
    return NewCaller<R, A1>(boost::bind(method, owner, _1));
}

// A new callable that calls owner->method(a1, a2).
template <typename Owner, typename R, typename A1, typename A2>
arCallableBase2<R, A1, A2>* NewMemberCaller(Owner* owner, R (Owner::*method)(A1, A2)) {
    using boost::placeholders::_1;
    using boost::placeholders::_2;
    return NewCaller<R, A1, A2>(boost::bind(method, owner, _1, _2));
}

}  // namespace arFunctions
