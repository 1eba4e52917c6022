// One callable made of several lambdas, each taking one alternative of a variant, for
// `std::visit`.
//
// Any thread.
#pragma once

namespace engine {

template <class... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};
// Spelt out for the compilers (clang before 17) that do not deduce an aggregate's arguments.
template <class... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

} // namespace engine
