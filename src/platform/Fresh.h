#pragma once
// Fresh<T>: state a copy of its component does not take. A copy gets T as T's own initialisers
// make it, so the component itself can keep the default copy constructor (Instantiate copies
// components with it) and every field added later is copied without anyone listing it.
//
// For what belongs to one object alone: its place in a system's registry, a physics body, particles
// in flight, an identity such as a serial. Used as a member (`Fresh<Flight> _flight;`) or, where the
// systems reach the fields by name, as a base holding them (`protected Fresh<BodyLink>`: protected,
// so that classes further down can still name Fresh).
namespace platform {

template <class T>
struct Fresh : T {
    Fresh() = default;
    Fresh(const Fresh&) : T() {}
    Fresh& operator=(const Fresh&) { return *this; }
    using T::operator=;  // a Fresh<std::unique_ptr<X>> still takes a new X
};

}  // namespace platform
