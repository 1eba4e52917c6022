// An editor annotation naming the type a designer-set field must hold.
#pragma once

#include "engine/PropertyAttribute.hpp"

#include <typeindex>

namespace ThirdParty::Vantrel::Editor {

class TypeConstraintAttribute : public engine::PropertyAttribute {
public:
    explicit TypeConstraintAttribute(std::type_index type) : type(type) {}
    std::type_index Type() const { return type; }

private:
    std::type_index type;
};

} // namespace ThirdParty::Vantrel::Editor
