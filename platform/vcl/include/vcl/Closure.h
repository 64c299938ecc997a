// Bound object-method events: the class library's "closure" (an object and one of its methods).
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

template <typename Signature>
class TClosure;

// An object-method pair with no result. Unassigned by default; two closures are equal when they
// name the same object and the same method.
template <typename... Args>
class TClosure<void(Args...)> {
public:
    TClosure() = default;
    TClosure(std::nullptr_t) {}

    template <class Object, class Owner>
    TClosure(Object* object, void (Owner::*method)(Args...))
    {
        static_assert(std::is_base_of_v<Owner, Object>, "the method must belong to the object's class");
        static_assert(sizeof(method) <= sizeof(FMethod), "method pointer too large");
        if (object == nullptr || method == nullptr)
            return;
        FObject = static_cast<void*>(static_cast<Owner*>(object));
        std::memcpy(FMethod, &method, sizeof method);
        FInvoke = &Invoke<Owner>;
    }

    bool Assigned() const { return FInvoke != nullptr; }
    explicit operator bool() const { return Assigned(); }

    // Calls the bound method; an unassigned closure does nothing.
    void operator()(Args... args) const
    {
        if (FInvoke != nullptr)
            FInvoke(FObject, FMethod, std::forward<Args>(args)...);
    }

    // The bound object (the "Data" half of the pair), null when unassigned.
    const void* Data() const { return FObject; }

    friend bool operator==(const TClosure& a, const TClosure& b)
    {
        return a.FObject == b.FObject && a.FInvoke == b.FInvoke &&
               std::memcmp(a.FMethod, b.FMethod, sizeof a.FMethod) == 0;
    }

private:
    template <class Owner>
    static void Invoke(void* object, const unsigned char* stored, Args... args)
    {
        void (Owner::*method)(Args...);
        std::memcpy(&method, stored, sizeof method);
        (static_cast<Owner*>(object)->*method)(std::forward<Args>(args)...);
    }

    void* FObject = nullptr;
    void (*FInvoke)(void*, const unsigned char*, Args...) = nullptr;
    alignas(void*) unsigned char FMethod[2 * sizeof(void*)] = {};
};
