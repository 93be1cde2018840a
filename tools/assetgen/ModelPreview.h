// tools/assetgen/ModelPreview.h — a small software rasteriser for looking at generated models
// without the game: flat colours, one light, a depth buffer, back faces in magenta (a wrongly
// wound or inside-out part shows at once). Also measures how much of the frame a model covers.
#pragma once
#include "tools/assetgen/ModelKit.h"
#include "tools/assetgen/TextureKit.h"

#include <string>

struct PreviewCamera {
    glm::vec3 position{0.0f};  ///< in the model's space
    glm::vec3 target{0.0f, 0.0f, 1.0f};
    float fovY = 60.0f;  ///< degrees
    int width = 640;
    int height = 360;
    /// A node whose rigid triangles are counted where they are the nearest surface (-1: none).
    int watchNode = -1;
};

struct Preview {
    RgbImage image;
    int covered = 0;     ///< pixels the model covers
    int backFaces = 0;   ///< pixels where a back face was nearest
    int coveredLowerRight = 0;  ///< covered pixels in the lower right quarter
    int watched = 0;     ///< pixels where the camera's watchNode is the nearest surface
};

/// Draws `model` posed at `time` of `clip` ("" for the rest pose).
Preview renderPreview(const Model& model, const std::string& clip, float time, const PreviewCamera& camera);
