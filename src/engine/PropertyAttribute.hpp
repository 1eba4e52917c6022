// Base of annotations on designer-set fields, read by asset-authoring tools; the runtime
// gives them no behaviour.
#pragma once

namespace engine {

class PropertyAttribute {
public:
    virtual ~PropertyAttribute() = default;
};

} // namespace engine
