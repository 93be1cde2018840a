// platform/render/FigurePose.cpp
#include "platform/render/FigurePose.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"

void FigurePose::describe(TypeBuilder<FigurePose>& t) { t.name("FigurePose"); }
ZS_COMPONENT(FigurePose);

void FigurePoser::update(World&) { m_posed.clear(); }

Mat4 FigurePoser::worldMatrix(const SceneObject& object) const {
    auto it = m_posed.find(&object);
    return it != m_posed.end() ? it->second : object.transform().localToWorldMatrix();
}
